/*
 * Tests of the recovery journal, which writes each workbook change to an encrypted file beside the
 * workbook so that a later run can bring back what a crash lost. The fixture saves a small
 * two-sheet workbook. crashAfter opens it, attaches a journal, makes changes, commits the journal
 * and drops everything without saving, so the next openBook and attach find a pending journal. The
 * tests then check what inspect reports, the count restore returns and the cells it brings back.
 * They also cover journals cut or altered byte by byte, journals that must not be applied, a full
 * disk, a killed process and the bytes left in the clear.
 */
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/recovery/JournalCipher.h"
#include "spreadsheet/recovery/JournalFormat.h"
#include "spreadsheet/recovery/RecoveryJournal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using spreadsheet::ErrorCode;
using spreadsheet::Value;
using spreadsheet::Workbook;
namespace JournalFormat = spreadsheet::recovery::JournalFormat;
using spreadsheet::recovery::JournalState;
using spreadsheet::recovery::RecoveryJournal;

namespace {

// The journal's password, kept apart from the workbook's own m_filePassword. attach, inspect and
// the key rebuilt in the cut test all take it, and HoldsNoPlainText checks that it never appears
// in the journal's bytes.
const QString Password = QStringLiteral(u"كلمة-سر-2026");

// Gives an empty array when the file cannot be opened, so a missing file reads as no bytes rather
// than stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates, so a shorter array replaces the whole file; the cut cases depend on that. An ASSERT
// here leaves only this helper, and the calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A saved two-sheet workbook in a folder of its own. Dropping the journal and the workbook
// without saving leaves the disk as a crash after the last sync would.
class JournalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("zovil.dat"));
        Workbook book;
        book.addWorksheet(QStringLiteral("items"))->setValue(1, 1, Value::text(u"on disk"_qs));
        book.addWorksheet(QStringLiteral("moves"))->setValue(2, 3, Value::number(7));
        // A1 of items holds "on disk" and C2 of moves holds 7. Other tests compare against these
        // cells: the foreign cases expect "on disk" back, and the row test removes the 7.
        ASSERT_TRUE(book.saveAs(m_path, m_filePassword).ok());
    }

    std::unique_ptr<Workbook> openBook()
    {
        auto book = Workbook::open(m_path, m_filePassword);
        EXPECT_TRUE(book.ok()) << book.error().detail.toStdString();
        // EXPECT rather than ASSERT, since an ASSERT cannot return a value; on failure the caller
        // gets a null book.
        return book ? std::move(book).value() : nullptr;
    }

    std::unique_ptr<RecoveryJournal> attach(Workbook &book, const QString &password = Password)
    {
        auto journal = RecoveryJournal::attach(book, password);
        EXPECT_TRUE(journal.ok()) << journal.error().detail.toStdString();
        // With the default password this is the journal every other test inspects, so a different
        // password here reads the same file as someone else's.
        return journal ? std::move(journal).value() : nullptr;
    }

    // An earlier run: the changes made and synced, then the process gone.
    void crashAfter(const std::function<void(Workbook &)> &changes)
    {
        auto book = openBook();
        auto journal = attach(*book);
        changes(*book);
        // Only this commit puts the changes on disk. The journal is declared after the book, so it
        // is destroyed first, and the workbook file stays as SetUp saved it.
        ASSERT_TRUE(book->commitJournal().ok());
    }

    // Derived by RecoveryJournal from the workbook's path, so the tests read and spoil the same
    // file that attach writes.
    QString journalPath() const { return RecoveryJournal::journalPath(m_path); }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_filePassword; // plain .xlsx keeps these tests quick; one test encrypts
};

struct ValueCase
{
    const char *name;
    Value value;
};

// Lets gtest print a failing case by its name instead of dumping the bytes of a Value.
void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalRoundTrip : public JournalTest, public testing::WithParamInterface<ValueCase>
{
};

