/*
 * Keeps a workbook's formula values up to date after edits, holding each formula cell in a slot of
 * m_cells that is filed per (sheet, column) in row-sorted vectors. loadAll reads every worksheet's
 * formulas, shares one parsed Formula across the cells of a shared formula (a Group plus Runs that
 * say which blocks its moved references sweep), and computes every computable cell once. Edits
 * arrive through cellChanged, formulaEntered and formulaRemoved, which only record the change;
 * recalculate then marks the affected dependents dirty and compute evaluates each after its dirty
 * precedents. Cells whose cached value cannot be trusted are tracked in m_uncached and shown
 * through Source, which is also how the evaluator reads cells and reaches the criteria indexes.
 */
#include "spreadsheet/formula/Calculation.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/formula/FormulaElement.h"
#include "spreadsheet/formula/FormulaEvaluator.h"
#include "spreadsheet/formula/FormulaParser.h"
#include "spreadsheet/formula/FormulaPrinter.h"
#include "spreadsheet/formula/Functions.h"
#include "spreadsheet/formula/SharedFormula.h"
#include "spreadsheet/formula/ValueRules.h"
#include "spreadsheet/model/CellAddress.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <algorithm>

namespace spreadsheet::formula {

namespace {

// Packs a cell into one key: the sheet from bit 40 up, the row in bits 16 to 39 and the column in
// the low 16 bits, so rows must fit 24 bits and columns 16 for cellAt to give them back. Example:
// sheet 1, row 5, column 3 gives (1 << 40) | (5 << 16) | 3.
quint64 cellKey(int sheet, int row, int column)
{
    return (quint64(quint32(sheet)) << 40) | (quint64(quint32(row)) << 16) | quint64(column);
}

// Inverse of cellKey, masking the row to 24 bits and the column to 16.
Calculation::CellAt cellAt(quint64 key)
{
    return {int(key >> 40), int((key >> 16) & 0xffffff), int(key & 0xffff)};
}

// Sheet in the high 32 bits and column in the low 32; m_groups reuses the same packing with a
// shared formula's si in place of the column.
quint64 columnKey(int sheet, int column)
{
    return (quint64(quint32(sheet)) << 32) | quint64(quint32(column));
}

// Blocks up to this many columns wide are filed under each of their columns.
constexpr int kNarrowBlock = 16;

// The value every cell of a circular reference shows.
Value cycleError()
{
    return errorValue();
}

// Strips a leading "_xlfn." (six characters, any case) first, so a prefixed name matches the same
// as a plain one.
bool isVolatileFunction(QStringView name)
{
    if (name.startsWith(u"_xlfn.", Qt::CaseInsensitive))
        name = name.mid(6);
    // OFFSET and INDIRECT read cells that no reference in the formula names
    return name.compare(u"TODAY", Qt::CaseInsensitive) == 0 ||
           name.compare(u"NOW", Qt::CaseInsensitive) == 0 ||
           name.compare(u"RAND", Qt::CaseInsensitive) == 0 ||
           name.compare(u"RANDBETWEEN", Qt::CaseInsensitive) == 0 ||
           name.compare(u"OFFSET", Qt::CaseInsensitive) == 0 ||
           name.compare(u"INDIRECT", Qt::CaseInsensitive) == 0;
}

// An array formula over one cell is computed; one that fills a block keeps the values the file
// gave its cells.
bool isOneCellArray(const FormulaElement &e)
{
    // An empty block attribute counts as a one-cell array; a block text that does not parse counts
    // as filling a block.
    if (e.type != FormulaElement::Type::Array)
        return false;
    const auto block = parseRangeAddress(e.block);
    return e.block.isEmpty() || (block && block->first.row == block->last.row &&
                                 block->first.column == block->last.column);
}

} // namespace

// The workbook's cells as the evaluator reads them, with the calculation's indexes.
class Calculation::Source : public WorkbookCells
{
public:
    // Holds the Calculation by reference, so the Source must not outlive it; Calculation owns it
    // through m_source.
    Source(const Workbook &book, const Calculation &calc) : WorkbookCells(book), m_calc(calc) {}

    // A cell that lost its cached value gives what it shows.
    Value value(int sheet, int row, int column) const override
    {
        // Skips the hash lookup in the common case where nothing is uncached.
        if (!m_calc.m_uncached.isEmpty()) {
            const auto it = m_calc.m_uncached.constFind(cellKey(sheet, row, column));
            if (it != m_calc.m_uncached.cend())
                return *it;
        }
        return WorkbookCells::value(sheet, row, column);
    }
    void forEachValue(int sheet, int column, int fromRow, int toRow,
                      const std::function<void(int row, const Value &)> &f) const override
    {
        // Fast path: with no uncached cells the stored values are passed straight through.
        if (m_calc.m_uncached.isEmpty()) {
            WorkbookCells::forEachValue(sheet, column, fromRow, toRow, f);
            return;
        }
        // the stored values with the uncached cells of the block put in, top to bottom
        std::vector<std::pair<int, const Value *>> shown;
        // Collects the uncached cells of this sheet, column and row range; sorting by row lets one
        // forward cursor merge them with the stored values below.
        for (auto it = m_calc.m_uncached.cbegin(); it != m_calc.m_uncached.cend(); ++it) {
            const CellAt at = cellAt(it.key());
            if (at.sheet == sheet && at.column == column && at.row >= fromRow && at.row <= toRow)
                shown.emplace_back(at.row, &it.value());
        }
        std::sort(shown.begin(), shown.end());
        size_t next = 0;
        // Merge: uncached rows above the current stored row are emitted first, then the stored row
        // itself or its uncached replacement. Example: stored rows 2 and 5, uncached rows 3, 5 and
        // 9 give 2 (stored), 3, 5, 9 (all uncached), each row once.
        WorkbookCells::forEachValue(sheet, column, fromRow, toRow, [&](int row, const Value &v) {
            for (; next < shown.size() && shown[next].first < row; ++next)
                f(shown[next].first, *shown[next].second);
            if (next < shown.size() && shown[next].first == row)
                f(row, *shown[next++].second);
            else
                f(row, v);
        });
        // Uncached rows below the last stored row come out after it.
        for (; next < shown.size(); ++next)
            f(shown[next].first, *shown[next].second);
    }

