#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/recovery/JournalEntry.h"
#include "spreadsheet/recovery/JournalFormat.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace spreadsheet {
class Workbook;
}

namespace spreadsheet::recovery {

class JournalCipher;

// What lies beside a workbook file from an earlier run.
enum class JournalState
{
    NoJournal,  // nothing there
    Clean,      // a journal of this file holding no change
    Pending,    // a journal of this file holding changes that were never saved
    Foreign,    // a journal of another version of the file: never applied
    Unreadable, // damaged, or the password does not open it
};

struct JournalInspection
{
    JournalState state = JournalState::NoJournal;
    int changes = 0;         // whole actions that a restore would apply
    bool unfinished = false; // an action cut short (the program died inside it) was left out
    bool brokenTail = false; // a record cut short (the program died while writing) was dropped
    QDateTime lastWritten;   // when the earlier run last wrote to the journal: its last change
};

// The recovery journal of an open workbook: every change made to a cell is appended, as one
// AES-256-GCM record, to the file beside the workbook (path + ".journal"), so that a crash loses
// nothing that was written; sync() puts it on the disk before the program reports success.
// The changes of one user action (UserAction) count only once its end is in the file: a crash
// inside a posting brings back none of its cells, never half a row. So an action's first record
// is written at once (a crash inside it is seen) and the others with its end. A change made
// outside any action is an action of its own.
// The key comes from the workbook password and a random salt; the file holds neither the
// password nor a readable cell. A successful save empties the journal (reset()).
//
// Start-up, after the workbook is open:
//     auto journal = RecoveryJournal::attach(*book, password);
//     if (journal && journal.value()->pendingChanges() > 0)
//         ask() ? journal.value()->restore() : journal.value()->setAside();
// and before every success message: book->commitJournal(), which sync()s the workbook's journal.
//
// Attach only while holding the workbook's WorkbookLock: a second copy of the program would
// otherwise continue the first one's journal. The journal must be destroyed before its workbook;
// until then the workbook points to it (Workbook::journal()), but whoever attached it keeps it.
class RecoveryJournal final : public CellObserver
{
public:
    static QString journalPath(const QString &workbookPath);

    // What an earlier run left beside the file, without touching anything.
    static JournalInspection inspect(const QString &workbookPath, const QString &password);

    // Starts recording the changes of an open workbook. A journal of the same file from an
    // earlier run is continued: its changes wait for restore() or setAside(). Any other journal
    // there (foreign, damaged, another password) is set aside first and never applied.
    // Errors: FileMissing (the workbook has no file), JournalFailed.
    static Result<std::unique_ptr<RecoveryJournal>> attach(Workbook &book, const QString &password);
    ~RecoveryJournal() override;
    RecoveryJournal(const RecoveryJournal &) = delete;
    RecoveryJournal &operator=(const RecoveryJournal &) = delete;

    // What attach() found beside the file.
    const JournalInspection &found() const { return m_found; }
    // Where attach() or setAside() moved an earlier journal, or empty.
    QString setAsidePath() const { return m_setAsidePath; }
    // The whole actions of the earlier run, waiting for restore() or setAside().
    int pendingChanges() const { return int(m_pending.size()); }
    const std::vector<JournalAction> &pendingActions() const { return m_pending; }

    // Writes the actions of the earlier run into the workbook, in order; the workbook then shows
    // them as unsaved. They stay in the journal (they are not recorded twice). Returns their
    // number. Error: DamagedFile (a change names a cell the workbook does not have; nothing is
    // applied).
    Result<int> restore();
    // Moves the journal's file aside under a timestamped name (kept, never applied) and starts
    // an empty one: for changes the user declined.
    Status setAside();
    // Puts what was appended on the disk. Errors: JournalFailed (a change could not be written
    // since the last reset, or the disk refused the flush).
    Status sync();
    // After a successful save, or when the user drops the unsaved changes: an empty journal for
    // the file as it is now on disk.
    Status reset();

    QString path() const { return m_path; }
    Workbook *workbook() const { return m_book; }

    void cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after) override;
    void formulaEntered(Worksheet &sheet, int row, int column, const QString &text,
                        const Value &before, const Value &after) override;
    void rowsMoved(Worksheet &sheet, int first, int delta) override;
    void styleChanged(Worksheet &sheet, int row, int column, quint32 style) override;
    void rowFormatChanged(Worksheet &sheet, int row, const QByteArray &attributes) override;
    void sheetTailChanged(Worksheet &sheet, const QByteArray &tail) override;
    void tableChanged(Workbook &book, int index) override;
    void actionEnded(Workbook &book, quint32 kind) override;

    // Tests only: called after each record is appended (true for an action's end), so that a
    // test can kill the process at a chosen point inside an action.
    using RecordHook = std::function<void(bool actionEnd)>;
    static void setRecordHookForTests(RecordHook hook);
    // A save empties the journal; a closing workbook ends it.
    void workbookSaved(Workbook &book) override;
    void workbookClosing(Workbook &book) override;

private:
    void record(Worksheet &sheet, JournalEntry entry);
    Status apply(const JournalEntry &e);
    RecoveryJournal(Workbook &book, QString path);
    Status start(const QByteArray &fileHash);
    Status continueFile(qsizetype validEnd);
    Status moveAside();
    bool append(const QByteArray &record, bool actionEnd);
    bool writeHeld();
    Error fail(const QString &what); // the first failure sticks until reset()

    Workbook *m_book;
    QString m_path;
    QFile m_file;
    std::unique_ptr<JournalCipher> m_cipher;
    JournalHeader m_header;
    quint64 m_next = 0; // index of the next record
    std::vector<JournalAction> m_pending;
    quint32 m_actionCells = 0; // cell records of the action not yet ended
    QByteArray m_held;         // records of the action under way not yet written
    JournalInspection m_found;
    QString m_setAsidePath;
    Error m_failure;
    bool m_dirty = false;
    bool m_replaying = false;
};

} // namespace spreadsheet::recovery