TEST_P(JournalRoundTrip, RestoresEveryChangeOnce)
{
    const Value value = GetParam().value;
    crashAfter([&](Workbook &book) {
        book.Worksheets(2)->setValue(2, 3, value);
        // Two records on different sheets, one of them at row 1048576, column 16384, far from any
        // cell on disk.
        book.Worksheets(1)->setValue(1048576, 16384, value);
    });

    const auto seen = RecoveryJournal::inspect(m_path, Password);
    EXPECT_EQ(seen.state, JournalState::Pending);
    EXPECT_EQ(seen.changes, 2);
    EXPECT_FALSE(seen.brokenTail);

    // Run 0 restores and syncs without saving, so the journal still holds the two changes. Run 1
    // must find exactly 2, not 4: writing restored changes back as new records would double them.
    for (int run = 0; run < 2; ++run) { // a second crash after the restore finds them once
        auto book = openBook();
        auto journal = attach(*book);
        ASSERT_EQ(journal->pendingChanges(), 2);
        auto restored = journal->restore();
        ASSERT_TRUE(restored.ok());
        EXPECT_EQ(restored.value(), 2);
        EXPECT_EQ(book->Worksheets(2)->value(2, 3), value);
        EXPECT_EQ(book->Worksheets(1)->value(1048576, 16384), value);
        // A restore marks the book changed, so the restored state still needs a save to reach the
        // workbook file.
        EXPECT_FALSE(book->Saved());
        EXPECT_TRUE(journal->sync().ok());
    }
}

// Extremes of each kind: the largest double, the smallest subnormal, a NUL and other control
// characters, an unpaired surrogate that UTF-8 cannot carry as is, a text of 32767 characters, and
// an empty text beside an empty value. Each must come back equal, not merely close.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JournalRoundTrip,
    testing::Values(ValueCase{"Number", Value::number(1001)},
                    ValueCase{"Negative", Value::number(-3.5)},
                    ValueCase{"Huge", Value::number(1.7976931348623157e308)},
                    ValueCase{"Tiny", Value::number(4.9e-324)},
                    ValueCase{"Text", Value::text(u"قلم رصاص ١٢"_qs)},
                    ValueCase{"ControlCharacters", Value::text(u"a\u0001b\tc\r\n\u001f\u0000z"_qs)},
                    ValueCase{"LoneSurrogate", Value::text(QString(QChar(0xD800)))},
                    ValueCase{"LongestText", Value::text(QString(32767, QChar(0x0635)))},
                    ValueCase{"EmptyText", Value::text(QString())}, ValueCase{"Empty", Value()},
                    ValueCase{"True", Value::boolean(true)},
                    ValueCase{"False", Value::boolean(false)},
                    ValueCase{"ErrorValue", Value::error(u"#N/A"_qs)}),
    [](const testing::TestParamInfo<ValueCase> &tested) { return std::string(tested.param.name); });

// A formula typed in the spreadsheet window comes back as the formula, not as its value, and is
// computed over what the journal restored around it.
TEST_F(JournalTest, TypedFormulaComesBackAsAFormula)
{
    crashAfter([&](Workbook &book) {
        ASSERT_TRUE(book.Worksheets(2)->setFormula(3, 3, QStringLiteral("C2*2+items!A2")).ok());
        // Set after the formula, yet the formula is restored as text and recomputed: C2 is 10 and
        // items!A2 is 1, so 10*2+1 = 21.
        book.Worksheets(2)->setValue(2, 3, Value::number(10));
        book.Worksheets(1)->setValue(2, 1, Value::number(1));
    });
    auto book = openBook();
    auto journal = attach(*book);
    auto restored = journal->restore();
    ASSERT_TRUE(restored.ok());
    // Three records: the formula and two values.
    EXPECT_EQ(restored.value(), 3);
    EXPECT_EQ(book->Worksheets(2)->formulaText(3, 3), QStringLiteral("=C2*2+items!A2"));
    EXPECT_EQ(book->Worksheets(2)->value(3, 3), Value::number(21));
}

