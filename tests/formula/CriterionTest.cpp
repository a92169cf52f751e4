#include "spreadsheet/formula/Criterion.h"
#include "TableValues.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using namespace spreadsheet::formula;

namespace {

struct CriterionCase
{
    Value criterion;
    Value cell;
    bool matches;
};

class Criteria : public testing::TestWithParam<CriterionCase>
{
};

TEST_P(Criteria, Match)
{
    const CriterionCase &c = GetParam();
    EXPECT_EQ(Criterion(c.criterion).matches(c.cell), c.matches)
        << "criterion " << c.criterion.asText().toStdString() << c.criterion.asNumber() << " cell "
        << c.cell.asText().toStdString() << c.cell.asNumber();
}

const CriterionCase kCases[] = {
    {n(5), n(5), true},
    {n(5), t("5"), true},
    {n(5), n(6), false},
    {t("5"), n(5), true},
    {t("=5"), n(5), true},
    {t(">5"), n(6), true},
    {t(">5"), n(5), false},
    {t(">5"), t("7"), false},
    {t(">=5"), n(5), true},
    {t("<5"), Value(), false},
    {t("<>5"), Value(), true},
    {t("<>5"), t("abc"), true},
    {t("<>5"), n(5), false},
    {t("abc"), t("ABC"), true},
    {t("abc"), t("abcd"), false},
    {t("a*"), t("Apple"), true},
    {t("a?c"), t("abc"), true},
    {t("a?c"), t("ac"), false},
    {t("*"), t(""), true},
    {t("*"), n(1), false},
    {t("~*"), t("*"), true},
    {t("~*"), t("a"), false},
    {t("~?"), t("?"), true},
    {t("<>a*"), t("abc"), false},
    {t("<>a*"), t("bcd"), true},
    {t("<>a*"), n(1), true},
    {t("<b"), t("a"), true},
    {t("<b"), t("B"), false},
    {t("<b"), n(1), false},
    {t("<c"), t("~tilde"), true},
    {t(">b"), t("~tilde"), false},
    {t(""), Value(), true},
    {t(""), t(""), true},
    {t(""), t("x"), false},
    {t("="), Value(), true},
    {t("="), t(""), false},
    {t("<>"), Value(), false},
    {t("<>"), t(""), true},
    {t("<>"), n(0), true},
    {t("TRUE"), Value::boolean(true), true},
    {t("TRUE"), n(1), false},
    {Value::boolean(false), Value::boolean(false), true},
    {t("#N/A"), Value::error("#N/A"), true},
    {t("#N/A"), t("#n/a"), true},
    {t("true"), t("TRUE"), true},
    {Value::boolean(true), t("TRUE"), false},
    {t("وارد"), t("وارد"), true},
    {t("و*"), t("وارد"), true},
};

INSTANTIATE_TEST_SUITE_P(Criterion, Criteria, testing::ValuesIn(kCases),
                         CaseName::by([](const CriterionCase &c) {
                             return CaseName::label(c.criterion) + QStringLiteral(" against ") +
                                    CaseName::label(c.cell);
                         }));

// The indexes of the conditional sums trust that an equality criterion matches exactly the cells
// filed under its key: every criterion against every cell of the table.
TEST(CriterionKeys, FileExactlyTheCellsAnEqualityMatches)
{
    std::vector<Value> criteria, cells;
    for (const auto &c : kCases) {
        criteria.push_back(c.criterion);
        cells.push_back(c.cell);
    }
    for (const char *text : {"35", "035", " 35 ", "3.5E1", "٣٥", "Straße", "STRASSE", "ǅ", "ǆ",
                             "#REF!", "FALSE", "AB-66", "ab-66", "a~b", ""})
        cells.push_back(Value::text(QString::fromUtf8(text)));
    for (const double x : {35.0, -0.0, 0.0, 1e15, 0.1 + 0.2})
        cells.push_back(Value::number(x));
    criteria.insert(criteria.end(), cells.begin(), cells.end());
    for (const Value &criterion : criteria) {
        const Criterion c(criterion);
        const auto key = c.equalityKey();
        if (!key)
            continue;
        for (const Value &cell : cells) {
            bool filed = false;
            Criterion::cellKeys(cell, [&](const MatchKey &k) { filed = filed || k == *key; });
            EXPECT_EQ(filed, c.matches(cell))
                << criterion.asText().toStdString() << " " << criterion.asNumber() << " / "
                << cell.asText().toStdString() << " " << cell.asNumber();
        }
    }
}

} // namespace
