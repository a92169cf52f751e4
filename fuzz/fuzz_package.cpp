// The .xlsx package reader: any bytes to Workbook::fromPackage, and what it reads must write
// back into a package that reads again.
#include "FuzzInput.h"
#include "spreadsheet/book/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto book = spreadsheet::Workbook::fromPackage(fuzzBytes(data, size));
    if (!book)
        return 0;
    auto written = book.value()->toPackage();
    if (!written)
        return 0;
    auto again = spreadsheet::Workbook::fromPackage(written.value());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value()->worksheetCount() == book.value()->worksheetCount());
    return 0;
}