// Rows inserted and removed come back as row moves, in order with the cell changes around them,
// formulas following them as they did.
TEST_F(JournalTest, RowMovesComeBackInOrder)
{
    crashAfter([&](Workbook &book) {
        auto *moves = book.Worksheets(2);
        moves->setValue(3, 3, Value::number(5));
        moves->setValue(4, 3, Value::text(u"بعد"_qs));
        ASSERT_TRUE(book.Worksheets(1)->setFormula(1, 2, QStringLiteral("SUM(moves!C2:C4)")).ok());
        // With row 2 gone, C3 (5) moves up to C2 and C4 (the text) to C3, and the formula's range
        // shrinks to C2:C3.
        ASSERT_TRUE(moves->removeRows(2, 1).ok()); // the 7 on disk goes
        // Two rows go in before row 1, so C2 moves to C4 and C3 to C5. SUM(moves!C4:C5) then gives
        // 5, because the text is not counted.
        ASSERT_TRUE(moves->insertRows(1, 2).ok());
        moves->setValue(1, 1, Value::text(u"عنوان"_qs));
    });
    auto book = openBook();
    auto journal = attach(*book);
    auto restored = journal->restore();
    ASSERT_TRUE(restored.ok());
    // Six records: two values, the formula, the removal, the insertion and the title.
    EXPECT_EQ(restored.value(), 6);
    auto *moves = book->Worksheets(2);
    EXPECT_EQ(moves->value(1, 1), Value::text(u"عنوان"_qs));
    EXPECT_EQ(moves->value(4, 3), Value::number(5));
    EXPECT_EQ(moves->value(5, 3), Value::text(u"بعد"_qs));
    EXPECT_EQ(moves->lastRow(), 5);
    EXPECT_EQ(book->Worksheets(1)->formulaText(1, 2), QStringLiteral("=SUM(moves!C4:C5)"));
    EXPECT_EQ(book->Worksheets(1)->value(1, 2), Value::number(5));
}

// Each change is written as it is made: a process killed outright, even before any sync, leaves
// every change it made in the journal.
TEST_F(JournalTest, KilledProcessLosesNoChange)
{
    // A child process is killed outright, so it runs no destructors, no commitJournal and no sync.
    // Whatever inspect then finds was written while each change was made.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto book = Workbook::open(m_path, m_filePassword);
        // If the open fails, a failed Result takes the same path as a failed attach, and the child
        // exits with 1. WIFSIGNALED then fails in the parent.
        auto journal =
            book ? RecoveryJournal::attach(*book.value(), Password)
                 : spreadsheet::Result<std::unique_ptr<RecoveryJournal>>(ErrorCode::FileMissing);
        if (!journal)
            _exit(1);
        for (int row = 1; row <= 3; ++row)
            book.value()->Worksheets(1)->setValue(row, 7, Value::number(row));
        // The three values in G1 to G3 were never committed before the kill.
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto seen = RecoveryJournal::inspect(m_path, Password);
    EXPECT_EQ(seen.state, JournalState::Pending);
    EXPECT_EQ(seen.changes, 3);
}

TEST_F(JournalTest, RestoresInTheOrderMade)
{
    crashAfter([](Workbook &book) {
        auto *items = book.Worksheets(1);
        items->setValue(1, 1, Value::number(1));
        items->setValue(1, 1, Value::text(u"two"_qs));
        items->setValue(5, 2, Value::number(3));
        // A1 is set three times, the last time to empty. Any other order of applying these would
        // leave a number or a text there.
        items->setValue(1, 1, Value());
    });
    auto book = openBook();
    auto journal = attach(*book);
    ASSERT_TRUE(journal->restore().ok());
    EXPECT_TRUE(book->Worksheets(1)->value(1, 1).isEmpty());
    EXPECT_EQ(book->Worksheets(1)->value(5, 2), Value::number(3));
}

// A journal from an earlier run whose end is not a whole record: the records before it
// restore, the rest is dropped and later records follow the good ones.
struct TailCase
{
    const char *name;
    // spoil gets the journal's bytes and the offset where the third record begins. changes is the
    // number of records that must still restore.
    std::function<void(QByteArray &, qsizetype lastRecord)> spoil;
    int changes;
};

