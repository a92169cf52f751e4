#pragma once

#include "spreadsheet/base/Error.h"

#include <QByteArray>
#include <cstring>
#include <functional>
#include <string_view>

struct _xmlParserCtxt;

namespace spreadsheet::xlsx {

// A libxml2 SAX2 push parser fed chunk by chunk: parts of any size are read in one pass without
// a document tree. Subclasses get the events. A document type declaration is refused: package
// parts have none, and refusing it rules out entity expansion attacks.
class SaxParser
{
public:
    // An element name or prefix as libxml2 hands it over: compared without measuring it first.
    class Name
    {
    public:
        explicit Name(const unsigned char *s) : m_s(reinterpret_cast<const char *>(s)) {}
        bool empty() const { return !m_s || !*m_s; }
        std::string_view view() const { return m_s ? std::string_view(m_s) : std::string_view(); }
        bool operator==(const char *literal) const
        {
            return std::strcmp(m_s ? m_s : "", literal) == 0;
        }

    private:
        const char *m_s;
    };

    // The attributes of a start tag as libxml2 hands them over: no copies.
    class Attributes
    {
    public:
        Attributes(int count, const unsigned char *const *data) : m_count(count), m_data(data) {}
        int count() const { return m_count; }
        std::string_view local(int i) const { return view(m_data[5 * i]); }
        std::string_view prefix(int i) const { return view(m_data[5 * i + 1]); }
        std::string_view uri(int i) const { return view(m_data[5 * i + 2]); }
        std::string_view value(int i) const
        {
            return {reinterpret_cast<const char *>(m_data[5 * i + 3]),
                    size_t(m_data[5 * i + 4] - m_data[5 * i + 3])};
        }
        // The letter of an unprefixed one-letter name, else 0: a cell's r, s and t found
        // without measuring a string.
        char letter(int i) const
        {
            const unsigned char *local = m_data[5 * i], *prefix = m_data[5 * i + 1];
            return (!prefix || !prefix[0]) && local && local[0] && !local[1] ? char(local[0]) : 0;
        }
        // The value of the unprefixed attribute `name`, or nullopt-like empty with found=false.
        bool find(std::string_view name, std::string_view &value) const;

    private:
        static std::string_view view(const unsigned char *s)
        {
            return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
        }
        int m_count;
        const unsigned char *const *m_data;
    };

    // Namespace declarations of a start tag: prefix (empty for the default) and URI pairs.
    class Namespaces
    {
    public:
        Namespaces(int count, const unsigned char *const *data) : m_count(count), m_data(data) {}
        int count() const { return m_count; }
        std::string_view prefix(int i) const { return view(m_data[2 * i]); }
        std::string_view uri(int i) const { return view(m_data[2 * i + 1]); }

    private:
        static std::string_view view(const unsigned char *s)
        {
            return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
        }
        int m_count;
        const unsigned char *const *m_data;
    };

    // Hands the parser up to `capacity` bytes: their count, 0 at the end, -1 on failure.
    using Source = std::function<qsizetype(char *buffer, qsizetype capacity)>;

    explicit SaxParser(QString partName);
    virtual ~SaxParser();
    SaxParser(const SaxParser &) = delete;
    SaxParser &operator=(const SaxParser &) = delete;

    // The whole document, pulled from source as the parser goes (libxml2's reading mode: less
    // work per token than pushing). DamagedFile when it is not well-formed, a handler refused
    // it, or the source failed.
    Status parse(const Source &source);
    // Or pushed chunk by chunk, then finish().
    Status feed(const char *data, qsizetype size);
    Status finish();

    const QString &partName() const { return m_partName; }

    // DamagedFile unless the bytes are a well-formed document by the same strict rules.
    static Status checkWellFormed(const QByteArray &xml, const QString &partName);

protected:
    // uri is the element's namespace (nullptr for none); left as a pointer, since most
    // handlers never look at it.
    virtual void startElement(Name local, Name prefix, const char *uri,
                              const Namespaces &namespaces, const Attributes &attributes) = 0;
    virtual void endElement(Name local, Name prefix) = 0;
    virtual void characters(const char *text, int length) = 0;

    // Every byte of the document, just before the parser gets it.
    virtual void received(const char *data, qsizetype size);

    // Bytes of the document consumed so far: inside startElement the position of the '>' (or
    // of the '/' of "/>") of the tag, inside endElement the position just after the end tag.
    qint64 offset() const;
    // The bytes the parser holds beyond the current position: received, not yet parsed.
    std::string_view unparsed() const;
    // Whether the document came in another encoding than UTF-8 (offsets then count its bytes,
    // while the events carry UTF-8).
    bool converted() const;
    // Stops parsing; the part counts as damaged.
    void fail(const QString &detail);
    // Stops parsing with a failure of the handler's own making (the first failure stays).
    void fail(Status status);
    // Stops parsing on purpose (take unparsed() first: the parser lets go of its buffer):
    // parse() returns what was found so far and may be called again for a new document.
    void stop();
    bool failed() const { return !m_status.ok(); }
    const Status &status() const { return m_status; }

private:
    static void onStart(void *self, const unsigned char *local, const unsigned char *prefix,
                        const unsigned char *uri, int nbNamespaces,
                        const unsigned char **namespaces, int nbAttributes, int nbDefaulted,
                        const unsigned char **attributes);
    static void onEnd(void *self, const unsigned char *local, const unsigned char *prefix,
                      const unsigned char *uri);
    static void onCharacters(void *self, const unsigned char *text, int length);
    static void onDoctype(void *self, const unsigned char *name, const unsigned char *externalId,
                          const unsigned char *systemId);
    static void onError(void *self, const void *error);
    static int onRead(void *self, char *buffer, int length);
    static int onClose(void *self);
    bool start(bool pull);
    Status result();

    QString m_partName;
    _xmlParserCtxt *m_context = nullptr;
    const Source *m_source = nullptr;
    bool m_sourceFailed = false;
    bool m_stopped = false;
    bool m_reading = false;
    Status m_status;
};

} // namespace spreadsheet::xlsx
