#pragma once

#include "spreadsheet/base/Error.h"
#include "workbook/PendingWork.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CodeTotals;
namespace spreadsheet {
class Application;
class Global;
class Workbook;
class Worksheet;
namespace recovery {
class RecoveryJournal;
class WorkbookLock;
} // namespace recovery
} // namespace spreadsheet

// One stock workbook at work, and everything held with it: the spreadsheet component, the items
// and movements sheets, the running totals by code, the one-writer lock and the recovery
// journal. The program's start, its check and every command of the tool that writes a workbook
// open it here, the same way; the windows and the figures are handed the session.
class StockSession
{
public:
    using OpenedBook = spreadsheet::Result<std::unique_ptr<spreadsheet::Workbook>>;
    using Read = std::function<OpenedBook()>;
    // Runs the read of the file: on the calling thread unless the caller keeps an event loop
    // alive meanwhile.
    using ReadRunner = std::function<OpenedBook(const Read &read)>;
    // Told what the user should learn without the open failing: a file no save can replace, a
    // journal that cannot be kept, a change of an earlier run left out.
    using Notice = std::function<void(const QString &message)>;

    struct OpenOptions
    {
        Notice notice;
        ReadRunner runner;
        // Continue the recovery journal beside the file (the program does; its check does not).
        bool journal = true;
    };

    // The changes an earlier run left unsaved, which the user may bring back.
    struct PendingRestore
    {
        PendingWork work; // empty when there is nothing to ask
        QString leftOut;  // a change the earlier run was killed inside, which stays out
    };

    struct KeptBackup
    {
        QString path;
        QDateTime time;
        qint64 size = 0;
    };

    // Over an application made elsewhere (the program's, a test's), which the session does not
    // own; without one it makes its own on first use.
    explicit StockSession(spreadsheet::Application *app = nullptr);
    ~StockSession();
    StockSession(const StockSession &) = delete;
    StockSession &operator=(const StockSession &) = delete;

    // The start: takes the one-writer lock, removes what killed saves left, reads the file, keeps
    // backups from now on, tells a file no save can replace, binds the two sheets and continues
    // the journal. A file in a folder that takes no new file opens read-only: it is told so,
    // and neither lock file nor journal is made. Errors: those of the lock and of the read,
    // TooFewSheets, ComponentFailed.
    spreadsheet::Status open(const QString &path, const QString &password,
                             const OpenOptions &options);
    spreadsheet::Status open(const QString &path, const QString &password)
    {
        return open(path, password, OpenOptions());
    }
    // What open() tells of a file no save can replace: the refusal and the file it names.
    static QString readOnlyNotice(const QString &path);
    // What the journal found after open(); restorePending() or setPendingAside() answers it.
    const PendingRestore &pendingRestore() const { return m_pending; }
    spreadsheet::Status restorePending();
    spreadsheet::Status setPendingAside();
    bool readOnly() const { return m_readOnly; }
    // Whether the session holds the workbook's one-writer lock.
    bool locked() const;

    // A workbook made or read elsewhere joins the application and the sheets are bound to it.
    void adopt(std::unique_ptr<spreadsheet::Workbook> book);
    // Binds the two sheets to the tables of the active workbook (by their marks, else worksheets
    // 1 and 2) and makes the running totals; throws RuntimeError(SheetMissing) when an unmarked
    // workbook has fewer than two worksheets.
    void bindSheets();
    // Lets go of everything, the lock last; the session may open again.
    void release();

    spreadsheet::Application *application();
    spreadsheet::Global *global() const { return m_global.get(); }
    spreadsheet::Worksheet *itemsSheet() const { return m_items; }
    spreadsheet::Worksheet *movementsSheet() const { return m_movements; }
    // The workbook of the two sheets, or null before they are bound.
    spreadsheet::Workbook *book() const;
    CodeTotals *totals() const { return m_totals.get(); }

    // The tool's writes, each under the lock, each keeping the file as it was among the backups.
    // An empty stock workbook at path (replacing the file there).
    static spreadsheet::Status create(const QString &path, const QString &password);
    // Re-encrypts the workbook: newPassword is asked once the file has opened with password, and
    // gives nothing when the user gave none (false: nothing changed).
    static spreadsheet::Result<bool>
    changePassword(const QString &path, const QString &password,
                   const std::function<std::optional<QString>()> &newPassword);
    // Puts a backup (a name in the backups folder, or a path) in place of the file; returns the
    // backup the file as it was became, or empty when there was no file.
    static spreadsheet::Result<QString> restore(const QString &path, const QString &backup,
                                                const QString &password);
    // The backups kept beside the workbook, oldest first, and their folder.
    static QList<KeptBackup> backups(const QString &path);
    static QString backupFolder(const QString &path);

private:
    spreadsheet::Status lockAndClean(const QString &path);
    void attachJournal(const QString &password, const Notice &notice);

    spreadsheet::Application *m_app = nullptr;
    std::unique_ptr<spreadsheet::Application> m_ownedApp;
    std::unique_ptr<spreadsheet::Global> m_global;
    spreadsheet::Worksheet *m_items = nullptr;
    spreadsheet::Worksheet *m_movements = nullptr;
    std::unique_ptr<CodeTotals> m_totals;
    std::unique_ptr<spreadsheet::recovery::RecoveryJournal> m_journal;
    std::unique_ptr<spreadsheet::recovery::WorkbookLock> m_lock;
    PendingRestore m_pending;
    bool m_readOnly = false;
};