void PrintTo(const TailCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalTail : public JournalTest, public testing::WithParamInterface<TailCase>
{
};

TEST_P(JournalTail, KeepsTheWholeRecords)
{
    qsizetype lastRecord = 0;
    crashAfter([&](Workbook &book) {
        for (int row = 1; row <= 3; ++row) {
            // Taken before each change, so after the loop it holds the size just before the third
            // record was written.
            lastRecord = QFile(journalPath()).size();
            book.Worksheets(1)->setValue(row, 2, Value::number(row));
        }
    });
    QByteArray bytes = readAll(journalPath());
    GetParam().spoil(bytes, lastRecord);
    writeAll(journalPath(), bytes);

    const auto seen = RecoveryJournal::inspect(m_path, Password);
    EXPECT_EQ(seen.changes, GetParam().changes);
    EXPECT_TRUE(seen.brokenTail);

    {
        auto book = openBook();
        auto journal = attach(*book);
        ASSERT_TRUE(journal->restore().ok());
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(book->Worksheets(1)->value(row, 2).isNumber(), row <= GetParam().changes);
        book->Worksheets(2)->setValue(9, 9, Value::number(9));
        // A fresh change after the restore. The later check of changes+1 with no broken tail shows
        // that the writer cut away the bad bytes before appending.
        ASSERT_TRUE(journal->sync().ok());
    }
    const auto after = RecoveryJournal::inspect(m_path, Password);
    EXPECT_EQ(after.changes, GetParam().changes + 1);
    EXPECT_FALSE(after.brokenTail);
}

// Cuts inside the last record cost only that record. Garbage after three whole records keeps all
// three but still flags the tail. One altered bit in the first record yields 0 changes, so reading
// stops at the first bad record and drops good ones after it.
INSTANTIATE_TEST_SUITE_P(
    Cuts, JournalTail,
    testing::Values(
        TailCase{"LastByteMissing", [](QByteArray &b, qsizetype) { b.chop(1); }, 2},
        TailCase{"OnlyPartOfTheLength", [](QByteArray &b, qsizetype last) { b.truncate(last + 3); },
                 2},
        TailCase{"LengthWithoutBody", [](QByteArray &b, qsizetype last) { b.truncate(last + 20); },
                 2},
        TailCase{"GarbageAfter", [](QByteArray &b, qsizetype) { b.append("\x07garbage"); }, 3},
        TailCase{"LastRecordAltered", [](QByteArray &b, qsizetype) { b[b.size() - 5] ^= 0x40; }, 2},
        TailCase{"FirstRecordAltered",
                 [](QByteArray &b, qsizetype) { b[JournalFormat::HeaderSize + 30] ^= 1; }, 0}),
    [](const testing::TestParamInfo<TailCase> &tested) { return std::string(tested.param.name); });

// An action of thousands of cells, as a summary refresh makes, is written in several parts
// with its end: it comes back whole, in order, beside the small action after it.
TEST_F(JournalTest, LargeActionComesBackWhole)
{
    constexpr int Cells = 3000;
    crashAfter([&](Workbook &book) {
        {
            // A UserAction groups every change made while it lives. The inner braces end this one
            // before the posting begins, which gives two actions.
            const spreadsheet::UserAction refresh(&book, 7);
            for (int row = 2; row < 2 + Cells; ++row)
                book.Worksheets(1)->setValue(row, 6, Value::number(row * 0.5));
        }
        const spreadsheet::UserAction posting(&book, 8);
        book.Worksheets(2)->setValue(2, 2, Value::text(QStringLiteral("1001")));
    });
    auto book = openBook();
    auto journal = attach(*book);
    // Counts actions, not cells: 3000 cells in one action plus one posting is 2.
    ASSERT_EQ(journal->pendingChanges(), 2);
    EXPECT_EQ(journal->pendingActions()[0].cells.size(), size_t(Cells));
    ASSERT_EQ(journal->restore().value(), 2);
    for (int row = 2; row < 2 + Cells; ++row)
        ASSERT_EQ(book->Worksheets(1)->value(row, 6), Value::number(row * 0.5)) << row;
    EXPECT_EQ(book->Worksheets(2)->value(2, 2), Value::text(QStringLiteral("1001")));
}

// A journal of three user actions cut at every byte of the last one, as a crash may leave it:
// the reader gives exactly the whole actions before the cut, and says when an action was begun
// and left unfinished; the restore brings back those actions and nothing of the cut one.
TEST_F(JournalTest, CutInsideTheLastActionKeepsTheWholeActionsBefore)
{
    // Three actions of 6, 3 and 4 cells, with kinds 40, 41 and 42. Cell c of action a holds
    // a*10+c, so action 1's third cell holds 13.
    const int cellsOf[] = {6, 3, 4};
    qsizetype lastActionStart = 0;
    crashAfter([&](Workbook &book) {
        for (int a = 0; a < 3; ++a) {
            // Taken before the action starts, so after the loop it is the offset where the third
            // action begins.
            lastActionStart = QFile(journalPath()).size();
            const spreadsheet::UserAction action(&book, 40 + a);
            for (int c = 1; c <= cellsOf[a]; ++c)
                book.Worksheets(2)->setValue(10 + a, c, Value::number(a * 10 + c));
        }
    });
    const QByteArray whole = readAll(journalPath());
    const auto header = JournalFormat::parseHeader(whole);
    ASSERT_TRUE(header);
    // Rebuilds the reader's key from the header's salt and spin count, so readRecords can be run
    // directly on each prefix.
    spreadsheet::recovery::JournalCipher cipher(
        JournalFormat::deriveKey(Password, header->salt, header->spinCount));

    // Every cut from the third action's first byte to the full length, inclusive. Only the full
    // length is complete.
    for (qsizetype cut = lastActionStart; cut <= whole.size(); ++cut) {
        const auto read = JournalFormat::readRecords(whole.first(cut), *header, cipher);
        const bool complete = cut == whole.size();
        ASSERT_EQ(read.actions.size(), complete ? 3u : 2u) << "cut at " << cut;
        for (size_t a = 0; a < read.actions.size(); ++a) {
            ASSERT_EQ(read.actions[a].kind, 40u + a);
            ASSERT_EQ(read.actions[a].cells.size(), size_t(cellsOf[a]));
            for (int c = 0; c < cellsOf[a]; ++c)
                ASSERT_EQ(read.actions[a].cells[size_t(c)].value, Value::number(a * 10 + c + 1));
        }
        // end is the offset just past the last whole action, where a writer would go on.
        ASSERT_EQ(read.end, complete ? whole.size() : lastActionStart) << "cut at " << cut;
        // Some of the last action's cells are there whole, its end is not.
        const qsizetype firstCellEnd =
            lastActionStart + 4 + 64 + spreadsheet::recovery::JournalCipher::Overhead;
        ASSERT_EQ(read.unfinished, !complete && cut >= firstCellEnd) << "cut at " << cut;
    }

    // Through the whole path, cut halfway through the last action: restored are the first two
    // actions, and the next change follows them.
    writeAll(journalPath(), whole.first((lastActionStart + whole.size()) / 2));
    const auto seen = RecoveryJournal::inspect(m_path, Password);
    EXPECT_EQ(seen.changes, 2);
    EXPECT_TRUE(seen.unfinished);
    {
        auto book = openBook();
        auto journal = attach(*book);
        ASSERT_EQ(journal->restore().value(), 2);
        for (int a = 0; a < 3; ++a) {
            for (int c = 1; c <= cellsOf[a]; ++c)
                EXPECT_EQ(book->Worksheets(2)->value(10 + a, c).isNumber(), a < 2);
        }
        book->Worksheets(2)->setValue(20, 1, Value::number(1));
        ASSERT_TRUE(journal->sync().ok());
    }
    const auto after = RecoveryJournal::inspect(m_path, Password);
    // The two restored actions plus the new change make 3. The half action is gone, so nothing is
    // unfinished.
    EXPECT_EQ(after.changes, 3);
    EXPECT_FALSE(after.unfinished);
    EXPECT_FALSE(after.brokenTail);
}

// Journals that must never be applied: kept aside beside the workbook, the workbook as on disk.
struct ForeignCase
{
    const char *name;
    // make spoils the workbook or its journal after crashAfter has left a pending journal. state
    // is what inspect and attach must then report.
    std::function<void(const QString &workbook, const QString &journal)> make;
    QString password;
    JournalState state;
};

void PrintTo(const ForeignCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalNeverApplied : public JournalTest, public testing::WithParamInterface<ForeignCase>
{
};

TEST_P(JournalNeverApplied, IsKeptAside)
{
    crashAfter([](Workbook &book) { book.Worksheets(1)->setValue(1, 1, Value::number(42)); });
    GetParam().make(m_path, journalPath());
    const QByteArray before = readAll(journalPath());
    const QByteArray onDisk = readAll(m_path);

    // Checked before attach, which moves the journal aside and starts a fresh one.
    EXPECT_EQ(RecoveryJournal::inspect(m_path, GetParam().password).state, GetParam().state);

    auto book = openBook();
    auto journal = attach(*book, GetParam().password);
    EXPECT_EQ(journal->found().state, GetParam().state);
    EXPECT_EQ(journal->pendingChanges(), 0);
    ASSERT_FALSE(journal->setAsidePath().isEmpty());
    // The set-aside copy matches the spoiled journal byte for byte.
    EXPECT_EQ(readAll(journal->setAsidePath()), before);
    EXPECT_EQ(book->Worksheets(1)->value(1, 1), Value::text(u"on disk"_qs));
    // Nothing was applied, so the book is still unchanged from disk.
    EXPECT_TRUE(book->Saved());
    EXPECT_EQ(readAll(m_path), onDisk);
    // attach left a new empty journal in place, so a later run finds it clean.
    EXPECT_EQ(RecoveryJournal::inspect(m_path, GetParam().password).state, JournalState::Clean);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalNeverApplied,
    testing::Values(ForeignCase{"WrongPassword", [](const QString &, const QString &) {},
                                u"another password"_qs, JournalState::Unreadable},
                    ForeignCase{"FileSavedSince",
                                [](const QString &workbook, const QString &) {
                                    // Saved without a journal, so the pending journal belongs to
                                    // an older state of the file and is reported as Foreign.
                                    auto book = Workbook::open(workbook, {});
                                    ASSERT_TRUE(book.ok());
                                    book.value()->Worksheets(2)->setValue(1, 1, Value::number(1));
                                    ASSERT_TRUE(book.value()->Save().ok());
                                },
                                Password, JournalState::Foreign},
                    ForeignCase{"HeaderCut",
                                [](const QString &, const QString &journal) {
                                    // One byte short of a whole header.
                                    writeAll(journal,
                                             readAll(journal).first(JournalFormat::HeaderSize - 1));
                                },
                                Password, JournalState::Unreadable},
                    ForeignCase{"HashAltered",
                                [](const QString &, const QString &journal) {
                                    QByteArray b = readAll(journal);
                                    // A flip in the last byte of the fixed part reads as a journal
                                    // for another workbook state, not as unreadable bytes.
                                    b[JournalFormat::FixedSize - 1] ^= 1;
                                    writeAll(journal, b);
                                },
                                Password, JournalState::Foreign},
                    ForeignCase{"SaltAltered",
                                [](const QString &, const QString &journal) {
                                    QByteArray b = readAll(journal);
                                    // With the salt changed, deriveKey gives another key, so
                                    // nothing decrypts.
                                    b[20] ^= 1;
                                    writeAll(journal, b);
                                },
                                Password, JournalState::Unreadable},
                    ForeignCase{"NotAJournal",
                                [](const QString &, const QString &journal) {
                                    writeAll(journal, QByteArray(4096, 'x'));
                                },
                                Password, JournalState::Unreadable}),
    [](const testing::TestParamInfo<ForeignCase> &tested) {
        return std::string(tested.param.name);
    });

TEST_F(JournalTest, NothingThereIsNoJournal)
{
    // No file yet; attach then creates one, which is why the check below reports Clean.
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).state, JournalState::NoJournal);
    auto book = openBook();
    auto journal = attach(*book);
    EXPECT_EQ(journal->found().state, JournalState::NoJournal);
    EXPECT_TRUE(journal->setAsidePath().isEmpty());
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).state, JournalState::Clean);
}

