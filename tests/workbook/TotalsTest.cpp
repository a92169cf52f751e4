#include "StockFixture.h"

#include "workbook/CodeTotals.h"
#include "workbook/SummaryRefresh.h"

#include <map>
#include <random>

using spreadsheet::Value;

namespace {

// Codes as a user types them, and which of them stand for the same item, decided by hand: the
// expectations below come from this table, not from the matching code under test.
struct TypedCode
{
    const char *typed;
    int item;          // 0: no item (the empty code)
    bool text = false; // kept as a text, as a cell formatted as text holds "1001"
};
constexpr TypedCode kCodes[] = {{"1001", 1},       {"1002", 2},     {"abc", 3}, {"ABC", 3},
                                {"1001.0", 1},     {"", 0},         {"x1", 4},  {"007", 5},
                                {"1001", 1, true}, {"007", 5, true}};

Value codeValue(int code)
{
    const QString typed = QString::fromLatin1(kCodes[code].typed);
    return kCodes[code].text ? Value::text(typed) : Value::fromTyped(typed);
}

struct TypedQuantity
{
    const char *typed;
    double value;
    bool counts; // a number; text and empty cells add nothing
};
constexpr TypedQuantity kQuantities[] = {
    {"1", 1, true},        {"0.1", 0.1, true},  {"2.5", 2.5, true}, {"", 0, false},
    {"7 boxes", 0, false}, {"1e3", 1000, true}, {"-3", -3, true},   {"0.7", 0.7, true}};

struct Probe
{
    Value code;
    int item;
};

const Probe kProbes[] = {
    {Value::number(1001), 1},
    {Value::text(QStringLiteral("1001")), 1}, // a text that reads as the number
    {Value::text(QStringLiteral("abc")), 3},
    {Value::text(QStringLiteral("ABC")), 3},
    {Value::number(1002), 2},
    {Value::text(QStringLiteral("X1")), 4},
    {Value::number(7), 5},
    {Value::text(QStringLiteral("007")), 5},
    {Value(), 0},
};

// The movements table as the test wrote it: per row its code and quantities, as indices into
// the tables above (-1: never written).
struct ShadowRow
{
    int code = -1, in = -1, out = -1;
};

class Totals : public StockFixture
{
protected:
    void writeMove(int row, int code, int in, int out)
    {
        spreadsheet::Worksheet *m = m_session.movementsSheet();
        m->Cells(row, u"a").setValue(QStringLiteral("2026-01-01"));
        m->Cells(row, u"b").setValue(codeValue(code));
        m->Cells(row, u"d").setValue(QString::fromLatin1(kQuantities[in].typed));
        m->Cells(row, u"e").setValue(QString::fromLatin1(kQuantities[out].typed));
        m_shadow[row] = {code, in, out};
    }

    // Incoming and outgoing of an item, summed in row order over the rows written for it.
    std::pair<double, double> expected(int item) const
    {
        double in = 0, out = 0;
        if (item == 0)
            return {in, out};
        for (const auto &[row, r] : m_shadow) {
            if (r.code < 0 || kCodes[r.code].item != item)
                continue;
            if (r.in >= 0 && kQuantities[r.in].counts)
                in += kQuantities[r.in].value;
            if (r.out >= 0 && kQuantities[r.out].counts)
                out += kQuantities[r.out].value;
        }
        return {in, out};
    }

