/*
 * Reads the shared string table as SAX events, with m_depth tracking nesting: depth 1 is the root,
 * depth 2 each item, and anything deeper is the item's content. Inside an si item, the text of t
 * elements outside rPh is gathered, decoded at the item's end, and either interned or stored with
 * its markup as a rich text. m_markup records everything under the item. One pool index is pushed
 * for each depth-2 si element, so a position in m_poolIndexes is that item's table index.
 */
#include "spreadsheet/xlsx/SharedStringsReader.h"

#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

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
        // The root's namespace is handed to each item's markup recording.
        m_mainNamespace = QByteArray(uri.data(), qsizetype(uri.size()));
        return;
    }
    if (m_depth == 2) {
        // An element at depth 2 other than si is skipped entirely and gets no pool index.
        m_inItem = local == "si";
        m_rich = false;
        m_text.clear();
        m_markup.begin(
            std::string_view(m_mainNamespace.constData(), size_t(m_mainNamespace.size())));
        return;
    }
    if (!m_inItem)
        return;
    // A direct child of the item other than t makes the entry rich, so only an item holding just t
    // elements stays plain.
    if (m_depth == 3 && local != "t")
        m_rich = true;
    if (local == "rPh")
        m_inPhonetic = true;
    else if (local == "t" && !m_inPhonetic)
        m_capturing = true;

    m_markup.start(local, prefix, uri, namespaces, attributes);
}

void SharedStringsReader::endElement(Name local, Name)
{
    if (m_depth == 2 && m_inItem) {
        QString text = XmlText::decodeCellText(m_text);
        // A rich entry gets its own pool entry through addRichText, while a plain one is interned
        // and may share an entry.
        m_poolIndexes.push_back(m_rich ? m_package.addRichText(m_strings, text, m_markup.bytes())
                                       : m_strings.intern(text));
        m_inItem = false;
    } else if (m_depth > 2 && m_inItem) {
        if (local == "rPh")
            m_inPhonetic = false;
        else if (local == "t")
            m_capturing = false;
        m_markup.end();
    }
    --m_depth;
}

void SharedStringsReader::characters(const char *text, int length)
{
    // Text directly inside si, between its children, is ignored.
    if (!m_inItem || m_depth < 3)
        return;
    if (m_capturing)
        m_text.append(text, size_t(length));
    // The markup gets all text, phonetic text included, so that a rich entry is written back
    // whole.
    m_markup.text(std::string_view(text, size_t(length)));
}

} // namespace spreadsheet::xlsx
