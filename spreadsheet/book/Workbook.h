#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/DefinedName.h"
#include "spreadsheet/book/Table.h"
#include "spreadsheet/model/RowMover.h"
#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/model/Worksheet.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace spreadsheet {

class Application;
class CellObserver;
class CellStyles;
namespace recovery {
class RecoveryJournal;
}
namespace xlsx {
class Package;
}
namespace formula {
class Calculation;
}
namespace io {
struct BackupOptions;
}

// An open workbook: its worksheets in order, the parts of its package that the program does not
// change, and where and how it is saved.
class Workbook
{
public:
    // How far a save has got, in thousandths (0 to ProgressMeter::kEnd), told on the thread that
    // saves. The figure only rises, and reaches the end only once the file holds the workbook.
    using SaveProgress = std::function<void(int permille)>;

    explicit Workbook(spreadsheet::Application *app = nullptr);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Reads a file: an encrypted package (opened with the password) or a plain .xlsx.
    static Result<std::unique_ptr<Workbook>> open(const QString &path, const QString &password,
                                                  spreadsheet::Application *app = nullptr);
    // Reads a plain .xlsx package held in memory.
    static Result<std::unique_ptr<Workbook>> fromPackage(const QByteArray &zip,
                                                         spreadsheet::Application *app = nullptr);

    // Automation interface.
    spreadsheet::Worksheet *Worksheets(int position) const; // 1-based; throws SheetMissing
    // Writes the workbook to its file, keeping its format and password. Refuses with
    // ChangedOnDisk when another program changed the file since it was opened or saved.
    Status Save();
    bool Saved() const { return m_saved; }
    QString FullName() const { return m_path; }
    spreadsheet::Application *Application() const { return m_app; }

    // Save even when the file changed on disk.
    Status saveOverwriting();
    // Writes to another file; an empty password writes a plain .xlsx.
    Status saveAs(const QString &path, const QString &password);
    // The workbook as a plain .xlsx package.
    Result<QByteArray> toPackage() const;
    // Whether the file on disk is still the one this workbook was read from or last saved to.
    bool fileUnchangedOnDisk() const;
    // SHA-256 of the file's bytes as this workbook read or last wrote them; empty when none.
    const QByteArray &diskHash() const { return m_diskHash; }
    // Watches the saves that follow until replaced; an empty function stops the reports.
    void setSaveProgress(SaveProgress progress) { m_saveProgress = std::move(progress); }
    // From now on every save that replaces a file first keeps the file as it was on disk in the
    // backups folder beside it, and a failure to keep it fails the save (io::BackupFolder).
    // Null: no backups, as for copies and tools.
    void keepBackups(std::shared_ptr<const io::BackupOptions> options);

    // Defined names of the workbook and of its worksheets, as read and as defined since.
    const std::vector<DefinedName> &definedNames() const { return m_names; }
    void setDefinedNames(std::vector<DefinedName> names) { m_names = std::move(names); }
    // The worksheet that a workbook-level name refers to, when its formula is a reference to cells
    // of one worksheet of this workbook; names and sheet names match without regard to case.
    spreadsheet::Worksheet *namedSheet(const QString &name) const;
    // Defines a workbook-level name (or redefines it) as a reference to cells of a worksheet; it
    // reaches the file with the next save. Not a change the user made: Saved() stays as it is.
    void defineName(const QString &name, spreadsheet::Worksheet *sheet, const QString &cells);

    // The tables of the worksheets, as read and as grown or moved since; a part whose table
    // kept its rows is written back as it came.
    const std::vector<Table> &tables() const { return m_tables; }
    void setTables(std::vector<Table> tables) { m_tables = std::move(tables); }
    // For RowMover, which moves the tables with the rows (not a change of its own).
    std::vector<Table> &movingTables() { return m_tables; }
    // Puts a table on other rows; told to the observers.
    void setTableRows(int index, int row1, int row2);
    // A row written just under a table of the worksheet (or under the worksheet's filter) in
    // some of its columns joins it, as spreadsheet programs take a row typed under a table; a
    // table with a totals row takes its new rows above that row instead (an insertion).
    // Returns whether anything grew.
    bool extendTablesTo(spreadsheet::Worksheet &sheet, int row, int firstColumn, int lastColumn);
    // What the file says of a row (the attributes of its element; empty: none of its own) and
    // the part of the worksheet after its cells, replaced and told to the observers.
    void setRowFormat(spreadsheet::Worksheet &sheet, int row, const QByteArray &attributes);
    void setSheetTail(spreadsheet::Worksheet &sheet, const QByteArray &tail);
    // The worksheet's filter database name (which Excel keeps beside its filter) follows the
    // filter's block. For the row moves and setSheetTail.
    void followFilterName(spreadsheet::Worksheet &sheet);

