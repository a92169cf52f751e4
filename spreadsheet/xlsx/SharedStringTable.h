#pragma once

#include <QByteArray>
#include <vector>

namespace spreadsheet {
class StringPool;
class Worksheet;
} // namespace spreadsheet

namespace spreadsheet::xlsx {

class Package;

// The shared string table a save writes: the texts that cells hold, each once, numbered in the
// order the worksheets first use them.
class SharedStringTable
{
public:
    explicit SharedStringTable(const StringPool &strings);

    // Numbers the texts of a worksheet's plain text cells (a formula's text result is written
    // in its cell).
    void collect(const Worksheet &sheet);
    int indexOf(quint32 poolIndex) const { return m_indexes[poolIndex]; }

    // The part; rich texts of the package come back as they were read.
    QByteArray xml(const QByteArray &mainNamespace, const Package *package) const;

private:
    const StringPool &m_strings;
    std::vector<int> m_indexes; // by pool index, -1 when unused
    std::vector<quint32> m_order;
    qint64 m_references = 0;
};

} // namespace spreadsheet::xlsx
