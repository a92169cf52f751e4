// Cell and range addresses as a handler or a user types them, into the automation interface.
#include "FuzzInput.h"
#include "spreadsheet/base/Error.h"
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/model/CellAddress.h"

using namespace spreadsheet;

namespace {

void checkAddress(const QString &text, Worksheet &sheet)
{
    if (const auto column = columnFromLetters(text)) {
        FUZZ_CHECK(*column >= 1 && *column <= kMaxColumns);
        FUZZ_CHECK(columnLetters(*column).compare(text, Qt::CaseInsensitive) == 0);
    }
    if (const auto cell = parseCellAddress(text)) {
        FUZZ_CHECK(cell->row >= 1 && cell->row <= kMaxRows);
        FUZZ_CHECK(cell->column >= 1 && cell->column <= kMaxColumns);
        FUZZ_CHECK(parseCellAddress(cellAddress(*cell)) == cell);
    }
    const auto range = parseRangeAddress(text);
    if (range) {
        FUZZ_CHECK(range->first.row <= range->last.row);
        FUZZ_CHECK(range->first.column <= range->last.column);
        FUZZ_CHECK(range->first.row >= 1 && range->last.row <= kMaxRows);
        FUZZ_CHECK(range->first.column >= 1 && range->last.column <= kMaxColumns);
    }
    try {
        const Range r = sheet.Range(text);
        FUZZ_CHECK(range && r.ref() == *range);
        FUZZ_CHECK(r.Count() >= 1);
        (void)r.End(xlUp).Row();
        (void)r.Value();
        (void)r.cell(0, 0).Row();
    } catch (const RuntimeError &e) {
        FUZZ_CHECK(!range && e.code() == ErrorCode::BadAddress);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Workbook book;
    static Worksheet *sheet = [] {
        Worksheet *s = book.addWorksheet(QStringLiteral("s"));
        s->setValue(5, 2, Value::number(1));
        s->setValue(kMaxRows, kMaxColumns, Value::text(QStringLiteral("x")));
        return s;
    }();
    checkAddress(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), *sheet);
    checkAddress(fuzzUtf16(data, size), *sheet);
    if (size >= 4) {
        const int row = int(data[0] | data[1] << 8 | data[2] << 16 | (data[3] & 0x7f) << 24);
        const QString column =
            QString::fromLatin1(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
        try {
            FUZZ_CHECK(sheet->Cells(row, column).Row() == row);
        } catch (const RuntimeError &e) {
            FUZZ_CHECK(e.code() == ErrorCode::BadAddress);
        }
    }
    return 0;
}
