#pragma once

#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/RowScanner.h"
#include "spreadsheet/xlsx/SaxParser.h"

#include <QByteArray>

namespace spreadsheet::xlsx {

class CellDataReader;

// The events of a worksheet part, from libxml2 and from the row scanner. The cell data goes to
// the cell data reader; the XML before and after it (head and tail, as it came), the places the
// writer edits (dimension, sheet view) and the sheet's direction go into the package's sheet
// record.
//
// Pulled from a source, libxml2 reads up to the sheetData start tag and hands the cell data to
// the row scanner when it can; libxml2 takes over again, from the start of a row, at anything
// the scanner leaves to it (a fallback inside the worksheet start tag as it came).
class SheetParser : public SaxParser
{
public:
    SheetParser(QString partName, Package::Sheet &record, CellDataReader &cells);

    // The whole part, pulled from source. (Or pushed with feed() and finish(): libxml2 alone.)
    Status read(const Source &source);
    // Whether the cell data ended and what follows it was kept.
    bool tailDone() const { return m_tailDone; }
    // The rows the row scanner read, the rest being libxml2's.
    qint64 scannedRows() const { return m_scannedRows; }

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

    void startHead(Name local, Name prefix, const Namespaces &namespaces,
                   const Attributes &attributes);
    qsizetype tagStart(qint64 at) const;
    Status readCellData(const Source &source);
    Status fallBack(const QByteArray &rest, const Source &source);

    Package::Sheet &m_record;
    CellDataReader &m_cells;
    RowScanner m_scanner;

    Phase m_phase = Phase::Head;
    int m_depth = 0;
    QByteArray m_pending; // every byte so far, while still in the head
    bool m_tailDone = false;
    bool m_inSheetViews = false;
    bool m_mayHandOver = false; // reading from a source: the scanner may take the cell data
    bool m_handedOver = false;
    qint64 m_scannedRows = 0;
    QByteArray m_rest;          // what libxml2 held beyond the sheetData start tag
    qsizetype m_rootStart = -1; // the worksheet start tag in m_pending, for a fallback
    qsizetype m_rootEnd = -1;
};

} // namespace spreadsheet::xlsx
