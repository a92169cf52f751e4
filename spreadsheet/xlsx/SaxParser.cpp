#include "spreadsheet/xlsx/SaxParser.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace spreadsheet::xlsx {

namespace {

class SyntaxOnly : public SaxParser
{
public:
    using SaxParser::SaxParser;

protected:
    void startElement(std::string_view, std::string_view, const char *, const Namespaces &,
                      const Attributes &) override
    {
    }
    void endElement(std::string_view, std::string_view) override {}
    void characters(const char *, int) override {}
};

} // namespace

Status SaxParser::checkWellFormed(const QByteArray &xml, const QString &partName)
{
    SyntaxOnly parser(partName);
    if (Status s = parser.feed(xml.constData(), xml.size()); !s)
        return s;
    return parser.finish();
}

bool SaxParser::Attributes::find(std::string_view name, std::string_view &value) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_data[5 * i + 1] == nullptr && local(i) == name) {
            value = this->value(i);
            return true;
        }
    }
    return false;
}

SaxParser::SaxParser(QString partName) : m_partName(std::move(partName))
{
    static xmlSAXHandler handler = [] {
        xmlSAXHandler h{};
        h.initialized = XML_SAX2_MAGIC;
        h.startElementNs = reinterpret_cast<startElementNsSAX2Func>(&SaxParser::onStart);
        h.endElementNs = reinterpret_cast<endElementNsSAX2Func>(&SaxParser::onEnd);
        h.characters = reinterpret_cast<charactersSAXFunc>(&SaxParser::onCharacters);
        h.ignorableWhitespace = h.characters;
        h.cdataBlock = h.characters;
        h.internalSubset = reinterpret_cast<internalSubsetSAXFunc>(&SaxParser::onDoctype);
        h.serror = reinterpret_cast<xmlStructuredErrorFunc>(&SaxParser::onError);
        return h;
    }();
    m_context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (m_context)
        xmlCtxtUseOptions(m_context, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    else
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": parser"));
}

SaxParser::~SaxParser()
{
    if (m_context)
        xmlFreeParserCtxt(m_context);
}

Status SaxParser::result()
{
    if (m_status && m_context && !m_context->wellFormed)
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": not well-formed"));
    return m_status;
}

Status SaxParser::feed(const char *data, qsizetype size)
{
    while (m_status && size > 0) {
        const int n = int(std::min<qsizetype>(size, 1 << 30));
        xmlParseChunk(m_context, data, n, 0);
        data += n;
        size -= n;
        if (!m_context->wellFormed)
            break;
    }
    return result();
}

Status SaxParser::finish()
{
    if (m_status)
        xmlParseChunk(m_context, nullptr, 0, 1);
    return result();
}

qint64 SaxParser::offset() const
{
    return qint64(xmlByteConsumed(m_context));
}

void SaxParser::fail(const QString &detail)
{
    if (m_status)
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": ") + detail);
    xmlStopParser(m_context);
}

void SaxParser::onStart(void *self, const unsigned char *local, const unsigned char *prefix,
                        const unsigned char *uri, int nbNamespaces,
                        const unsigned char **namespaces, int nbAttributes, int,
                        const unsigned char **attributes)
{
    auto *p = static_cast<SaxParser *>(self);
    if (p->failed())
        return;
    auto view = [](const unsigned char *s) {
        return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
    };
    p->startElement(view(local), view(prefix), reinterpret_cast<const char *>(uri),
                    Namespaces(nbNamespaces, namespaces), Attributes(nbAttributes, attributes));
}

void SaxParser::onEnd(void *self, const unsigned char *local, const unsigned char *prefix,
                      const unsigned char *)
{
    auto *p = static_cast<SaxParser *>(self);
    if (p->failed())
        return;
    p->endElement(reinterpret_cast<const char *>(local),
                  prefix ? std::string_view(reinterpret_cast<const char *>(prefix))
                         : std::string_view());
}

void SaxParser::onCharacters(void *self, const unsigned char *text, int length)
{
    auto *p = static_cast<SaxParser *>(self);
    if (!p->failed())
        p->characters(reinterpret_cast<const char *>(text), length);
}

void SaxParser::onDoctype(void *self, const unsigned char *, const unsigned char *,
                          const unsigned char *)
{
    static_cast<SaxParser *>(self)->fail(QStringLiteral("document type declaration"));
}

void SaxParser::onError(void *self, const void *error)
{
    auto *p = static_cast<SaxParser *>(self);
    const auto *e = static_cast<const xmlError *>(error);
    if (e && e->level >= XML_ERR_ERROR && p->m_status) {
        p->m_status = Status(ErrorCode::DamagedFile,
                             p->m_partName + QStringLiteral(": line %1: %2")
                                                 .arg(e->line)
                                                 .arg(QString::fromUtf8(e->message).trimmed()));
    }
}

} // namespace spreadsheet::xlsx
