#pragma once

// Small pieces of XML handling that the worksheet reader's parts share.
#include <QByteArray>
#include <charconv>
#include <string_view>

namespace spreadsheet::xlsx::xmlbits {

// Without XML blanks at either end.
inline std::string_view trimmed(std::string_view s)
{
    if (!s.empty() && s.front() > ' ' && s.back() > ' ')
        return s;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

template <typename T> bool parseUnsigned(std::string_view s, T &out)
{
    s = trimmed(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "prefix:local", or "local" without a prefix.
inline void appendQualified(QByteArray &out, std::string_view prefix, std::string_view local)
{
    if (!prefix.empty()) {
        out.append(prefix.data(), qsizetype(prefix.size()));
        out.append(':');
    }
    out.append(local.data(), qsizetype(local.size()));
}

inline QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace spreadsheet::xlsx::xmlbits
