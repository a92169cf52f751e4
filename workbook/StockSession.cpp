#include "workbook/StockSession.h"

#include "spreadsheet/book/Application.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/io/BackupFolder.h"
#include "spreadsheet/io/DiskFile.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/recovery/WorkbookLock.h"
#include "workbook/CodeTotals.h"
#include "workbook/PendingWork.h"
#include "workbook/StarterWorkbook.h"
#include "workbook/StockError.h"
#include "workbook/StockTables.h"

#include <QDir>
#include <QFileInfo>

using spreadsheet::Error;
using spreadsheet::ErrorCode;
using spreadsheet::RuntimeError;
using spreadsheet::Status;

namespace {

// A folder that takes no new file: no lock file, journal or save can be made beside the
// workbook, but it can still be read.
bool folderTakesNoFile(const QString &path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir() && !folder.isWritable();
}

std::shared_ptr<const spreadsheet::io::BackupOptions> backupsKept()
{
    return std::make_shared<spreadsheet::io::BackupOptions>();
}

} // namespace

StockSession::StockSession(spreadsheet::Application *app) : m_app(app)
{
    if (m_app)
        m_global = std::make_unique<spreadsheet::Global>(m_app);
}

StockSession::~StockSession()
{
    release();
}

spreadsheet::Application *StockSession::application()
{
    if (!m_app) {
        m_ownedApp = std::make_unique<spreadsheet::Application>();
        m_app = m_ownedApp.get();
        m_global = std::make_unique<spreadsheet::Global>(m_app);
    }
    return m_app;
}

spreadsheet::Workbook *StockSession::book() const
{
    return m_items ? m_items->Parent() : nullptr;
}

bool StockSession::locked() const
{
    return m_lock && m_lock->isLocked();
}

Status StockSession::lockAndClean(const QString &path)
{
    // One copy of the program per workbook file: a second one would overwrite the first one's
    // saves.
    auto lock = std::make_unique<spreadsheet::recovery::WorkbookLock>(path);
    if (Status locked = lock->tryLock(); !locked)
        return locked;
    m_lock = std::move(lock);
    // Held now, so no other copy is saving: a save's temporary file here is one a killed save
    // left, as large as the workbook.
    spreadsheet::io::removeLeftoverTemporaries(path);
    spreadsheet::io::BackupFolder(path).removeLeftoverTemporaries();
    return {};
}

QString StockSession::readOnlyNotice(const QString &path)
{
    return spreadsheet::errorText(ErrorCode::ReadOnlyFile) + u'\n' +
           spreadsheet::leftToRight(QFileInfo(path).absoluteFilePath());
}

Status StockSession::open(const QString &path, const QString &password, const OpenOptions &options)
{
    release();
    spreadsheet::Application *excel = nullptr;
    try {
        excel = application();
    } catch (const std::exception &e) {
        return stockError(StockError::ComponentFailed, QString::fromLocal8Bit(e.what()));
    }
    const auto tell = [&](const QString &message) {
        if (options.notice)
            options.notice(message);
    };
    // Nobody can save into such a folder, this copy or another: there is nothing to guard.
    m_readOnly = folderTakesNoFile(path);
    if (!m_readOnly) {
        if (Status locked = lockAndClean(path); !locked)
            return locked;
    }
    const Read read = [path, password, excel] {
        auto book = spreadsheet::Workbook::open(path, password, excel);
        // A pooled thread may outlive the program's last check, holding what the ciphers left
        // on it (the error of a refused password, say).
        spreadsheet::crypto::releaseThreadState();
        return book;
    };
    OpenedBook opened = options.runner ? options.runner(read) : read();
    if (!opened) {
        release();
        return opened.status();
    }
    spreadsheet::Workbook *book = opened.value().get();
    excel->Workbooks().add(std::move(opened).value());
    // Every save from now on keeps the file as it was among the backups beside it.
    book->keepBackups(backupsKept());
    excel->setVisible(false);
    // Such a file opens all the same; the user learns it now rather than at every save.
    if (Status replaceable = spreadsheet::io::checkReplaceable(path); !replaceable) {
        m_readOnly = true;
        tell(readOnlyNotice(path));
    }
    try {
        bindSheets();
    } catch (const RuntimeError &e) {
        release();
        if (e.code() == ErrorCode::SheetMissing)
            return stockError(StockError::TooFewSheets);
        return e.error();
    }
    // After the binding: the restore question counts postings and items in their tables.
    if (options.journal && locked())
        attachJournal(password, tell);
    return {};
}

