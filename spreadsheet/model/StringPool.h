#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace spreadsheet {

// Each distinct text of a workbook is kept once; cells hold its index. A movements sheet repeats
// the same dates, codes and names on many rows.
class StringPool
{
public:
    quint32 intern(const QString &text);
    // A text of its own, which intern() never gives: the cells of a rich text share it, while a
    // cell written with the same text later is a plain one.
    quint32 add(const QString &text);
    const QString &at(quint32 index) const { return m_strings[index]; }
    quint32 size() const { return quint32(m_strings.size()); }

private:
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_index;
};

} // namespace spreadsheet
