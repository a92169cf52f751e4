#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace spreadsheet::xlsx {

// Escaping between cell texts and the bytes of package XML.
namespace XmlText {
// Element content: & < > escaped; a carriage return as a character reference, since a
// parser turns a literal one into a line feed.
void appendEscaped(QByteArray &out, std::string_view text);
// An attribute value in double quotes: & < " escaped, and tab, line feed and carriage return
// as references so that attribute normalisation keeps them.
void appendAttribute(QByteArray &out, std::string_view value);

// A cell text as spreadsheet files carry it: XML-escaped UTF-8, where characters that XML
// cannot hold (controls other than tab and line feed, a carriage return, U+FFFE, U+FFFF, a
// lone surrogate) are written _xHHHH_, and an underscore that would start such a sequence
// literally is written _x005F_.
void appendCellText(QByteArray &out, QStringView text);
// Whether <t> needs xml:space="preserve" to keep the text as it is.
bool needsPreserve(QStringView text);
// The inverse of appendCellText after XML unescaping: UTF-8 with _xHHHH_ sequences.
QString decodeCellText(std::string_view utf8);
} // namespace XmlText

} // namespace spreadsheet::xlsx
