/*
 * Holds one open workbook: its worksheets, defined names, tables, package records, the formula
 * calculation and its observers. Opening reads the whole file, decrypts it if it is a compound
 * file, builds the workbook from the zip, recomputes every formula and records the file's hash.
 * Each save goes through writeFile, which packages, may encrypt, backs up, writes atomically with
 * a read-back check, and hashes the result, then marks the workbook saved. Cell, formula, row and
 * table changes raise the revision, clear the saved flag, feed the calculation and notify
 * observers. Recalculation waits until the outermost user action ends.
 */
#include "spreadsheet/book/Workbook.h"

#include "spreadsheet/crypto/PasswordKey.h"

#include "spreadsheet/base/ProgressMeter.h"
#include "spreadsheet/base/SideJobs.h"
#include "spreadsheet/crypto/EncryptedPackage.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/formula/Calculation.h"
#include "spreadsheet/io/AtomicFile.h"
#include "spreadsheet/io/BackupFolder.h"
#include "spreadsheet/io/DiskFile.h"
#include "spreadsheet/model/CellObserver.h"
#include "spreadsheet/recovery/RecoveryJournal.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/PackageReader.h"
#include "spreadsheet/xlsx/PackageWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace spreadsheet {

namespace {

// Where the steps of a save end on the progress scale, set by what each cost when a
// million-row workbook was saved: the package written, then encrypted, then the file written,
// then read back and decrypted, then compared and put in place; the hash of the new file takes
// the rest.
struct SaveMarks
{
    // Each mark is a point on the meter's scale, and the marks rise in this order. A step runs
    // from the mark before it to its own mark, so two equal marks leave that step no share of the
    // scale.
    int packaged;
    int encrypted;
    int written;
    int checked;
    int replaced;
};
// For an encrypted save, packaging runs from 0 to 700, encryption from 700 to 835, writing from
// 835 to 850 and decrypting the read-back from 850 to 960. The meter reaches 975 once the file is
// in place, and the hash takes the rest up to kEnd.
constexpr SaveMarks kEncryptedSave{700, 835, 850, 960, 975};
// Packaged and encrypted are both 850, so encryption gets no room. Writing runs from 850 to 870,
// and the plain read-back check is a byte comparison that jumps straight to 960.
constexpr SaveMarks kPlainSave{850, 850, 870, 960, 975};

} // namespace

Workbook::Workbook(spreadsheet::Application *app) : m_app(app) {}