    // Row lookups for a criterion come from the calculation's criteria indexes; nullptr when none
    // applies.
    const std::vector<int> *candidateRows(const Area &area,
                                          const Criterion &criterion) const override
    {
        return m_calc.candidateRows(area, criterion);
    }
    const ConditionalTotals *conditionalTotals(const Area &area, const Criterion &criterion,
                                               const Area &summed) const override
    {
        return m_calc.conditionalTotals(area, criterion, summed);
    }
    bool isSubtotalCell(int sheet, int row, int column) const override
    {
        // the parsed formula, shared ones spelled out, when the calculation holds one
        const int id = m_calc.find(sheet, row, column);
        if (id >= 0 && m_calc.m_cells[size_t(id)].formula)
            return callsSubtotal(*m_calc.m_cells[size_t(id)].formula);
        return WorkbookCells::isSubtotalCell(sheet, row, column);
    }

private:
    const Calculation &m_calc;
};

// m_source is given *this, so the Source reads the calculation's members only through this object.
Calculation::Calculation(Workbook &book)
    : m_book(book), m_source(std::make_unique<Source>(book, *this))
{
}

Calculation::~Calculation() = default;

// Zero-based worksheet index used throughout; Worksheets takes index + 1. Callers treat a negative
// result as a worksheet the workbook does not hold.
int Calculation::sheetIndex(const Worksheet &sheet) const
{
    return m_book.positionOf(&sheet) - 1;
}

// Returns the id of the formula cell at the position, or -1; lowerBound finds the first entry at
// or below the row in the column's row-sorted vector.
int Calculation::find(int sheet, int row, int column) const
{
    const auto c = m_columns.find(columnKey(sheet, column));
    if (c == m_columns.end())
        return -1;
    const auto &rows = c->second.rows;
    const size_t at = c->second.lowerBound(row);
    return at < rows.size() && rows[at].first == row ? rows[at].second : -1;
}

// Reads every worksheet's formulas into cells, files shared-formula runs, then computes every
// computable cell. m_loading makes place append rows unsorted; they are sorted once after all
// sheets are read. m_lastColumn is dropped since the column map is about to change.
void Calculation::loadAll()
{
    m_loading = true;
    m_lastColumn = nullptr;
    // Only groups created by this load get their runs filed below.
    const size_t firstGroup = m_formulaGroups.size();
    for (int s = 0; s < m_book.worksheetCount(); ++s) {
        const Worksheet *sheet = m_book.Worksheets(s + 1);
        // A cell of a shared formula without a text is told by its group alone (-2 - si); the
        // others keep their element. A filled column of a million cells is mostly the former.
        struct Entry
        {
            int row, column;
            int element;
        };
        // First pass: read each formula element, or record a shared-formula member by its si.
        // Example: si 3 is stored as -2 - 3 = -5, and -2 - (-5) gives 3 back; the -2 offset keeps
        // si 0 apart from element 0.
        std::vector<Entry, LargeAllocator<Entry>> entries;
        entries.reserve(sheet->formulaCount());
        std::vector<FormulaElement> elements;
        // the anchors of shared groups first: their members may come before them
        // a filled column's cells share the bytes of their element: read once
        const char *lastBare = nullptr;
        int lastBareGroup = -1;
        sheet->forEachFormula([&](int row, int column, const QByteArray &xml) {
            // Same bytes as the last bare shared member: the same group, without parsing the XML
            // again.
            if (xml.constData() == lastBare) {
                entries.push_back({row, column, -2 - lastBareGroup});
                return;
            }
            FormulaElement e = FormulaElement::read(xml);
            if (e.type == FormulaElement::Type::Shared && e.group >= 0 && !e.hasText) {
                lastBare = xml.constData();
                lastBareGroup = e.group;
                entries.push_back({row, column, -2 - e.group});
                return;
            }
            // The anchor of a shared group (the cell carrying its text) is recorded under (sheet,
            // si) before the second pass, so members listed ahead of it still find it.
            if (e.type == FormulaElement::Type::Shared && e.hasText && e.group >= 0)
                m_groups.insert(columnKey(s, e.group), {e.text, row, column});
            entries.push_back({row, column, int(elements.size())});
            elements.push_back(std::move(e));
        });
        // Second pass: turn each entry into a cell, a group member when the shared text can be
        // filed for the group, otherwise a cell with its own formula.
        m_cells.reserve(m_cells.size() + entries.size());
        QHash<int, int> groups; // si: the group read once, -1 when its text does not parse
        int lastGroup = -1;     // the si the last cell had, and what it gave
        SharedGroup *lastShared = nullptr;
        int lastKnown = -1;
        for (const Entry &entry : entries) {
            const int row = entry.row, column = entry.column;
            // si is the shared formula's index for bare members and for elements of type Shared
            // (the anchor included), and -1 otherwise.
            const int si = entry.element <= -2 ? -2 - entry.element
                           : elements[size_t(entry.element)].type == FormulaElement::Type::Shared
                               ? elements[size_t(entry.element)].group
                               : -1;
            const FormulaElement *e =
                entry.element >= 0 ? &elements[size_t(entry.element)] : nullptr;
            std::optional<Formula> parsed;
            Kind kind = Kind::Computed;
            if (e && (e->type == FormulaElement::Type::Normal ||
                      e->type == FormulaElement::Type::Array)) {
                // A formula that fails to parse leaves parsed empty and becomes a Kept cell below.
                if (auto f = parseFormula(e->text); f.ok())
                    parsed = std::move(f).value();
                // an array formula filling a block is not computed here, but what it reads is
                // known
                if (!isOneCellArray(*e) && e->type == FormulaElement::Type::Array)
                    kind = Kind::UnknownFunction;
            } else if (si >= 0) {
                // Consecutive cells of one si reuse lastShared and lastKnown; groups remembers,
                // per sheet, which si already went through groupFor, so each group is parsed once.
                if (si != lastGroup) {
                    lastGroup = si;
                    const auto g = m_groups.find(columnKey(s, si));
                    lastShared = g != m_groups.end() ? &*g : nullptr;
                    if (lastShared) {
                        auto known = groups.find(si);
                        if (known == groups.end())
                            known = groups.insert(si, groupFor(s, lastShared->text, lastShared->row,
                                                               lastShared->column));
                        lastKnown = *known;
                    }
                }
                // With no recorded anchor for the si, parsed stays empty and the cell is Kept.
                if (SharedGroup *g = lastShared) {
                    if (lastKnown >= 0) {
                        addGroupCell(s, row, column, lastKnown);
                        continue;
                    }
                    // a shared formula whose references cannot be filed for the group (names,
                    // tables, runs of worksheets): each cell gets its own
                    if (auto f = sharedFormula(g->text, {g->row, g->column}, {row, column}); f.ok())
                        parsed = std::move(f).value();
                }
            }
            // The array flag is set on the cell after addCell returns, so it is set only on cells
            // with a parsed formula.
            if (parsed)
                m_cells[addCell(s, row, column, std::move(*parsed), kind)].isArray =
                    e && e->type == FormulaElement::Type::Array;
            else
                addCell(s, row, column, Formula(), Kind::Kept);
        }
    }
    // Must come after all members are added: addGroupCell widens each group's row and column
    // bounds, and the runs are swept over those bounds.
    for (size_t g = firstGroup; g < m_formulaGroups.size(); ++g)
        fileRuns(int(g));
    // a file lists its cells row by row: mostly sorted already
    for (auto &[key, column] : m_columns) {
        // is_sorted first so the usual row-by-row order costs one linear check instead of a sort.
        if (!std::is_sorted(column.rows.begin(), column.rows.end()))
            std::sort(column.rows.begin(), column.rows.end());
    }
    m_loading = false;
    // a formula not computed here that came without a value has nothing to keep
    for (Cell &cell : m_cells) {
        // A non-computed cell with no stored value is shown as errorName() through m_uncached.
        if (cell.live && cell.kind != Kind::Computed &&
            m_book.Worksheets(cell.sheet + 1)->value(cell.row, cell.column).isEmpty()) {
            cell.uncached = true;
            m_uncached.insert(cellKey(cell.sheet, cell.row, cell.column), errorName());
        }
    }
    // column by column from the top: a running balance finds the row above it computed
    std::vector<int, LargeAllocator<int>> all;
    all.reserve(m_cells.size());
    for (auto &[key, column] : m_columns) {
        for (const auto &[row, id] : column.rows) {
            Cell &cell = m_cells[id];
            // Only computed cells still Done are marked; compute below may finish many of them
            // early while pulling precedents, hence the Dirty check before each call.
            if (cell.kind == Kind::Computed && cell.state == State::Done) {
                cell.state = State::Dirty; // as setState does, the column counted at once
                ++column.pending;
                all.push_back(id);
            }
        }
    }
    for (const int id : all) {
        if (m_cells[id].state == State::Dirty)
            compute(id);
    }
}

// A shared formula read once: the index of its group, or -1 when its text does not parse or
// reads what a group cannot file (names, tables, runs of worksheets).
int Calculation::groupFor(int sheet, const QString &text, int row, int column)
{
    // A text that fails to parse gives -1, so each member falls back to its own moved copy.
    auto parsed = parseFormula(text);
    if (!parsed.ok())
        return -1;
    Group g;
    g.formula = std::make_unique<Formula>(std::move(parsed).value());
    g.sheet = sheet;
    // The group's bounds start at the anchor and grow as addGroupCell adds members.
    g.row = g.row1 = g.row2 = row;
    g.column = g.column1 = g.column2 = column;
    const Formula &f = *g.formula;
    for (int i = 0; i < f.nodeCount(); ++i) {
        const FormulaNode &n = f.node(i);
        // Names, table references and references over a run of worksheets make the whole group
        // unfileable (-1).
        if (n.kind == FormulaNode::Kind::Name || n.kind == FormulaNode::Kind::Structured ||
            (n.kind == FormulaNode::Kind::Reference && n.ref.sheet2 >= 0))
            return -1;
        if (n.kind == FormulaNode::Kind::Reference) {
            // Each reference is kept with its node index and resolved sheet, the pair fileRuns and
            // forEachDependent work from.
            const int s = n.ref.sheet >= 0 ? m_source->sheetIndex(f.text(n.ref.sheet)) : sheet;
            // a worksheet that is not there gives #REF! whatever changes
            if (s >= 0)
                g.references.emplace_back(i, s);
        }
    }
    // its kind and whether it changes by itself, as for a formula of its own
    Cell probe;
    probe.sheet = sheet;
    probe.row = row;
    probe.column = column;
    probe.formula = g.formula.get();
    std::vector<const Formula *> names;
    collectPrecedents(probe, f, names);
    g.kind = probe.kind;
    g.isVolatile = probe.isVolatile;
    m_formulaGroups.push_back(std::move(g));
    return int(m_formulaGroups.size()) - 1;
}

namespace {

// The part of a reference's moved rows (or columns) `v1`..`v2` that holds `at`: narrows the
// moves lo..hi to those that do. A relative end moves, an absolute one stays.
void narrowMoves(int &lo, int &hi, int v1, bool abs1, int v2, bool abs2, int at)
{
    // Both ends absolute: the reference covers the same span whatever the move; if at is outside
    // it, hi = lo - 1 leaves no moves.
    if (abs1 && abs2) {
        if (at < std::min(v1, v2) || at > std::max(v1, v2))
            hi = lo - 1;
        return;
    }
    // Both ends relative: a move d covers min + d .. max + d, which holds at when at - max <= d <=
    // at - min. Example: rows 1..3 and at = 5 give d in 2..4.
    if (!abs1 && !abs2) {
        lo = std::max(lo, at - std::max(v1, v2));
        hi = std::min(hi, at - std::min(v1, v2));
        return;
    }
    // One end fixed: the span runs from the fixed end to the moving end + d. If at is above the
    // fixed end the moving end must reach at from above (d <= at - moving); below it, from below
    // (d >= at - moving). At the fixed end every move holds.
    const int moving = abs1 ? v2 : v1, fixed = abs1 ? v1 : v2;
    if (at < fixed)
        hi = std::min(hi, at - moving);
    else if (at > fixed)
        lo = std::max(lo, at - moving);
}

// The rows (or columns) a reference's end reaches over moves lo..hi.
std::pair<int, int> sweep(int v, bool absolute, int lo, int hi, int limit)
{
    // Clamping to 1..limit keeps a swept end inside the worksheet even when a move would carry it
    // off an edge.
    if (absolute)
        return {v, v};
    return {std::clamp(v + lo, 1, limit), std::clamp(v + hi, 1, limit)};
}

} // namespace

// For each reference of a group, the block its moved copies cover across all members, filed so
// forEachDependent can find the group from a changed cell. Example: anchor B2 reading relative A1
// with members in rows 2..10 gives moves 0..8 and a swept block A1:A9.
void Calculation::fileRuns(int group)
{
    const Group &g = m_formulaGroups[size_t(group)];
    // Move ranges are offsets of the group's bounds from the anchor; a member's shift lies within
    // them.
    const int rlo = g.row1 - g.row, rhi = g.row2 - g.row;
    const int clo = g.column1 - g.column, chi = g.column2 - g.column;
    for (const auto &[node, sheet] : g.references) {
        const Reference &r = g.formula->node(node).ref;
        Run run{group, node, {}};
        run.swept.sheet = sheet;
        // A whole-column reference reaches every row and a whole-row reference every column,
        // whatever the move.
        if (r.shape == Reference::Shape::Columns) {
            run.swept.row1 = 1;
            run.swept.row2 = kMaxRows;
        } else {
            const auto a = sweep(r.row1, r.absRow1, rlo, rhi, kMaxRows);
            const auto b = sweep(r.row2, r.absRow2, rlo, rhi, kMaxRows);
            run.swept.row1 = std::min(a.first, b.first);
            run.swept.row2 = std::max(a.second, b.second);
        }
        if (r.shape == Reference::Shape::Rows) {
            run.swept.column1 = 1;
            run.swept.column2 = kMaxColumns;
        } else {
            const auto a = sweep(r.column1, r.absColumn1, clo, chi, kMaxColumns);
            const auto b = sweep(r.column2, r.absColumn2, clo, chi, kMaxColumns);
            run.swept.column1 = std::min(a.first, b.first);
            run.swept.column2 = std::max(a.second, b.second);
        }
        // Narrow blocks are filed under each column they cover; wider ones go in m_wideRuns, which
        // is checked for every changed cell.
        if (run.swept.columns() <= kNarrowBlock) {
            for (int c = run.swept.column1; c <= run.swept.column2; ++c)
                m_columnRuns[columnKey(sheet, c)].push_back(run);
        } else {
            m_wideRuns.push_back(run);
        }
    }
}

// Reuses a freed slot when there is one, so ids stay small and stable; the reused slot is reset to
// a default Cell first.
int Calculation::newCell(int sheet, int row, int column)
{
    int id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
        m_cells[id] = Cell();
    } else {
        id = int(m_cells.size());
        m_cells.emplace_back();
    }
    Cell &cell = m_cells[id];
    cell.sheet = sheet;
    cell.row = row;
    cell.column = column;
    return id;
}

