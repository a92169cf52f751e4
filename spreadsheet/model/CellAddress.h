#pragma once

#include <QString>
#include <optional>

namespace spreadsheet {

constexpr int kMaxRows = 1048576;  // rows of an .xlsx worksheet
constexpr int kMaxColumns = 16384; // columns A to XFD
constexpr int kMaxTextLength = 32767;

struct CellRef
{
    int row = 0;    // 1-based
    int column = 0; // 1-based
    bool operator==(const CellRef &) const = default;
};

// A block of cells with its corners in order: first is top-left, last is bottom-right.
struct RangeRef
{
    CellRef first;
    CellRef last;
    bool operator==(const RangeRef &) const = default;
};

// "a" -> 1, "XFD" -> 16384; nullopt for anything else.
std::optional<int> columnFromLetters(QStringView letters);
QString columnLetters(int column);
// "b2", "$B$2"; case-insensitive.
std::optional<CellRef> parseCellAddress(QStringView address);
// "b2:c2000" or a single cell; corners given in reverse order are put in order.
std::optional<RangeRef> parseRangeAddress(QStringView address);
QString cellAddress(CellRef ref); // "B2"

} // namespace spreadsheet
