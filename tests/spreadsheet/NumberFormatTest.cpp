// Number format codes as a spreadsheet shows a number through them, dates and times in ISO form
// for reading elsewhere and laid out as written for the grid; every expected text is written by
// hand.
#include "spreadsheet/format/NumberFormat.h"
#include "spreadsheet/format/DateEntry.h"
#include "spreadsheet/format/NumberFormats.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

using spreadsheet::NumberFormat;
using spreadsheet::NumberFormats;
using System = NumberFormat::DateSystem;

namespace {

// A format code, a serial number and the expected text. The date system defaults to 1900.
struct FormatCase
{
    const char16_t *code;
    double number;
    const char16_t *shown;
    System system = System::From1900;
};

// A case named by its code and number.
QString formatCase(const FormatCase &c)
{
    return QString::fromUtf16(c.code) + QStringLiteral(" of ") + CaseName::label(c.number);
}

class NumberFormatText : public testing::TestWithParam<FormatCase>
{
};

TEST_P(NumberFormatText, ShowsTheNumber)
{
    const FormatCase &c = GetParam();
    // text() gives numbers as the code lays them out, but dates and times in ISO form whatever the
    // code.
    EXPECT_EQ(NumberFormat(QString::fromUtf16(c.code)).text(c.number, c.system),
              QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.code).toStdString() << " " << c.number;
}

// 0.1 + 0.2 is 0.30000000000000004 as a double, yet General shows 0.3. An empty code and @ show
// the number as General does, and the fraction code # ?/? gives the plain 1.5.
INSTANTIATE_TEST_SUITE_P(General, NumberFormatText,
                         testing::Values(FormatCase{u"General", 0.1 + 0.2, u"0.3"},
                                         FormatCase{u"General", -1234.5, u"-1234.5"},
                                         FormatCase{u"", 7, u"7"}, FormatCase{u"@", 42, u"42"},
                                         FormatCase{u"\"Qty: \"General", 5, u"Qty: 5"},
                                         FormatCase{u"# ?/?", 1.5, u"1.5"}),
                         CaseName::by(formatCase));

// Halves round away from zero: 2.5 to 3 and -2.5 to -3. 2.675 and 1.005 are stored just below
// their halves yet give 2.68 and 1.01. # shows no digit for a zero, so #.## of 5 keeps the point
// and # of 0 is empty. ? pads with spaces, giving two before 1.5 and one after. 000-000 fills six
// digits around a literal dash, and 1e20 stays in fixed notation.
INSTANTIATE_TEST_SUITE_P(
    Decimals, NumberFormatText,
    testing::Values(FormatCase{u"0", 2.5, u"3"}, FormatCase{u"0", -2.5, u"-3"},
                    FormatCase{u"0.00", 2.5, u"2.50"}, FormatCase{u"0.00", 2.675, u"2.68"},
                    FormatCase{u"0.00", 1.005, u"1.01"}, FormatCase{u"0.00", 0.004, u"0.00"},
                    FormatCase{u"0.0#", 1.5, u"1.5"}, FormatCase{u"0.0#", 1.257, u"1.26"},
                    FormatCase{u"#.##", 5, u"5."}, FormatCase{u"#", 0, u""},
                    FormatCase{u"#.00", 0.5, u".50"}, FormatCase{u"00000", 42, u"00042"},
                    FormatCase{u"???.??", 1.5, u"  1.5 "},
                    FormatCase{u"000-000", 12345, u"012-345"},
                    FormatCase{u"0.00", 1e20, u"100000000000000000000.00"}),
    CaseName::by(formatCase));

// A comma between digits groups thousands. A trailing comma divides by 1000 per comma, so 1234567
// becomes 1234.567 and shows 1,235, and 0.0,, shows 2500000 as 2.5. 999.5 rounds to 1000 before
// grouping.
INSTANTIATE_TEST_SUITE_P(Thousands, NumberFormatText,
                         testing::Values(FormatCase{u"#,##0", 1234567.4, u"1,234,567"},
                                         FormatCase{u"#,##0.00", 1234.565, u"1,234.57"},
                                         FormatCase{u"#,##0", 999.5, u"1,000"},
                                         FormatCase{u"#,##0", 0, u"0"},
                                         FormatCase{u"#,##0", -1234, u"-1,234"},
                                         FormatCase{u"#,##0,", 1234567, u"1,235"},
                                         FormatCase{u"0.0,,\"M\"", 2500000, u"2.5M"}),
                         CaseName::by(formatCase));

// % multiplies by 100 first: -0.125 becomes -12.5, rounded away from zero to -13.
INSTANTIATE_TEST_SUITE_P(Percent, NumberFormatText,
                         testing::Values(FormatCase{u"0%", 0.25, u"25%"},
                                         FormatCase{u"0.00%", 0.07, u"7.00%"},
                                         FormatCase{u"0%", -0.125, u"-13%"}),
                         CaseName::by(formatCase));

// A second section takes negatives without their sign, so only a minus or brackets written in it
// show. A third section takes zero, and with only two sections zero uses the first. An empty
// negative section shows nothing, and the fourth, text section is not used for 5. [>=100] picks
// the first section for 150, and colour names do not print.
INSTANTIATE_TEST_SUITE_P(
    Sections, NumberFormatText,
    testing::Values(FormatCase{u"#,##0.00;[Red]-#,##0.00", -5, u"-5.00"},
                    FormatCase{u"#,##0.00;[Red](#,##0.00)", -1234.5, u"(1,234.50)"},
                    FormatCase{u"0;(0);\"zero\"", 0, u"zero"},
                    FormatCase{u"0;(0);\"zero\"", -3, u"(3)"}, FormatCase{u"0;(0)", 0, u"0"},
                    FormatCase{u"0;;", -3, u""}, FormatCase{u"0.0;-0.0;0;\"text: \"@", 5, u"5.0"},
                    FormatCase{u"[Blue][>=100]0;[Red]0", 150, u"150"}),
    CaseName::by(formatCase));

// Quoted text and backslash-escaped characters print as written, and [$€-407] prints only its
// symbol. _) leaves one space for the width of ), and * with a space adds no fill. A ; inside
// quotes does not split sections, and Arabic literal text is kept as is.
INSTANTIATE_TEST_SUITE_P(
    Literals, NumberFormatText,
    testing::Values(FormatCase{u"0 \"pcs\"", 12, u"12 pcs"}, FormatCase{u"\\$0.00", 3, u"$3.00"},
                    FormatCase{u"[$\u20AC-407] #,##0.00", 1234.5, u"\u20AC 1,234.50"},
                    FormatCase{u"#,##0_);(#,##0)", 5, u"5 "}, FormatCase{u"* #,##0", 5, u"5"},
                    FormatCase{u"0\" ;semi\"", 1, u"1 ;semi"},
                    FormatCase{u"\"\u0642\u0637\u0639\u0629 \"0", 3,
                               u"\u0642\u0637\u0639\u0629 3"}),
    CaseName::by(formatCase));

// The mantissa keeps one integer digit, so 12345 is 1.2345E+04, shown as 1.23. 99999 rounds to
// 10.00 and moves up to 1.00E+05. E- shows a sign only for negative exponents. With ##0 the
// exponent is a multiple of three: 12345 is 12.345E+3 and 0.000123 is 123E-6.
INSTANTIATE_TEST_SUITE_P(Scientific, NumberFormatText,
                         testing::Values(FormatCase{u"0.00E+00", 12345, u"1.23E+04"},
                                         FormatCase{u"0.00E+00", 0.000123, u"1.23E-04"},
                                         FormatCase{u"0.00E+00", 0, u"0.00E+00"},
                                         FormatCase{u"0.00E+00", 99999, u"1.00E+05"},
                                         FormatCase{u"0.00E-00", 12345, u"1.23E04"},
                                         FormatCase{u"##0.0E+0", 12345, u"12.3E+3"},
                                         FormatCase{u"##0.0E+0", 0.000123, u"123.0E-6"}),
                         CaseName::by(formatCase));

// A date code gives the ISO date, a date with time gives date T time, and a time alone gives
// hh:mm:ss, whatever the code's order or names. 0.00125 days is 108 seconds, 00:01:48, and [h]
// lets 1.5 days read 36 hours. Serial 60 is the 29 February 1900 this system counts, so 61 is 1
// March. A date code drops the time of 46023.75, while 46023.99999999 rounds up to the next
// midnight. 2958465 is the last date; 2958466 and -1 show as plain numbers.
INSTANTIATE_TEST_SUITE_P(
    Dates1900, NumberFormatText,
    testing::Values(
        FormatCase{u"yyyy-mm-dd", 46023, u"2026-01-01"},
        FormatCase{u"mm-dd-yy", 46023, u"2026-01-01"},
        FormatCase{u"d-mmm-yy", 45000, u"2023-03-15"},
        FormatCase{u"dddd d mmmm yyyy", 45351, u"2024-02-29"},
        FormatCase{u"m/d/yy h:mm", 46023.5, u"2026-01-01T12:00:00"},
        FormatCase{u"h:mm:ss", 0.75, u"18:00:00"},
        FormatCase{u"h:mm AM/PM", 0.5729166666666666, u"13:45:00"},
        FormatCase{u"mm:ss", 0.00125, u"00:01:48"}, FormatCase{u"[h]:mm:ss", 1.5, u"36:00:00"},
        FormatCase{u"yyyy-mm-dd", 1, u"1900-01-01"}, FormatCase{u"yyyy-mm-dd", 59, u"1900-02-28"},
        FormatCase{u"yyyy-mm-dd", 60, u"1900-02-29"}, FormatCase{u"yyyy-mm-dd", 61, u"1900-03-01"},
        FormatCase{u"yyyy-mm-dd", 46023.75, u"2026-01-01"},
        FormatCase{u"yyyy-mm-dd h:mm:ss", 46023.99999999, u"2026-01-02T00:00:00"},
        FormatCase{u"yyyy-mm-dd", 2958465, u"9999-12-31"},
        FormatCase{u"yyyy-mm-dd", 2958466, u"2958466"}, FormatCase{u"dd/mm/yyyy", -1, u"-1"}),
    CaseName::by(formatCase));

// In the 1904 system serial 0 is 1904-01-01, and each day's serial is 1462 smaller than in 1900:
// 46023 - 1462 = 44561.
INSTANTIATE_TEST_SUITE_P(
    Dates1904, NumberFormatText,
    testing::Values(FormatCase{u"yyyy-mm-dd", 0, u"1904-01-01", System::From1904},
                    FormatCase{u"yyyy-mm-dd", 44561, u"2026-01-01", System::From1904},
                    FormatCase{u"m/d/yy h:mm", 44561.25, u"2026-01-01T06:00:00", System::From1904},
                    FormatCase{u"h:mm", 0.5, u"12:00:00", System::From1904}),
    CaseName::by(formatCase));

// What the grid shows: dates and times laid out as the code says.
class NumberFormatDisplay : public testing::TestWithParam<FormatCase>
{
};

TEST_P(NumberFormatDisplay, LaysOutTheCode)
{
    const FormatCase &c = GetParam();
    // displayText() keeps the code's own layout, names, two-digit years and 12-hour clock.
    EXPECT_EQ(NumberFormat(QString::fromUtf16(c.code)).displayText(c.number, c.system),
              QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.code).toStdString() << " " << c.number;
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberFormatDisplay,
                         testing::Values(FormatCase{u"#,##0.00", 1234.565, u"1,234.57"},
                                         FormatCase{u"0.0%", 0.125, u"12.5%"},
                                         FormatCase{u"General", 0.1 + 0.2, u"0.3"}),
                         CaseName::by(formatCase));

// mmmmm shows the month's first letter and ddd a short day name, and the [$-409] locale tag prints
// nothing. Serial 1 shows as a Sunday, and serial 0 of 1904 as a Friday. Out-of-range serials show
// as plain numbers, as in text().
INSTANTIATE_TEST_SUITE_P(
    Dates, NumberFormatDisplay,
    testing::Values(
        FormatCase{u"dd/mm/yyyy", 46023, u"01/01/2026"},
        FormatCase{u"mm-dd-yy", 46023, u"01-01-26"}, FormatCase{u"d-mmm-yy", 45000, u"15-Mar-23"},
        FormatCase{u"dddd d mmmm yyyy", 45351, u"Thursday 29 February 2024"},
        FormatCase{u"ddd mmmmm", 46023, u"Thu J"},
        FormatCase{u"[$-409]dd mmm yyyy", 46023, u"01 Jan 2026"},
        FormatCase{u"yyyy-mm-dd ddd", 1, u"1900-01-01 Sun"},
        FormatCase{u"yyyy-mm-dd", 60, u"1900-02-29"}, FormatCase{u"yyyy-mm-dd", 61, u"1900-03-01"},
        FormatCase{u"d/m/yyyy ddd", 0, u"1/1/1904 Fri", System::From1904},
        FormatCase{u"yyyy-mm-dd", 2958466, u"2958466"}, FormatCase{u"dd/mm/yyyy", -1, u"-1"}),
    CaseName::by(formatCase));

// Midnight is 12:00 AM and noon 12:00 PM, and a/p prints a lower-case a or p. [mm] counts all the
// minutes, 720 for half a day. .0 after the seconds shows tenths, 108 s as 01:48.0. h and m are
// unpadded while hh and mm are padded.
INSTANTIATE_TEST_SUITE_P(
    Times, NumberFormatDisplay,
    testing::Values(
        FormatCase{u"m/d/yy h:mm", 46023.5, u"1/1/26 12:00"}, FormatCase{u"hh:mm", 0.75, u"18:00"},
        FormatCase{u"h:mm AM/PM", 0.5729166666666666, u"1:45 PM"},
        FormatCase{u"h:mm AM/PM", 0, u"12:00 AM"}, FormatCase{u"h:mm AM/PM", 0.5, u"12:00 PM"},
        FormatCase{u"h:mm a/p", 0.25, u"6:00 a"}, FormatCase{u"[h]:mm:ss", 1.5, u"36:00:00"},
        FormatCase{u"[mm]:ss", 0.5, u"720:00"}, FormatCase{u"mm:ss.0", 0.00125, u"01:48.0"},
        FormatCase{u"yyyy-mm-dd hh:mm:ss", 46023.99999999, u"2026-01-02 00:00:00"}),
    CaseName::by(formatCase));

// A format code, a number, and the ARGB colour of the section the number falls in, 0 where that
// section names none.
struct ColourCase
{
    const char16_t *code;
    double number;
    quint32 colour;
};

class NumberFormatColour : public testing::TestWithParam<ColourCase>
{
};

TEST_P(NumberFormatColour, NamesTheSectionsColour)
{
    const ColourCase &c = GetParam();
    EXPECT_EQ(NumberFormat(QString::fromUtf16(c.code)).colour(c.number), c.colour);
}

// -5 falls in the [Red] second section, while 5 falls in the first, which has no colour. [GREEN]
// sits in the first section only, so -1 gets 0.
INSTANTIATE_TEST_SUITE_P(Sections, NumberFormatColour,
                         testing::Values(ColourCase{u"#,##0.00;[Red]-#,##0.00", -5, 0xFFFF0000},
                                         ColourCase{u"#,##0.00;[Red]-#,##0.00", 5, 0},
                                         ColourCase{u"[Blue]0", 5, 0xFF0000FF},
                                         ColourCase{u"[GREEN]0;0", -1, 0},
                                         ColourCase{u"General", 5, 0}),
                         CaseName::by([](const ColourCase &c) {
                             return QString::fromUtf16(c.code) + QStringLiteral(" of ") +
                                    CaseName::label(c.number);
                         }));

// A styles part, a workbook part and a style index, with the code and date system they must give.
struct StylesCase
{
    const char *name;
    const char *styles;
    const char *workbook;
    quint32 style;
    const char16_t *code;
    System system = System::From1900;
};

class WorkbookFormats : public testing::TestWithParam<StylesCase>
{
};

TEST_P(WorkbookFormats, FindsTheCodeOfAStyle)
{
    const StylesCase &c = GetParam();
    // An empty workbook part leaves the 1900 system.
    const NumberFormats formats = NumberFormats::parse(c.styles, c.workbook);
    EXPECT_EQ(formats.format(c.style), QString::fromUtf16(c.code));
    EXPECT_EQ(formats.dateSystem(), c.system);
}

// By xf index: 0 has id 0, 1 the custom id 164, 2 the built-in id 14, and 3 no id. Index 4 has id
// 3 with its own code in numFmts, and 5 the unlisted id 200. Index 6 is past the end.
constexpr const char *kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>)"
    R"(<numFmt numFmtId="3" formatCode="#,##0.000"/></numFmts>)"
    R"(<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/>)"
    R"(<xf/><xf numFmtId="3"/><xf numFmtId="200"/></cellXfs></styleSheet>)";