TEST_F(JournalTest, SaveThenResetEmptiesIt)
{
    auto book = openBook();
    auto journal = attach(*book);
    book->Worksheets(1)->setValue(3, 3, Value::number(3));
    ASSERT_TRUE(book->Save().ok());
    // After a save, reset leaves only the header; the size check proves no record remains.
    ASSERT_TRUE(journal->reset().ok());
    EXPECT_EQ(QFile(journalPath()).size(), JournalFormat::HeaderSize);
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).state, JournalState::Clean);

    book->Worksheets(1)->setValue(4, 4, Value::number(4));
    ASSERT_TRUE(book->commitJournal().ok());
    // The journal goes on recording after the reset, and counts from 1.
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).changes, 1);
}

TEST_F(JournalTest, DeclinedChangesAreKeptAside)
{
    crashAfter([](Workbook &book) { book.Worksheets(1)->setValue(1, 1, Value::number(5)); });
    const QByteArray before = readAll(journalPath());
    auto book = openBook();
    auto journal = attach(*book);
    ASSERT_EQ(journal->pendingChanges(), 1);
    // Moves the pending journal aside unapplied, byte for byte, and leaves the book as on disk.
    ASSERT_TRUE(journal->setAside().ok());
    EXPECT_EQ(journal->pendingChanges(), 0);
    EXPECT_EQ(readAll(journal->setAsidePath()), before);
    EXPECT_EQ(book->Worksheets(1)->value(1, 1), Value::text(u"on disk"_qs));
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).state, JournalState::Clean);
}

