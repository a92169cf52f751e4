/*
 * Records every change an open workbook reports as sealed records appended to a journal file
 * beside it, and can replay the whole actions an earlier run left there. attach() reads any
 * existing journal through examine(), which checks the header, the workbook's hash and the key in
 * that order. A journal that passes all three is continued after its last whole action; any other
 * is moved aside and a fresh one is started. Observer callbacks build a JournalEntry and pass it
 * to record(), which seals it and hands it to append(); append() holds records in m_held until
 * writeHeld() writes them. The first failure is kept in m_failure and stops all recording until
 * reset() or setAside() clears it, and sync() reports it.
 */
#include "spreadsheet/recovery/RecoveryJournal.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/io/DiskFile.h"
#include "spreadsheet/recovery/JournalCipher.h"

#include <QDateTime>
#include <QFileInfo>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <utility>

namespace spreadsheet::recovery {

namespace {

// Permissions given to any journal file the open calls below create.
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// SHA-256 of the file's bytes; all zeros when there is no file to read.
QByteArray fileHash(const QString &path)
{
    const QByteArray hash = io::hashFile(path);
    // The all-zero fallback still has FileHashSize bytes, so a header can be built for a workbook
    // path with no file behind it.
    return hash.isEmpty() ? QByteArray(JournalFormat::FileHashSize, '\0') : hash;
}

// The journal bytes, or nothing when there is no journal file.
std::optional<QByteArray> readJournal(const QString &path, Error &error)
{
    auto bytes = io::readWholeFile(path);
    if (bytes)
        return std::move(bytes).value();
    // A missing journal is no error: error stays untouched and callers see only the empty result.
    // Any other read failure sets JournalFailed.
    if (bytes.error().code != ErrorCode::FileMissing)
        error = Error{ErrorCode::JournalFailed, bytes.error().detail};
    return std::nullopt;
}

// A journal file read against the workbook file it lies beside.
struct Examined
{
    JournalInspection inspection;
    // Set whenever the header parses, even for a foreign journal.
    std::optional<JournalHeader> header;
    std::unique_ptr<JournalCipher> cipher; // set when the journal belongs and the key fits
    // Filled only when the key fits; otherwise it keeps its defaults.
    JournalRecords records;
};

// Each failed check returns at once with its state and no cipher. The key is derived only after
// the hash matches, so a foreign journal costs no rounds of spinCount hashing.
Examined examine(const QByteArray &bytes, const QByteArray &workbookHash, const QString &password)
{
    Examined e;
    e.header = JournalFormat::parseHeader(bytes);
    if (!e.header) {
        e.inspection.state = JournalState::Unreadable;
        return e;
    }
    if (e.header->fileHash != workbookHash) {
        e.inspection.state = JournalState::Foreign;
        return e;
    }
    QByteArray key = JournalFormat::deriveKey(password, e.header->salt, e.header->spinCount);
    auto cipher = std::make_unique<JournalCipher>(key);
    // The local copy of the derived key is wiped as soon as the cipher has been built from it.
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    // A wrong password and a damaged key check both end here as Unreadable.
    if (!JournalFormat::keyFits(*e.header, *cipher)) {
        e.inspection.state = JournalState::Unreadable;
        return e;
    }
    e.records = JournalFormat::readRecords(bytes, *e.header, *cipher);
    e.cipher = std::move(cipher);
    // Counts whole actions, not cells. An action of three cells plus one lone change gives 2.
    e.inspection.changes = int(e.records.actions.size());
    e.inspection.unfinished = e.records.unfinished;
    e.inspection.brokenTail = e.records.brokenTail;
    e.inspection.state = e.records.actions.empty() ? JournalState::Clean : JournalState::Pending;
    return e;
}

} // namespace

QString RecoveryJournal::journalPath(const QString &workbookPath)
{
    // For example, "book.xlsx" gives "book.xlsx.journal".
    return workbookPath + QStringLiteral(".journal");
}

JournalInspection RecoveryJournal::inspect(const QString &workbookPath, const QString &password)
{
    Error error;
    const auto bytes = readJournal(journalPath(workbookPath), error);
    // With no journal file the state stays NoJournal; a file that could not be read gives
    // Unreadable.
    if (!bytes) {
        JournalInspection unreadable;
        if (error.code != ErrorCode::None)
            unreadable.state = JournalState::Unreadable;
        return unreadable;
    }
    // Hashes the workbook file itself, since no opened workbook is at hand here.
    JournalInspection found = examine(*bytes, fileHash(workbookPath), password).inspection;
    found.lastWritten = QFileInfo(journalPath(workbookPath)).lastModified();
    return found;
}

RecoveryJournal::RecoveryJournal(Workbook &book, QString path)
    : m_book(&book), m_path(std::move(path))
{
}

Result<std::unique_ptr<RecoveryJournal>> RecoveryJournal::attach(Workbook &book,
                                                                 const QString &password)
{
    const QString workbookPath = book.FullName();
    if (workbookPath.isEmpty())
        return Error{ErrorCode::FileMissing, QStringLiteral("workbook has no file")};
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<RecoveryJournal> journal(new RecoveryJournal(book, journalPath(workbookPath)));
    // The workbook hashed the file as it read it: no need to read it all again.
    const QByteArray hash = book.diskHash().isEmpty() ? fileHash(workbookPath) : book.diskHash();

    Error error;
    const auto bytes = readJournal(journal->m_path, error);
    // A read failure other than a missing file ends attach before any file is moved or written.
    if (error.code != ErrorCode::None)
        return error;
    if (bytes) {
        Examined e = examine(*bytes, hash, password);
        journal->m_found = e.inspection;
        // Read before the journal is continued, which writes to it.
        journal->m_found.lastWritten = QFileInfo(journal->m_path).lastModified();
        // Set only when the header parsed, the hash matched and the key fits.
        if (e.cipher) {
            journal->m_header = std::move(*e.header);
            journal->m_cipher = std::move(e.cipher);
            journal->m_pending = std::move(e.records.actions);
            // New records continue the numbering after the last record kept, because each record
            // is sealed with its position.
            journal->m_next = e.records.records;
            // An unfinished action's records go: later records must not join them.
            if (Status s = journal->continueFile(e.records.end); !s)
                return s.error();
        } else if (Status s = journal->moveAside(); !s) {
            return s.error();
        }
    }
    // Each new journal gets its own random salt, so its key differs from that of any earlier
    // journal.
    if (!journal->m_cipher) {
        QByteArray salt(JournalFormat::SaltSize, Qt::Uninitialized);
        // RAND_bytes returns 1 only on success.
        if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
            return Error{ErrorCode::JournalFailed, QStringLiteral("no random salt")};
        QByteArray key = JournalFormat::deriveKey(password, salt, JournalFormat::SpinCount);
        journal->m_cipher = std::make_unique<JournalCipher>(key);
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        journal->m_header.salt = salt;
        if (Status s = journal->start(hash); !s)
            return s.error();
    }

    // The workbook is told of the journal only once its file is ready, so an early error return
    // leaves the workbook untouched.
    book.addObserver(journal.get());
    book.setJournal(journal.get());
    return journal;
}

void RecoveryJournal::workbookSaved(Workbook &book)
{
    Q_UNUSED(book);
    // A failed reset sticks in the journal and shows at the next sync before a success message.
    (void)reset();
}

void RecoveryJournal::workbookClosing(Workbook &book)
{
    book.removeObserver(this);
    if (book.journal() == this)
        book.setJournal(nullptr);
    // Cleared so that the destructor and reset() no longer touch the closing workbook.
    m_book = nullptr;
    // Records still held are written, and written bytes flushed, before the file is left.
    if (m_file.isOpen() && writeHeld() && m_dirty)
        io::flushToDisk(m_file, io::Flush::Data);
}

RecoveryJournal::~RecoveryJournal()
{
    // Null once workbookClosing() has run; the detaching was then already done.
    if (m_book) {
        m_book->removeObserver(this);
        if (m_book->journal() == this)
            m_book->setJournal(nullptr);
    }
    if (m_file.isOpen() && writeHeld() && m_dirty)
        io::flushToDisk(m_file, io::Flush::Data);
}

Error RecoveryJournal::fail(const QString &what)
{
    // Later failures keep the first error, so sync() reports the cause rather than a follow-on.
    if (m_failure.code == ErrorCode::None)
        m_failure = Error{ErrorCode::JournalFailed, what};
    return m_failure;
}

// A new journal file holding only a header: written beside, flushed and renamed over the old one,
// so the journal is never seen half made.
Status RecoveryJournal::start(const QByteArray &fileHash)
{
    m_file.close();
    // The header is parsed back to fill m_header with the fixed bytes and key check that record()
    // seals against.
    const QByteArray header = JournalFormat::header(m_header.salt, fileHash, *m_cipher);
    auto parsed = JournalFormat::parseHeader(header);
    if (!parsed)
        return fail(QStringLiteral("header not sealed"));

    const QString fresh = m_path + QStringLiteral(".new");
    QFile file(fresh);
    // Truncate overwrites a ".new" file left behind by an earlier attempt.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, OwnerOnly))
        return fail(file.errorString());
    const bool written =
        file.write(header) == header.size() && io::flushToDisk(file, io::Flush::Data);
    file.close();
    // On any failure the half-made file is removed and the old journal stays as it was.
    if (!written || !io::replaceFile(fresh, m_path)) {
        QFile::remove(fresh);
        return fail(QStringLiteral("new journal not written"));
    }
    // Flushing the folder makes the rename itself durable.
    io::flushFolder(QFileInfo(m_path).absolutePath());

    m_header = std::move(*parsed);
    m_next = 0;
    m_actionCells = 0;
    m_held.clear();
    m_dirty = false;
    // start() also serves reset() and setAside(), so an earlier run's pending actions are dropped
    // here.
    m_pending.clear();
    // The file is reopened for appending right after the header.
    return continueFile(header.size());
}

// Opens the journal for appending after its last whole record; a record cut short is dropped.
Status RecoveryJournal::continueFile(qsizetype validEnd)
{
    m_file.close();
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, OwnerOnly))
        return fail(m_file.errorString());
    // A file of 1,000 bytes with validEnd 940 is cut to 940, dropping a record that was cut short.
    if (m_file.size() != validEnd) {
        if (!m_file.resize(validEnd) || !io::flushToDisk(m_file, io::Flush::Data))
            return fail(m_file.errorString());
    }
    return {};
}

