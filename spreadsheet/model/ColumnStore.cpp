#include "spreadsheet/model/ColumnStore.h"

#include <algorithm>

namespace spreadsheet {

const CellSlot *ColumnStore::find(int row) const
{
    const auto b = size_t(row >> kBlockBits);
    if (b >= m_blocks.size() || !m_blocks[b])
        return nullptr;
    return &m_blocks[b]->cells[row & (kBlockSize - 1)];
}

void ColumnStore::set(int row, const CellSlot &slot)
{
    const auto b = size_t(row >> kBlockBits);
    if (b >= m_blocks.size()) {
        if (slot.isBlank())
            return;
        m_blocks.resize(b + 1);
    }
    if (!m_blocks[b]) {
        if (slot.isBlank())
            return;
        m_blocks[b] = std::make_unique<Block>();
    }
    Block &block = *m_blocks[b];
    CellSlot &target = block.cells[row & (kBlockSize - 1)];
    block.used += int(!slot.isBlank()) - int(!target.isBlank());
    block.values += int(slot.kind != CellSlot::Empty) - int(target.kind != CellSlot::Empty);
    target = slot;
    if (block.used == 0) {
        m_blocks[b].reset();
        while (!m_blocks.empty() && !m_blocks.back())
            m_blocks.pop_back();
    }
}

void ColumnStore::moveRows(int first, int delta)
{
    const int last = lastUsedRow();
    if (delta == 0 || last < first)
        return;
    const auto slotAt = [this](int row) {
        const CellSlot *s = find(row);
        return s ? *s : CellSlot();
    };
    if (delta > 0) {
        for (int row = last; row >= first; --row)
            set(row + delta, slotAt(row));
        for (int row = first; row < first + delta && row <= last; ++row)
            set(row, CellSlot());
        return;
    }
    for (int row = first; row <= last; ++row)
        set(row, row - delta <= last ? slotAt(row - delta) : CellSlot());
}

int ColumnStore::lastValueRowAbove(int below) const
{
    int b = std::min<int>(int(m_blocks.size()) - 1, (below - 1) >> kBlockBits);
    for (; b >= 0; --b) {
        const Block *block = m_blocks[b].get();
        if (!block || block->values == 0)
            continue;
        const int base = b << kBlockBits;
        for (int i = std::min(kBlockSize - 1, below - 1 - base); i >= 0; --i) {
            if (block->cells[i].kind != CellSlot::Empty)
                return base + i;
        }
    }
    return 0;
}

int ColumnStore::lastUsedRow() const
{
    for (int b = int(m_blocks.size()) - 1; b >= 0; --b) {
        const Block *block = m_blocks[b].get();
        if (!block || block->used == 0)
            continue;
        for (int i = kBlockSize - 1; i >= 0; --i) {
            if (!block->cells[i].isBlank())
                return (b << kBlockBits) + i;
        }
    }
    return 0;
}

} // namespace spreadsheet