// A full disk, as the file-size limit makes one: the record that does not fit leaves no part
// behind, the journal stops (a later record without it would restore a state that never was)
// and says so until the next save.
TEST_F(JournalTest, StopsAtTheFirstChangeItCannotWrite)
{
    auto book = openBook();
    auto journal = attach(*book);
    auto *items = book->Worksheets(1);
    items->setValue(1, 5, Value::number(1));
    // The size of one number record, which the limit below is built from; the records of rows 2 to
    // 4 are of the same kind.
    const qint64 oneRecord = QFile(journalPath()).size() - JournalFormat::HeaderSize;

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
    // process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Room for the header, two records and half of a third. Row 1's record is already there and
    // row 2's fits; row 3's does not, and row 4's is never tried.
    small.rlim_cur = rlim_t(JournalFormat::HeaderSize + 2 * oneRecord + oneRecord / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int row = 2; row <= 4; ++row)
        items->setValue(row, 5, Value::number(row));
    const spreadsheet::Status full = journal->sync();
    // Restored before any check, so a failed expectation cannot leave the limit on for the later
    // saves.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(full.error().code, ErrorCode::JournalFailed);
    items->setValue(5, 5, Value::number(5));
    EXPECT_EQ(journal->sync().error().code, ErrorCode::JournalFailed);
    const auto seen = RecoveryJournal::inspect(m_path, Password);
    // Rows 1 and 2 only, with no partial third record.
    EXPECT_EQ(seen.changes, 2);
    EXPECT_FALSE(seen.brokenTail);

    // Only a save and a reset end the stop; after them a change records again.
    ASSERT_TRUE(book->Save().ok());
    ASSERT_TRUE(journal->reset().ok());
    items->setValue(6, 5, Value::number(6));
    EXPECT_TRUE(journal->sync().ok());
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).changes, 1);
}