// Only workbook-level names are considered. The first name that matches decides the result: if its
// formula is not a plain one-sheet reference, the result is null and later entries are not
// examined.
Worksheet *Workbook::namedSheet(const QString &name) const
{
    for (const DefinedName &n : m_names) {
        if (n.localSheet >= 0 || n.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A name the program defined has an empty formula and keeps its sheet pointer, so the
        // pointer is the answer and no formula is parsed.
        if (n.defined)
            return n.sheet;
        const std::optional<QString> sheetName = referencedSheetName(n.formula);
        if (!sheetName)
            return nullptr;
        for (const auto &sheet : m_sheets) {
            if (sheet->Name().compare(*sheetName, Qt::CaseInsensitive) == 0)
                return sheet.get();
        }
        return nullptr;
    }
    return nullptr;
}

// The new entry has an empty formula, defined set, and localSheet and localSheetId at -1. A local
// name with the same spelling is left alone. The saved flag is not touched.
void Workbook::defineName(const QString &name, Worksheet *sheet, const QString &cells)
{
    DefinedName defined{name, QString(), sheet, cells, true, -1};
    for (DefinedName &n : m_names) {
        if (n.localSheet < 0 && n.name.compare(name, Qt::CaseInsensitive) == 0) {
            defined.name = n.name; // the spelling the file has
            n = std::move(defined);
            return;
        }
    }
    m_names.push_back(std::move(defined));
}

// workbookClosing may call removeObserver, which erases from m_observers; iterating over the copy
// keeps the loop valid.
Workbook::~Workbook()
{
    // Observers let go of the workbook; copy first, as they remove themselves.
    const std::vector<CellObserver *> observers = m_observers;
    for (CellObserver *o : observers)
        o->workbookClosing(*this);
}

// The file's form is decided by its leading bytes. A compound file is treated as encrypted, a zip
// as plain, and anything else fails with NotAWorkbook.
Result<std::unique_ptr<Workbook>> Workbook::open(const QString &path, const QString &password,
                                                 spreadsheet::Application *app)
{
    auto read = io::readWholeFile(path);
    if (!read)
        return read.error();
    const QByteArray bytes = std::move(read).value();

    QByteArray zip;
    bool encrypted = false;
    if (crypto::looksLikeCompoundFile(bytes)) {
        auto plain = crypto::decryptPackage(bytes, password);
        if (!plain)
            return plain.error();
        zip = std::move(plain).value();
        encrypted = true;
    } else if (crypto::looksLikeZip(bytes)) {
        zip = bytes;
    } else {
        return Error{ErrorCode::NotAWorkbook, path};
    }

    auto book = fromPackage(zip, app);
    if (!book)
        return book.error();
    Workbook &wb = *book.value();
    wb.m_path = QFileInfo(path).absoluteFilePath();
    // The password is kept even for a plain file, but m_encrypted alone decides whether a later
    // Save encrypts. A plain file opened with a password is therefore saved plain.
    wb.m_password = password;
    wb.m_encrypted = encrypted;
    // The hash is of the bytes on disk (the encrypted form, if encrypted), so fileUnchangedOnDisk
    // can compare it directly with a fresh hash of the file.
    wb.m_diskHash = io::hashBytes(bytes);
    return book;
}

// A workbook made this way has no path, so Save refuses it until saveAs gives it one. A
// calculation is always created here.
Result<std::unique_ptr<Workbook>> Workbook::fromPackage(const QByteArray &zip,
                                                        spreadsheet::Application *app)
{
    auto book = std::make_unique<Workbook>(app);
    if (Status s = xlsx::PackageReader::read(zip, *book); !s)
        return s.error();
    // the values cached in the file may be stale: what the formulas give now is what shows
    book->m_calculation = std::make_unique<formula::Calculation>(*book);
    book->m_calculation->loadAll();
    // The workbook is set to saved only after loadAll, so it starts out unchanged whatever the
    // loading did.
    book->m_saved = true;
    return book;
}

Worksheet *Workbook::Worksheets(int position) const
{
    // Positions are 1-based: with 3 sheets, 1 to 3 are valid, and both 0 and 4 throw.
    if (position < 1 || position > int(m_sheets.size()))
        throw RuntimeError(ErrorCode::SheetMissing, QString::number(position));
    return m_sheets[position - 1].get();
}

int Workbook::positionOf(const Worksheet *sheet) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].get() == sheet)
            return int(i) + 1;
    }
    // The result is 0 for null or for a sheet of another workbook; callers use 0 to refuse.
    return 0;
}

Worksheet *Workbook::addWorksheet(const QString &name)
{
    m_sheets.push_back(std::make_unique<Worksheet>(this, name));
    return m_sheets.back().get();
}

void Workbook::setPackage(std::unique_ptr<xlsx::Package> package)
{
    m_package = std::move(package);
}

const CellStyles &Workbook::cellStyles() const
{
    // With no styles set, an empty CellStyles is shared, so callers always get a reference.
    static const CellStyles none;
    return m_cellStyles ? *m_cellStyles : none;
}

void Workbook::setCellStyles(CellStyles styles)
{
    m_cellStyles = std::make_unique<CellStyles>(std::move(styles));
}

Result<QByteArray> Workbook::toPackage() const
{
    return xlsx::PackageWriter::write(*this);
}

bool Workbook::fileUnchangedOnDisk() const
{
    // A workbook with no file has nothing to compare against and counts as unchanged.
    if (m_path.isEmpty())
        return true;
    // A missing file counts as unchanged only when no hash was ever recorded. A file that existed
    // at open or save and has since been deleted counts as changed.
    if (!QFileInfo::exists(m_path))
        return m_diskHash.isEmpty();
    return io::hashFile(m_path) == m_diskHash;
}

// Both guards must pass before writing: a path must exist, and the file must not have been changed
// by another program since it was opened or last saved.
Status Workbook::Save()
{
    if (m_path.isEmpty())
        return Status(ErrorCode::SaveFailed, QStringLiteral("no file"));
    if (!fileUnchangedOnDisk())
        return Status(ErrorCode::ChangedOnDisk, m_path);
    return saveOverwriting();
}

Status Workbook::saveOverwriting()
{
    if (m_path.isEmpty())
        return Status(ErrorCode::SaveFailed, QStringLiteral("no file"));
    return writeFile(m_path, m_password, m_encrypted);
}

void Workbook::keepBackups(std::shared_ptr<const io::BackupOptions> options)
{
    m_backups = std::move(options);
}

