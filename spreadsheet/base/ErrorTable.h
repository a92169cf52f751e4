#pragma once

#include <cstddef>

namespace spreadsheet {

// One row of a message table: a code, the number the run-time error message shows for it and
// its Arabic text (UTF-8).
template <typename Code> struct ErrorRow
{
    Code code;
    int number;
    const char *text;
};

// Whether a table holds one row for each of its codes, in the order of the enum, so that a code
// is its row's index; every row but a blank first one (the code of no error) has a text.
template <typename Code, std::size_t N>
constexpr bool rowsFollowTheCodes(const ErrorRow<Code> (&rows)[N], int count,
                                  bool blankFirst = false)
{
    if (N != std::size_t(count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (rows[i].code != Code(i) || (rows[i].text[0] == '\0' && !(blankFirst && i == 0)))
            return false;
    }
    return true;
}

// The row of a code; the first row for a number outside the table.
template <typename Code, std::size_t N>
constexpr const ErrorRow<Code> &rowOf(const ErrorRow<Code> (&rows)[N], int code)
{
    return rows[code >= 0 && std::size_t(code) < N ? code : 0];
}

} // namespace spreadsheet