Status RecoveryJournal::moveAside()
{
    m_file.close();
    if (!QFile::exists(m_path))
        return {};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QLatin1Char('.') + stamp;
    // Two set-asides within one second would share a stamp; "-2", "-3" and so on are added until
    // the name is free.
    for (int n = 2; QFile::exists(target); ++n)
        target = m_path + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_path, target))
        return fail(QStringLiteral("journal not set aside"));
    io::flushFolder(QFileInfo(m_path).absolutePath());
    // setAsidePath() reports this name.
    m_setAsidePath = target;
    return {};
}

Result<int> RecoveryJournal::restore()
{
    const int sheets = m_book->worksheetCount();
    for (const JournalAction &a : m_pending) {
        for (const JournalEntry &e : a.cells) {
            // Sheets are numbered from 1. Every entry is checked before any is applied, so a
            // missing sheet leaves the workbook unchanged.
            if (e.sheet > sheets)
                return Error{ErrorCode::DamagedFile,
                             QStringLiteral("journal names a missing sheet")};
        }
    }
    const int count = int(m_pending.size());
    // While set, record() ignores the changes the replay causes, so they are not recorded a second
    // time.
    m_replaying = true;
    try {
        // one pass of recalculation at the end rather than one a cell
        UserAction whole(m_book, 0);
        for (const JournalAction &a : m_pending) {
            for (const JournalEntry &e : a.cells) {
                if (Status s = apply(e); !s) {
                    m_replaying = false;
                    // The pending actions are dropped in every outcome, so restore() cannot replay
                    // them twice.
                    m_pending.clear();
                    return s.error();
                }
            }
        }
    } catch (const RuntimeError &error) {
        m_replaying = false;
        m_pending.clear();
        return error.error();
    }
    m_replaying = false;
    m_pending.clear();
    return count;
}

