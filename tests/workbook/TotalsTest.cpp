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
            if (row > 120 && code.isEmpty()) {
                ASSERT_TRUE(Module1::ItemsSheet->value(row, 6).isEmpty()) << row;
                continue;
            }
            const auto [in, out] = scanned(code);
            ASSERT_EQ(Module1::ItemsSheet->value(row, 4), Value::number(in)) << row;
            ASSERT_EQ(Module1::ItemsSheet->value(row, 5), Value::number(out)) << row;
            ASSERT_EQ(Module1::ItemsSheet->value(row, 6), Value::number(in - out)) << row;
        }
    }
    EXPECT_EQ(Module1::ItemsSheet->value(301, 4).asText(), QStringLiteral("untouched"));
    EXPECT_TRUE(m_app.Visible());
}

// A stray entry near the bottom of the sheet: its own row is written, nothing between.
TEST_F(Totals, SummaryBelowRow120WritesOnlyCodedRows)
{
    move(2, QStringLiteral("7"), QStringLiteral("5"), QString());
    item(2, QStringLiteral("7"), QStringLiteral("أ"));
    Module1::ItemsSheet->Cells(1048570, u"b").setValue(QStringLiteral("7"));
    Module1::ItemsSheet->Cells(1048575, u"c").setValue(QStringLiteral("اسم بلا كود"));
    SummaryRefresh::run();
    spreadsheet::Worksheet *items = Module1::ItemsSheet;
    EXPECT_EQ(items->value(120, 6), Value::number(0));
    EXPECT_EQ(items->value(1048570, 4), Value::number(5));
    EXPECT_EQ(items->value(1048570, 6), Value::number(5));
    EXPECT_TRUE(items->value(1048575, 6).isEmpty());
    EXPECT_EQ(items->lastValueRowAbove(6), 1048570);
    int written = 0;
    items->forEachValue(6, 1, 1048576, [&](int, const Value &) { ++written; });
    EXPECT_EQ(written, 119 + 1);
}

// Codes as other programs store them: texts stay texts (leading zeros, blanks, letters in both
// cases, Arabic-Indic digits), beside numbers, booleans and error values; hundreds of distinct
// ones, so that the tables behind the totals grow and move while they are built.
Value fileCode(std::mt19937 &rng)
{
    const int n = int(rng() % 400);
    switch (rng() % 9) {
    case 0:
        return Value::number(n);
    case 1:
        return Value::text(QString::number(n).rightJustified(5, u'0'));
    case 2:
        return Value::text(QString::number(n) + QChar(rng() % 2 ? u' ' : u'\t'));
    case 3: {
        QString arabic;
        for (QChar c : QString::number(n))
            arabic.append(QChar(0x0660 + c.digitValue()));
        return Value::text(arabic);
    }
    case 4:
        return Value::text(QStringLiteral("AB-%1").arg(n));
    case 5:
        return Value::text(QStringLiteral("ab-%1").arg(n));
    case 6:
        return Value::text(QString::number(n));
    case 7:
        return rng() % 5 ? Value::boolean(rng() % 2) : Value::error(QStringLiteral("#N/A"));
    default:
        return Value();
    }
}

Value fileQuantity(std::mt19937 &rng)
{
    switch (rng() % 8) {
    case 0:
        return Value();
    case 1:
        return Value::text(QStringLiteral("7 علب"));
    case 2:
        return Value::number(-double(rng() % 50));
    default:
        return Value::number(double(rng() % 1000) / 10);
    }
}

TEST_F(Totals, ManyDistinctCodesReadFromAFile)
{
    std::mt19937 rng(12);
    spreadsheet::Worksheet *m = Module1::MovementsSheet;
    std::vector<Value> pool;
    const int rows = 30000;
    for (int row = 2; row <= rows; ++row) {
        const Value code = fileCode(rng);
        m->loadCell(row, 2, code, 0);
        m->loadCell(row, 4, fileQuantity(rng), 0);
        m->loadCell(row, 5, fileQuantity(rng), 0);
        if (row % 37 == 0)
            pool.push_back(code);
    }
    for (const char16_t *typed : {u"35", u"00035", u"\u0663\u0665", u"ab-35", u"AB-35", u"x"})
        pool.push_back(Value::fromTyped(QString::fromUtf16(typed)));
    for (const Value &code : pool) {
        // Row by row, in order, by the matching rule itself.
        double in = 0, out = 0;
        for (int row = 2; row <= rows; ++row) {
            if (!spreadsheet::codesMatch(code, m->value(row, 2)))
                continue;
            if (const Value v = m->value(row, 4); v.isNumber())
                in += v.asNumber();
            if (const Value v = m->value(row, 5); v.isNumber())
                out += v.asNumber();
        }
        const auto t = Module1::totals()->totalsFor(code);
        const QString shown = code.isError() ? code.asText() : code.toText();
        ASSERT_EQ(t.incoming, in) << qPrintable(shown);
        ASSERT_EQ(t.outgoing, out) << qPrintable(shown);
    }
}

} // namespace
