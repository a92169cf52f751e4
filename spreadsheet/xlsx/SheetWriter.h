#pragma once

#include "spreadsheet/base/JobPool.h"
#include "spreadsheet/model/ColumnStore.h"
#include "spreadsheet/xlsx/Package.h"

#include <QByteArray>
#include <QSet>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

namespace spreadsheet::xlsx {

class SharedStringTable;
class XmlOutput;

// Writes a worksheet part piece by piece: the head as read (with the dimension and the
// right-to-left flag brought up to date), cell data built from the model, the tail as read.
class SheetWriter
{
public:
    SheetWriter(const Worksheet &sheet, const Package::Sheet &record,
                const SharedStringTable &strings);

    // Appends the next piece (the head, about a megabyte of rows, or the tail) to out, or hands
    // it over in out when out is empty; false once the part is complete. The rows are written a
    // few pieces ahead on a pool of threads, which only read the worksheet.
    bool next(QByteArray &out);
    // Rows behind the pieces given out so far, up to the sheet's last row.
    int rowsDone() const;

    // The head with the given dimension reference and sheet direction.
    static QByteArray head(const Package::Sheet &record, bool rightToLeft,
                           const QByteArray &dimension);

private:
    enum class Stage
    {
        Head,
        Rows,
        Tail,
        Done
    };

    // What one piece's writing changes as it goes.
    struct Scratch
    {
        std::vector<int> active;
        QByteArray formula; // of the cell being written
        std::vector<QByteArray> letters;
        size_t formatCursor = 0; // the run of row formats written next
        int formatStep = 0;      // the row of that run written next
    };

    QByteArray dimension() const;
    // The rows of bands [firstBand, endBand), a piece of its own: several are written at once.
    QByteArray writeRange(int firstBand, int endBand) const;
    static void appendPiece(QByteArray &out, QByteArray piece);
    // The run of row formats holding `row` or the first below it, and the row's step in it.
    std::pair<size_t, int> formatCursorAt(int row) const;
    void nextFormattedRow(Scratch &s) const;
    void writeBand(XmlOutput &o, Scratch &s, int band) const;
    void writeFormattedRowsBefore(XmlOutput &o, Scratch &s, int row) const;
    void writeCell(XmlOutput &o, Scratch &s, int row, int column, const CellSlot &slot,
                   bool explicitRef) const;
    // The rest of a cell with a formula (if any) and a value: `open` ends its start tag.
    void writeValue(XmlOutput &o, const Scratch &s, const char *open,
                    const QByteArray &escaped) const;
    const QByteArray &letters(Scratch &s, int column) const;

    const Worksheet &m_sheet;
    const Package::Sheet &m_record;
    const SharedStringTable &m_strings;
    QByteArray m_prefix;
    Stage m_stage = Stage::Head;
    int m_lastRow = 0;
    int m_band = 0;     // bands handed out
    int m_nextBand = 0; // bands given to the pool
    int m_bandsPerPiece = 1;
    std::vector<const ColumnStore *> m_columns; // index column - 1
    QSet<int> m_deadGroups;       // shared formula groups whose master lost its formula
    JobPool<QByteArray> m_pieces; // last: dropped first, it waits for the pieces being written
};

} // namespace spreadsheet::xlsx
