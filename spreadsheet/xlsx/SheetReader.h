#pragma once

#include "spreadsheet/ColumnStore.h"
#include "spreadsheet/xlsx/ChunkQueue.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/SaxParser.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace spreadsheet {
class StringPool;
class Worksheet;
} // namespace spreadsheet

namespace spreadsheet::xlsx {

// Reads one worksheet part in a single pass: its cells go into the worksheet, and the
// XML before and after the cell data, row formats and the places the writer edits go into the
// package's sheet record.
class SheetReader : public SaxParser
{
public:
    // What all worksheets of a package may make the model hold, so that a small hostile file
    // cannot claim unbounded memory.
    struct Budget
    {
        qint64 cells = 50'000'000;
        qint64 blocks = 65'536; // 1024-row column blocks of 16 KB: 1 GB
    };

    SheetReader(QString partName, Worksheet &sheet, StringPool &strings,
                const std::vector<quint32> &sharedStrings, Package::Sheet &record, Budget &budget);
    ~SheetReader() override;

    // The whole part, pulled from source.
    Status read(const Source &source);
    // Or pushed: the part's bytes in order, then end().
    Status read(const char *data, qsizetype size);
    Status end();

protected:
    void startElement(Name local, Name prefix, const char *uri, const Namespaces &namespaces,
                      const Attributes &attributes) override;
    void endElement(Name local, Name prefix) override;
    void characters(const char *text, int length) override;
    void received(const char *data, qsizetype size) override;

private:
    enum class Phase
    {
        Head,
        Data,
        Tail
    };
    enum class CellType : quint8
    {
        Number,
        Shared,
        Boolean,
        Error,
        FormulaText,
        Inline,
        Date
    };

    void startHead(Name local, Name prefix, const Namespaces &namespaces,
                   const Attributes &attributes);
    void startRow(const Namespaces &namespaces, const Attributes &attributes);
    void startCell(const Attributes &attributes);
    void startFormula(const Attributes &attributes);
    void endCell();
    qsizetype tagStart(qint64 at) const;
    struct StoredCell
    {
        int row;
        int column;
        CellSlot slot;
    };
    // Cell data in the plain form spreadsheet programs write (rows of cells with attributes and
    // values, nothing else) is read row by row by a scanner of our own, several times faster
    // than libxml2; libxml2 reads the rest of the part from the start of any row that is not.
    enum class Scan
    {
        Row,     // a whole row was read
        More,    // the row goes on beyond the bytes at hand
        Unusual, // something the scanner leaves to libxml2
        End      // the end of the cell data
    };
    struct Event
    {
        enum Kind : quint8
        {
            StartRow,
            EndRow,
            StartCell,
            EndCell,
            StartValue,
            EndValue,
            Text
        } kind;
        int first = 0; // the first of its attributes in m_slots
        int count = 0; // attributes, or the text's length
        const char *text = nullptr;
    };
    Status readCellData(const Source &source);
    Scan scanRow(const char *&at, const char *end);
    Scan scanAttributes(const char *&at, const char *end, Event::Kind kind, bool &selfClosing);
    const unsigned char *internName(const char *begin, const char *end);
    void replayRow();
    Status fallBack(const QByteArray &rest, const Source &source);

    void store(int row, int column, const CellSlot &slot);
    void flushBatch();
    void storeBatch(const QByteArray &batch);
    Status storeRest();
    Status complete();

    Worksheet &m_sheet;
    StringPool &m_strings;
    const std::vector<quint32> &m_sharedStrings;
    Package::Sheet &m_record;
    Budget &m_budget;

    Phase m_phase = Phase::Head;
    int m_depth = 0;
    QByteArray m_pending; // every byte so far, while still in the head
    bool m_tailDone = false;
    bool m_inSheetViews = false;
    bool m_mayHandOver = false; // reading from a source: the scanner may take the cell data
    bool m_handedOver = false;
    QByteArray m_rest;          // what libxml2 held beyond the sheetData start tag
    qsizetype m_rootStart = -1; // the worksheet start tag in m_pending, for a fallback
    qsizetype m_rootEnd = -1;
    std::vector<QByteArray> m_rootPrefixes;     // namespace prefixes declared on the worksheet
    std::vector<QByteArray> m_names;            // attribute names and prefixes, NUL-terminated
    std::vector<Event> m_events;                // the row being scanned
    std::vector<const unsigned char *> m_slots; // its attributes, five pointers each

    int m_row = 0;
    int m_column = 0;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    quint32 m_style = 0;
    CellType m_type = CellType::Number;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_hasFormula = false;
    bool m_formulaHasText = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inFormula = false;
    bool m_inInline = false;
    bool m_inPhonetic = false;
    std::string *m_capture = nullptr;
    std::string m_value;
    std::string m_inline;
    QByteArray m_formula;
    int m_formulaGroup = -1;
    bool m_formulaMaster = false;
    std::vector<int> m_lastBand; // per column, the last 1024-row block a cell landed in

    // Cells go into the worksheet in batches; from the second batch on a thread of its own
    // stores them (and takes the page faults of new blocks) while parsing goes on. Formulas
    // follow once every cell is in.
    QByteArray m_batch;
    StoredCell *m_batchCells = nullptr; // m_batch's bytes
    qsizetype m_batchCount = 0;
    std::unique_ptr<ChunkQueue> m_storeQueue;
    std::thread m_storer;
    struct Formula
    {
        int row;
        int column;
        QByteArray xml;
    };
    std::vector<Formula> m_formulas;
};

} // namespace spreadsheet::xlsx
