/*
 * Checks how a spreadsheet Value reads what is typed into a cell, how numbers are formatted by
 * default, how each kind converts to text, and the equality rule used for criteria. Each
 * table-driven suite names its cases through CaseName, so a failing case is reported by its input
 * rather than by its place in the list.
 */
#include "spreadsheet/model/Value.h"
#include "spreadsheet/base/Error.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

using spreadsheet::Value;
using Kind = Value::Kind;

namespace {

// number is compared only when kind is Number; the other cases leave it 0.
struct TypedCase
{
    const char16_t *typed;
    Kind kind;
    double number; // when kind is Number
};

class TypedInput : public testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedInput, StoresAsTyped)
{
    const TypedCase &c = GetParam();
    const QString typed = QString::fromUtf16(c.typed);
    const Value v = Value::fromTyped(typed);
    // ASSERT rather than EXPECT, so a wrong kind ends the case before asNumber or asText is called
    // on it.
    ASSERT_EQ(v.kind(), c.kind) << typed.toStdString();
    if (c.kind == Kind::Number) {
        EXPECT_EQ(v.asNumber(), c.number);
        // EXPECT_EQ counts -0 equal to 0, so the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(v.asNumber()), std::signbit(c.number)); // no negative zero
    }
    if (c.kind == Kind::Text) {
        // A lone blank therefore stays Text, while "  42 " becomes the number 42.
        EXPECT_EQ(v.asText(), typed); // unchanged, blanks included
    }
}

// The cases pin the edges of number input: a 15-digit number and 1e18 written out stay Numbers
// while the 16- and 18-digit ones are Text, exponents beyond a double's range (1e400, 1e-400) stay
// Text, and a comma, hex prefix, lone point or sign set apart from its digits makes text.
INSTANTIATE_TEST_SUITE_P(
    Cells, TypedInput,
    testing::Values(TypedCase{u"1001", Kind::Number, 1001}, TypedCase{u"-3.5", Kind::Number, -3.5},
                    TypedCase{u"+7", Kind::Number, 7}, TypedCase{u".5", Kind::Number, 0.5},
                    TypedCase{u"5.", Kind::Number, 5}, TypedCase{u"1e3", Kind::Number, 1000},
                    TypedCase{u"2.5E-2", Kind::Number, 0.025},
                    TypedCase{u"  42 ", Kind::Number, 42},
                    TypedCase{u"\u0661\u0662", Kind::Number, 12},
                    TypedCase{u"\u06F3\u066B\u06F5", Kind::Number, 3.5},
                    TypedCase{u"123456789012345", Kind::Number, 123456789012345.0},
                    TypedCase{u"1000000000000000000", Kind::Number, 1e18},
                    TypedCase{u"-0", Kind::Number, 0},
                    TypedCase{u"1234567890123456", Kind::Text, 0},
                    TypedCase{u"123456789012345678", Kind::Text, 0},
                    TypedCase{u"12abc", Kind::Text, 0}, TypedCase{u"", Kind::Empty, 0},
                    TypedCase{u" ", Kind::Text, 0}, TypedCase{u"1,5", Kind::Text, 0},
                    TypedCase{u"1e400", Kind::Text, 0}, TypedCase{u"1e-400", Kind::Text, 0},
                    TypedCase{u"1.2.3", Kind::Text, 0}, TypedCase{u"e5", Kind::Text, 0},
                    TypedCase{u"1e", Kind::Text, 0}, TypedCase{u".", Kind::Text, 0},
                    TypedCase{u"- 5", Kind::Text, 0}, TypedCase{u"0x10", Kind::Text, 0},
                    TypedCase{u"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660\u0661"
                              u"\u0662\u0663\u0664\u0665\u0666",
                              Kind::Text, 0}),
    CaseName::by([](const TypedCase &c) {
        // Signs are spelled first so cases told apart by them alone get names of their own: "-3.5"
        // becomes " minus 3 dot 5" and then minus_3_dot_5, and a lone blank becomes space.
        return CaseName::spelled(QString::fromUtf16(c.typed));
    }));

struct ConversionCase
{
    double number;
    const char *text;
};

class DefaultConversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(DefaultConversion, FormatsNumbers)
{
    EXPECT_EQ(spreadsheet::formatNumber(GetParam().number).toStdString(), GetParam().text);
}