    std::map<int, ShadowRow> m_shadow;
};

// Appends, edits in the middle, re-coded rows and cleared cells, checked after every step: the
// running totals must give the sums in row order bit for bit, also for a code held both as a
// number and as a text, whose rows appended since it was first summed must join it.
TEST_F(Totals, FollowEveryKindOfChange)
{
    std::mt19937 rng(20261213);
    const int codes = int(std::size(kCodes)), quantities = int(std::size(kQuantities));
    int last = 1;
    for (int step = 0; step < 400; ++step) {
        const int kind = int(rng() % 10);
        if (kind < 6) {
            ++last;
            const int code = int(rng() % codes), in = int(rng() % quantities);
            writeMove(last, code, in, int(rng() % quantities));
        } else if (last > 1) {
            const int row = 2 + int(rng() % (last - 1));
            ShadowRow &r = m_shadow[row];
            const int column = int(rng() % 3);
            const int index = int(rng() % (column == 0 ? codes : quantities));
            const char16_t *letters[] = {u"b", u"d", u"e"};
            m_session.movementsSheet()
                ->Cells(row, letters[column])
                .setValue(column == 0
                              ? codeValue(index)
                              : Value::fromTyped(QString::fromLatin1(kQuantities[index].typed)));
            (column == 0 ? r.code : column == 1 ? r.in : r.out) = index;
        }
        for (const Probe &p : kProbes) {
            const auto t = m_session.totals()->totalsFor(p.code);
            const auto [in, out] = expected(p.item);
            ASSERT_EQ(t.incoming, in) << "step " << step;
            ASSERT_EQ(t.outgoing, out) << "step " << step;
        }
    }
}

TEST_F(Totals, SummaryMatchesPerRowSums)
{
    std::mt19937 rng(7);
    const int codes = int(std::size(kCodes)), quantities = int(std::size(kQuantities));
    for (int row = 2; row < 25000; row += 1 + int(rng() % 3)) {
        const int code = int(rng() % codes), in = int(rng() % quantities);
        writeMove(row, code, in, int(rng() % quantities));
    }
    // Item rows and the item each stands for (the second 1001 gets the full totals too).
    const std::map<int, int> itemOfRow = {{2, 1}, {3, 3}, {4, 1}, {6, 5}, {200, 3}};
    item(2, QStringLiteral("1001"), QStringLiteral("أ"));
    item(3, QStringLiteral("abc"), QStringLiteral("ب"));
    item(4, QStringLiteral("1001"), QStringLiteral("مكرر"));
    item(6, QStringLiteral("007"), QStringLiteral("د"));
    item(200, QStringLiteral("ABC"), QStringLiteral("بعد الصف 120"));
    m_session.itemsSheet()->Cells(300, u"c").setValue(QStringLiteral("اسم فقط"));
    m_session.itemsSheet()->Cells(301, u"d").setValue(QStringLiteral("untouched"));

    for (int run = 0; run < 2; ++run) {
        SummaryRefresh::run(m_session);
        for (int row = 2; row <= 300; ++row) {
            const auto item = itemOfRow.find(row);
            if (row > 120 && item == itemOfRow.end()) {
                ASSERT_TRUE(m_session.itemsSheet()->value(row, 6).isEmpty()) << row;
                continue;
            }
            const auto [in, out] = expected(item == itemOfRow.end() ? 0 : item->second);
            ASSERT_EQ(m_session.itemsSheet()->value(row, 4), Value::number(in)) << row;
            ASSERT_EQ(m_session.itemsSheet()->value(row, 5), Value::number(out)) << row;
            ASSERT_EQ(m_session.itemsSheet()->value(row, 6), Value::number(in - out)) << row;
        }
    }
    EXPECT_EQ(m_session.itemsSheet()->value(301, 4).asText(), QStringLiteral("untouched"));
    EXPECT_TRUE(m_app.Visible());
}

// A stray entry near the bottom of the sheet: its own row is written, nothing between.
TEST_F(Totals, SummaryBelowRow120WritesOnlyCodedRows)
{
    move(2, QStringLiteral("7"), QStringLiteral("5"), QString());
    item(2, QStringLiteral("7"), QStringLiteral("أ"));
    m_session.itemsSheet()->Cells(1048570, u"b").setValue(QStringLiteral("7"));
    m_session.itemsSheet()->Cells(1048575, u"c").setValue(QStringLiteral("اسم بلا كود"));
    SummaryRefresh::run(m_session);
    spreadsheet::Worksheet *items = m_session.itemsSheet();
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
// ones, so that the tables behind the totals grow and move while they are built. Each code
// keeps how it was made, from which the test decides by hand what matches what.
struct FileCode
{
    enum Kind
    {
        Number,    // n
        Padded,    // "000n": a text that reads as n
        Blank,     // "n " or "n\t" (variant): reads as n
        Arabic,    // n in Arabic-Indic digits: reads as n
        Upper,     // "AB-n"
        Lower,     // "ab-n", the same text as "AB-n" but for case
        Digits,    // "n" as a text: reads as n
        Boolean,   // variant 0 or 1
        ErrorCode, // #N/A
        Empty,
    };
    Kind kind;
    int n = 0;
    int variant = 0;
    Value value;

    bool readsAsNumber() const
    {
        return kind == Padded || kind == Blank || kind == Arabic || kind == Digits;
    }
    bool isText() const { return readsAsNumber() || kind == Upper || kind == Lower; }
    // Texts equal but for case: the letter codes across cases, any other text only itself.
    bool sameText(const FileCode &o) const
    {
        if ((kind == Upper || kind == Lower) && (o.kind == Upper || o.kind == Lower))
            return n == o.n;
        return kind == o.kind && n == o.n && variant == o.variant;
    }
    bool matches(const FileCode &cell) const
    {
        switch (kind) {
        case Number:
            return (cell.kind == Number || cell.readsAsNumber()) && cell.n == n;
        case Boolean:
            return cell.kind == Boolean && cell.variant == variant;
        case ErrorCode:
        case Empty:
            return false;
        default:
            return (readsAsNumber() && cell.kind == Number && cell.n == n) ||
                   (cell.isText() && sameText(cell));
        }
    }
};

FileCode fileCode(std::mt19937 &rng)
{
    const int n = int(rng() % 400);
    QString arabic;
    for (QChar c : QString::number(n))
        arabic.append(QChar(0x0660 + c.digitValue()));
    switch (rng() % 9) {
    case 0:
        return {FileCode::Number, n, 0, Value::number(n)};
    case 1:
        return {FileCode::Padded, n, 0, Value::text(QString::number(n).rightJustified(5, u'0'))};
    case 2: {
        const int variant = int(rng() % 2);
        return {FileCode::Blank, n, variant,
                Value::text(QString::number(n) + QChar(variant ? u'\t' : u' '))};
    }
    case 3:
        return {FileCode::Arabic, n, 0, Value::text(arabic)};
    case 4:
        return {FileCode::Upper, n, 0, Value::text(QStringLiteral("AB-%1").arg(n))};
    case 5:
        return {FileCode::Lower, n, 0, Value::text(QStringLiteral("ab-%1").arg(n))};
    case 6:
        return {FileCode::Digits, n, 0, Value::text(QString::number(n))};
    case 7:
        if (rng() % 5) {
            const int b = int(rng() % 2);
            return {FileCode::Boolean, 0, b, Value::boolean(b)};
        }
        return {FileCode::ErrorCode, 0, 0, Value::error(QStringLiteral("#N/A"))};
    default:
        return {FileCode::Empty, 0, 0, Value()};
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
    spreadsheet::Worksheet *m = m_session.movementsSheet();
    struct Row
    {
        FileCode code;
        Value in, out;
    };
    std::vector<Row> rows;
    std::vector<FileCode> probes;
    for (int row = 2; row <= 30000; ++row) {
        Row r{fileCode(rng), fileQuantity(rng), fileQuantity(rng)};
        m->loadCell(row, 2, r.code.value, 0);
        m->loadCell(row, 4, r.in, 0);
        m->loadCell(row, 5, r.out, 0);
        if (row % 37 == 0)
            probes.push_back(r.code);
        rows.push_back(std::move(r));
    }
    // Codes as a user types them into the code box: digits become numbers.
    probes.push_back({FileCode::Number, 35, 0, Value::fromTyped(QStringLiteral("00035"))});
    probes.push_back({FileCode::Number, 35, 0, Value::fromTyped(QStringLiteral("\u0663\u0665"))});
    probes.push_back({FileCode::Lower, 35, 0, Value::fromTyped(QStringLiteral("ab-35"))});
    for (const FileCode &code : probes) {
        double in = 0, out = 0;
        for (const Row &r : rows) {
            if (!code.matches(r.code))
                continue;
            if (r.in.isNumber())
                in += r.in.asNumber();
            if (r.out.isNumber())
                out += r.out.asNumber();
        }
        const auto t = m_session.totals()->totalsFor(code.value);
        const std::string shown = "kind " + std::to_string(code.kind) + " n " +
                                  std::to_string(code.n) + " variant " +
                                  std::to_string(code.variant);
        ASSERT_EQ(t.incoming, in) << shown;
        ASSERT_EQ(t.outgoing, out) << shown;
    }
}

} // namespace
