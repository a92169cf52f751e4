#include "spreadsheet/xlsx/RichTextMarkup.h"

#include "spreadsheet/xlsx/XmlBits.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <algorithm>

namespace spreadsheet::xlsx {

using namespace xmlbits;

void RichTextMarkup::begin(std::string_view mainNamespace)
{
    if (QByteArrayView(mainNamespace.data(), qsizetype(mainNamespace.size())) != m_mainNamespace)
        m_mainNamespace = xmlbits::bytes(mainNamespace);
    m_markup.clear();
    m_open.clear();
    m_tagOpen = false;
}

void RichTextMarkup::closeTag()
{
    if (m_tagOpen) {
        m_markup.append('>');
        m_tagOpen = false;
    }
}

// A namespace declaration in the tag being written, once for each prefix.
void RichTextMarkup::declare(std::string_view prefix, std::string_view uri)
{
    if (std::find(m_tagPrefixes.begin(), m_tagPrefixes.end(), prefix) != m_tagPrefixes.end())
        return;
    m_tagPrefixes.push_back(prefix);
    m_markup.append(" xmlns");
    if (!prefix.empty()) {
        m_markup.append(':');
        m_markup.append(prefix.data(), qsizetype(prefix.size()));
    }
    m_markup.append("=\"");
    XmlText::appendAttribute(m_markup, uri);
    m_markup.append('"');
}

void RichTextMarkup::start(std::string_view local, std::string_view prefix, std::string_view uri,
                           const SaxParser::Namespaces &namespaces,
                           const SaxParser::Attributes &attributes)
{
    closeTag();
    const bool foreign = QByteArrayView(uri.data(), qsizetype(uri.size())) != m_mainNamespace;
    QByteArray name;
    appendQualified(name, foreign ? prefix : std::string_view(), local);
    m_markup.append('<');
    m_markup.append(name);
    m_open.push_back(std::move(name));
    m_tagPrefixes.clear();
    if (foreign && !uri.empty())
        declare(prefix, uri);
    // The default namespace is the main one in the new table: an element of the main namespace
    // declares none.
    for (int i = 0; i < namespaces.count(); ++i) {
        if (!namespaces.prefix(i).empty() || foreign)
            declare(namespaces.prefix(i), namespaces.uri(i));
    }
    // A prefixed attribute's namespace may have been declared on an element left behind.
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view p = attributes.prefix(i);
        if (!p.empty() && p != "xml")
            declare(p, attributes.uri(i));
    }
    for (int i = 0; i < attributes.count(); ++i) {
        m_markup.append(' ');
        appendQualified(m_markup, attributes.prefix(i), attributes.local(i));
        m_markup.append("=\"");
        XmlText::appendAttribute(m_markup, attributes.value(i));
        m_markup.append('"');
    }
    m_tagOpen = true; // closed by content, or as an empty element by the end tag
}

void RichTextMarkup::end()
{
    if (m_open.empty())
        return;
    if (m_tagOpen) {
        m_markup.append("/>");
        m_tagOpen = false;
    } else {
        m_markup.append("</");
        m_markup.append(m_open.back());
        m_markup.append('>');
    }
    m_open.pop_back();
}

void RichTextMarkup::text(std::string_view text)
{
    if (m_open.empty())
        return;
    closeTag();
    XmlText::appendEscaped(m_markup, text);
}

} // namespace spreadsheet::xlsx