Status RecoveryJournal::apply(const JournalEntry &e)
{
    Worksheet *sheet = m_book->Worksheets(e.sheet);
    // A nonzero rows field wins over the layout. A value of 3 inserts three rows at row; -3
    // removes three rows starting there.
    if (e.rows != 0)
        return e.rows > 0 ? sheet->insertRows(e.row, e.rows) : sheet->removeRows(e.row, -e.rows);
    switch (e.layout) {
    case JournalEntry::Layout::Style:
        sheet->setStyle(e.row, e.column, e.number);
        return {};
    case JournalEntry::Layout::RowFormat:
        m_book->setRowFormat(*sheet, e.row, e.bytes);
        return {};
    case JournalEntry::Layout::SheetTail:
        m_book->setSheetTail(*sheet, e.bytes);
        return {};
    case JournalEntry::Layout::TableRows: {
        const auto &tables = m_book->tables();
        // Tables keep a 0-based sheet while entries hold 1-based positions, hence the -1, which
        // matches the +1 in tableChanged().
        if (e.number >= tables.size() || tables[e.number].sheet != e.sheet - 1)
            return Status(ErrorCode::DamagedFile, QStringLiteral("journal names a missing table"));
        m_book->setTableRows(int(e.number), e.row, e.row2);
        return {};
    }
    case JournalEntry::Layout::None:
        break;
    }
    // A formula is stored as its text and entered again, so the workbook recomputes its value.
    if (!e.formula) {
        sheet->setValue(e.row, e.column, e.value);
        return {};
    }
    return sheet->setFormula(e.row, e.column, e.value.asText());
}

