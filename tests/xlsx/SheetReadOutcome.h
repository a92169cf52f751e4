#pragma once

// What the worksheet reader makes of a part, read either way: pushed to libxml2 alone, or
// pulled from a source in pieces (the reader's row scanner, libxml2 taking over at anything
// unusual). Shared by the reader's tests and its fuzz target.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/SheetReader.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace sheetread {

struct Outcome
{
    bool ok = false;
    QString detail;
    // row << 16 | column, style, formula, value
    std::vector<std::tuple<quint64, quint32, QByteArray, spreadsheet::Value>> cells;
    std::vector<std::pair<int, QByteArray>> rowFormats;
    QByteArray head, tail;
    qint64 scannedRows = 0; // read by the row scanner, not libxml2

    bool sameAs(const Outcome &o) const
    {
        return ok == o.ok && (!ok || (cells == o.cells && rowFormats == o.rowFormats &&
                                      head == o.head && tail == o.tail));
    }
};

// piece 0: pushed in one chunk; otherwise pulled in pieces of that size.
inline Outcome read(const QByteArray &xml, qsizetype piece,
                    spreadsheet::xlsx::SheetReader::Budget budget = {})
{
    using namespace spreadsheet;
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("A"));
    // two texts, and numbered ones for the parts of a real file
    std::vector<quint32> shared{book.strings().intern(QStringLiteral("نص مشترك")),
                                book.strings().intern(QStringLiteral("second"))};
    for (int i = 2; i < 256; ++i)
        shared.push_back(book.strings().intern(QString::number(i)));
    xlsx::Package::Sheet record;
    xlsx::SheetReader reader(QStringLiteral("sheet1.xml"), *sheet, book.strings(), shared, record,
                             budget);
    Status status;
    if (piece == 0) {
        status = reader.read(xml.constData(), xml.size());
        if (status)
            status = reader.end();
    } else {
        qsizetype at = 0;
        status = reader.read([&](char *buffer, qsizetype capacity) -> qsizetype {
            // libxml2 takes the XML declaration from its first read, as a real source gives it.
            const qsizetype n = std::min({capacity, at == 0 ? capacity : piece, xml.size() - at});
            std::memcpy(buffer, xml.constData() + at, size_t(n));
            at += n;
            return n;
        });
    }
    Outcome out;
    out.ok = status.ok();
    out.scannedRows = reader.scannedRows();
    if (!out.ok) {
        out.detail = status.error().detail;
        return out;
    }
    for (int r = 1; r <= sheet->lastRow(); ++r) {
        for (int c = 1; c <= sheet->lastColumn(); ++c) {
            const Value v = sheet->value(r, c);
            const QByteArray f = sheet->formulaXml(r, c);
            if (!v.isEmpty() || sheet->style(r, c) != 0 || !f.isEmpty())
                out.cells.emplace_back((quint64(r) << 16) | quint64(c), sheet->style(r, c), f, v);
        }
    }
    for (const auto &f : record.rowFormats) {
        for (int row = f.row; row <= f.last(); ++row)
            out.rowFormats.emplace_back(row, f.attributes);
    }
    out.head = record.head;
    out.tail = record.tail;
    return out;
}

} // namespace sheetread
