#pragma once

#include "spreadsheet/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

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

    Result<QByteArray> read(int index) const;
    // Hands the inflated bytes of an entry to sink chunk by chunk. For a big entry inflating runs
    // on a second thread so that it overlaps the work of sink.
    Status stream(int index, const std::function<Status(const char *, qsizetype)> &sink) const;

private:
    Status damaged(int index, const char *what) const;

    QByteArray m_bytes;
    zip *m_zip = nullptr;
    QStringList m_names;
    std::vector<qint64> m_sizes;
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};

} // namespace spreadsheet::xlsx