Status RecoveryJournal::setAside()
{
    // Copied first: the new journal is for the same workbook file, which has not changed.
    const QByteArray hash = m_header.fileHash;
    if (Status s = moveAside(); !s)
        return s;
    // Cleared so the new journal records again; start() may set a fresh failure.
    m_failure = {};
    return start(hash);
}

Status RecoveryJournal::sync()
{
    if (m_failure.code != ErrorCode::None)
        return m_failure;
    // A failed write has already set m_failure through fail(), which is returned here.
    if (!writeHeld())
        return m_failure;
    if (m_dirty) {
        if (!io::flushToDisk(m_file, io::Flush::Data))
            return fail(m_file.errorString());
        m_dirty = false;
    }
    return {};
}

Status RecoveryJournal::reset()
{
    // After workbookClosing() there is no workbook to reset for.
    if (!m_book)
        return {};
    // A save under another name changes FullName, so the path is worked out again.
    const QString target = journalPath(m_book->FullName());
    if (target != m_path) {
        // Saved under another name: the old journal still belongs to the old file.
        if (m_dirty)
            io::flushToDisk(m_file, io::Flush::Data);
        m_file.close();
        m_path = target;
    }
    m_failure = {};
    // The hash is that of the file as just saved, which later records build on.
    return start(fileHash(m_book->FullName()));
}

namespace {

RecoveryJournal::RecordHook &recordHook()
{
    // One hook shared by every journal in the process.
    static RecoveryJournal::RecordHook hook;
    return hook;
}

} // namespace

void RecoveryJournal::setRecordHookForTests(RecordHook hook)
{
    recordHook() = std::move(hook);
}

bool RecoveryJournal::append(const QByteArray &record, bool actionEnd)
{
    // An empty record means the sealing failed.
    if (record.isEmpty()) {
        fail(QStringLiteral("record not sealed"));
        return false;
    }
    m_held += record;
    // Counted even while the record is only held, since the next record's index must follow it.
    ++m_next;
    // The first cell of an action goes out at once, so that the next start learns of an action
    // a crash cut short; the others count only with its end and go out with it, in one write
    // (a summary refresh has tens of thousands), or once enough are held.
    constexpr qsizetype kHeldBytes = 64 * 1024;
    // m_actionCells is raised only after this call, so it is 0 for an action's first cell. In an
    // action of three cells the first goes out at once; the other two are held and written
    // together with the end.
    if ((actionEnd || m_actionCells == 0 || m_held.size() >= kHeldBytes) && !writeHeld())
        return false;
    if (recordHook())
        recordHook()(actionEnd);
    return true;
}