// The same namespace under an x prefix; xf 1 uses built-in id 10, expected as 0.00%.
constexpr const char *kPrefixed =
    R"(<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<x:cellXfs count="2"><x:xf numFmtId="0"/><x:xf numFmtId="10"/></x:cellXfs></x:styleSheet>)";
// date1904 reads as set for 1 and true, and as unset for 0.
constexpr const char *kWorkbook1904 =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<workbookPr date1904="1"/><sheets/></workbook>)";
constexpr const char *kWorkbookTrue =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<workbookPr date1904="true"/><sheets/></workbook>)";
constexpr const char *kWorkbook1900 =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<workbookPr date1904="0"/><sheets/></workbook>)";

// A numFmt of the file's own with id 3 wins over the built-in code for id 3. A missing, unknown or
// out-of-range id, no styles, and a part cut off after <cellXfs> all give General.
INSTANTIATE_TEST_SUITE_P(
    Styles, WorkbookFormats,
    testing::Values(StylesCase{"custom", kStyles, "", 1, u"yyyy-mm-dd"},
                    StylesCase{"builtIn", kStyles, "", 2, u"mm-dd-yy"},
                    StylesCase{"noId", kStyles, "", 3, u"General"},
                    StylesCase{"ownCodeForABuiltInId", kStyles, "", 4, u"#,##0.000"},
                    StylesCase{"unknownId", kStyles, "", 5, u"General"},
                    StylesCase{"pastTheLastStyle", kStyles, "", 6, u"General"},
                    StylesCase{"prefixed", kPrefixed, "", 1, u"0.00%"},
                    StylesCase{"noStyles", "", "", 1, u"General"},
                    StylesCase{"damagedStyles", "<styleSheet><cellXfs>", "", 1, u"General"},
                    StylesCase{"days1904", kStyles, kWorkbook1904, 1, u"yyyy-mm-dd",
                               System::From1904},
                    StylesCase{"days1904True", "", kWorkbookTrue, 0, u"General", System::From1904},
                    StylesCase{"days1900", "", kWorkbook1900, 0, u"General"}),
    [](const testing::TestParamInfo<StylesCase> &tested) {
        return std::string(tested.param.name);
    });

