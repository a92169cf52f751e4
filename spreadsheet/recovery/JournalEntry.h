#pragma once

#include "spreadsheet/model/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace spreadsheet::recovery {

// One change to a cell as the journal keeps it: which cell and the value or formula written there.
struct JournalEntry
{
    int sheet = 0;  // 1-based worksheet position
    int row = 0;    // 1-based
    int column = 0; // 1-based
    Value value;
    // A formula typed into the cell: its text (without `=`) is the value's text.
    bool formula = false;
    // Whole rows moved instead of a cell written: inserted before `row` (> 0) or removed from
    // `row` down (< 0); `column` is 1 and the value empty.
    int rows = 0;
    // A change to how cells and rows are laid out rather than to a value: a cell's style, a
    // row's format, the worksheet part's tail (merged cells, its filter), a table's rows.
    enum class Layout : quint8
    {
        None,
        Style,     // `number` the cell's style
        RowFormat, // `bytes` the row's attributes (empty: none of its own); `column` 1
        SheetTail, // `bytes` the tail; `row` and `column` 1
        TableRows, // `number` the table's index, `row` to `row2` its rows; `column` 1
    };
    Layout layout = Layout::None;
    quint32 number = 0;
    int row2 = 0;
    QByteArray bytes{};

    // The plaintext of a record, padded so that its size tells little about the text.
    QByteArray encode() const;
    // A record's plaintext; nothing when it is malformed or names an impossible cell.
    static std::optional<JournalEntry> decode(QByteArrayView plain);

    bool operator==(const JournalEntry &) const = default;
};

} // namespace spreadsheet::recovery