// Returns the first index whose row is at least `row`. m_hint remembers the last answer: if it or
// the next index is already right, no search runs, so lookups in increasing row order cost
// constant time; otherwise a binary search.
size_t Calculation::ColumnFormulas::lowerBound(int row) const
{
    const size_t n = rows.size();
    size_t at = m_hint;
    if (at < n && rows[at].first < row && (at + 1 == n || rows[at + 1].first >= row))
        ++at;
    else if (!(at < n && rows[at].first >= row && (at == 0 || rows[at - 1].first < row)))
        at = size_t(
            std::lower_bound(rows.begin(), rows.end(), row,
                             [](const std::pair<int, int> &p, int r) { return p.first < r; }) -
            rows.begin());
    m_hint = at;
    return at;
}

// Caches the last column looked up. operator[] creates an empty entry for a new key, and the
// cached pointer must be cleared whenever that entry is erased, as removeCell and loadAll do.
Calculation::ColumnFormulas &Calculation::columnFormulas(int sheet, int column)
{
    const quint64 key = columnKey(sheet, column);
    if (!m_lastColumn || m_lastColumnKey != key) {
        m_lastColumn = &m_columns[key];
        m_lastColumnKey = key;
    }
    return *m_lastColumn;
}

// Files a new cell under its column and with what it reads.
void Calculation::place(int id)
{
    const Cell &cell = m_cells[id];
    auto &rows = columnFormulas(cell.sheet, cell.column).rows;
    // While loading, rows are appended and sorted once at the end of loadAll; afterwards each
    // insert keeps the vector sorted. The -1 id places the new row before any entry with the same
    // row.
    if (m_loading) {
        rows.emplace_back(cell.row, id);
    } else {
        const auto at =
            std::lower_bound(rows.begin(), rows.end(), std::pair<int, int>(cell.row, -1));
        rows.insert(at, {cell.row, id});
    }
    // Kept cells go to m_unreadable; cells with their own formula are indexed by what they read;
    // group members are found through their group's runs instead.
    if (cell.kind == Kind::Kept)
        m_unreadable.push_back(id);
    else if (cell.group < 0)
        link(id);
    if (cell.kind == Kind::Computed && cell.isVolatile)
        m_volatile.push_back(id);
}

