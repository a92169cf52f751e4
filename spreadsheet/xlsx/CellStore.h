#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/model/ColumnStore.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

namespace spreadsheet::xlsx {

class ChunkPipeline;

// What all worksheets of a package may make the model hold, so that a small hostile file
// cannot claim unbounded memory.
struct CellBudget
{
    qint64 cells = 50'000'000;
    qint64 blocks = 65'536; // 1024-row column blocks of 16 KB: 1 GB
};

// Puts the cells read from a worksheet part into the worksheet, within the budget. Cells go in
// in batches; from the second batch on a thread of its own stores them (and takes the page
// faults of new blocks) while parsing goes on.
class CellStore
{
public:
    CellStore(QString partName, Worksheet &sheet, CellBudget &budget);
    ~CellStore();
    CellStore(const CellStore &) = delete;
    CellStore &operator=(const CellStore &) = delete;

    // False once the budget is spent or the storing thread failed: status() says which.
    bool add(int row, int column, const CellSlot &slot);
    // The formula of a cell added, as the part holds it. The storing thread fills the cells'
    // columns, not the worksheet's formulas.
    void addFormula(int row, int column, QByteArray xml);
    // Every cell and formula added is in the worksheet.
    Status finish();

    const Status &status() const { return m_status; }

private:
    static constexpr qsizetype kBatchCells = 8192;
    struct Stored
    {
        int row;
        int column;
        CellSlot slot;
    };

    bool overBudget();
    bool flush();
    bool handOver();
    void storeBatch(const QByteArray &batch);

    QString m_partName;
    Worksheet &m_sheet;
    CellBudget &m_budget;
    Status m_status;
    std::vector<int> m_lastBand; // per column, the last 1024-row block a cell landed in
    QByteArray m_batch;
    Stored *m_batchCells = nullptr; // m_batch's bytes
    qsizetype m_batchCount = 0;
    std::unique_ptr<ChunkPipeline> m_storer;
};

// Per cell: kept where the reader can inline it.
inline bool CellStore::add(int row, int column, const CellSlot &slot)
{
    if (size_t(column) >= m_lastBand.size())
        m_lastBand.resize(size_t(column) + 1, -1);
    const int band = row >> ColumnStore::kBlockBits;
    if (m_lastBand[size_t(column)] != band) {
        m_lastBand[size_t(column)] = band;
        --m_budget.blocks;
    }
    if (--m_budget.cells < 0 || m_budget.blocks < 0)
        return overBudget();
    if (!m_batchCells || m_batchCount == kBatchCells) {
        if (!flush())
            return false;
    }
    m_batchCells[m_batchCount++] = {row, column, slot};
    return true;
}

} // namespace spreadsheet::xlsx
