/*
 * Checks FormulaCells, a store of formula XML by row and column, against a std::map that models
 * it. A seeded random script of 4000 steps sets, replaces and removes cells and shifts rows, and
 * probes one random cell after every step. At the end the size and the whole forEach walk are
 * compared with the map. The map is keyed column first, so forEach must visit cells column by
 * column and, within a column, by rising row. A separate test covers columns outside those ever
 * set.
 */
#include "spreadsheet/model/FormulaCells.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace spreadsheet;

namespace {

// The formula cells against a plain ordered map doing the same: random sets (mostly the shared
// element of a filled column), removals and row moves, as reading, typing and row edits make.
struct ScriptCase
{
    const char *name;
    unsigned seed;
    int columns;
    int rows;        // rows the cells land in
    int sharedShare; // out of 10: how many sets give the column's shared element
};

class FormulaCellsScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(FormulaCellsScripts, MatchAnOrderedMap)
{
    const ScriptCase &c = GetParam();
    std::mt19937 random(c.seed);
    // pick(n) gives 0 to n-1 from the seeded generator, so each case replays the same script every
    // run.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    FormulaCells cells;
    std::map<std::pair<int, int>, QByteArray> expected; // column, row
    const QByteArray shared = "<f t=\"shared\" si=\"0\"/>";
    for (int step = 0; step < 4000; ++step) {
        // Out of 20 values: 0 to 13 set a cell, 14 and 15 replace, 16 and 17 remove, and 18 and 19
        // shift rows.
        const int op = pick(20);
        const int row = 1 + pick(c.rows), column = 1 + pick(c.columns);
        if (op < 14) {
            const QByteArray xml =
                pick(10) < c.sharedShare ? shared : "<f>A" + QByteArray::number(step) + "</f>";
            cells.set(row, column, xml);
            expected[{column, row}] = xml;
        } else if (op < 16) {
            const QByteArray xml = "<f>B" + QByteArray::number(step) + "</f>";
            const bool had = expected.count({column, row}) > 0;
            // replace must report whether the cell existed, and when it did not, the map is left
            // unchanged to match.
            EXPECT_EQ(cells.replace(row, column, xml), had);
            if (had)
                expected[{column, row}] = xml;
        } else if (op < 18) {
            cells.remove(row, column);
            expected.erase({column, row});
        } else {
            // delta is 1 to 3 rows, downward or upward with equal chance.
            const int delta = pick(2) ? 1 + pick(3) : -(1 + pick(3));
            cells.shiftRows(row, delta);
            std::map<std::pair<int, int>, QByteArray> moved;
            for (const auto &[at, xml] : expected) {
                const auto [col, r] = at;
                // Rows above the shift point stay put; rows at or below it move by delta. Moving
                // up by d drops the d rows starting at row. For example, row 10 with delta -2
                // loses rows 10 and 11, and row 12 becomes row 10.
                if (r < row)
                    moved[at] = xml;
                else if (delta > 0 || r >= row - delta)
                    moved[{col, r + delta}] = xml;
            }
            expected = std::move(moved);
        }
        const int probeRow = 1 + pick(c.rows), probeColumn = 1 + pick(c.columns);
        const auto it = expected.find({probeColumn, probeRow});
        const QByteArray *found = cells.find(probeRow, probeColumn);
        // Stops at the first step where presence differs, reporting that step.
        ASSERT_EQ(found != nullptr, it != expected.end()) << "step " << step;
        if (found) {
            EXPECT_EQ(*found, it->second) << "step " << step;
        }
    }
    ASSERT_EQ(cells.size(), expected.size());
    auto next = expected.begin();
    // next walks the map in step with forEach, so a missing, extra or misordered cell fails here
    // or at the check after the walk.
    cells.forEach([&](int row, int column, const QByteArray &xml) {
        ASSERT_NE(next, expected.end());
        EXPECT_EQ(std::make_pair(column, row), next->first);
        EXPECT_EQ(xml, next->second);
        ++next;
    });
    EXPECT_EQ(next, expected.end());
}

// Fields are name, seed, columns, rows and shared share out of 10. SparseWide spreads cells over
// 60 columns and 2000 rows, so most probes miss.
INSTANTIATE_TEST_SUITE_P(Model, FormulaCellsScripts,
                         testing::Values(ScriptCase{"FewRowsManyEdits", 1, 3, 30, 5},
                                         ScriptCase{"FilledColumn", 2, 1, 400, 9},
                                         ScriptCase{"OwnFormulas", 3, 4, 200, 0},
                                         ScriptCase{"SparseWide", 4, 60, 2000, 7}),
                         CaseName::by([](const ScriptCase &c) {
                             return QString::fromLatin1(c.name);
                         }));

// Only column 2 holds a cell. Finds at columns 0 and 3, a replace at column 5 and a remove at
// column 9 must each leave it alone, so the size stays 1.
TEST(FormulaCells, OutOfRangeColumnsHoldNothing)
{
    FormulaCells cells;
    cells.set(1, 2, "<f>1</f>");
    EXPECT_EQ(cells.find(1, 0), nullptr);
    EXPECT_EQ(cells.find(1, 3), nullptr);
    EXPECT_FALSE(cells.replace(1, 5, "<f>2</f>"));
    cells.remove(1, 9);
    EXPECT_EQ(cells.size(), 1u);
}

} // namespace
