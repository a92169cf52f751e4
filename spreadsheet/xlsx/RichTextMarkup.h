#pragma once

#include "spreadsheet/xlsx/SaxParser.h"

#include <QByteArray>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

// The markup of a rich text (the content of a shared string's <si> or of an inline string's
// <is>: runs with their properties, phonetic guides) rebuilt from parser events, to be written
// back as a shared string's content. Elements of the main namespace go unprefixed, as the new
// table declares it the default; any other keeps its prefix with the declarations it needs.
class RichTextMarkup
{
public:
    // A new text, inside an element of the main namespace.
    void begin(std::string_view mainNamespace);
    void start(std::string_view local, std::string_view prefix, std::string_view uri,
               const SaxParser::Namespaces &namespaces, const SaxParser::Attributes &attributes);
    void end();
    // Character data; none outside the text's elements (the blanks between runs).
    void text(std::string_view text);
    const QByteArray &bytes() const { return m_markup; }

private:
    void closeTag();
    void declare(std::string_view prefix, std::string_view uri);

    QByteArray m_mainNamespace;
    QByteArray m_markup;
    std::vector<QByteArray> m_open;              // qualified names of the open elements
    std::vector<std::string_view> m_tagPrefixes; // prefixes declared in the tag being written
    bool m_tagOpen = false; // the markup ends in a start tag still without its '>'
};

} // namespace spreadsheet::xlsx