// A date or time cell as the user types it, and back.
struct EntryCase
{
    const char16_t *code;
    double number;
    const char16_t *typed; // empty: typed as a number
    System system = System::From1900;
};

class DateEntryText : public testing::TestWithParam<EntryCase>
{
};

TEST_P(DateEntryText, ShowsWhatReadsBack)
{
    const EntryCase &c = GetParam();
    const auto entry = NumberFormat(QString::fromUtf16(c.code)).entry();
    // Every code below is a date or time code, for which entry() gives an edit layout.
    ASSERT_TRUE(entry);
    const QString typed = QString::fromUtf16(c.typed);
    EXPECT_EQ(spreadsheet::DateEntry::text(*entry, c.number, c.system), typed);
    // An empty text means the serial has no typable form, so there is nothing to read back.
    if (typed.isEmpty())
        return;
    const auto back = spreadsheet::DateEntry::value(*entry, typed, c.system);
    ASSERT_TRUE(back);
    // Half a second in days, since the edit text shows at most whole seconds.
    EXPECT_NEAR(*back, c.number, 0.5 / 86400);
}

// 0, -1 and 2958466 give no text either, having no date in the range. Codes with month names are
// edited as digits: d mmm yyyy as 4/03/2026 and mmm yyyy as an ISO date. hh:mm of 0.50001 is
// 43200.864 seconds, shown as 12:00:01, and reads back 0.136 s off. 0.999999 rounds to serial 1,
// which a time-only code still shows with its date.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateEntryText,
    testing::Values(
        EntryCase{u"yyyy-mm-dd", 1, u"1900-01-01"}, EntryCase{u"yyyy-mm-dd", 59, u"1900-02-28"},
        EntryCase{u"yyyy-mm-dd", 60, u""}, // the 29 February 1900 never was
        EntryCase{u"yyyy-mm-dd", 61, u"1900-03-01"}, EntryCase{u"yyyy-mm-dd", 0, u""},
        EntryCase{u"dd/mm/yyyy", -1, u""}, EntryCase{u"dd.mm.yyyy", 46085, u"04.03.2026"},
        EntryCase{u"[$-409]d mmm yyyy", 46085, u"4/03/2026"},
        EntryCase{u"mmm yyyy", 46085, u"2026-03-04"},
        EntryCase{u"d/m/yyyy", 0, u"1/1/1904", System::From1904},
        EntryCase{u"yyyy-mm-dd", 2958465, u"9999-12-31"}, EntryCase{u"yyyy-mm-dd", 2958466, u""},
        EntryCase{u"hh:mm", 0.999999, u"1900-01-01 00:00"}, // the next midnight
        EntryCase{u"h:mm:ss", 0.5, u"12:00:00"}, EntryCase{u"hh:mm", 0.50001, u"12:00:01"}),
    CaseName::by([](const EntryCase &c) {
        return QString::fromUtf16(c.code) + QStringLiteral(" of ") + CaseName::label(c.number);
    }));

