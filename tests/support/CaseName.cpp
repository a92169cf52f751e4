/*
 * Turns case labels into GoogleTest names made of letters, digits and underscores. of scans a
 * label by code point, builds words by the kind of run they belong to and joins them with '_'.
 * Callers apply spelled first when ASCII signs must tell cases apart. unique then removes clashes
 * within one instantiation, using static state that is reset at index 0. label gives the text of
 * cell values and numbers that of works on.
 */
#include "tests/support/CaseName.h"

#include "spreadsheet/model/Value.h"

#include <QHash>
#include <QList>
#include <cmath>
#include <set>
#include <vector>

namespace CaseName {

namespace {

// Arabic letters in Latin ones, from U+0621 (hamza) to U+064A (yeh); none for the tatweel.
const char *const kArabic[] = {"a", "aa", "a",  "w",  "i",  "y", "a", "b", "h",  "t", "th",
                               "j", "h",  "kh", "d",  "dh", "r", "z", "s", "sh", "s", "d",
                               "t", "z",  "a",  "gh", "",   "",  "",  "",  "",   "",  "f",
                               "q", "k",  "l",  "m",  "n",  "h", "w", "a", "y"};

// Only these ASCII signs become words in of; any other returns null and merely ends the word, and
// '-' and '.' are handled before this is reached.
const char *signWord(char16_t c)
{
    switch (c) {
    case u'+':
        return "plus";
    case u'*':
        return "star";
    case u'^':
        return "pow";
    case u'%':
        return "pct";
    case u'&':
        return "amp";
    case u'=':
        return "eq";
    case u'<':
        return "lt";
    case u'>':
        return "gt";
    case u'~':
        return "tilde";
    case u'?':
        return "qm";
    case u'#':
        return "hash";
    case u'/':
        return "slash";
    default:
        return nullptr;
    }
}

// Two blocks of ten digits, each digit read by its offset from the start of its block, so 0x0663
// gives 3; any other point gives -1.
int arabicDigit(char32_t c)
{
    if (c >= 0x0660 && c <= 0x0669)
        return int(c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return int(c - 0x06F0);
    return -1;
}

// 2nd, 3rd, 4th... 11th, 21st
std::string ordinal(int n)
{
    const int last = n % 10;
    // The tens digit is checked first, so 11 to 13 and 111 to 113 take th while 21 takes st.
    const char *suffix = (n % 100) / 10 == 1 ? "th"
                         : last == 1         ? "st"
                         : last == 2         ? "nd"
                         : last == 3         ? "rd"
                                             : "th";
    return std::to_string(n) + suffix;
}

bool isDigit(char32_t c)
{
    return (c >= u'0' && c <= u'9') || arabicDigit(c) >= 0;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

std::string of(const QString &label)
{
    // The kind of word being built. A character of another kind ends the word, so ab followed by
    // the Arabic-Indic digits for 1 and 2 gives ab_ar12.
    enum class Run
    {
        None,
        Latin,
        Arabic,
        ArabicDigits
    };
    std::vector<std::string> words;
    std::string word;
    Run run = Run::None;
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(word);
        word.clear();
        run = Run::None;
    };
    const auto add = [&](Run kind, const std::string &text) {
        if (run != kind)
            flush();
        run = kind;
        word += text;
    };
    const QList<uint> points = label.toUcs4();
    // Whether the last kept character was a letter or digit, which tells a sign minus from a
    // hyphen; dropped short vowels skip its update.
    bool afterAlnum = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        const char32_t previous = i > 0 ? points[i - 1] : 0;
        const char32_t next = i + 1 < points.size() ? points[i + 1] : 0;
        const bool alnum = isAsciiAlnum(c) || arabicDigit(c) >= 0 || (c >= 0x0621 && c <= 0x064A);
        if (isAsciiAlnum(c)) {
            add(Run::Latin, std::string(1, char(c)));
        } else if (const int digit = arabicDigit(c); digit >= 0) {
            add(Run::ArabicDigits, run == Run::ArabicDigits ? std::string() : std::string("ar"));
            word += char('0' + digit);
        } else if (c >= 0x0621 && c <= 0x064A) {
            // The table has one entry per point from 0x0621 to 0x064A, 42 in all; an empty entry
            // adds nothing but keeps the run Arabic.
            add(Run::Arabic, kArabic[c - 0x0621]);
        } else if (c >= 0x064B && c <= 0x0652) {
            continue; // the short vowels: the letters name the word
        } else if ((c == u'<' || c == u'>') && next == u'=') {
            flush();
            words.push_back(c == u'<' ? "le" : "ge");
            ++i;
        } else if (c == u'<' && next == u'>') {
            flush();
            words.push_back("ne");
            ++i;
        } else if (c == u'.' && (isDigit(previous) || isDigit(next))) {
            // The point joins the current run, or starts a Latin one if there is none: ".5" gives
            // p5 and "2.5" gives 2p5.
            add(run == Run::None ? Run::Latin : run, "p"); // a decimal point: 2.5 is 2p5
        } else if (c == u'-' && !afterAlnum) {
            // "-3" gives minus_3, while in "a-b" the hyphen follows a letter, falls to the next
            // branch and only splits the words: a_b.
            flush(); // a sign, not a hyphen between words or digits
            words.push_back("minus");
        } else if (c < 0x80) {
            // Any other ASCII sign, a blank included, ends the word; only the signs signWord knows
            // add a word of their own.
            flush();
            if (const char *sign = signWord(char16_t(c)))
                words.push_back(sign);
        } else {
            // a letter of another script: its Latin base letter, or its code
            const QString base = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
            if (!base.isEmpty() && base[0].unicode() < 0x80 && isAsciiAlnum(base[0].unicode())) {
                add(Run::Latin, std::string(1, char(base[0].unicode())));
            } else {
                flush();
                words.push_back("u" + QString::number(uint(c), 16).toStdString());
            }
        }
        afterAlnum = alnum;
    }
    flush();
    std::string name;
    for (const std::string &w : words)
        name += (name.empty() ? "" : "_") + w;
    // No word came out only when the label was empty or made of signs that have no word; a lone
    // blank then gives u20.
    if (!name.empty())
        return name;
    if (label.isEmpty())
        return "empty";
    // signs that name nothing of their own, as a blank or a lone point: their codes
    for (const uint c : points)
        name += (name.empty() ? "u" : "_u") + QString::number(c, 16).toStdString();
    return name;
}

QString spelled(const QString &text)
{
    // Each ASCII sign becomes a word padded with blanks, so of keeps it apart: "a1:" gives "a1
    // colon " and then a1_colon.
    static const QHash<char16_t, const char *> words = {
        {u' ', "space"},      {u'\t', "tab"},       {u'!', "bang"},      {u'"', "dquote"},
        {u'#', "hash"},       {u'$', "dollar"},     {u'%', "pct"},       {u'&', "amp"},
        {u'\'', "quote"},     {u'(', "open"},       {u')', "close"},     {u'*', "star"},
        {u'+', "plus"},       {u',', "comma"},      {u'-', "minus"},     {u'.', "dot"},
        {u'/', "slash"},      {u':', "colon"},      {u';', "semicolon"}, {u'<', "lt"},
        {u'=', "eq"},         {u'>', "gt"},         {u'?', "qm"},        {u'@', "at"},
        {u'[', "lbracket"},   {u'\\', "backslash"}, {u']', "rbracket"},  {u'^', "pow"},
        {u'_', "underscore"}, {u'`', "backtick"},   {u'{', "lbrace"},    {u'|', "bar"},
        {u'}', "rbrace"},     {u'~', "tilde"}};
    QString out;
    for (const QChar c : text) {
        if (const char *word = words.value(c.unicode())) {
            out += u' ';
            out += QLatin1String(word);
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string unique(const std::string &name, std::size_t index)
{
    // The set outlives each call and is cleared when index 0 starts an instantiation, so it relies
    // on each instantiation's cases being named in turn from index 0.
    static std::set<std::string> taken;
    if (index == 0)
        taken.clear();
    std::string named = name;
    // The first free form is taken: with x and x_2nd already used, a third x becomes x_3rd.
    for (int n = 2; !taken.insert(named).second; ++n)
        named = name + '_' + ordinal(n);
    return named;
}

QString label(const spreadsheet::Value &value)
{
    using Kind = spreadsheet::Value::Kind;
    switch (value.kind()) {
    case Kind::Empty:
        return QStringLiteral("empty");
    case Kind::Number:
        return label(value.asNumber());
    case Kind::Text:
        return value.asText().isEmpty() ? QStringLiteral("empty text")
                                        : QStringLiteral("text ") + value.asText();
    case Kind::Boolean:
        return value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Error:
        return QStringLiteral("error ") + value.asText();
    }
    return {};
}

QString label(double number)
{
    // Negative zero is checked for explicitly so it is named -0, apart from the 0 case; 15
    // significant digits print 0.1 + 0.2 as 0.3.
    return number == 0 && std::signbit(number) ? QStringLiteral("-0")
                                               : QString::number(number, 'g', 15);
}

} // namespace CaseName
