// The worksheet reader's two ways through a part: pulled from a source (our row scanner, with
// libxml2 taking over at anything unusual) and pushed (libxml2 alone) must agree on any bytes:
// both fail, or both give the same cells, row formats, head and tail. The first byte picks the
// size of the source's pieces.
#include "FuzzInput.h"
#include "tests/xlsx/SheetReadOutcome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] < 16 ? qsizetype(1) << 20 : qsizetype(data[0] % 61 + 1);
    const QByteArray xml = fuzzBytes(data + 1, size - 1);
    const spreadsheet::xlsx::SheetReader::Budget budget{100000, 64};
    FUZZ_CHECK(sheetread::read(xml, piece, budget).sameAs(sheetread::read(xml, 0, budget)));
    return 0;
}