// Default formatting keeps 15 significant digits, so 0.1 + 0.2 prints as 0.3 and 1/3 as fifteen
// threes; it switches to exponent form at 1E+15 while 999999999999999 stays plain, writes small
// exponents with two digits (1.5E-06), and prints negative zero as 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DefaultConversion,
    testing::Values(ConversionCase{1001, "1001"}, ConversionCase{-3.5, "-3.5"},
                    ConversionCase{0.1 + 0.2, "0.3"}, ConversionCase{1e15, "1E+15"},
                    ConversionCase{999999999999999, "999999999999999"},
                    ConversionCase{1e-5, "0.00001"}, ConversionCase{1.5e-6, "1.5E-06"},
                    ConversionCase{123456789012345678.0, "1.23456789012346E+17"},
                    ConversionCase{-0.0, "0"}, ConversionCase{0, "0"}, ConversionCase{100, "100"},
                    ConversionCase{2.5e15, "2.5E+15"}, ConversionCase{-1234.5678, "-1234.5678"},
                    ConversionCase{1.0 / 3, "0.333333333333333"}, ConversionCase{1e308, "1E+308"}),
    CaseName::by([](const ConversionCase &c) { return CaseName::label(c.number); }));

// Empty converts to an empty string and a boolean to TRUE; an error value must throw a
// TypeMismatch RuntimeError, and FAIL marks the case failed if toText returns instead.
TEST(ValueText, KindsConvertOrThrow)
{
    EXPECT_EQ(Value().toText(), QString());
    EXPECT_EQ(Value::text(QStringLiteral("صنف")).toText(), QStringLiteral("صنف"));
    EXPECT_EQ(Value::boolean(true).toText(), QStringLiteral("TRUE"));
    try {
        (void)Value::error(QStringLiteral("#N/A")).toText();
        FAIL() << "an error value converted";
    } catch (const spreadsheet::RuntimeError &e) {
        EXPECT_EQ(e.code(), spreadsheet::ErrorCode::TypeMismatch);
    }
}

struct MatchCase
{
    Value a;
    Value b;
    bool match;
};

class CodeMatching : public testing::TestWithParam<MatchCase>
{
};

TEST_P(CodeMatching, FollowsTheRule)
{
    const MatchCase &c = GetParam();
    // Both orders are checked, so criteriaEqual must answer the same whichever argument comes
    // first.
    EXPECT_EQ(spreadsheet::criteriaEqual(c.a, c.b), c.match);
    EXPECT_EQ(spreadsheet::criteriaEqual(c.b, c.a), c.match);
}

Value num(double x)
{
    return Value::number(x);
}
Value txt(const char16_t *s)
{
    return Value::text(QString::fromUtf16(s));
}

// Numbers match text that reads as the same number, blanks and Arabic-Indic digits included; text
// matches regardless of letter case in Latin, Cyrillic and Greek; comparison signs and wildcards
// match only themselves; empty never matches, not even empty or 0, and an error never matches, not
// even the same error.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeMatching,
    testing::Values(
        MatchCase{num(1001), num(1001), true}, MatchCase{num(1001), num(1002), false},
        MatchCase{num(1001), txt(u"1001"), true}, MatchCase{num(1001), txt(u" 1001 "), true},
        MatchCase{num(12), txt(u"\u0661\u0662"), true}, MatchCase{num(1001), txt(u"1001a"), false},
        MatchCase{txt(u"abc"), txt(u"ABC"), true},
        MatchCase{txt(u"Äpfel-Ж"), txt(u"äPFEL-ж"), true},
        MatchCase{txt(u"Σίσυφος"), txt(u"ΣΊΣΥΦΟΣ"), true},
        MatchCase{txt(u"صنف"), txt(u"صنف"), true}, MatchCase{txt(u"صنف"), txt(u"صنف١"), false},
        MatchCase{txt(u"<5"), num(3), false}, MatchCase{txt(u"<5"), txt(u"<5"), true},
        MatchCase{txt(u"A*"), txt(u"AB"), false}, MatchCase{txt(u"?"), txt(u"x"), false},
        MatchCase{txt(u"?"), txt(u"?"), true}, MatchCase{Value(), Value(), false},
        MatchCase{Value(), txt(u""), false}, MatchCase{Value(), num(0), false},
        MatchCase{Value::error(QStringLiteral("#N/A")), Value::error(QStringLiteral("#N/A")),
                  false}),
    CaseName::by([](const MatchCase &c) {
        // Labels joined this way can clash: 1001 against text "1001" and against text " 1001 "
        // both give 1001_with_text_1001, so unique names the second one 1001_with_text_1001_2nd.
        return CaseName::label(c.a) + QStringLiteral(" with ") + CaseName::label(c.b);
    }));

} // namespace
