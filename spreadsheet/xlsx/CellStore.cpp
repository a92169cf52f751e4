/*
 * Stores a worksheet's cells as fixed-size row, column and slot records packed into a QByteArray
 * batch of up to 8192. The first add() allocates the batch through flush(); when it is full,
 * flush() starts a consuming ChunkPipeline and swaps the batch for an empty buffer from it.
 * finish() hands over what is left and closes the pipeline. If no batch ever filled, finish()
 * stores the cells on the calling thread. Formulas skip the batches and go straight to the
 * worksheet on the caller's thread.
 */
#include "spreadsheet/xlsx/CellStore.h"

#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/ChunkPipeline.h"

#include <type_traits>
#include <utility>

namespace spreadsheet::xlsx {

// storeBatch() reads the bytes back as Stored records, so CellSlot must survive a plain byte copy.
static_assert(std::is_trivially_copyable_v<CellSlot>, "batches are plain bytes");

CellStore::CellStore(QString partName, Worksheet &sheet, CellBudget &budget)
    : m_partName(std::move(partName)), m_sheet(sheet), m_budget(budget)
{
}

CellStore::~CellStore() = default; // stops the storing thread

bool CellStore::overBudget()
{
    // add() returns this false, and status() keeps the reason.
    m_status = Status(ErrorCode::DamagedFile,
                      m_partName + QLatin1String(": more cells than a workbook may hold"));
    return false;
}

// Hands a full batch to the storing thread (started with the first full one) and takes an
// empty buffer back, sized for a batch.
bool CellStore::flush()
{
    if (m_batchCount > 0) {
        // From add(), the count is kBatchCells here, so the whole buffer goes over.
        m_batch.resize(m_batchCount * qsizetype(sizeof(Stored)));
        if (!m_storer) {
            m_storer = ChunkPipeline::consuming(
                [this](QByteArray &batch, Status &) { storeBatch(batch); }, ErrorCode::DamagedFile,
                m_partName + QLatin1String(": storing cells"));
        }
        if (!handOver())
            return false;
    }
    // A buffer acquired from the pipeline keeps its capacity, so this resize usually costs no
    // allocation.
    m_batch.resize(kBatchCells * qsizetype(sizeof(Stored)));
    m_batchCells = reinterpret_cast<Stored *>(m_batch.data());
    m_batchCount = 0;
    return true;
}

// The emptied buffer comes back in the batch's place, with its capacity.
bool CellStore::handOver()
{
    QByteArray *free = m_storer->acquire();
    if (!free) {
        m_status = m_storer->status();
        // The pipeline may have stopped without a failure of its own; the store then records one
        // so that add() still fails.
        if (m_status)
            m_status =
                Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": cells not stored"));
        return false;
    }
    std::swap(*free, m_batch);
    m_storer->push(free);
    return true;
}

void CellStore::storeBatch(const QByteArray &batch)
{
    const auto *cells = reinterpret_cast<const Stored *>(batch.constData());
    const qsizetype n = batch.size() / qsizetype(sizeof(Stored));
    for (qsizetype i = 0; i < n; ++i)
        m_sheet.loadSlot(cells[i].row, cells[i].column, cells[i].slot);
}

void CellStore::addFormula(int row, int column, QByteArray xml)
{
    m_sheet.loadFormulaOfSlot(row, column, std::move(xml));
}

Status CellStore::finish()
{
    // After a failure nothing more is stored and the same status comes back.
    if (!m_status)
        return m_status;
    // Trims to the records filled: for example, 100 cells leave 100 records.
    m_batch.resize(m_batchCount * qsizetype(sizeof(Stored)));
    if (m_storer) {
        if (!m_batch.isEmpty())
            handOver(); // a failure shows in close()
        // The worker takes every batch pushed so far, then the thread is joined.
        const Status stored = m_storer->close();
        m_storer.reset();
        if (!stored)
            return m_status = stored;
    } else {
        // All cells fit in one batch, or there were none; an empty batch stores nothing.
        storeBatch(m_batch);
    }
    m_batchCells = nullptr;
    m_batchCount = 0;
    m_batch = QByteArray();
    return {};
}

} // namespace spreadsheet::xlsx
