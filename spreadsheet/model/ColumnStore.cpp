/*
 * Keeps a column's cells in blocks of kBlockSize slots. Each block is a piece taken from one
 * process-wide pool of 2 MB mapped areas. set creates a block on its first non-blank slot and
 * gives it back to the pool once its used count falls to zero. moveRows, lastValueRowAbove and
 * lastUsedRow skip null blocks and read the per-block used and values counts, which only set
 * changes.
 */
#include "spreadsheet/model/ColumnStore.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <vector>

namespace spreadsheet {

namespace {

// Hands out equal pieces of 2 MB areas mapped on their own and marked for huge pages, so that a
// sheet's blocks fault in a few large pages rather than thousands of small ones. An area goes
// back to the system once its pieces are all free, but for one kept for the next blocks.
class PiecePool
{
public:
    explicit PiecePool(size_t pieceSize) : m_pieceSize(pieceSize) {}
    PiecePool(const PiecePool &) = delete;
    PiecePool &operator=(const PiecePool &) = delete;

    // Tries each existing area, first its freed pieces and then its uncarved space, before mapping
    // a new area. All of this runs under the mutex because every column of every sheet shares the
    // pool.
    void *take()
    {
        const std::lock_guard lock(m_mutex);
        for (Area &a : m_areas) {
            if (void *p = a.take(m_pieceSize))
                return p;
        }
        void *base = mapArea();
        if (!base)
            return ::operator new(m_pieceSize); // no mapping to be had: the heap's
        m_areas.push_back(Area{static_cast<char *>(base), 0, 0, {}});
        return m_areas.back().take(m_pieceSize);
    }

    void give(void *piece)
    {
        const std::lock_guard lock(m_mutex);
        // Areas are aligned to kAreaSize, so clearing the low bits of a piece's address gives its
        // area's base. A piece from the heap fallback lies in no area, so the search fails and the
        // piece goes back to the heap.
        const auto at = reinterpret_cast<quintptr>(piece) & ~quintptr(kAreaSize - 1);
        const auto it = std::find_if(m_areas.begin(), m_areas.end(), [at](const Area &a) {
            return reinterpret_cast<quintptr>(a.base) == at;
        });
        if (it == m_areas.end()) {
            ::operator delete(piece);
            return;
        }
        it->free.push_back(static_cast<char *>(piece));
        if (--it->used > 0)
            return;
        // An empty area is unmapped only while another empty one remains. The one empty area left
        // stays mapped, so creating and freeing blocks in turn does not map and unmap 2 MB each
        // time.
        const bool anotherEmpty = std::any_of(m_areas.begin(), m_areas.end(), [&](const Area &a) {
            return &a != &*it && a.used == 0;
        });
        if (anotherEmpty) {
            munmap(it->base, kAreaSize);
            m_areas.erase(it);
        }
    }

private:
    static constexpr size_t kAreaSize = size_t(2) << 20;
    struct Area
    {
        char *base;
        size_t carved = 0;        // bytes handed out from the start, once
        int used = 0;             // pieces handed out and not given back
        std::vector<char *> free; // pieces given back

        void *take(size_t size)
        {
            if (!free.empty()) {
                char *p = free.back();
                free.pop_back();
                ++used;
                return p;
            }
            // Carving stops when a whole piece no longer fits, so the rest of the area is never
            // used. For example, 16392-byte pieces give 127 per area.
            if (carved + size > kAreaSize)
                return nullptr;
            char *p = base + carved;
            carved += size;
            ++used;
            return p;
        }
    };

    // An area aligned to its size, which huge pages need.
    static void *mapArea()
    {
        // Maps twice the area size so that an aligned 2 MB span surely lies inside, then unmaps
        // the unaligned head and the tail.
        const size_t span = 2 * kAreaSize;
        void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<quintptr>(raw);
        // Rounds start up to a 2 MB boundary. A mapping that starts 0.5 MB past a boundary has a
        // 1.5 MB head and a 0.5 MB tail to drop. A mapping that already starts aligned has no
        // head, and its whole second 2 MB is the tail.
        const quintptr aligned = (start + kAreaSize - 1) & ~quintptr(kAreaSize - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const quintptr tail = start + span - (aligned + kAreaSize); tail > 0)
            munmap(reinterpret_cast<void *>(aligned + kAreaSize), tail);
        void *area = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
        madvise(area, kAreaSize, MADV_HUGEPAGE); // advice only: small pages do too
#endif
        return area;
    }

