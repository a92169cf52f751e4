/*
 * Wraps libxml2's SAX2 parser in two modes: in pull mode parse() lets libxml2 read from a Source
 * through onRead, and in push mode feed() hands it chunks until finish() ends the document. A
 * single static handler table sends libxml2's callbacks, with this object as user data, through
 * static trampolines to the virtual startElement, endElement and characters. Once m_status holds a
 * failure, the trampolines forward nothing more. Errors and a document type declaration are
 * recorded in m_status, and result() reports a context that lost well-formedness as DamagedFile.
 * The context is made on first use and freed by the destructor or by the next parse().
 */
#include "spreadsheet/xlsx/SaxParser.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace spreadsheet::xlsx {

namespace {

// Ignores every event, so that only libxml2's own checks and the refusal of a document type
// declaration decide the outcome.
class SyntaxOnly : public SaxParser
{
public:
    using SaxParser::SaxParser;

protected:
    void startElement(Name, Name, const char *, const Namespaces &, const Attributes &) override {}
    void endElement(Name, Name) override {}
    void characters(const char *, int) override {}
};

} // namespace

Status SaxParser::checkWellFormed(const QByteArray &xml, const QString &partName)
{
    // The whole buffer goes in one feed; a failure there returns at once without calling finish().
    SyntaxOnly parser(partName);
    if (Status s = parser.feed(xml.constData(), xml.size()); !s)
        return s;
    return parser.finish();
}

bool SaxParser::Attributes::find(std::string_view name, std::string_view &value) const
{
    // A linear search in which the first match wins; an attribute counts as unprefixed only when
    // libxml2 gave no prefix pointer at all.
    for (int i = 0; i < m_count; ++i) {
        if (m_data[5 * i + 1] == nullptr && local(i) == name) {
            value = this->value(i);
            return true;
        }
    }
    return false;
}

SaxParser::SaxParser(QString partName) : m_partName(std::move(partName)) {}

SaxParser::~SaxParser()
{
    if (m_context)
        xmlFreeParserCtxt(m_context);
}

bool SaxParser::start(bool pull)
{
    // Built once, on the first call, and shared by every parser. XML_SAX2_MAGIC makes libxml2 call
    // the namespace-aware start and end callbacks. Ignorable whitespace and CDATA blocks reuse the
    // characters callback, so subclasses see all of them as plain text.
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
    xmlSAXHandler *h = &handler;
    // Pull mode gives libxml2 onRead and onClose, with this object as both user data and I/O
    // context; push mode starts with no initial chunk.
    m_context = pull ? xmlCreateIOParserCtxt(h, this, &SaxParser::onRead, &SaxParser::onClose, this,
                                             XML_CHAR_ENCODING_NONE)
                     : xmlCreatePushParserCtxt(h, this, nullptr, 0, nullptr);
    if (!m_context) {
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": parser"));
        return false;
    }
    // NONET keeps libxml2 from fetching anything over the network; NOCDATA has it deliver CDATA
    // sections as text.
    xmlCtxtUseOptions(m_context, XML_PARSE_NONET | XML_PARSE_NOCDATA);
    return true;
}

Status SaxParser::result()
{
    // Only a status that is still ok is replaced, so a handler's failure or libxml2's own error
    // message stays the one reported.
    if (m_status && m_context && !m_context->wellFormed)
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": not well-formed"));
    return m_status;
}

Status SaxParser::parse(const Source &source)
{
    if (m_context) {
        // Only after stop(): a new document from here on.
        xmlFreeParserCtxt(m_context);
        m_context = nullptr;
    }
    m_stopped = false;
    // A parser that has already failed does not parse again; a failed start() has set m_status
    // itself.
    if (!m_status || !start(true))
        return m_status;
    // m_source is only set while xmlParseDocument runs; outside it onRead refuses to read.
    m_source = &source;
    xmlParseDocument(m_context);
    m_source = nullptr;
    if (m_sourceFailed && m_status)
        m_status = Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": unreadable"));
    // After a deliberate stop() the cut-off document is not judged for well-formedness, so the
    // status comes back as the handlers left it.
    return m_stopped ? m_status : result();
}

void SaxParser::stop()
{
    m_stopped = true;
    if (m_context)
        xmlStopParser(m_context);
}

