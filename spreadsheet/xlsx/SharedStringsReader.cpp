#include "spreadsheet/xlsx/SharedStringsReader.h"

#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

namespace {

void appendView(QByteArray &out, std::string_view s)
{
    out.append(s.data(), qsizetype(s.size()));
}

} // namespace

SharedStringsReader::SharedStringsReader(QString partName, StringPool &strings, Package &package,
                                         std::vector<quint32> &poolIndexes)
    : SaxParser(std::move(partName)), m_strings(strings), m_package(package),
      m_poolIndexes(poolIndexes)
{
}

void SharedStringsReader::startElement(Name localName, Name prefixName, const char *uriText,
                                       const Namespaces &namespaces, const Attributes &attributes)
{
    const std::string_view uri = uriText ? std::string_view(uriText) : std::string_view();
    const std::string_view local = localName.view();
    const std::string_view prefix = prefixName.view();
    ++m_depth;
    if (m_depth == 1) {
        if (local != "sst")
            fail(QStringLiteral("not a shared string table"));
        m_mainNamespace = QByteArray(uri.data(), qsizetype(uri.size()));
        return;
    }
    if (m_depth == 2) {
        m_inItem = local == "si";
        m_rich = false;
        m_open.clear();
        m_text.clear();
        m_markup.clear();
        return;
    }
    if (!m_inItem)
        return;
    if (m_depth == 3 && local != "t")
        m_rich = true;
    if (local == "rPh")
        m_inPhonetic = true;
    else if (local == "t" && !m_inPhonetic)
        m_capturing = true;

    // The markup of the entry, for writing back a rich text as it came; elements of the main
    // namespace go unprefixed into the new table, any other keeps its prefix and declaration.
    closeTag();
    const bool foreign = QByteArrayView(uri.data(), qsizetype(uri.size())) != m_mainNamespace;
    QByteArray name;
    if (foreign && !prefix.empty()) {
        appendView(name, prefix);
        name.append(':');
    }
    appendView(name, local);
    m_markup.append('<');
    m_markup.append(name);
    m_open.push_back(name);
    if (foreign && !uri.empty()) {
        m_markup.append(" xmlns");
        if (!prefix.empty()) {
            m_markup.append(':');
            appendView(m_markup, prefix);
        }
        m_markup.append("=\"");
        XmlText::appendAttribute(m_markup, uri);
        m_markup.append('"');
    }
    for (int i = 0; i < namespaces.count(); ++i) {
        if (namespaces.prefix(i) == prefix)
            continue;
        m_markup.append(" xmlns");
        if (!namespaces.prefix(i).empty()) {
            m_markup.append(':');
            appendView(m_markup, namespaces.prefix(i));
        }
        m_markup.append("=\"");
        XmlText::appendAttribute(m_markup, namespaces.uri(i));
        m_markup.append('"');
    }
    for (int i = 0; i < attributes.count(); ++i) {
        m_markup.append(' ');
        if (!attributes.prefix(i).empty()) {
            appendView(m_markup, attributes.prefix(i));
            m_markup.append(':');
        }
        appendView(m_markup, attributes.local(i));
        m_markup.append("=\"");
        XmlText::appendAttribute(m_markup, attributes.value(i));
        m_markup.append('"');
    }
    m_tagOpen = true; // closed by content, or as an empty element by the end tag
}

void SharedStringsReader::endElement(Name local, Name)
{
    if (m_depth == 2 && m_inItem) {
        const quint32 index = m_strings.intern(XmlText::decodeCellText(m_text));
        m_poolIndexes.push_back(index);
        if (m_rich && !m_package.richTexts().contains(index))
            m_package.setRichText(index, m_markup);
        m_inItem = false;
    } else if (m_depth > 2 && m_inItem) {
        if (local == "rPh")
            m_inPhonetic = false;
        else if (local == "t")
            m_capturing = false;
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
    --m_depth;
}

void SharedStringsReader::closeTag()
{
    if (m_tagOpen) {
        m_markup.append('>');
        m_tagOpen = false;
    }
}

void SharedStringsReader::characters(const char *text, int length)
{
    if (!m_inItem || m_depth < 3)
        return;
    if (m_capturing)
        m_text.append(text, size_t(length));
    closeTag();
    XmlText::appendEscaped(m_markup, std::string_view(text, size_t(length)));
}

} // namespace spreadsheet::xlsx