int Calculation::addGroupCell(int sheet, int row, int column, int group)
{
    // Widens the group's bounds to the new member; fileRuns relies on them covering every member.
    const int id = newCell(sheet, row, column);
    Group &g = m_formulaGroups[size_t(group)];
    g.row1 = std::min(g.row1, row);
    g.row2 = std::max(g.row2, row);
    g.column1 = std::min(g.column1, column);
    g.column2 = std::max(g.column2, column);
    Cell &cell = m_cells[id];
    cell.formula = g.formula.get();
    cell.group = group;
    // The member's offset from the anchor, used to move the shared formula's references when
    // evaluating or spelling it out.
    cell.shift = {row - g.row, column - g.column};
    cell.kind = g.kind;
    cell.isVolatile = g.isVolatile;
    place(id);
    return id;
}

// The cell owns its formula through own; cell.formula points into it, and collectPrecedents fills
// own's precedents and may set kind and isVolatile before place reads them.
int Calculation::addCell(int sheet, int row, int column, Formula formula, Kind kind)
{
    const int id = newCell(sheet, row, column);
    Cell &cell = m_cells[id];
    cell.own = std::make_unique<OwnFormula>();
    cell.own->formula = std::move(formula);
    cell.formula = &cell.own->formula;
    cell.kind = kind;
    std::vector<const Formula *> names;
    collectPrecedents(cell, *cell.formula, names);
    place(id);
    return id;
}

Formula Calculation::spelledOut(const Cell &cell) const
{
    // Group members share the anchor's formula, so their copy is moved by the member's shift;
    // other cells are copied as they are.
    Formula f = cell.formula ? *cell.formula : Formula();
    if (cell.group >= 0)
        shiftReferences(f, cell.shift.rows, cell.shift.columns);
    return f;
}

template <typename F> void Calculation::forEachPrecedent(const Cell &cell, F &&f) const
{
    // A cell with its own formula reports its stored blocks; a cell with no own and no group
    // reports none.
    if (cell.group < 0) {
        if (cell.own) {
            for (const Area &a : cell.own->precedents)
                f(a);
        }
        return;
    }
    const Group &g = m_formulaGroups[size_t(cell.group)];
    const CellPosition at{cell.sheet, cell.row, cell.column};
    for (const auto &[node, sheet] : g.references) {
        // Each group reference is moved by the member's shift; one that shiftReference rejects is
        // skipped.
        Reference r = g.formula->node(node).ref;
        if (shiftReference(r, cell.shift.rows, cell.shift.columns))
            f(FormulaEvaluator::referenceBlock(r, sheet, at, false));
    }
}