int SaxParser::onRead(void *self, char *buffer, int length)
{
    auto *p = static_cast<SaxParser *>(self);
    // Returning -1 makes libxml2 treat the input as failed, which ends the parse.
    if (!p->m_source || p->failed())
        return -1;
    const qsizetype n = (*p->m_source)(buffer, length);
    if (n < 0) {
        p->m_sourceFailed = true;
        return -1;
    }
    // Inside a read a failure must not stop the parser (it would let go of the buffer it is
    // filling): the read fails instead. A NUL byte fails it too: libxml2's reading mode takes
    // one for the end of the input and would let whatever follows the root pass.
    p->m_reading = true;
    if (n > 0 && std::memchr(buffer, 0, size_t(n)))
        p->fail(QStringLiteral("NUL byte"));
    else if (n > 0)
        p->received(buffer, n);
    p->m_reading = false;
    // A failure raised by received() or by the NUL check turns this read into -1.
    return p->failed() ? -1 : int(n);
}

int SaxParser::onClose(void *)
{
    // Nothing to release: the source belongs to the caller.
    return 0;
}

void SaxParser::received(const char *, qsizetype) {}

Status SaxParser::feed(const char *data, qsizetype size)
{
    // The push context is made on the first feed.
    if (!m_context && m_status && !start(false))
        return m_status;
    while (m_status && size > 0) {
        // xmlParseChunk takes an int size, so input is split into chunks of at most 1 GiB; a 3 GiB
        // buffer goes in as three chunks of 2^30 bytes. received() sees each chunk before libxml2
        // does, and a failure there stops the loop before that chunk is parsed.
        const int n = int(std::min<qsizetype>(size, 1 << 30));
        received(data, n);
        if (!m_status)
            break;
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
    if (!m_context && m_status && !start(false))
        return m_status;
    // The terminate flag lets libxml2 report a document that ends early. Calling finish() without
    // any feed still makes a context, so empty input is reported as such.
    if (m_status)
        xmlParseChunk(m_context, nullptr, 0, 1);
    return result();
}

qint64 SaxParser::offset() const
{
    return qint64(xmlByteConsumed(m_context));
}

std::string_view SaxParser::unparsed() const
{
    // A view into libxml2's input buffer that is valid only until the parser moves on or is freed;
    // it is empty when the pointers are missing or reversed.
    const xmlParserInputPtr in = m_context->input;
    if (!in || !in->cur || !in->end || in->end < in->cur)
        return {};
    return {reinterpret_cast<const char *>(in->cur), size_t(in->end - in->cur)};
}

bool SaxParser::converted() const
{
    const xmlParserInputPtr in = m_context->input;
    // An encoder on the input buffer means libxml2 is converting the bytes from some other
    // encoding.
    return in && in->buf && in->buf->encoder;
}

void SaxParser::fail(const QString &detail)
{
    // Once a failure is recorded, an ok Status goes to the other overload, which keeps the first
    // failure but still stops the parser.
    fail(m_status ? Status(ErrorCode::DamagedFile, m_partName + QLatin1String(": ") + detail)
                  : Status());
}

void SaxParser::fail(Status status)
{
    if (m_status)
        m_status = std::move(status);
    // Inside onRead the parser is not stopped, because onRead fails the read instead.
    if (m_context && !m_reading)
        xmlStopParser(m_context);
}

void SaxParser::onStart(void *self, const unsigned char *local, const unsigned char *prefix,
                        const unsigned char *uri, int nbNamespaces,
                        const unsigned char **namespaces, int nbAttributes, int,
                        const unsigned char **attributes)
{
    auto *p = static_cast<SaxParser *>(self);
    // nbDefaulted is ignored. The attribute array holds five pointers per attribute, in the order
    // Attributes reads them: local name, prefix, URI, start of the value and end of the value.
    if (!p->failed())
        p->startElement(Name(local), Name(prefix), reinterpret_cast<const char *>(uri),
                        Namespaces(nbNamespaces, namespaces), Attributes(nbAttributes, attributes));
}

void SaxParser::onEnd(void *self, const unsigned char *local, const unsigned char *prefix,
                      const unsigned char *)
{
    auto *p = static_cast<SaxParser *>(self);
    if (!p->failed())
        p->endElement(Name(local), Name(prefix));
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
    // libxml2 reports any DOCTYPE through the internal subset callback, so every declaration fails
    // the part.
    static_cast<SaxParser *>(self)->fail(QStringLiteral("document type declaration"));
}

void SaxParser::onError(void *self, const void *error)
{
    auto *p = static_cast<SaxParser *>(self);
    const auto *e = static_cast<const xmlError *>(error);
    // Warnings are ignored. An error replaces only a status that is still ok; the line number and
    // the trimmed message go into the text. Whether parsing goes on is left to libxml2, and
    // result() then checks wellFormed.
    if (e && e->level >= XML_ERR_ERROR && p->m_status) {
        p->m_status = Status(ErrorCode::DamagedFile,
                             p->m_partName + QStringLiteral(": line %1: %2")
                                                 .arg(e->line)
                                                 .arg(QString::fromUtf8(e->message).trimmed()));
    }
}

} // namespace spreadsheet::xlsx