bool RecoveryJournal::writeHeld()
{
    if (m_held.isEmpty())
        return true;
    // m_held is emptied before the write, so records lost to a failed write are gone; the stuck
    // failure then stops further recording.
    const QByteArray held = std::exchange(m_held, QByteArray());
    const qint64 end = m_file.size();
    if (m_file.write(held) != held.size()) {
        fail(m_file.errorString());
        m_file.resize(end); // a part written before the disk filled is no record
        return false;
    }
    // Marks bytes written but not yet flushed, for sync() and the closing paths.
    m_dirty = true;
    return true;
}

void RecoveryJournal::cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                                  const Value &after)
{
    Q_UNUSED(before);
    record(sheet, {0, row, column, after, false});
}

void RecoveryJournal::record(Worksheet &sheet, JournalEntry entry)
{
    if (m_replaying || m_failure.code != ErrorCode::None)
        return;
    // Once a change is missing, later records would restore a state that never existed: the
    // journal stops until the next save and sync() says so.
    entry.sheet = m_book->positionOf(&sheet);
    if (entry.sheet == 0) {
        fail(QStringLiteral("change in a sheet of another workbook"));
        return;
    }
    // On failure the cell is not counted, and the failure now set blocks later records.
    if (!append(JournalFormat::record(m_header, m_next, entry, *m_cipher), false))
        return;
    ++m_actionCells;
    // A change outside any action stands alone.
    if (!m_book->inAction())
        actionEnded(*m_book, 0);
}

void RecoveryJournal::formulaEntered(Worksheet &sheet, int row, int column, const QString &text,
                                     const Value &before, const Value &after)
{
    Q_UNUSED(before);
    Q_UNUSED(after);
    record(sheet, {0, row, column, Value::text(text), true});
}

void RecoveryJournal::rowsMoved(Worksheet &sheet, int first, int delta)
{
    // For a row move only row and rows matter to apply(); the column is a filler.
    JournalEntry entry{0, first, 1, Value(), false};
    entry.rows = delta;
    record(sheet, std::move(entry));
}

void RecoveryJournal::styleChanged(Worksheet &sheet, int row, int column, quint32 style)
{
    JournalEntry entry{0, row, column, Value(), false};
    entry.layout = JournalEntry::Layout::Style;
    entry.number = style;
    record(sheet, std::move(entry));
}

void RecoveryJournal::rowFormatChanged(Worksheet &sheet, int row, const QByteArray &attributes)
{
    JournalEntry entry{0, row, 1, Value(), false};
    entry.layout = JournalEntry::Layout::RowFormat;
    entry.bytes = attributes;
    record(sheet, std::move(entry));
}

void RecoveryJournal::sheetTailChanged(Worksheet &sheet, const QByteArray &tail)
{
    JournalEntry entry{0, 1, 1, Value(), false};
    entry.layout = JournalEntry::Layout::SheetTail;
    entry.bytes = tail;
    record(sheet, std::move(entry));
}

void RecoveryJournal::tableChanged(Workbook &book, int index)
{
    const Table &t = book.tables()[size_t(index)];
    // Table sheets are 0-based, worksheet positions 1-based.
    Worksheet *sheet = book.Worksheets(t.sheet + 1);
    JournalEntry entry{0, t.row1, 1, Value(), false};
    entry.layout = JournalEntry::Layout::TableRows;
    entry.number = quint32(index);
    entry.row2 = t.row2;
    record(*sheet, std::move(entry));
}

void RecoveryJournal::actionEnded(Workbook &book, quint32 kind)
{
    Q_UNUSED(book);
    // An action that changed nothing writes no end record.
    if (m_actionCells == 0 || m_failure.code != ErrorCode::None)
        return;
    // The count is cleared only once the end is appended; after a failed end, recording has
    // already stopped.
    if (append(JournalFormat::actionEnd(m_header, m_next, kind, m_actionCells, *m_cipher), true))
        m_actionCells = 0;
}

} // namespace spreadsheet::recovery
