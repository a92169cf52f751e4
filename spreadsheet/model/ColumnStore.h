#pragma once

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

namespace spreadsheet {

// One stored cell: 16 bytes, so a column of a million rows costs 16 MB.
struct CellSlot
{
    enum Kind : quint8
    {
        Empty,
        Number,
        Text,
        Boolean,
        Error
    };
    union {
        double number;
        quint32 string; // index into the workbook's StringPool for Text and Error
    };
    quint32 style = 0;
    Kind kind = Empty;
    bool hasFormula = false;

    CellSlot() : number(0) {}
    bool isBlank() const { return kind == Empty && style == 0 && !hasFormula; }
};

// The cells of one column, in blocks of 1024 rows allocated on first use: small for sparse
// columns, and a walk down the column skips blocks that hold nothing.
class ColumnStore
{
public:
    static constexpr int kBlockBits = 10;
    static constexpr int kBlockSize = 1 << kBlockBits;

    const CellSlot *find(int row) const;
    // Stores a slot; a blank slot frees its block once the block holds nothing else.
    void set(int row, const CellSlot &slot);

    // Moves rows `first` and below by `delta` rows: down when inserting, up when removing (rows
    // first..first - delta - 1 are dropped). The caller keeps the last row on the worksheet.
    void moveRows(int first, int delta);

    // Lowest row whose value is not empty and lies above `below` (exclusive), or 0.
    int lastValueRowAbove(int below) const;
    // Lowest row holding anything (a value, a style or a formula), or 0.
    int lastUsedRow() const;

    template <typename F> void forEachValue(int fromRow, int toRow, F &&f) const
    {
        if (fromRow < 1)
            fromRow = 1;
        const int lastBlock = std::min<int>(int(m_blocks.size()) - 1, toRow >> kBlockBits);
        for (int b = fromRow >> kBlockBits; b <= lastBlock; ++b) {
            const Block *block = m_blocks[b].get();
            if (!block || block->values == 0)
                continue;
            const int base = b << kBlockBits;
            const int lo = std::max(fromRow - base, 0), hi = std::min(toRow - base, kBlockSize - 1);
            for (int i = lo; i <= hi; ++i) {
                if (block->cells[i].kind != CellSlot::Empty)
                    f(base + i, block->cells[i]);
            }
        }
    }

    // First row in fromRow..toRow whose value satisfies pred, or 0.
    template <typename P> int findFirstValue(int fromRow, int toRow, P &&pred) const
    {
        int found = 0;
        if (fromRow < 1)
            fromRow = 1;
        const int lastBlock = std::min<int>(int(m_blocks.size()) - 1, toRow >> kBlockBits);
        for (int b = fromRow >> kBlockBits; b <= lastBlock && found == 0; ++b) {
            const Block *block = m_blocks[b].get();
            if (!block || block->values == 0)
                continue;
            const int base = b << kBlockBits;
            const int lo = std::max(fromRow - base, 0), hi = std::min(toRow - base, kBlockSize - 1);
            for (int i = lo; i <= hi; ++i) {
                if (block->cells[i].kind != CellSlot::Empty && pred(block->cells[i])) {
                    found = base + i;
                    break;
                }
            }
        }
        return found;
    }

private:
    struct Block
    {
        CellSlot cells[kBlockSize];
        int used = 0;   // slots that are not blank
        int values = 0; // slots that hold a value
    };
    // Blocks come from large pages shared by all columns: a million-row sheet takes thousands of
    // blocks, and a page fault for every 4 KB of them cost more than reading their cells.
    struct BlockRelease
    {
        void operator()(Block *block) const;
    };
    using BlockPtr = std::unique_ptr<Block, BlockRelease>;
    static BlockPtr newBlock();
    std::vector<BlockPtr> m_blocks;
};

} // namespace spreadsheet
