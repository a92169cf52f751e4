/*
 * Keeps timestamped copies of one workbook in a "backups" folder beside it, and lists, prunes and
 * cleans them up. nameFor builds each copy's name and namePattern recognises it, so the two must
 * stay in step: list parses the time and sequence back out of the name, and keepCopy takes the
 * first free sequence. keepCopy copies the file through saveAtomically with the configured device.
 * prune deletes the backups at the positions the policy picks from list's oldest-first order. The
 * workbook path is made absolute once at construction, and the folder is derived from it.
 */
#include "spreadsheet/io/BackupFolder.h"

#include "spreadsheet/io/DiskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace spreadsheet::io {

namespace {

// Used both to write names and to parse them back in list; it must keep producing what
// namePattern's first capture group accepts, or existing backups stop being recognised.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// A workbook without a suffix keeps none in its backups' names.
QString dottedSuffix(const QFileInfo &workbook)
{
    return workbook.suffix().isEmpty() ? QString() : u'.' + workbook.suffix();
}

// The sequence sits beside the entry only so that list can sort by it; it is dropped from the
// entries returned, and a name without "-N" counts as 1.
struct Parsed
{
    BackupEntry entry;
    int sequence = 1;
};

Error backupFailed(const QString &detail)
{
    return Error{ErrorCode::BackupFailed, detail};
}

} // namespace

// m_folder is built from m_workbook, which works because m_workbook is declared first in the
// class.
BackupFolder::BackupFolder(QString workbookPath, BackupOptions options)
    : m_workbook(QFileInfo(workbookPath).absoluteFilePath()), m_folder(folderOf(m_workbook)),
      m_options(std::move(options))
{
}

QString BackupFolder::folderOf(const QString &workbookPath)
{
    return QFileInfo(workbookPath).absoluteDir().filePath(QStringLiteral("backups"));
}

QDateTime BackupFolder::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

// Sequence 1 gives "book-<time>.dat", and sequence 3 gives "book-<time>-3.dat"; the suffix keeps
// its dot only when the workbook has one.
QString BackupFolder::nameFor(const QDateTime &time, int sequence) const
{
    const QFileInfo workbook(m_workbook);
    QString name = workbook.completeBaseName() + u'-' + time.toString(TimeFormat);
    if (sequence > 1)
        name += u'-' + QString::number(sequence);
    return name + dottedSuffix(workbook);
}

QRegularExpression BackupFolder::namePattern() const
{
    const QFileInfo workbook(m_workbook);
    // The base name and suffix are escaped so that dots or brackets in them match literally;
    // capture 1 is the time and the optional capture 2 is the sequence.
    return QRegularExpression(u'^' + QRegularExpression::escape(workbook.completeBaseName()) +
                              QStringLiteral("-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d{1,6}))?") +
                              QRegularExpression::escape(dottedSuffix(workbook)) + u'$');
}

QList<BackupEntry> BackupFolder::list() const
{
    const QRegularExpression pattern = namePattern();
    std::vector<Parsed> found;
    // Symbolic links are never listed, so prune never deletes through one.
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QDateTime time = QDateTime::fromString(match.captured(1), TimeFormat);
        // A name of the right shape but no real time, such as month 13, is skipped.
        if (!time.isValid())
            continue;
        const int sequence = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
        found.push_back({{file.absoluteFilePath(), time, file.size()}, sequence});
    }
    // Orders by time, then by sequence, so copies made within the same second stay in the order
    // they were made. The policy's tie-break by position relies on this.
    std::sort(found.begin(), found.end(), [](const Parsed &a, const Parsed &b) {
        return a.entry.time != b.entry.time ? a.entry.time < b.entry.time : a.sequence < b.sequence;
    });
    QList<BackupEntry> entries;
    for (Parsed &p : found)
        entries.append(std::move(p.entry));
    return entries;
}

Result<QString> BackupFolder::keepCopy() const
{
    // The whole file is held in memory; a read error's detail (path and reason) passes straight
    // into BackupFailed.
    auto bytes = readWholeFile(m_workbook);
    if (!bytes)
        return backupFailed(bytes.error().detail);
    // Remembered so that a failed copy can take away a folder this call made; rmdir removes only
    // an empty folder.
    const bool madeFolder = !QFileInfo::exists(m_folder);
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir())
        return backupFailed(m_folder + QStringLiteral(": cannot make the folder"));
    // Whole seconds: the name carries no more, and a copy sorts by its name's time.
    QDateTime time = now();
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    QString path;
    // Probes sequence 1, 2, 3 and so on: if "book-<time>.dat" and "book-<time>-2.dat" both exist,
    // the copy becomes "-3".
    for (int sequence = 1;; ++sequence) {
        path = QDir(m_folder).filePath(nameFor(time, sequence));
        if (!QFileInfo::exists(path))
            break;
    }
    // With no verifier and m_options.device possibly empty, the copy goes straight to the file
    // through the atomic save.
    if (Status s = saveAtomically(path, bytes.value(), SaveVerifier(), m_options.device); !s) {
        if (madeFolder)
            QDir().rmdir(m_folder);
        return backupFailed(s.error().detail);
    }
    // Readable by whoever may read the workbook, no one else.
    if (!QFile::setPermissions(path, QFileInfo(m_workbook).permissions())) {
        // Removed so that, as the header promises, no copy is left behind on failure.
        QFile::remove(path);
        return backupFailed(path + QStringLiteral(": cannot set its permissions"));
    }
    return path;
}

int BackupFolder::prune() const
{
    // toRemove answers positions in times, which is built in entries' order, so entries[i] is the
    // backup the policy chose.
    const QList<BackupEntry> entries = list();
    QList<QDateTime> times;
    times.reserve(entries.size());
    for (const BackupEntry &entry : entries)
        times.append(entry.time);
    int removed = 0;
    for (int i : m_options.policy.toRemove(times, now())) {
        if (QFile::remove(entries[i].path))
            ++removed;
    }
    // The folder is flushed only when something went, making the removals durable.
    if (removed > 0)
        flushFolder(m_folder);
    return removed;
}

int BackupFolder::removeLeftoverTemporaries() const
{
    // A copy cut short left a hidden file named after the backup it was to become, which the
    // atomic save's own clean-up knows by its exact pattern.
    const QRegularExpression pattern = namePattern();
    const QLatin1StringView marker(".saving-");
    int removed = 0;
    const QStringList hidden =
        QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : hidden) {
        // For ".book-<time>.dat.saving-x" the cut falls after the backup's name, and mid(1, cut -
        // 1) strips the leading dot to give "book-<time>.dat". A cut below 1 rejects names where
        // the marker starts the name.
        const qsizetype cut = name.lastIndexOf(marker);
        if (!name.startsWith(u'.') || cut < 1)
            continue;
        const QString backupName = name.mid(1, cut - 1);
        if (pattern.match(backupName).hasMatch())
            removed += io::removeLeftoverTemporaries(QDir(m_folder).filePath(backupName));
    }
    return removed;
}

} // namespace spreadsheet::io