void StockSession::attachJournal(const QString &password, const Notice &notice)
{
    using spreadsheet::recovery::RecoveryJournal;
    auto journal = RecoveryJournal::attach(*book(), password);
    if (!journal) {
        // The program still works; only crash recovery is missing, and the user is told.
        notice(journal.error().message());
        return;
    }
    m_journal = std::move(journal).value();
    // An action the program was killed inside was never reported done; it stays out.
    const QString leftOut = m_journal->found().unfinished
                                ? QStringLiteral("تغيير لم يكتمل عند توقف البرنامج تُرك ولم يُستعد.")
                                : QString();
    if (m_journal->pendingChanges() == 0) {
        if (!leftOut.isEmpty())
            notice(leftOut);
        return;
    }
    PendingWork work = PendingWork::of(m_journal->pendingActions(), book()->positionOf(m_items));
    work.last = m_journal->found().lastWritten;
    if (work.isEmpty()) {
        // Only the selection cell changed: nothing the user would call a change.
        if (const Status dropped = m_journal->reset(); !dropped)
            notice(dropped.error().message());
        if (!leftOut.isEmpty())
            notice(leftOut);
        return;
    }
    m_pending = {work, leftOut};
}

Status StockSession::restorePending()
{
    m_pending = {};
    if (!m_journal)
        return {};
    const auto restored = m_journal->restore();
    return restored.status();
}

Status StockSession::setPendingAside()
{
    m_pending = {};
    return m_journal ? m_journal->setAside() : Status();
}

void StockSession::adopt(std::unique_ptr<spreadsheet::Workbook> book)
{
    book->setApplication(application());
    application()->Workbooks().add(std::move(book));
    bindSheets();
}

void StockSession::bindSheets()
{
    spreadsheet::Workbook *book = application()->ActiveWorkbook();
    if (!book)
        throw RuntimeError(ErrorCode::SheetMissing);
    const StockTables::Sheets tables = StockTables::locate(*book);
    m_items = tables.items;
    m_movements = tables.movements;
    m_totals.reset();
    m_totals = std::make_unique<CodeTotals>(m_movements);
}

void StockSession::release()
{
    m_totals.reset();
    m_journal.reset();
    m_items = nullptr;
    m_movements = nullptr;
    m_pending = {};
    if (m_ownedApp) {
        m_global.reset();
        m_app = nullptr;
        m_ownedApp.reset();
    }
    // Last: the file stays ours until every handle on it is gone.
    m_lock.reset();
}

Status StockSession::create(const QString &path, const QString &password)
{
    StockSession session;
    if (Status locked = session.lockAndClean(path); !locked)
        return locked;
    auto book = StarterWorkbook::create();
    // A workbook replaced by an empty one is worth its backup.
    book->keepBackups(backupsKept());
    return book->saveAs(path, password);
}

spreadsheet::Result<bool>
StockSession::changePassword(const QString &path, const QString &password,
                             const std::function<std::optional<QString>()> &newPassword)
{
    StockSession session;
    if (Status locked = session.lockAndClean(path); !locked)
        return locked.error();
    auto book = spreadsheet::Workbook::open(path, password);
    if (!book)
        return book.error();
    const std::optional<QString> chosen = newPassword();
    if (!chosen)
        return false;
    // The file under its old password stays among the backups.
    book.value()->keepBackups(backupsKept());
    if (Status saved = book.value()->saveAs(path, *chosen); !saved)
        return saved.error();
    return true;
}

spreadsheet::Result<QString> StockSession::restore(const QString &path, const QString &backup,
                                                   const QString &password)
{
    const QString source =
        QFileInfo::exists(backup) ? backup : QDir(backupFolder(path)).filePath(backup);
    StockSession session;
    if (Status locked = session.lockAndClean(path); !locked)
        return locked.error();
    // A backup the program could not open would be no workbook to come back to.
    {
        auto opened = spreadsheet::Workbook::open(source, password);
        if (!opened) {
            Error refused = opened.error();
            refused.detail =
                refused.detail.isEmpty() ? source : source + QStringLiteral(": ") + refused.detail;
            return refused;
        }
    }
    // Read before the file's own backup is made: the rotation may retire the one restored.
    auto bytes = spreadsheet::io::readWholeFile(source);
    if (!bytes)
        return bytes.error();
    const spreadsheet::io::BackupFolder backups(path);
    QString kept;
    if (QFileInfo::exists(path)) {
        auto copy = backups.keepCopy();
        if (!copy)
            return copy.error();
        kept = copy.value();
    }
    if (Status s = spreadsheet::io::saveAtomically(path, bytes.value(), {}); !s)
        return s.error();
    backups.prune();
    return kept;
}

QList<StockSession::KeptBackup> StockSession::backups(const QString &path)
{
    QList<KeptBackup> kept;
    for (const spreadsheet::io::BackupEntry &entry : spreadsheet::io::BackupFolder(path).list())
        kept.append({entry.path, entry.time, entry.size});
    return kept;
}

QString StockSession::backupFolder(const QString &path)
{
    return spreadsheet::io::BackupFolder::folderOf(path);
}
