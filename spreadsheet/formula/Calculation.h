#pragma once

#include "spreadsheet/base/LargeAllocator.h"
#include "spreadsheet/formula/CriteriaIndex.h"
#include "spreadsheet/formula/Formula.h"
#include "spreadsheet/formula/FormulaEvaluator.h"
#include "spreadsheet/formula/WorkbookCells.h"

#include <QDateTime>
#include <QHash>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace spreadsheet {
class Workbook;
class Worksheet;
} // namespace spreadsheet

namespace spreadsheet::formula {

// The formulas of a workbook and what they depend on: computed in full when the workbook is
// read, and afterwards only those that a change reaches. A formula's value goes into its cell
// as the cached value that a save writes. A formula the workbook cannot compute (a function it
// does not know, a text it cannot read) shows #NAME? and keeps the cached value it came with
// while nothing it reads changes; once something does, the value is stale: the cell loses its
// cached value, and so does every formula that reads it, so that a save leaves them for the
// next program to compute rather than writing a figure that is no longer true.
class Calculation
{
public:
    explicit Calculation(Workbook &book);
    ~Calculation();
    Calculation(const Calculation &) = delete;
    Calculation &operator=(const Calculation &) = delete;

    // Reads the formulas of every worksheet and computes them all.
    void loadAll();
    // Computes what the changes told since the last call made stale (and the volatile formulas).
    void recalculate();
    bool hasPending() const { return !m_changed.empty() || !m_queue.empty(); }
    // Whether a formula reads a table by its name: its cells depend on the table's rows.
    bool readsTables() const { return m_readsTables; }

    // A cell's value was changed by the program or the user.
    void cellChanged(const Worksheet &sheet, int row, int column, const Value &before,
                     const Value &after);
    // A formula cell is about to lose its formula.
    void formulaRemoved(const Worksheet &sheet, int row, int column);
    // A formula was entered into a cell (already in the worksheet).
    void formulaEntered(const Worksheet &sheet, int row, int column);

    // The text of a cell's formula without `=`, shared formulas spelled out; empty when none.
    QString formulaText(const Worksheet &sheet, int row, int column) const;
    // #NAME? for a formula the workbook cannot compute, the computed value of a formula that
    // lost its cached value; nullopt otherwise (the cell's value is what it shows).
    std::optional<Value> shownValue(const Worksheet &sheet, int row, int column) const;
    // The cells of the last circular reference met, formula order; empty when none.
    struct CellAt
    {
        int sheet = 0; // from 0
        int row = 0;
        int column = 0;
    };
    std::vector<CellAt> circle() const;

    // The clock of TODAY and NOW; the system clock when not set.
    void setNow(QDateTime now) { m_now = std::move(now); }
    const QDateTime &now() const { return m_now; }

private:
    enum class State : quint8
    {
        Done,
        Dirty,
        Computing
    };
    enum class Kind : quint8
    {
        Computed,
        UnknownFunction, // shown as #NAME?; its references known
        Kept             // shown as #NAME?; a text that does not parse, its references unknown
    };
    // A formula of a cell's own (not a shared formula's) and what it reads.
    struct OwnFormula
    {
        Formula formula;
        std::vector<Area> precedents;
    };
    // Kept small: a filled column of a million formulas holds a million of them.
    struct Cell
    {
        int sheet = 0; // from 0
        int row = 0;
        int column = 0;
        // A cell of a shared formula whose references its group files for all its cells, and
        // how far it lies from the cell the text was written for; -1 for a formula of its own.
        int group = -1;
        const Formula *formula = nullptr; // its own, or its shared formula's
        std::unique_ptr<OwnFormula> own;
        Shift shift;
        Kind kind = Kind::Computed;
        State state = State::Done;
        bool isVolatile = false;
        bool isArray = false; // an array formula: computed in array context
        bool inCycle = false;
        bool live = true;
        bool uncached = false; // its cell holds no cached value (see m_uncached)

        std::vector<Area> &precedents()
        {
            if (!own)
                own = std::make_unique<OwnFormula>();
            return own->precedents;
        }
    };
    static_assert(sizeof(Cell) <= 48, "a cell's record is per formula cell");
    struct Dependent
    {
        int row1 = 0, row2 = 0;
        int cell = 0;
    };
    // The formula cells of one column by row (sorted but while a workbook is read), and how
    // many of them wait to be computed.
    struct ColumnFormulas
    {
        std::vector<std::pair<int, int>, LargeAllocator<std::pair<int, int>>> rows; // row, cell
        int pending = 0;
        // the place of `row` in rows, or of the first row below it
        size_t lowerBound(int row) const;