    int worksheetCount() const { return int(m_sheets.size()); }
    // The 1-based position of a worksheet of this workbook, 0 for any other.
    int positionOf(const spreadsheet::Worksheet *sheet) const;
    spreadsheet::Worksheet *addWorksheet(const QString &name);
    StringPool &strings() { return m_strings; }
    const StringPool &strings() const { return m_strings; }
    xlsx::Package *package() const { return m_package.get(); }
    void setPackage(std::unique_ptr<xlsx::Package> package);
    // Fonts, fills, alignments and number formats of the cells, as the file gave them.
    const CellStyles &cellStyles() const;
    void setCellStyles(CellStyles styles);
    bool encrypted() const { return m_encrypted; }
    // Tells the observers when it turns (CellObserver::savedChanged): every window's unsaved
    // mark follows this one flag.
    void setSaved(bool saved);
    void setApplication(spreadsheet::Application *app) { m_app = app; }

    // A user action: the cell changes between begin and the matching end belong together (the
    // recovery journal keeps them whole or not at all). Actions nest; the outermost one counts.
    // `kind` is the caller's own tag, passed on to the observers. Use UserAction.
    void beginAction(quint32 kind);
    void endAction();
    bool inAction() const { return m_actionDepth > 0; }
    quint32 actionKind() const { return m_actionKind; } // of the action under way

    void addObserver(CellObserver *observer);
    void removeObserver(CellObserver *observer);

    // The recovery journal recording this workbook's changes, or null. Set by the journal as it
    // attaches and cleared as it goes; whoever keeps the journal owns it.
    recovery::RecoveryJournal *journal() const { return m_journal; }
    void setJournal(recovery::RecoveryJournal *journal) { m_journal = journal; }
    // Puts the changes recorded so far on the disk. The step before the program tells the user
    // that something has happened: what it told must survive a crash. Nothing to do without a
    // journal. Error: JournalFailed.
    [[nodiscard]] Status commitJournal();
    // Counts changes; a view compares it to know whether to repaint.
    quint64 revision() const { return m_revision; }
    // Called by Worksheet::setValue.
    void cellChanged(spreadsheet::Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after);
    // Called by Worksheet::setFormula once the formula is in place.
    void formulaEntered(spreadsheet::Worksheet &sheet, int row, int column, const Value &before,
                        const QString &text);
    // Called by Worksheet::setStyle.
    void styleChanged(spreadsheet::Worksheet &sheet, int row, int column, quint32 style);
    // Called by the worksheet before a cell loses its formula.
    void formulaRemoved(spreadsheet::Worksheet &sheet, int row, int column);
    // Called by the calculation when a formula's value changed.
    void resultChanged(spreadsheet::Worksheet &sheet, int row, int column, const Value &before,
                       const Value &after);

    // Called by Worksheet::insertRows and removeRows (see RowMover): moves the rows, rewrites the
    // formulas that follow them, computes the workbook again and tells the observers. Returns the
    // formulas it rewrote as they were, for an undo to put back.
    std::vector<RowMover::FormulaBefore> moveRows(spreadsheet::Worksheet &sheet, int first,
                                                  int delta);

    // The workbook's formulas and their dependencies; null while it has held none.
    formula::Calculation *calculation() const { return m_calculation.get(); }
    // Computes the formulas that the changes so far made stale. A change outside any user
    // action does it at once, an action as it ends: a handler returns with current values.
    void recalculate();

private:
    Status writeFile(const QString &path, const QString &password, bool encrypt);
    void layoutChanged();

    spreadsheet::Application *m_app;
    std::vector<std::unique_ptr<spreadsheet::Worksheet>> m_sheets;
    StringPool m_strings;
    std::unique_ptr<xlsx::Package> m_package;
    std::unique_ptr<CellStyles> m_cellStyles;
    std::unique_ptr<formula::Calculation> m_calculation;
    std::vector<CellObserver *> m_observers;
    recovery::RecoveryJournal *m_journal = nullptr;
    std::vector<DefinedName> m_names;
    std::vector<Table> m_tables;
    QString m_path;
    QString m_password; // kept in memory only, to save with the same password
    bool m_encrypted = false;
    bool m_saved = true;
    quint64 m_revision = 0;
    int m_actionDepth = 0;
    quint32 m_actionKind = 0;
    QByteArray m_diskHash;
    SaveProgress m_saveProgress;
    std::shared_ptr<const io::BackupOptions> m_backups;
};

// One user action on a workbook, from construction to destruction. A handler that fails part way
// still ends its action: what it wrote stays in the workbook and is kept.
class UserAction
{
public:
    // The journal stores each action's kind. Kinds from here up are the component's own (its
    // window's); a program numbers its kinds below.
    static constexpr quint32 kFirstComponentKind = 0x100;

    UserAction(Workbook *book, quint32 kind) : m_book(book)
    {
        if (m_book)
            m_book->beginAction(kind);
    }
    ~UserAction()
    {
        if (m_book)
            m_book->endAction();
    }
    UserAction(const UserAction &) = delete;
    UserAction &operator=(const UserAction &) = delete;

private:
    Workbook *m_book;
};

} // namespace spreadsheet