// What a formula reads goes into the cell's precedents: its references (a run of worksheets as
// one block a worksheet), the cells its table references name, and what the formulas of the
// names it uses read, each name once. It also tells whether the formula calls a function the
// workbook lacks or one that changes by itself.
void Calculation::collectPrecedents(Cell &cell, const Formula &formula,
                                    std::vector<const Formula *> &names)
{
    // inName is true while walking a defined name's formula rather than the cell's own, and is
    // passed on to referenceBlock.
    const CellPosition at{cell.sheet, cell.row, cell.column};
    const bool inName = &formula != cell.formula;
    // all of them, for a formula that cannot be computed too: a change to what it reads makes
    // its value stale
    for (int i = 0; i < formula.nodeCount(); ++i) {
        const FormulaNode &n = formula.node(i);
        if (n.kind == FormulaNode::Kind::Name) {
            const Formula *named = m_source->definedName(formula.text(n.text), cell.sheet);
            // names lists the name formulas already walked in this call, so each is read once and
            // nesting stops at kMaxNameDepth.
            if (named && int(names.size()) < FormulaEvaluator::kMaxNameDepth &&
                std::find(names.begin(), names.end(), named) == names.end()) {
                names.push_back(named);
                collectPrecedents(cell, *named, names);
            } else if (!named) {
                // A name that is not defined may still name a table; its data block becomes a
                // precedent.
                if (const Table *t = m_source->table(formula.text(n.text))) {
                    cell.precedents().push_back(FormulaEvaluator::tableData(*t));
                    m_readsTables = true;
                }
            }
        } else if (n.kind == FormulaNode::Kind::Function) {
            QStringView name = formula.text(n.text);
            if (name.startsWith(u"_xlfn.", Qt::CaseInsensitive))
                name = name.mid(6);
            // An unknown function turns only a Computed cell into UnknownFunction; a Kept cell
            // stays Kept.
            if (!findFunction(name) && cell.kind == Kind::Computed)
                cell.kind = Kind::UnknownFunction;
            cell.isVolatile = cell.isVolatile || isVolatileFunction(name);
        } else if (n.kind == FormulaNode::Kind::Structured) {
            m_readsTables = true;
            const Operand block = FormulaEvaluator::tableBlock(formula, n, *m_source, at);
            if (block.isArea)
                cell.precedents().push_back(block.area);
        } else if (n.kind == FormulaNode::Kind::Reference) {
            const Reference &r = n.ref;
            int first = cell.sheet;
            int last = cell.sheet;
            // a worksheet that is not there gives #REF! whatever changes
            if (r.sheet >= 0)
                first = last = m_source->sheetIndex(formula.text(r.sheet));
            if (r.sheet2 >= 0)
                last = m_source->sheetIndex(formula.text(r.sheet2));
            if (first < 0 || last < 0)
                continue;
            if (first > last)
                std::swap(first, last);
            for (int s = first; s <= last; ++s)
                cell.precedents().push_back(FormulaEvaluator::referenceBlock(r, s, at, inName));
        }
    }
}

// Setting Done first takes the cell out of its column's pending count before the cell is cleared.
void Calculation::removeCell(int id)
{
    Cell &cell = m_cells[id];
    setState(cell, State::Done);
    if (cell.kind == Kind::Kept)
        m_unreadable.erase(std::remove(m_unreadable.begin(), m_unreadable.end(), id),
                           m_unreadable.end());
    else if (cell.group < 0)
        unlink(id);
    if (cell.kind == Kind::Computed && cell.isVolatile)
        m_volatile.erase(std::remove(m_volatile.begin(), m_volatile.end(), id), m_volatile.end());
    const quint64 key = cellKey(cell.sheet, cell.row, cell.column);
    m_uncached.remove(key);
    m_inCircle.remove(key);
    // The row is removed from its column; an emptied column is erased, clearing the cached pointer
    // first if it points there.
    const auto column = m_columns.find(columnKey(cell.sheet, cell.column));
    if (column != m_columns.end()) {
        auto &rows = column->second.rows;
        const auto at =
            std::lower_bound(rows.begin(), rows.end(), std::pair<int, int>(cell.row, -1));
        if (at != rows.end() && at->first == cell.row)
            rows.erase(at);
        if (rows.empty()) {
            if (m_lastColumn == &column->second)
                m_lastColumn = nullptr;
            m_columns.erase(column);
        }
    }
    // The slot is reset, marked not live and recycled by newCell.
    cell = Cell();
    cell.live = false;
    m_free.push_back(id);
}

// Indexes the cell under what it reads: single cells in a multi-hash by cell key, blocks up to
// kNarrowBlock columns under each column with their row span, wider blocks in one list. Only cells
// with an own formula are indexed.
void Calculation::link(int id)
{
    if (!m_cells[id].own)
        return;
    for (const Area &a : m_cells[id].own->precedents) {
        if (a.isCell()) {
            m_cellDependents.insert(cellKey(a.sheet, a.row1, a.column1), id);
        } else if (a.columns() <= kNarrowBlock) {
            for (int c = a.column1; c <= a.column2; ++c)
                m_columnDependents[columnKey(a.sheet, c)].push_back({a.row1, a.row2, id});
        } else {
            m_wideDependents.emplace_back(a, id);
        }
    }
}

// Mirrors link entry for entry, so the cell's precedents must be the same as when it was linked.
void Calculation::unlink(int id)
{
    if (!m_cells[id].own)
        return;
    for (const Area &a : m_cells[id].own->precedents) {
        if (a.isCell()) {
            m_cellDependents.remove(cellKey(a.sheet, a.row1, a.column1), id);
        } else if (a.columns() <= kNarrowBlock) {
            for (int c = a.column1; c <= a.column2; ++c) {
                auto &list = m_columnDependents[columnKey(a.sheet, c)];
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const Dependent &d) { return d.cell == id; }),
                           list.end());
            }
        } else {
            m_wideDependents.erase(std::remove_if(m_wideDependents.begin(), m_wideDependents.end(),
                                                  [&](const auto &d) { return d.second == id; }),
                                   m_wideDependents.end());
        }
    }
}

