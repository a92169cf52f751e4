#include "StockFixture.h"

#include "workbook/CodeTotals.h"
#include "workbook/SummaryRefresh.h"

#include <random>

using spreadsheet::Value;

namespace {

class Totals : public StockFixture
{
protected:
    // The conditional sums over the whole movements table, one scan per code.
    std::pair<double, double> scanned(const Value &code)
    {
        const auto &f = m_app.WorksheetFunction();
        spreadsheet::Worksheet *m = Module1::MovementsSheet;
        const auto codes = m->Range(u"b2:b1048576");
        return {f.SumIf(codes, code, m->Range(u"d2:d1048576")),
                f.SumIf(codes, code, m->Range(u"e2:e1048576"))};
    }

    QString randomCode(std::mt19937 &rng)
    {
        static const char *codes[] = {"1001", "1002", "abc", "ABC", "1001.0", "", "x1", "007"};
        return QString::fromLatin1(codes[rng() % 8]);
    }
    QString randomQuantity(std::mt19937 &rng)
    {
        static const char *quantities[] = {"1", "0.1", "2.5", "", "7 boxes", "1e3", "-3", "0.7"};
        return QString::fromLatin1(quantities[rng() % 8]);
    }
};

// Appends, edits in the middle, re-coded rows and cleared cells, checked after every step
// against the scan: the running totals must give the same figures bit for bit.
TEST_F(Totals, FollowEveryKindOfChange)
{
    std::mt19937 rng(20261213);
    const Value probes[] = {Value::number(1001),
                            Value::text(QStringLiteral("1001")),
                            Value::text(QStringLiteral("abc")),
                            Value::number(7),
                            Value::text(QStringLiteral("007")),
                            Value()};
    int last = 1;
    for (int step = 0; step < 400; ++step) {
        const int kind = int(rng() % 10);
        if (kind < 6) {
            ++last;
            move(last, randomCode(rng), randomQuantity(rng), randomQuantity(rng));
        } else if (last > 1) {
            const int row = 2 + int(rng() % (last - 1));
            const char16_t *columns[] = {u"b", u"d", u"e"};
            const QString text = kind == 6 ? randomCode(rng) : randomQuantity(rng);
            Module1::MovementsSheet->Cells(row, columns[rng() % 3]).setValue(text);
        }
        for (const Value &code : probes) {
            const auto t = Module1::totals()->totalsFor(code);
            const auto [in, out] = scanned(code);
            ASSERT_EQ(t.incoming, in) << "step " << step;
            ASSERT_EQ(t.outgoing, out) << "step " << step;
        }
    }
}

TEST_F(Totals, SummaryMatchesPerRowSums)
{
    std::mt19937 rng(7);
    for (int row = 2; row < 25000; row += 1 + int(rng() % 3))
        move(row, randomCode(rng), randomQuantity(rng), randomQuantity(rng));
    item(2, QStringLiteral("1001"), QStringLiteral("أ"));
    item(3, QStringLiteral("abc"), QStringLiteral("ب"));
    item(4, QStringLiteral("1001"), QStringLiteral("مكرر"));
    item(6, QStringLiteral("007"), QStringLiteral("د"));
    item(200, QStringLiteral("ABC"), QStringLiteral("بعد الصف 120"));
    Module1::ItemsSheet->Cells(300, u"c").setValue(QStringLiteral("اسم فقط"));
    Module1::ItemsSheet->Cells(301, u"d").setValue(QStringLiteral("untouched"));

    for (int run = 0; run < 2; ++run) {
        SummaryRefresh::run();
        for (int row = 2; row <= 300; ++row) {
            const Value code = Module1::ItemsSheet->value(row, 2);
            const auto [in, out] = scanned(code);
            ASSERT_EQ(Module1::ItemsSheet->value(row, 4), Value::number(in)) << row;
            ASSERT_EQ(Module1::ItemsSheet->value(row, 5), Value::number(out)) << row;
            ASSERT_EQ(Module1::ItemsSheet->value(row, 6), Value::number(in - out)) << row;
        }
    }
    EXPECT_EQ(Module1::ItemsSheet->value(301, 4).asText(), QStringLiteral("untouched"));
    EXPECT_TRUE(m_app.Visible());
}

} // namespace