// Path, password and encryption are adopted only after a successful write, so a failed saveAs
// leaves the workbook bound to its old file. An empty password means a plain package.
Status Workbook::saveAs(const QString &path, const QString &password)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    if (Status s = writeFile(target, password, !password.isEmpty()); !s)
        return s;
    m_path = target;
    m_password = password;
    m_encrypted = !password.isEmpty();
    return {};
}

Status Workbook::writeFile(const QString &path, const QString &password, bool encrypt)
{
    const SaveMarks &marks = encrypt ? kEncryptedSave : kPlainSave;
    ProgressMeter meter(m_saveProgress);
    meter.report(0);
    // the check of the written file opens it with the key the encryption derived
    const crypto::PasswordKey::Reuse oneDerivation;
    auto zip = xlsx::PackageWriter::write(*this, meter.step(0, marks.packaged));
    if (!zip)
        return Status(ErrorCode::SaveFailed, zip.error().detail);
    QByteArray bytes;
    if (encrypt) {
        auto sealed = crypto::encryptPackage(zip.value(), password,
                                             meter.step(marks.packaged, marks.encrypted));
        if (!sealed)
            return Status(ErrorCode::SaveFailed, sealed.error().detail);
        bytes = std::move(sealed).value();
    } else {
        bytes = zip.value();
    }
    meter.report(marks.encrypted);
    // The file read back must open with the same password and give the package just written.
    const QByteArray &expected = zip.value();
    // saveAtomically passes this check the bytes it read back. A plain save compares them with the
    // zip. An encrypted save must decrypt them with the same password and get the same zip.
    const auto verify = [&](const QByteArray &written) -> Status {
        meter.report(marks.written);
        if (!encrypt)
            return written == expected
                       ? Status()
                       : Status(ErrorCode::SaveFailed, QStringLiteral("read-back differs"));
        auto back =
            crypto::decryptPackage(written, password, meter.step(marks.written, marks.checked));
        if (!back)
            return Status(ErrorCode::SaveFailed, back.error().detail);
        return back.value() == expected
                   ? Status()
                   : Status(ErrorCode::SaveFailed, QStringLiteral("read-back differs"));
    };
    // The file as it was goes into the backups first: no copy, no save.
    std::optional<io::BackupFolder> backups;
    // Backups are made only when backup options are set and there is a file to replace; a
    // brand-new file needs no copy.
    if (m_backups && QFileInfo::exists(path)) {
        // A file that no save may replace is told as such, not as a backup that failed.
        if (Status replaceable = io::checkReplaceable(path); !replaceable)
            return Status(ErrorCode::SaveFailed, replaceable.error().detail);
        backups.emplace(path, *m_backups);
        if (const auto kept = backups->keepCopy(); !kept)
            return kept.status();
    }
    // The new file's hash, by which a later save tells whether another program changed it, is
    // taken beside the writing and the check; a failed save lets it go.
    SideJobs<QByteArray> hashing;
    // The lambda holds bytes by reference, and bytes outlives the job because take() is called
    // within this scope.
    hashing.start([&bytes] { return io::hashBytes(bytes); });
    if (Status s =
            io::saveAtomically(path, bytes, verify, {}, meter.step(marks.encrypted, marks.written));
        !s)
        return s;
    meter.report(marks.replaced);
    // Only a save that went through retires old backups.
    if (backups)
        backups->prune();
    // The new hash replaces the old one only on success, which keeps later Save calls comparing
    // against the file actually on disk.
    m_diskHash = hashing.take();
    setSaved(true);
    const std::vector<CellObserver *> observers = m_observers;
    for (CellObserver *o : observers)
        o->workbookSaved(*this);
    io::reachedSaveStep(io::SaveStep::JournalReset, path);
    meter.report(ProgressMeter::kEnd);
    return {};
}

void Workbook::setSaved(bool saved)
{
    // Observers are told only when the flag flips, not on every change.
    if (saved == m_saved)
        return;
    m_saved = saved;
    const std::vector<CellObserver *> observers = m_observers;
    for (CellObserver *o : observers)
        o->savedChanged(*this);
}

// Only the outermost action's kind is recorded. For example, begin(1), begin(2), end, end gives
// one actionEnded with kind 1.
void Workbook::beginAction(quint32 kind)
{
    if (m_actionDepth++ == 0)
        m_actionKind = kind;
}

