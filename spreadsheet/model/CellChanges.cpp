/*
 * Records what an edit did to a set of cells, so that it can be undone and redone. The constructor
 * snapshots the cells before the edit; finish snapshots them after and drops the cells left
 * unchanged. writeBefore and writeAfter replay one side through the worksheet's own setters.
 * Values are kept as slots and formulas sparsely by index, so a cell without a formula costs only
 * its slot.
 */
#include "spreadsheet/model/CellChanges.h"

#include "spreadsheet/model/Worksheet.h"

#include <algorithm>

namespace spreadsheet {

bool CellChanges::Content::operator==(const Content &other) const
{
    // When either side has a formula, only the formula texts are compared; the value a formula
    // shows is not part of its content.
    if (!formula.isEmpty() || !other.formula.isEmpty())
        return formula == other.formula;
    if (slot.kind != other.slot.kind)
        return false;
    switch (slot.kind) {
    case CellSlot::Empty:
        return true;
    case CellSlot::Number:
    case CellSlot::Boolean:
        return slot.number == other.slot.number;
    case CellSlot::Text:
    case CellSlot::Error:
        return slot.string == other.slot.string; // each text is kept once
    }
    return false;
}

void CellChanges::Contents::append(const Content &content)
{
    // The key is the position the slot is about to take, so formulas and values stay aligned.
    if (!content.formula.isEmpty())
        formulas.insert(qsizetype(values.size()), content.formula);
    values.push_back(content.slot);
}

CellChanges::Content CellChanges::contentOf(const Worksheet &sheet, CellRef cell)
{
    const ColumnStore *store = sheet.column(cell.column);
    const CellSlot *found = store ? store->find(cell.row) : nullptr;
    Content content;
    if (!found)
        return content;
    // Only kind and payload are copied; the slot's other fields keep their defaults, so
    // comparisons never depend on them.
    content.slot.kind = found->kind;
    if (found->kind == CellSlot::Text || found->kind == CellSlot::Error)
        content.slot.string = found->string;
    else
        content.slot.number = found->number;
    if (found->hasFormula)
        content.formula = sheet.formulaText(cell.row, cell.column).mid(1);
    return content;
}

CellChanges::CellChanges(const Worksheet &sheet, std::vector<CellRef> cells)
    : m_cells(std::move(cells))
{
    m_before.values.reserve(m_cells.size());
    for (const CellRef &cell : m_cells)
        m_before.append(contentOf(sheet, cell));
}

void CellChanges::finish(const Worksheet &sheet)
{
    std::vector<CellRef> cells;
    Contents before, after;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Content was = m_before.at(qsizetype(i)), now = contentOf(sheet, m_cells[i]);
        if (was == now)
            continue;
        cells.push_back(m_cells[i]);
        before.append(was);
        after.append(now);
    }
    // Afterwards m_cells, m_before and m_after have equal length and order, which write relies on
    // when it pairs contents.at(i) with m_cells[i].
    m_cells = std::move(cells);
    m_before = std::move(before);
    m_after = std::move(after);
}

RangeRef CellChanges::bounds() const
{
    // An empty change answers a RangeRef whose rows and columns are all 0.
    if (m_cells.empty())
        return {};
    RangeRef block{m_cells.front(), m_cells.front()};
    for (const CellRef &c : m_cells) {
        block.first.row = std::min(block.first.row, c.row);
        block.first.column = std::min(block.first.column, c.column);
        block.last.row = std::max(block.last.row, c.row);
        block.last.column = std::max(block.last.column, c.column);
    }
    return block;
}

void CellChanges::write(Worksheet &sheet, const Contents &contents) const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const CellRef cell = m_cells[i];
        const Content wanted = contents.at(qsizetype(i));
        // Cells already holding the wanted content are skipped, so no needless edit reaches the
        // sheet.
        if (contentOf(sheet, cell) == wanted)
            continue;
        // A formula that no longer parses comes back as the value it showed.
        if (!wanted.formula.isEmpty() && sheet.setFormula(cell.row, cell.column, wanted.formula))
            continue;
        // Also reached when setFormula refuses the text; slotValue turns the stored slot, whose
        // text is an index into the workbook's strings, back into a value.
        sheet.setValue(cell.row, cell.column, sheet.slotValue(wanted.slot));
    }
}

} // namespace spreadsheet