// A format code, the typed text, and the serial it must read as, or -1 where it must be refused.
struct TypedDateCase
{
    const char16_t *code;
    const char16_t *typed;
    double serial; // -1: not a date or time
};

class DateEntryValue : public testing::TestWithParam<TypedDateCase>
{
};

TEST_P(DateEntryValue, ReadsTheTypedText)
{
    const TypedDateCase &c = GetParam();
    const auto value =
        spreadsheet::DateEntry::value(*NumberFormat(QString::fromUtf16(c.code)).entry(),
                                      QString::fromUtf16(c.typed), System::From1900);
    if (c.serial < 0) {
        // The message after << is built only when the check fails, that is when a value exists, so
        // *value is read only then.
        EXPECT_FALSE(value) << *value;
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value, c.serial, 1e-9);
}

// Two-digit years read 45 as 1945 and 29 as 2029. Surrounding spaces are trimmed, and an ISO date
// with a T time is taken under d/m/yyyy. Refused are 31 February, hour 24, minute 60, a missing
// year, mixed separators, a day before serial 1, and trailing text.
INSTANTIATE_TEST_SUITE_P(Typed, DateEntryValue,
                         testing::Values(TypedDateCase{u"d/m/yyyy", u"1/2/45", 16469}, // 1945-02-01
                                         TypedDateCase{u"d/m/yyyy", u"1/2/29", 47150}, // 2029-02-01
                                         TypedDateCase{u"d/m/yyyy", u" 4/3/2026 ", 46085},
                                         TypedDateCase{u"d/m/yyyy", u"2026-03-04T12:00", 46085.5},
                                         TypedDateCase{u"d/m/yyyy", u"31/2/2026", -1},
                                         TypedDateCase{u"hh:mm", u"24:00", -1},
                                         TypedDateCase{u"hh:mm", u"12:60", -1},
                                         TypedDateCase{u"d/m/yyyy", u"4/3", -1},
                                         TypedDateCase{u"d/m/yyyy", u"4-3/2026", -1},
                                         TypedDateCase{u"yyyy-mm-dd", u"1899-12-31", -1},
                                         TypedDateCase{u"yyyy-mm-dd", u"2026-03-04 12:00 x", -1}),
                         CaseName::by([](const TypedDateCase &c) {
                             // Names a case by its code and the typed text.
                             return QString::fromUtf16(c.code) + QStringLiteral(" typed ") +
                                    QString::fromUtf16(c.typed);
                         }));

} // namespace