// pending counts, per column, the formula cells not in state Done. Example: Done to Dirty adds 1,
// Dirty to Computing adds 0, Computing to Done subtracts 1.
void Calculation::setState(Cell &cell, State state)
{
    if (cell.state == state)
        return;
    ColumnFormulas &column = columnFormulas(cell.sheet, cell.column);
    column.pending += (state != State::Done) - (cell.state != State::Done);
    cell.state = state;
}

// Calls f for every formula cell that may read the given cell, from the single-cell hash, the
// column lists, the wide list and the shared-formula runs. An id can be reported more than once;
// markDirty ignores repeats.
template <typename F>
void Calculation::forEachDependent(int sheet, int row, int column, F &&f) const
{
    const quint64 key = cellKey(sheet, row, column);
    for (auto it = m_cellDependents.constFind(key);
         it != m_cellDependents.cend() && it.key() == key; ++it)
        f(it.value());
    const auto list = m_columnDependents.constFind(columnKey(sheet, column));
    if (list != m_columnDependents.cend()) {
        for (const Dependent &d : *list) {
            if (row >= d.row1 && row <= d.row2)
                f(d.cell);
        }
    }
    for (const auto &[a, id] : m_wideDependents) {
        if (a.sheet == sheet && row >= a.row1 && row <= a.row2 && column >= a.column1 &&
            column <= a.column2)
            f(id);
    }
    // the cells of shared formulas whose moved reference holds the cell
    const auto reach = [&](const Run &run) {
        // The swept block is a coarse filter; narrowMoves then keeps only the moves whose copy of
        // the reference actually holds the cell.
        const Area &a = run.swept;
        if (a.sheet != sheet || row < a.row1 || row > a.row2 || column < a.column1 ||
            column > a.column2)
            return;
        const Group &g = m_formulaGroups[size_t(run.group)];
        const Reference &r = g.formula->node(run.node).ref;
        int rlo = g.row1 - g.row, rhi = g.row2 - g.row;
        int clo = g.column1 - g.column, chi = g.column2 - g.column;
        if (r.shape != Reference::Shape::Columns)
            narrowMoves(rlo, rhi, r.row1, r.absRow1, r.row2, r.absRow2, row);
        if (r.shape != Reference::Shape::Rows)
            narrowMoves(clo, chi, r.column1, r.absColumn1, r.column2, r.absColumn2, column);
        // Walks the group's columns and rows within the narrowed moves, keeping only cells that
        // belong to this group.
        for (int c = clo; c <= chi; ++c) {
            const auto cells = m_columns.find(columnKey(g.sheet, g.column + c));
            if (cells == m_columns.end())
                continue;
            const auto &rows = cells->second.rows;
            for (auto it = std::lower_bound(rows.begin(), rows.end(),
                                            std::pair<int, int>(g.row + rlo, -1));
                 it != rows.end() && it->first <= g.row + rhi; ++it) {
                if (m_cells[it->second].group == run.group)
                    f(it->second);
            }
        }
    };
    if (const auto runs = m_columnRuns.constFind(columnKey(sheet, column));
        runs != m_columnRuns.cend()) {
        for (const Run &run : *runs)
            reach(run);
    }
    for (const Run &run : m_wideRuns)
        reach(run);
}

// Only live cells in state Done are marked, so a cell is queued at most once per pass.
void Calculation::markDirty(int id, std::vector<int> &queue)
{
    Cell &cell = m_cells[id];
    if (!cell.live || cell.state != State::Done)
        return;
    // A non-computed cell shows errorName() once what it reads changes; it is queued so its own
    // dependents are marked too. An already uncached one is left alone.
    if (cell.kind != Kind::Computed) {
        // what it reads changed and it cannot be computed again: its value is stale
        if (!cell.uncached) {
            dropCachedValue(cell, errorName());
            queue.push_back(id);
        }
        return;
    }
    setState(cell, State::Dirty);
    queue.push_back(id);
}

// Indexes are updated at once; dependents are marked only on the next recalculate.
void Calculation::cellChanged(const Worksheet &sheet, int row, int column, const Value &before,
                              const Value &after)
{
    const int s = sheetIndex(sheet);
    if (s < 0)
        return;
    valueChanged(s, row, column, before, after);
    m_changed.emplace_back(s, row, column);
}

void Calculation::formulaRemoved(const Worksheet &sheet, int row, int column)
{
    const int s = sheetIndex(sheet);
    const int id = find(s, row, column);
    if (id < 0)
        return;
    // the other cells of a shared formula lose their anchor: each gets its own text
    for (auto g = m_groups.begin(); g != m_groups.end(); ++g) {
        if (int(g.key() >> 32) == s && g->row == row && g->column == column) {
            makeExplicit(s, int(g.key() & 0xffffffff));
            break;
        }
    }
    removeCell(id);
    m_changed.emplace_back(s, row, column);
}

// Gives every bare member of a shared group its own formula text, the anchor's formula moved to
// the member, then forgets the group. Only members with a parsed, non-empty formula are rewritten.
void Calculation::makeExplicit(int sheet, int group)
{
    const auto g = m_groups.find(columnKey(sheet, group));
    if (g == m_groups.end())
        return;
    Worksheet *ws = m_book.Worksheets(sheet + 1);
    std::vector<std::pair<int, int>> members;
    const char *lastBare = nullptr; // a filled column's cells share their element's bytes
    // A member is a Shared element of this si without text; cells sharing the bytes of the last
    // matching element count as members without reading the XML again.
    ws->forEachFormula([&](int row, int column, const QByteArray &xml) {
        if (xml.constData() != lastBare) {
            const FormulaElement e = FormulaElement::read(xml);
            if (e.type != FormulaElement::Type::Shared || e.group != group || e.hasText)
                return;
            lastBare = xml.constData();
        }
        members.emplace_back(row, column);
    });
    for (const auto &[row, column] : members) {
        const int id = find(sheet, row, column);
        if (id < 0 || !m_cells[id].formula || m_cells[id].formula->nodeCount() == 0)
            continue;
        // The formula text is XML-escaped inside <f>…</f> before it replaces the cell's formula
        // XML.
        QByteArray xml = "<f>";
        xlsx::XmlText::appendEscaped(xml,
                                     formula::formulaText(spelledOut(m_cells[id])).toStdString());
        xml += "</f>";
        ws->replaceFormulaXml(row, column, std::move(xml));
    }
    m_groups.erase(g);
}

