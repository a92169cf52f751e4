#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>

struct zip;

namespace spreadsheet::xlsx {

// A zip package read from memory (libzip). Entries are found by name, read whole, or streamed.
class ZipArchive
{
public:
    // No part may inflate to more than this; a larger one is refused as damaged (zip bombs).
    static constexpr qint64 kMaxPartSize = qint64(2047) * 1024 * 1024;

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // NotAWorkbook for bytes that are no zip at all, DamagedFile for a broken one.
    Status open(const QByteArray &bytes);

    int count() const { return int(m_names.size()); }
    const QString &name(int index) const { return m_names[index]; }
    qint64 size(int index) const { return m_sizes[index]; }
    // The entry of a part name, exactly or else ignoring case (part names are case-insensitive);
    // -1 when there is none.
    int find(const QString &name) const;

    // The whole inflated entry (ZipEntryReader reads one piece by piece).
    Result<QByteArray> read(int index) const;

private:
    friend class ZipEntryReader;

    QByteArray m_bytes;
    zip *m_zip = nullptr;
    QStringList m_names;
    std::vector<qint64> m_sizes;
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};

} // namespace spreadsheet::xlsx