TEST_F(JournalTest, HoldsNoPlainText)
{
    const QString secrets[] = {u"SECRET-ITEM-7731"_qs, u"صنف سري جدا"_qs};
    crashAfter([&](Workbook &book) {
        for (int i = 0; i < 2; ++i)
            book.Worksheets(1)->setValue(10 + i, 2, Value::text(secrets[i]));
    });
    const QByteArray bytes = readAll(journalPath());
    auto utf16 = [](const QString &s) {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    // Each secret and the password are checked whole and as leading parts, in both UTF-8 and
    // UTF-16, so that a partial leak also fails.
    for (const QString &s : {secrets[0], secrets[1], Password}) {
        EXPECT_FALSE(bytes.contains(s.toUtf8()));
        EXPECT_FALSE(bytes.contains(utf16(s)));
        EXPECT_FALSE(bytes.contains(s.left(6).toUtf8()));
        EXPECT_FALSE(bytes.contains(utf16(s.left(4))));
    }
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).changes, 2);
}

TEST_F(JournalTest, TheWorkbookKnowsItsJournal)
{
    auto book = openBook();
    {
        auto journal = attach(*book);
        EXPECT_EQ(book->journal(), journal.get());
        book->Worksheets(2)->setValue(1, 1, Value::boolean(true));
        EXPECT_TRUE(book->commitJournal().ok());
    }
    // Destroying the journal detaches it, so the workbook no longer points at it.
    EXPECT_EQ(book->journal(), nullptr);
    EXPECT_TRUE(book->commitJournal().ok()); // no journal: nothing to put on the disk
    book->Worksheets(2)->setValue(1, 2, Value::boolean(true)); // no journal: nothing recorded
    // Still only the change made while the journal lived.
    EXPECT_EQ(RecoveryJournal::inspect(m_path, Password).changes, 1);
}

TEST_F(JournalTest, EncryptedWorkbookWithItsOwnPassword)
{
    // Set first, so every openBook below, including the one inside crashAfter, opens the encrypted
    // file.
    m_filePassword = Password;
    {
        auto plain = openBook();
        // Re-saves the plain workbook encrypted with the same password the journal uses.
        ASSERT_TRUE(plain->saveAs(m_path, Password).ok());
    }
    crashAfter([](Workbook &book) { book.Worksheets(2)->setValue(2, 1, Value::number(12)); });
    auto book = openBook();
    ASSERT_TRUE(book->encrypted());
    auto journal = attach(*book);
    ASSERT_EQ(journal->found().state, JournalState::Pending);
    ASSERT_TRUE(journal->restore().ok());
    EXPECT_EQ(book->Worksheets(2)->value(2, 1), Value::number(12));
}

} // namespace