void Calculation::formulaEntered(const Worksheet &sheet, int row, int column)
{
    const int s = sheetIndex(sheet);
    if (s < 0)
        return;
    // Any formula already at the cell is removed before the new one is added.
    const FormulaElement e = FormulaElement::read(sheet.formulaXml(row, column));
    auto parsed = parseFormula(e.text);
    if (const int old = find(s, row, column); old >= 0)
        removeCell(old);
    // A formula that parses and is not a block-filling array is computed; any other is Kept with
    // an empty formula.
    const bool computed =
        parsed.ok() && (e.type != FormulaElement::Type::Array || isOneCellArray(e));
    const int id = computed ? addCell(s, row, column, std::move(parsed).value(), Kind::Computed)
                            : addCell(s, row, column, Formula(), Kind::Kept);
    m_cells[id].isArray = e.type == FormulaElement::Type::Array;
    markDirty(id, m_queue);
    m_changed.emplace_back(s, row, column);
}

// Does nothing when no change and no queued cell is pending.
void Calculation::recalculate()
{
    if (m_changed.empty() && m_queue.empty())
        return;
    // Takes the cells queued by formulaEntered, then adds the dependents of each recorded change.
    std::vector<int> queue = std::move(m_queue);
    m_queue.clear();
    for (const auto &[s, row, column] : m_changed)
        forEachDependent(s, row, column, [&](int id) { markDirty(id, queue); });
    // a formula whose text could not be read may read anything
    if (!m_changed.empty()) {
        for (const int id : m_unreadable)
            markDirty(id, queue);
    }
    m_changed.clear();
    // Volatile cells are marked on every pass that gets this far.
    for (const int id : m_volatile)
        markDirty(id, queue);
    // Index loop, not iterators: markDirty appends to queue while it is read. Each queued cell's
    // dependents are marked in turn, so the queue ends as everything that reads the change,
    // directly or not.
    for (size_t i = 0; i < queue.size(); ++i) {
        const Cell &cell = m_cells[queue[i]];
        forEachDependent(cell.sheet, cell.row, cell.column, [&](int id) { markDirty(id, queue); });
    }
    // Queue order need not respect dependencies; compute pulls dirty precedents first, so a cell
    // already computed that way is skipped.
    for (const int id : queue) {
        if (m_cells[id].state == State::Dirty)
            compute(id);
    }
}

// Appends the formula cells inside the cell's precedent blocks that are not Done, the ones it must
// wait for.
void Calculation::pendingPrecedents(const Cell &cell, std::vector<int> &out) const
{
    const auto scan = [&](const ColumnFormulas &column, const Area &a) {
        // A column whose pending count is zero has nothing to wait for and is not scanned.
        if (column.pending == 0)
            return;
        for (auto it = column.rows.begin() + std::ptrdiff_t(column.lowerBound(a.row1));
             it != column.rows.end() && it->first <= a.row2; ++it) {
            if (m_cells[it->second].state != State::Done)
                out.push_back(it->second);
        }
    };
    forEachPrecedent(cell, [&](const Area &a) {
        if (a.columns() <= kNarrowBlock) {
            for (int c = a.column1; c <= a.column2; ++c) {
                const auto column = m_columns.find(columnKey(a.sheet, c));
                if (column != m_columns.end())
                    scan(column->second, a);
            }
            return;
        }
        // A wide block checks every filed column for its sheet and column range rather than
        // looking up each column.
        for (const auto &[key, column] : m_columns) {
            const int c = int(key & 0xffffffff);
            if (int(key >> 32) == a.sheet && c >= a.column1 && c <= a.column2)
                scan(column, a);
        }
    });
}

// Computes a dirty formula after the dirty formulas it reads, walking down with a stack of its
// own: a chain of a million formulas must not exhaust the thread's stack. Meeting a formula that
// is still being computed closes a circle: every formula on the stack from there up is in it.
void Calculation::compute(int id)
{
    // the formulas each frame waits for lie in one vector, each frame's after its caller's
    std::vector<Frame> frames = std::move(m_frames);
    std::vector<int> waiting = std::move(m_waiting);
    frames.clear();
    waiting.clear();
    // A frame holds the cell, the start and end of its slice of waiting and a cursor into it;
    // slices of deeper frames follow those of their callers.
    const auto push = [&](int cell) {
        setState(m_cells[cell], State::Computing);
        const size_t begin = waiting.size();
        pendingPrecedents(m_cells[cell], waiting);
        frames.push_back({cell, begin, waiting.size(), begin});
    };
    push(id);
    while (!frames.empty()) {
        // top is read again each turn because push may reallocate frames.
        Frame &top = frames.back();
        if (top.next < top.end) {
            const int p = waiting[top.next++];
            const State state = m_cells[p].state;
            if (state == State::Dirty) {
                push(p);
            } else if (state == State::Computing) {
                // The precedent is being computed further down the stack: every frame from the top
                // down to it is marked as in the cycle.
                for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
                    m_cells[f->id].inCycle = true;
                    if (f->id == p)
                        break;
                }
            }
            continue;
        }
        Cell &cell = m_cells[top.id];
        evaluate(cell);
        setState(cell, State::Done);
        // Dropping the finished frame's slice of waiting restores its caller's slice as the end of
        // the vector.
        waiting.resize(top.begin);
        frames.pop_back();
    }
    m_frames = std::move(frames);
    m_waiting = std::move(waiting);
}

void Calculation::evaluate(Cell &cell)
{
    Value v;
    const quint64 key = cellKey(cell.sheet, cell.row, cell.column);
    // A cell found in a cycle gets the cycle value and is recorded in m_inCircle; the flag is
    // cleared so the next computation starts fresh.
    if (cell.inCycle) {
        v = cycleError();
        cell.inCycle = false;
        m_inCircle.insert(key, 0);
    } else {
        m_inCircle.remove(key);
        FormulaEvaluator ev(*m_source);
        // m_now, when valid, fixes the time the evaluator uses.
        if (m_now.isValid())
            ev.setNow(m_now);
        const CellPosition at{cell.sheet, cell.row, cell.column};
        if (cell.isArray) {
            v = ev.evaluateArray(*cell.formula, at, cell.shift).value;
            // An array formula whose result is empty shows 0.
            if (v.isEmpty())
                v = Value::number(0);
        } else {
            v = ev.evaluate(*cell.formula, at, cell.shift);
        }
    }
    store(cell, v);
}