    private:
        // where the last look-up ended: a column is computed top down, each cell reading the
        // row above it
        mutable size_t m_hint = 0;
    };
    // A shared formula read once for all its cells (a filled column of a million rows costs
    // one parse and one dependency a reference, not one a cell).
    struct Group
    {
        std::unique_ptr<Formula> formula;
        int sheet = 0;
        int row = 0, column = 0;                          // the cell the text was written for
        int row1 = 0, row2 = 0, column1 = 0, column2 = 0; // where its cells lie
        Kind kind = Kind::Computed;
        bool isVolatile = false;
        std::vector<std::pair<int, int>> references; // node, worksheet of each reference
    };
    // What one reference of a group reads across all the group's cells, filed like a block: a
    // change inside it reaches the cells whose moved reference holds the changed cell.
    struct Run
    {
        int group = 0;
        int node = 0;
        Area swept;
    };
    class Source;

    int addCell(int sheet, int row, int column, Formula formula, Kind kind);
    int addGroupCell(int sheet, int row, int column, int group);
    int newCell(int sheet, int row, int column);
    void place(int id);
    void removeCell(int id);
    void collectPrecedents(Cell &cell, const Formula &formula, std::vector<const Formula *> &names);
    int groupFor(int sheet, const QString &text, int row, int column);
    void fileRuns(int group);
    template <typename F> void forEachPrecedent(const Cell &cell, F &&f) const;
    Formula spelledOut(const Cell &cell) const;
    void link(int id);
    void unlink(int id);
    void setState(Cell &cell, State state);
    void markDirty(int id, std::vector<int> &queue);
    template <typename F> void forEachDependent(int sheet, int row, int column, F &&f) const;
    void pendingPrecedents(const Cell &cell, std::vector<int> &out) const;
    void compute(int id);
    void evaluate(Cell &cell);
    void store(Cell &cell, const Value &value);
    void dropCachedValue(Cell &cell, const Value &shown);
    bool readsUncached(const Cell &cell) const;
    void valueChanged(int sheet, int row, int column, const Value &before, const Value &after);
    void makeExplicit(int sheet, int group);
    int sheetIndex(const Worksheet &sheet) const;
    int find(int sheet, int row, int column) const;
    const std::vector<int> *candidateRows(const Area &area, const Criterion &criterion) const;
    const ConditionalTotals *conditionalTotals(const Area &area, const Criterion &criterion,
                                               const Area &summed) const;
    CriteriaIndex *indexFor(const Area &area) const;

    Workbook &m_book;
    std::unique_ptr<Source> m_source;
    std::vector<Cell, LargeAllocator<Cell>> m_cells;
    std::vector<int> m_free;
    // sheet, column; a node map, so that the column last used may be kept by its address
    std::unordered_map<quint64, ColumnFormulas> m_columns;
    bool m_readsTables = false;
    bool m_loading = false; // the columns' rows are sorted once, at the end
    // the column last filed under or counted: a workbook is read, and computed, column by column
    ColumnFormulas *m_lastColumn = nullptr;
    quint64 m_lastColumnKey = 0;
    ColumnFormulas &columnFormulas(int sheet, int column);
    // compute()'s stacks, kept for the next call: an open computes a million formulas
    struct Frame
    {
        int id;
        size_t begin, end, next;
    };
    std::vector<Frame> m_frames;
    std::vector<int> m_waiting;
    std::vector<Group> m_formulaGroups;
    QHash<quint64, std::vector<Run>> m_columnRuns; // runs filed by column, as blocks are
    std::vector<Run> m_wideRuns;
    QMultiHash<quint64, int> m_cellDependents;                 // one-cell references
    QHash<quint64, std::vector<Dependent>> m_columnDependents; // blocks, filed by column
    std::vector<std::pair<Area, int>> m_wideDependents;        // blocks wider than a few columns
    std::vector<int> m_volatile;
    std::vector<int> m_unreadable; // Kept cells: any change may make them stale
    // The cells without a cached value (sheet, row, column) and the value each shows and gives
    // the formulas that read it. Mostly empty.
    QHash<quint64, Value> m_uncached;
    QHash<quint64, int> m_inCircle; // the cells showing a circular reference's error
    // The shared-formula groups of each worksheet: anchor text and cell. Their members are the
    // worksheet's formula cells naming the group without a text.
    struct SharedGroup
    {
        QString text;
        int row = 0, column = 0;
    };
    QHash<quint64, SharedGroup> m_groups;             // sheet, group
    std::vector<std::tuple<int, int, int>> m_changed; // cells whose dependents are stale
    std::vector<int> m_queue;                         // formulas marked dirty between passes
    // sheet, column; a QHash would want to copy the indexes
    mutable std::unordered_map<quint64, std::vector<std::unique_ptr<CriteriaIndex>>> m_indexes;
    // the indexes keeping totals of a column, by sheet and column of the summed block
    mutable std::unordered_map<quint64, std::vector<CriteriaIndex *>> m_summedBy;
    QDateTime m_now;
};

} // namespace spreadsheet::formula
