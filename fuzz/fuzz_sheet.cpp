// The worksheet reader's two ways through a part: pulled from a source (our row scanner, with
// libxml2 taking over at anything unusual) and pushed (libxml2 alone) must agree on any bytes:
// both fail, or both give the same cells, row formats, head and tail. The first byte picks the
// size of the source's pieces.
#include "FuzzInput.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/SheetReader.h"

#include <cstring>
#include <tuple>
#include <vector>

using namespace spreadsheet;

namespace {

struct Outcome
{
    bool ok = false;
    std::vector<std::tuple<quint64, quint32, QByteArray, Value>> cells;
    xlsx::Package::Sheet record;
};

Outcome readSheet(const QByteArray &xml, qsizetype piece)
{
    Workbook book;
    Worksheet *sheet = book.addWorksheet(QStringLiteral("A"));
    const std::vector<quint32> shared{book.strings().intern(QStringLiteral("a")),
                                      book.strings().intern(QStringLiteral("b"))};
    Outcome out;
    xlsx::SheetReader::Budget budget{100000, 64};
    xlsx::SheetReader reader(QStringLiteral("sheet1.xml"), *sheet, book.strings(), shared,
                             out.record, budget);
    Status status;
    if (piece == 0) {
        status = reader.read(xml.constData(), xml.size());
        if (status)
            status = reader.end();
    } else {
        qsizetype at = 0;
        status = reader.read([&](char *buffer, qsizetype capacity) -> qsizetype {
            const qsizetype n = std::min({capacity, at == 0 ? capacity : piece, xml.size() - at});
            std::memcpy(buffer, xml.constData() + at, size_t(n));
            at += n;
            return n;
        });
    }
    out.ok = status.ok();
    if (!out.ok)
        return out;
    for (int r = 1; r <= sheet->lastRow(); ++r) {
        for (int c = 1; c <= sheet->lastColumn(); ++c) {
            const Value v = sheet->value(r, c);
            const QByteArray f = sheet->formulaXml(r, c);
            if (v.isEmpty() && sheet->style(r, c) == 0 && f.isEmpty())
                continue;
            out.cells.emplace_back((quint64(r) << 16) | quint64(c), sheet->style(r, c), f, v);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] < 16 ? qsizetype(1) << 20 : qsizetype(data[0] % 61 + 1);
    const QByteArray xml = fuzzBytes(data + 1, size - 1);
    const Outcome pushed = readSheet(xml, 0);
    const Outcome pulled = readSheet(xml, piece);
    FUZZ_CHECK(pulled.ok == pushed.ok);
    if (!pushed.ok)
        return 0;
    FUZZ_CHECK(pulled.cells == pushed.cells);
    FUZZ_CHECK(pulled.record.head == pushed.record.head);
    FUZZ_CHECK(pulled.record.tail == pushed.record.tail);
    FUZZ_CHECK(pulled.record.rowFormats.size() == pushed.record.rowFormats.size());
    for (size_t i = 0; i < pushed.record.rowFormats.size(); ++i) {
        FUZZ_CHECK(pulled.record.rowFormats[i].row == pushed.record.rowFormats[i].row);
        FUZZ_CHECK(pulled.record.rowFormats[i].attributes ==
                   pushed.record.rowFormats[i].attributes);
    }
    return 0;
}
