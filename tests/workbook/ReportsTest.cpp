// The reports over a workbook made by openpyxl (tests/data/reports/make_reports.py), against the
// figures that script computes with its own code matching and date reading. The workbook comes
// twice, its days counted from 1900 and from 1904: both must give the same figures.
#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/model/Worksheet.h"
#include "workbook/MovementDate.h"
#include "workbook/StockReports.h"

#include "tests/support/CaseName.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

using spreadsheet::Value;

namespace {

// One written date, the order for reading an ambiguous day and month, and the ISO date expected;
// an empty expected string stands for no date.
struct DateCase
{
    const char *text; // UTF-8
    MovementDate::Order order;
    const char *expected; // ISO, or empty when unreadable
};

class MovementDates : public testing::TestWithParam<DateCase>
{
};

TEST_P(MovementDates, Read)
{
    const DateCase &c = GetParam();
    const auto date = MovementDate::fromText(QString::fromUtf8(c.text), c.order);
    // A failed read is compared as an empty string, so a case expecting "" passes only when
    // fromText gives no date.
    EXPECT_EQ(date ? date->toString(Qt::ISODate).toStdString() : std::string(), c.expected)
        << c.text;
}

constexpr auto D = MovementDate::Order::DayFirst;
constexpr auto M = MovementDate::Order::MonthFirst;
// The same text can give different dates by order: 05/01/2026 is 5 January day first and 1 May
// month first. 12/13/2026 reads only month first, since day first its month would be 13.
// Arabic-Indic and Persian digits, a leading space and a time after the date still read. 29
// February in a non-leap year, a two-digit year, mixed separators and a missing day give no date.
const DateCase kDates[] = {
    {"2026-12-13", D, "2026-12-13"},
    {"2026/1/5", M, "2026-01-05"},
    {"13/12/2026", D, "2026-12-13"},
    {"12/13/2026", M, "2026-12-13"},
    {"12/13/2026", D, ""},
    {"05/01/2026", D, "2026-01-05"},
    {"05/01/2026", M, "2026-05-01"},
    {"13-12-2026", D, "2026-12-13"},
    {"13.12.2026", D, "2026-12-13"},
    {"١٣/١٢/٢٠٢٦", D, "2026-12-13"},
    {"۲۰۲۶-۱۲-۱۳", D, "2026-12-13"},
    {" 2026-12-13 10:30", D, "2026-12-13"},
    {"2026-02-29", D, ""},
    {"13/12/26", D, ""},
    {"13-12/2026", D, ""},
    {"2026-12", D, ""},
    {"أمس", D, ""},
    {"", D, ""},
};

// Both orders share some texts, such as 12/13/2026, so the month-first suffix keeps those two case
// names apart.
INSTANTIATE_TEST_SUITE_P(Forms, MovementDates, testing::ValuesIn(kDates),
                         CaseName::by([](const DateCase &c) {
                             return QString::fromUtf8(c.text) +
                                    (c.order == MovementDate::Order::MonthFirst
                                         ? QStringLiteral(" month first")
                                         : QString());
                         }));

// Serials count days in the default 1900 system here. A fraction, the time of day, is dropped, so
// 46004.75 is the same day as 46004.
TEST(MovementDates, Serials)
{
    EXPECT_EQ(MovementDate::fromSerial(46004), QDate(2025, 12, 13));
    EXPECT_EQ(MovementDate::fromSerial(46004.75), QDate(2025, 12, 13));
    EXPECT_EQ(MovementDate::fromSerial(1), QDate(1900, 1, 1));
    EXPECT_EQ(MovementDate::fromSerial(61), QDate(1900, 3, 1));
    // Serial 60 would be 29 February 1900, a day that never was, so it gives no date and 61 is 1
    // March; zero and negative serials give none either.
    EXPECT_FALSE(MovementDate::fromSerial(60));
    EXPECT_FALSE(MovementDate::fromSerial(0));
    EXPECT_FALSE(MovementDate::fromSerial(-5));
}

TEST(MovementDates, SerialsFrom1904)
{
    constexpr auto From1904 = MovementDate::DateSystem::From1904;
    EXPECT_EQ(MovementDate::fromSerial(0, From1904), QDate(1904, 1, 1));
    EXPECT_EQ(MovementDate::fromSerial(59, From1904), QDate(1904, 2, 29));
    // The same day is 1462 serials lower than in the 1900 system: 46004 − 1462 = 44542.
    EXPECT_EQ(MovementDate::fromSerial(44542, From1904), QDate(2025, 12, 13));
    EXPECT_EQ(MovementDate::fromSerial(44542.75, From1904), QDate(2025, 12, 13));
    // 31 December 9999 is the last serial that gives a date; one more gives none.
    EXPECT_EQ(MovementDate::fromSerial(2957003, From1904), QDate(9999, 12, 31));
    EXPECT_FALSE(MovementDate::fromSerial(2957004, From1904));
    EXPECT_FALSE(MovementDate::fromSerial(-1, From1904));
    // A numeric cell value is read as a serial in the given system.
    EXPECT_EQ(
        MovementDate::fromValue(Value::number(44542), MovementDate::Order::DayFirst, From1904),
        QDate(2025, 12, 13));
}

// One date-form setting as the settings file gives it, the form it must choose, and how 4 March
// 2026 is written in that form.
struct FormCase
{
    const char *name;
    const char *setting; // as makhzan.ini gives it
    MovementDate::Form form;
    const char *text; // of 4 March 2026
};

class DateForms : public testing::TestWithParam<FormCase>
{
};

// The setting picks a form, and the form alone fixes the text: 4 March 2026 becomes 04/03/2026 day
// first and 03/04/2026 month first.
TEST_P(DateForms, OneFormForEveryDate)
{
    const FormCase &c = GetParam();
    EXPECT_EQ(MovementDate::formFromSetting(QString::fromUtf8(c.setting)), c.form);
    EXPECT_EQ(MovementDate::toText(QDate(2026, 3, 4), c.form).toStdString(), c.text);
}

// An empty or unknown setting falls back to Iso, and the month-first case shows that spaces around
// the setting and its letter case are ignored.
INSTANTIATE_TEST_SUITE_P(
    Settings, DateForms,
    testing::Values(FormCase{"Iso", "iso", MovementDate::Form::Iso, "2026-03-04"},
                    FormCase{"Unset", "", MovementDate::Form::Iso, "2026-03-04"},
                    FormCase{"Unknown", "yyyy.mm.dd", MovementDate::Form::Iso, "2026-03-04"},
                    FormCase{"DayFirst", "day-first", MovementDate::Form::DayFirst, "04/03/2026"},
                    FormCase{"MonthFirst", " Month-First ", MovementDate::Form::MonthFirst,
                             "03/04/2026"}),
    [](const testing::TestParamInfo<FormCase> &tested) { return std::string(tested.param.name); });

// The fixture in its two date systems.
struct Variant
{
    const char *name;
    const char *file;
    MovementDate::DateSystem system;
};

// googletest prints a parameter through the PrintTo overload for its type, so failures name the
// fixture file.
void PrintTo(const Variant &v, std::ostream *os)
{
    *os << v.file;
}

// Each report test runs once per entry against the same expected figures, so the two runs must
// agree.
const Variant kVariants[] = {
    {"Dates1900", "reports.xlsx", MovementDate::DateSystem::From1900},
    {"Dates1904", "reports-1904.xlsx", MovementDate::DateSystem::From1904},
};

// MAKHZAN_REPORTS_DATA is a string literal joined with the slash at compile time. A failed open
// yields nullptr, which callers assert on.
std::unique_ptr<spreadsheet::Workbook> openFixture(const Variant &variant)
{
    auto book = spreadsheet::Workbook::open(
        QStringLiteral(MAKHZAN_REPORTS_DATA "/") + QString::fromUtf8(variant.file), {});
    return book ? std::move(book).value() : nullptr;
}

// A missing file, or text that is not a JSON object, yields an empty object, which SetUp rejects.
QJsonObject expectedFigures()
{
    QFile f(QStringLiteral(MAKHZAN_REPORTS_DATA "/expected.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

class Reports : public testing::TestWithParam<Variant>
{
protected:
    // A failed ASSERT here ends SetUp and the test body never runs.
    void SetUp() override
    {
        m_book = openFixture(GetParam());
        ASSERT_TRUE(m_book);
        // the fixture holds what its name says
        ASSERT_EQ(m_book->cellStyles().numberFormats().dateSystem(), GetParam().system);
        m_expected = expectedFigures();
        ASSERT_FALSE(m_expected.isEmpty());
        // The reports read the workbook's sheets 1 and 2; the header test below expects the first
        // to be the items sheet.
        m_reports = std::make_unique<StockReports>(*m_book->Worksheets(1), *m_book->Worksheets(2));
    }

    static QDate date(const QJsonValue &v) { return QDate::fromString(v.toString(), Qt::ISODate); }
    // The JSON keeps whether an item code was written as a number or as text, and the lookup gets
    // a value of that same kind.
    static Value code(const QJsonValue &v)
    {
        return v.isDouble() ? Value::number(v.toDouble()) : Value::text(v.toString());
    }
    static std::vector<int> rows(const QJsonArray &a)
    {
        std::vector<int> out;
        for (const QJsonValue &v : a)
            out.push_back(v.toInt());
        return out;
    }

    // Declared before m_reports, so m_book is destroyed after the reports built on its sheets.
    std::unique_ptr<spreadsheet::Workbook> m_book;
    std::unique_ptr<StockReports> m_reports;
    QJsonObject m_expected;
};

// Each expected card gives an item code and a date range. Carried is the balance before the range,
// and undated rows are summed apart.
TEST_P(Reports, ItemCards)
{
    for (const QJsonValue &v : m_expected[u"cards"].toArray()) {
        const QJsonObject e = v.toObject();
        const auto card = m_reports->itemCard(code(e[u"code"]), date(e[u"from"]), date(e[u"to"]));
        // toVariant handles codes stored as JSON numbers as well as strings, so each failure below
        // names the card's code.
        SCOPED_TRACE(e[u"code"].toVariant().toString().toStdString());
        EXPECT_EQ(card.itemRow > 0, e[u"item"].toBool());
        if (card.itemRow > 0) { // the code as the items table shows it
            EXPECT_EQ(card.code, e[u"itemCode"].toString());
        }
        EXPECT_EQ(card.carried, e[u"carried"].toDouble());
        const QJsonArray lines = e[u"lines"].toArray();
        // ASSERT leaves the whole test, so a wrong line count also stops the remaining cards,
        // rather than indexing past either list.
        ASSERT_EQ(card.lines.size(), size_t(lines.size()));
        for (size_t i = 0; i < card.lines.size(); ++i) {
            const QJsonObject l = lines[qsizetype(i)].toObject();
            EXPECT_EQ(card.lines[i].row, l[u"row"].toInt());
            EXPECT_EQ(card.lines[i].date, date(l[u"date"]));
            EXPECT_EQ(card.lines[i].incoming, l[u"in"].toDouble());
            EXPECT_EQ(card.lines[i].outgoing, l[u"out"].toDouble());
            EXPECT_EQ(card.lines[i].balance, l[u"balance"].toDouble());
        }
        std::vector<int> undated;
        for (const auto &l : card.undated)
            undated.push_back(l.row);
        EXPECT_EQ(undated, rows(e[u"undated"].toArray()));
        EXPECT_EQ(card.undatedIncoming, e[u"undatedIn"].toDouble());
        EXPECT_EQ(card.undatedOutgoing, e[u"undatedOut"].toDouble());
        EXPECT_EQ(card.closing, e[u"closing"].toDouble());
        EXPECT_EQ(card.incoming, e[u"in"].toDouble());
        EXPECT_EQ(card.outgoing, e[u"out"].toDouble());
        EXPECT_EQ(card.errors, e[u"errors"].toInt());
    }
}

// Per date, each item's figures and the totals over all items; items are matched by position, so
// their order is tested too.
TEST_P(Reports, StockAsOfADate)
{
    for (const QJsonValue &v : m_expected[u"stock"].toArray()) {
        const QJsonObject e = v.toObject();
        const auto report = m_reports->stock(date(e[u"asOf"]));
        SCOPED_TRACE(e[u"asOf"].toString().toStdString());
        const QJsonArray items = e[u"items"].toArray();
        ASSERT_EQ(report.items.size(), size_t(items.size()));
        for (size_t i = 0; i < report.items.size(); ++i) {
            const QJsonObject it = items[qsizetype(i)].toObject();
            SCOPED_TRACE(it[u"code"].toString().toStdString());
            EXPECT_EQ(report.items[i].code, it[u"code"].toString());
            EXPECT_EQ(report.items[i].incoming, it[u"in"].toDouble());
            EXPECT_EQ(report.items[i].outgoing, it[u"out"].toDouble());
            EXPECT_EQ(report.items[i].balance, it[u"balance"].toDouble());
            EXPECT_EQ(report.items[i].undated, it[u"undated"].toInt());
            EXPECT_EQ(report.items[i].undatedIncoming, it[u"undatedIn"].toDouble());
            EXPECT_EQ(report.items[i].undatedOutgoing, it[u"undatedOut"].toDouble());
            EXPECT_EQ(report.items[i].errors, it[u"errors"].toInt());
        }
        EXPECT_EQ(report.incoming, e[u"in"].toDouble());
        EXPECT_EQ(report.outgoing, e[u"out"].toDouble());
        EXPECT_EQ(report.balance, e[u"balance"].toDouble());
        EXPECT_EQ(report.undated, e[u"undated"].toInt());
        EXPECT_EQ(report.undatedIncoming, e[u"undatedIn"].toDouble());
        EXPECT_EQ(report.undatedOutgoing, e[u"undatedOut"].toDouble());
    }
}

// Dated rows in a range grouped into days, each with its rows and sums; undated rows stay in one
// list outside the days.
TEST_P(Reports, JournalByDay)
{
    for (const QJsonValue &v : m_expected[u"journal"].toArray()) {
        const QJsonObject e = v.toObject();
        const auto journal = m_reports->journal(date(e[u"from"]), date(e[u"to"]));
        SCOPED_TRACE(e[u"from"].toString().toStdString());
        const QJsonArray days = e[u"days"].toArray();
        ASSERT_EQ(journal.days.size(), size_t(days.size()));
        for (size_t i = 0; i < journal.days.size(); ++i) {
            const QJsonObject d = days[qsizetype(i)].toObject();
            EXPECT_EQ(journal.days[i].date, date(d[u"date"]));
            std::vector<int> got;
            for (const auto &l : journal.days[i].lines)
                got.push_back(l.row);
            EXPECT_EQ(got, rows(d[u"rows"].toArray()));
            EXPECT_EQ(journal.days[i].incoming, d[u"in"].toDouble());
            EXPECT_EQ(journal.days[i].outgoing, d[u"out"].toDouble());
        }
        std::vector<int> undated;
        for (const auto &l : journal.undated)
            undated.push_back(l.row);
        EXPECT_EQ(undated, rows(e[u"undated"].toArray()));
        EXPECT_EQ(journal.undatedIncoming, e[u"undatedIn"].toDouble());
        EXPECT_EQ(journal.undatedOutgoing, e[u"undatedOut"].toDouble());
    }
}

// Both header texts must match these strings exactly, in order.
TEST_P(Reports, HeaderTextsFromTheItemsSheet)
{
    EXPECT_EQ(m_reports->headerTexts(), (QStringList{QStringLiteral("مخزن الاختبار"),
                                                     QStringLiteral("شارع التحرير - القاهرة")}));
}

INSTANTIATE_TEST_SUITE_P(Fixture, Reports, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant> &tested) {
                             return std::string(tested.param.name);
                         });

// An item's balance as of a date, which make_reports.py lists for every item and every one of
// its dates (before the first movement, inside, beside an undated row, after the last).
struct BalanceCase
{
    std::string name;
    QJsonValue code;
    QDate date;
    double balance = 0, undatedIncoming = 0, undatedOutgoing = 0;
};

void PrintTo(const BalanceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs while the tests are registered, before any SetUp, so a missing expected.json yields no
// cases.
std::vector<BalanceCase> balanceCases()
{
    std::vector<BalanceCase> cases;
    for (const QJsonValue &v : expectedFigures()[u"balances"].toArray()) {
        const QJsonObject e = v.toObject();
        cases.push_back({e[u"name"].toString().toStdString(), e[u"code"],
                         QDate::fromString(e[u"date"].toString(), Qt::ISODate),
                         e[u"balance"].toDouble(), e[u"undatedIn"].toDouble(),
                         e[u"undatedOut"].toDouble()});
    }
    return cases;
}

class BalanceAsOf : public testing::TestWithParam<std::tuple<Variant, BalanceCase>>
{
};

// The card and the stock report agree on every item and every date, and with the figure
// computed on its own: a row whose date cannot be read is in neither, and both sum it apart.
TEST_P(BalanceAsOf, CardAndStockReportAgree)
{
    // This suite has no SetUp, so each case opens its own copy of the fixture file.
    const auto &[variant, c] = GetParam();
    const auto book = openFixture(variant);
    ASSERT_TRUE(book);
    const StockReports reports(*book->Worksheets(1), *book->Worksheets(2));
    const Value code =
        c.code.isDouble() ? Value::number(c.code.toDouble()) : Value::text(c.code.toString());

    // An empty from date with the case's date as the end gives a card whose closing is the balance
    // as of that date.
    const StockReports::ItemCard card = reports.itemCard(code, {}, c.date);
    ASSERT_GT(card.itemRow, 0);
    const StockReports::Stock stock = reports.stock(c.date);
    // The stock line is found by the items-table row the card reported, not by code, which ties
    // both reports to the same row.
    const auto line = std::find_if(stock.items.begin(), stock.items.end(),
                                   [&card](const auto &l) { return l.row == card.itemRow; });
    ASSERT_NE(line, stock.items.end());

    EXPECT_EQ(card.closing, c.balance);
    EXPECT_EQ(line->balance, c.balance);
    EXPECT_EQ(card.undatedIncoming, c.undatedIncoming);
    EXPECT_EQ(line->undatedIncoming, c.undatedIncoming);
    EXPECT_EQ(card.undatedOutgoing, c.undatedOutgoing);
    EXPECT_EQ(line->undatedOutgoing, c.undatedOutgoing);
    // and a card from the next day carries that balance in
    EXPECT_EQ(reports.itemCard(code, c.date.addDays(1)).carried, c.balance);
}

// Every balance case runs in both date systems, named variant_case.
INSTANTIATE_TEST_SUITE_P(
    Fixture, BalanceAsOf,
    testing::Combine(testing::ValuesIn(kVariants), testing::ValuesIn(balanceCases())),
    [](const testing::TestParamInfo<std::tuple<Variant, BalanceCase>> &tested) {
        return std::string(std::get<0>(tested.param).name) + "_" + std::get<1>(tested.param).name;
    });

} // namespace
