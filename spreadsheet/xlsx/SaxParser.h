#pragma once

#include "spreadsheet/Error.h"

#include <QByteArray>
#include <string_view>

struct _xmlParserCtxt;

namespace spreadsheet::xlsx {

// A libxml2 SAX2 push parser fed chunk by chunk: parts of any size are read in one pass without
// a document tree. Subclasses get the events. A document type declaration is refused: package
// parts have none, and refusing it rules out entity expansion attacks.
class SaxParser
{
public:
    // The attributes of a start tag as libxml2 hands them over: no copies.
    class Attributes
    {
    public:
        Attributes(int count, const unsigned char **data) : m_count(count), m_data(data) {}
        int count() const { return m_count; }
        std::string_view local(int i) const { return view(m_data[5 * i]); }
        std::string_view prefix(int i) const { return view(m_data[5 * i + 1]); }
        std::string_view uri(int i) const { return view(m_data[5 * i + 2]); }
        std::string_view value(int i) const
        {
            return {reinterpret_cast<const char *>(m_data[5 * i + 3]),
                    size_t(m_data[5 * i + 4] - m_data[5 * i + 3])};
        }
        // The value of the unprefixed attribute `name`, or nullopt-like empty with found=false.
        bool find(std::string_view name, std::string_view &value) const;

    private:
        static std::string_view view(const unsigned char *s)
        {
            return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
        }
        int m_count;
        const unsigned char **m_data;
    };

    // Namespace declarations of a start tag: prefix (empty for the default) and URI pairs.
    class Namespaces
    {
    public:
        Namespaces(int count, const unsigned char **data) : m_count(count), m_data(data) {}
        int count() const { return m_count; }
        std::string_view prefix(int i) const { return view(m_data[2 * i]); }
        std::string_view uri(int i) const { return view(m_data[2 * i + 1]); }

    private:
        static std::string_view view(const unsigned char *s)
        {
            return s ? std::string_view(reinterpret_cast<const char *>(s)) : std::string_view();
        }
        int m_count;
        const unsigned char **m_data;
    };

    explicit SaxParser(QString partName);
    virtual ~SaxParser();
    SaxParser(const SaxParser &) = delete;
    SaxParser &operator=(const SaxParser &) = delete;

    Status feed(const char *data, qsizetype size);
    // Ends the document; DamagedFile when it is not well-formed or a handler refused it.
    Status finish();

    const QString &partName() const { return m_partName; }

    // DamagedFile unless the bytes are a well-formed document by the same strict rules.
    static Status checkWellFormed(const QByteArray &xml, const QString &partName);

protected:
    // uri is the element's namespace (nullptr for none); left as a pointer, since most
    // handlers never look at it.
    virtual void startElement(std::string_view local, std::string_view prefix, const char *uri,
                              const Namespaces &namespaces, const Attributes &attributes) = 0;
    virtual void endElement(std::string_view local, std::string_view prefix) = 0;
    virtual void characters(const char *text, int length) = 0;

    // Bytes of the document consumed so far: inside startElement the position of the '>' (or
    // of the '/' of "/>") of the tag, inside endElement the position just after the end tag.
    qint64 offset() const;
    // Stops parsing; the part counts as damaged.
    void fail(const QString &detail);
    bool failed() const { return !m_status.ok(); }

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
    Status result();

    QString m_partName;
    _xmlParserCtxt *m_context = nullptr;
    Status m_status;
};

} // namespace spreadsheet::xlsx