    const size_t m_pieceSize;
    std::mutex m_mutex;
    std::vector<Area> m_areas;
};

// The first call fixes the piece size and later arguments are ignored; both callers pass
// sizeof(Block).
PiecePool &blockPool(size_t blockSize)
{
    static auto *pool = new PiecePool(blockSize); // outlives every worksheet: never destroyed
    return *pool;
}

} // namespace

ColumnStore::BlockPtr ColumnStore::newBlock()
{
    void *piece = blockPool(sizeof(Block)).take();
    // Placement new resets every slot and both counts, so a reused piece starts blank whatever it
    // held before.
    return BlockPtr(new (piece) Block);
}

void ColumnStore::BlockRelease::operator()(Block *block) const
{
    // No destructor runs before the piece goes back; the static_assert keeps that valid.
    static_assert(std::is_trivially_destructible_v<Block>);
    blockPool(sizeof(Block)).give(block);
}

const CellSlot *ColumnStore::find(int row) const
{
    // Row r is in block r >> 10 at slot r & 1023, so row 2050 is block 2, slot 2. A row past the
    // vector, or in a block not allocated, reads as absent.
    const auto b = size_t(row >> kBlockBits);
    if (b >= m_blocks.size() || !m_blocks[b])
        return nullptr;
    return &m_blocks[b]->cells[row & (kBlockSize - 1)];
}

void ColumnStore::set(int row, const CellSlot &slot)
{
    const auto b = size_t(row >> kBlockBits);
    if (b >= m_blocks.size()) {
        // Storing a blank where there is no block does nothing, so clearing cells never allocates.
        if (slot.isBlank())
            return;
        m_blocks.resize(b + 1);
    }
    if (!m_blocks[b]) {
        if (slot.isBlank())
            return;
        m_blocks[b] = newBlock();
    }
    Block &block = *m_blocks[b];
    CellSlot &target = block.cells[row & (kBlockSize - 1)];
    // The counts move by the difference between the new slot and the old one. Overwriting a value
    // with a blank that has a style drops values by one and leaves used as it was.
    block.used += int(!slot.isBlank()) - int(!target.isBlank());
    block.values += int(slot.kind != CellSlot::Empty) - int(target.kind != CellSlot::Empty);
    target = slot;
    // A block left with nothing is freed, and trailing null pointers are popped. This keeps the
    // vector no longer than its last live block.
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
    // Inserting copies from the bottom up so that no source row is overwritten before it is read.
    // Then the rows of the gap, up to the old last row, are blanked. With first 5, delta 2 and
    // last 6: row 6 goes to 8, row 5 goes to 7, then rows 5 and 6 are blanked.
    if (delta > 0) {
        for (int row = last; row >= first; --row)
            set(row + delta, slotAt(row));
        for (int row = first; row < first + delta && row <= last; ++row)
            set(row, CellSlot());
        return;
    }
    // Removing copies top-down from row - delta and blanks rows whose source lies past last. With
    // first 3, delta -2 and last 6: rows 3 and 4 take rows 5 and 6, then rows 5 and 6 are blanked.
    for (int row = first; row <= last; ++row)
        set(row, row - delta <= last ? slotAt(row - delta) : CellSlot());
}

int ColumnStore::lastValueRowAbove(int below) const
{
    // Starts at the block holding row below - 1, capped at the last block, and walks back over
    // blocks whose values count is not zero. For below 2050 it starts in block 2 at slot 1. The
    // first slot met with a non-empty kind wins, so a cell with only a style does not count.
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
    // Uses used rather than values, so a row holding only a style or a formula flag counts.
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