void Workbook::endAction()
{
    // An end with no matching begin does nothing; only the end that brings the depth to zero
    // recalculates and notifies.
    if (m_actionDepth == 0 || --m_actionDepth > 0)
        return;
    // Recalculation comes before the observers are told, so they see current values.
    recalculate();
    const std::vector<CellObserver *> observers = m_observers;
    for (CellObserver *o : observers)
        o->actionEnded(*this, m_actionKind);
}

void Workbook::addObserver(CellObserver *observer)
{
    m_observers.push_back(observer);
}

void Workbook::removeObserver(CellObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

Status Workbook::commitJournal()
{
    return m_journal ? m_journal->sync() : Status{};
}

// The calculation hears of the change before the observers, so dependents are marked stale first.
// Recalculation waits for the end of any action under way.
void Workbook::cellChanged(Worksheet &sheet, int row, int column, const Value &before,
                           const Value &after)
{
    ++m_revision;
    setSaved(false);
    if (m_calculation)
        m_calculation->cellChanged(sheet, row, column, before, after);
    for (CellObserver *o : m_observers)
        o->cellChanged(sheet, row, column, before, after);
    if (!inAction())
        recalculate();
}

void Workbook::formulaEntered(Worksheet &sheet, int row, int column, const Value &before,
                              const QString &text)
{
    ++m_revision;
    setSaved(false);
    // The calculation is created on the first formula of a workbook that has none yet.
    if (!m_calculation)
        m_calculation = std::make_unique<formula::Calculation>(*this);
    m_calculation->formulaEntered(sheet, row, column);
    if (!inAction())
        recalculate();
    // The value is read after any recalculation. Outside an action, observers get the computed
    // result; inside one, they get whatever the cell holds until the action ends.
    const Value after = sheet.value(row, column);
    for (CellObserver *o : m_observers)
        o->formulaEntered(sheet, row, column, text, before, after);
}

void Workbook::formulaRemoved(Worksheet &sheet, int row, int column)
{
    if (m_calculation)
        m_calculation->formulaRemoved(sheet, row, column);
}

void Workbook::resultChanged(Worksheet &sheet, int row, int column, const Value &before,
                             const Value &after)
{
    for (CellObserver *o : m_observers)
        o->resultChanged(sheet, row, column, before, after);
}

std::vector<RowMover::FormulaBefore> Workbook::moveRows(Worksheet &sheet, int first, int delta)
{
    ++m_revision;
    setSaved(false);
    std::vector<RowMover::FormulaBefore> before = RowMover::move(*this, sheet, first, delta);
    // Every formula's place and precedents may have moved: the calculation is made again from the
    // rewritten formulas, as at open.
    if (m_calculation) {
        // The calculation's current time is carried into the rebuilt one so that time-based
        // results do not jump with the rebuild.
        const QDateTime now = m_calculation->now();
        m_calculation = std::make_unique<formula::Calculation>(*this);
        m_calculation->setNow(now);
        m_calculation->loadAll();
    }
    const std::vector<CellObserver *> observers = m_observers;
    for (CellObserver *o : observers)
        o->rowsMoved(sheet, first, delta);
    return before;
}

void Workbook::layoutChanged()
{
    ++m_revision;
    // This sets the flag directly rather than through setSaved, so savedChanged is not raised
    // here.
    m_saved = false;
}

void Workbook::styleChanged(Worksheet &sheet, int row, int column, quint32 style)
{
    layoutChanged();
    for (CellObserver *o : m_observers)
        o->styleChanged(sheet, row, column, style);
}

void Workbook::setTableRows(int index, int row1, int row2)
{
    // An index out of range is ignored, and so are unchanged rows.
    if (index < 0 || index >= int(m_tables.size()))
        return;
    Table &t = m_tables[size_t(index)];
    if (t.row1 == row1 && t.row2 == row2)
        return;
    t.row1 = row1;
    t.row2 = row2;
    layoutChanged();
    // Structured references read the table's rows: the formulas that use them depend on others.
    if (m_calculation && m_calculation->readsTables()) {
        const QDateTime now = m_calculation->now();
        m_calculation = std::make_unique<formula::Calculation>(*this);
        m_calculation->setNow(now);
        m_calculation->loadAll();
    }
    for (CellObserver *o : m_observers)
        o->tableChanged(*this, index);
}

// A table grows only when the row is exactly one below its last row, it has no totals row, and the
// columns overlap. For example, a table on rows 2–10 and columns 3–5 that gets a write on row 11,
// columns 5–7, becomes rows 2–11. Tables with a totals row are not changed here.
bool Workbook::extendTablesTo(Worksheet &sheet, int row, int firstColumn, int lastColumn)
{
    const int position = positionOf(&sheet);
    if (position == 0 || row < 1 || row > kMaxRows)
        return false;
    bool grew = false;
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const Table &t = m_tables[i];
        if (t.sheet == position - 1 && t.totalsRows == 0 && t.row2 + 1 == row &&
            t.column1 <= lastColumn && firstColumn <= t.column2) {
            setTableRows(int(i), t.row1, row);
            grew = true;
        }
    }
    // Package sheet records are indexed by position minus one; a sheet with no record has no
    // filter to grow.
    if (m_package && position <= int(m_package->sheets().size())) {
        const QByteArray &tail = m_package->sheets()[size_t(position - 1)].tail;
        if (const auto filter = RowMover::sheetFilter(tail);
            filter && filter->last.row + 1 == row && filter->first.column <= lastColumn &&
            firstColumn <= filter->last.column) {
            RangeRef grown = *filter;
            grown.last.row = row;
            setSheetTail(sheet, RowMover::withSheetFilter(tail, grown));
            grew = true;
        }
    }
    return grew;
}

