#pragma once

#include <QString>
#include <cstddef>
#include <string>

namespace spreadsheet {
class Value;
}

// Names for the cases of parameterised GoogleTest suites, which allow [A-Za-z0-9_] only: each
// case named by what it is (its label, its workbook's file name, its formula) rather than by its
// place in the list.
namespace CaseName {

// The label as a name: Latin letters and digits kept (accents dropped); Arabic letters spelled
// in Latin ones and Arabic-Indic digits as "ar" and the digits; a decimal point as "p" (2p5);
// the signs that tell formulas, criteria, formats and dates apart as short words (plus, minus for
// a sign, star, slash, pow, pct, amp, eq, ne, lt, le, gt, ge, tilde, qm, hash); any other sign
// one '_' between words; a letter of another script as its code (u416). An empty label is
// "empty", one of signs alone their codes.
std::string of(const QString &label);

// The text with every sign of ASCII spelled as a word ("a1:" is "a1 colon"), for cases told
// apart by their signs alone: blanks, brackets, separators.
QString spelled(const QString &text);

// The name made unique among the cases of one instantiation: GoogleTest names them in order from
// index 0, and a name met before in it gets "_2nd", "_3rd"...
std::string unique(const std::string &name, std::size_t index);

// A cell value as a label: its number, "text" and its text, TRUE or FALSE, "error" and its code,
// or "empty".
QString label(const spreadsheet::Value &value);
// A number as a label, with no more digits than it needs.
QString label(double number);

// The name generator of INSTANTIATE_TEST_SUITE_P naming each case by labelOf(its parameter),
// which gives a QString.
template <typename LabelOf> auto by(LabelOf labelOf)
{
    return [labelOf](const auto &info) { return unique(of(labelOf(info.param)), info.index); };
}

} // namespace CaseName