void Calculation::store(Cell &cell, const Value &value)
{
    // A result computed from uncached cells is itself kept uncached rather than stored.
    if (readsUncached(cell)) {
        dropCachedValue(cell, value);
        return;
    }
    Worksheet *sheet = m_book.Worksheets(cell.sheet + 1);
    Value before = sheet->value(cell.row, cell.column);
    // When the cell was uncached, the value it showed is the one to compare with, and it leaves
    // m_uncached.
    if (cell.uncached) {
        // what it reads has values again: so has it
        before = m_uncached.take(cellKey(cell.sheet, cell.row, cell.column));
        cell.uncached = false;
    }
    // Both value and kind must match for nothing to be stored; a change of kind alone still counts
    // as a change.
    if (before == value && before.kind() == value.kind())
        return;
    // The stored result, the criteria indexes and the workbook's listeners are updated in that
    // order.
    sheet->storeResult(cell.row, cell.column, value);
    valueChanged(cell.sheet, cell.row, cell.column, before, value);
    m_book.resultChanged(*sheet, cell.row, cell.column, before, value);
}

void Calculation::dropCachedValue(Cell &cell, const Value &shown)
{
    Worksheet *sheet = m_book.Worksheets(cell.sheet + 1);
    const quint64 key = cellKey(cell.sheet, cell.row, cell.column);
    const auto old = m_uncached.constFind(key);
    // The value shown before is the earlier uncached value if there was one, otherwise the stored
    // one.
    const Value before = old != m_uncached.cend() ? *old : sheet->value(cell.row, cell.column);
    cell.uncached = true;
    m_uncached.insert(key, shown);
    // The stored value is cleared so only m_uncached carries what the cell shows.
    if (!sheet->value(cell.row, cell.column).isEmpty())
        sheet->storeResult(cell.row, cell.column, Value());
    if (before == shown && before.kind() == shown.kind())
        return;
    valueChanged(cell.sheet, cell.row, cell.column, before, shown);
    m_book.resultChanged(*sheet, cell.row, cell.column, before, shown);
}

bool Calculation::readsUncached(const Cell &cell) const
{
    if (m_uncached.isEmpty())
        return false;
    bool found = false;
    forEachPrecedent(cell, [&](const Area &a) {
        if (found)
            return;
        // whichever is fewer: the cells of the block or the uncached cells
        if (a.cellCount() <= m_uncached.size()) {
            for (int c = a.column1; c <= a.column2 && !found; ++c) {
                for (int r = a.row1; r <= a.row2 && !found; ++r)
                    found = m_uncached.contains(cellKey(a.sheet, r, c));
            }
            return;
        }
        for (auto it = m_uncached.cbegin(); it != m_uncached.cend() && !found; ++it) {
            const CellAt at = cellAt(it.key());
            found = at.sheet == a.sheet && at.row >= a.row1 && at.row <= a.row2 &&
                    at.column >= a.column1 && at.column <= a.column2;
        }
    });
    return found;
}

// The cells last evaluated as part of a cycle, ordered by sheet, row and column.
std::vector<Calculation::CellAt> Calculation::circle() const
{
    std::vector<CellAt> out;
    for (auto it = m_inCircle.cbegin(); it != m_inCircle.cend(); ++it)
        out.push_back(cellAt(it.key()));
    std::sort(out.begin(), out.end(), [](const CellAt &a, const CellAt &b) {
        return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
    });
    return out;
}

// Keeps the criteria indexes over this column current, and tells the indexes that sum this column
// which cell changed.
void Calculation::valueChanged(int sheet, int row, int column, const Value &before,
                               const Value &after)
{
    const quint64 key = columnKey(sheet, column);
    if (const auto indexes = m_indexes.find(key); indexes != m_indexes.end()) {
        for (const auto &index : indexes->second)
            index->update(row, before, after);
    }
    if (const auto summing = m_summedBy.find(key); summing != m_summedBy.end()) {
        for (CriteriaIndex *index : summing->second)
            index->summedCellChanged(sheet, row, column);
    }
}

// One index per sheet, first column and row span, built from m_source on first use and reused
// afterwards.
CriteriaIndex *Calculation::indexFor(const Area &area) const
{
    auto &list = m_indexes[columnKey(area.sheet, area.column1)];
    for (const auto &index : list) {
        if (index->area().row1 == area.row1 && index->area().row2 == area.row2)
            return index.get();
    }
    list.push_back(std::make_unique<CriteriaIndex>(area));
    list.back()->build(*m_source);
    return list.back().get();
}

const std::vector<int> *Calculation::candidateRows(const Area &area,
                                                   const Criterion &criterion) const
{
    // Only criteria with an equality key use an index; nullptr tells the caller no index applies.
    if (!criterion.equalityKey())
        return nullptr;
    return indexFor(area)->matchingRows(criterion);
}

const ConditionalTotals *Calculation::conditionalTotals(const Area &area,
                                                        const Criterion &criterion,
                                                        const Area &summed) const
{
    if (!criterion.equalityKey())
        return nullptr;
    CriteriaIndex *index = indexFor(area);
    const size_t before = index->summedCount();
    const ConditionalTotals *totals = index->totals(criterion, summed, *m_source);
    // When totals added a new summed block to the index, the index is registered under the summed
    // column so valueChanged forwards that column's changes.
    if (index->summedCount() > before)
        m_summedBy[columnKey(summed.sheet, summed.column1)].push_back(index);
    return totals;
}

QString Calculation::formulaText(const Worksheet &sheet, int row, int column) const
{
    // as the file or the user wrote it; the members of a shared formula spelled out
    const FormulaElement e = FormulaElement::read(sheet.formulaXml(row, column));
    // The text the element carries is returned as is; bare shared members are spelled out from the
    // group; anything else gives an empty string.
    if (e.hasText)
        return e.text;
    const int id = find(sheetIndex(sheet), row, column);
    if (id >= 0 && m_cells[id].formula && m_cells[id].formula->nodeCount() > 0)
        return formula::formulaText(spelledOut(m_cells[id]));
    return {};
}

// What a formula cell shows in place of its stored value: errorName() for every cell that is not
// computed, the uncached value for a computed cell without a cache, and nullopt otherwise,
// including cells with no formula.
std::optional<Value> Calculation::shownValue(const Worksheet &sheet, int row, int column) const
{
    const int id = find(sheetIndex(sheet), row, column);
    if (id < 0)
        return std::nullopt;
    const Cell &cell = m_cells[id];
    if (cell.kind != Kind::Computed)
        return errorName();
    if (cell.uncached)
        return m_uncached.value(cellKey(cell.sheet, cell.row, cell.column));
    return std::nullopt;
}

} // namespace spreadsheet::formula