void Workbook::setRowFormat(Worksheet &sheet, int row, const QByteArray &attributes)
{
    const int position = positionOf(&sheet);
    if (!m_package || position == 0 || position > int(m_package->sheets().size()))
        return;
    xlsx::Package::Sheet &record = m_package->sheets()[size_t(position - 1)];
    auto &formats = record.rowFormats;
    // rowFormats is kept sorted by row, so lower_bound finds both an existing entry and the
    // insertion point that keeps the order.
    auto at = std::lower_bound(formats.begin(), formats.end(), row,
                               [](const xlsx::Package::RowFormat &f, int r) { return f.row < r; });
    const bool present = at != formats.end() && at->row == row;
    // Empty attributes remove the row's entry, and identical attributes change nothing. Either way
    // nothing is reread or notified unless the list actually changed.
    if (attributes.isEmpty()) {
        if (!present)
            return;
        formats.erase(at);
    } else if (present) {
        if (at->attributes == attributes)
            return;
        at->attributes = attributes;
    } else {
        formats.insert(at, {row, attributes});
    }
    sheet.setLook(SheetLook::read(record));
    layoutChanged();
    for (CellObserver *o : m_observers)
        o->rowFormatChanged(sheet, row, attributes);
}

void Workbook::setSheetTail(Worksheet &sheet, const QByteArray &tail)
{
    const int position = positionOf(&sheet);
    if (!m_package || position == 0 || position > int(m_package->sheets().size()))
        return;
    xlsx::Package::Sheet &record = m_package->sheets()[size_t(position - 1)];
    if (record.tail == tail)
        return;
    record.tail = tail;
    // The sheet's look is rebuilt from the new tail, and the filter name is then moved to match
    // any filter in it.
    sheet.setLook(SheetLook::read(record));
    followFilterName(sheet);
    layoutChanged();
    for (CellObserver *o : m_observers)
        o->sheetTailChanged(sheet, tail);
}

void Workbook::followFilterName(Worksheet &sheet)
{
    const int position = positionOf(&sheet);
    if (!m_package || position == 0 || position > int(m_package->sheets().size()))
        return;
    const auto filter = RowMover::sheetFilter(m_package->sheets()[size_t(position - 1)].tail);
    if (!filter)
        return;
    // This builds an absolute block such as $B$2:$F$40 from the filter's corners; sheetReference
    // then quotes it with the sheet's current name.
    const QString cells = QStringLiteral("$%1$%2:$%3$%4")
                              .arg(columnLetters(filter->first.column))
                              .arg(filter->first.row)
                              .arg(columnLetters(filter->last.column))
                              .arg(filter->last.row);
    const QString formula = sheetReference(sheet.Name(), cells);
    for (DefinedName &n : m_names) {
        // Only names read from the file, local to this sheet and with a different formula, are
        // rewritten. Setting moved makes the next save write them.
        if (n.localSheet == position - 1 && !n.defined && n.formula != formula &&
            n.name.compare(QLatin1String("_xlnm._FilterDatabase"), Qt::CaseInsensitive) == 0) {
            n.formula = formula;
            n.moved = true;
        }
    }
}

void Workbook::recalculate()
{
    // The recalculation runs only when some formula is stale, so calls with nothing pending cost
    // nothing.
    if (m_calculation && m_calculation->hasPending())
        m_calculation->recalculate();
}

} // namespace spreadsheet
