#pragma once

#include "spreadsheet/xlsx/SaxParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace spreadsheet::xlsx {

// Cell data in the plain form spreadsheet programs write (rows of cells with attributes and
// values, nothing else), read at the byte level: several times faster than libxml2. A row is
// scanned whole into a list of events before anything is done with it, so that a row that
// proves not plain is left untouched to libxml2, which reads on from its start.
class RowScanner
{
public:
    enum class Scan
    {
        Row,     // a whole row was read
        More,    // the row goes on beyond the bytes at hand
        Unusual, // something the scanner leaves to libxml2
        End      // the end of the cell data
    };
    struct Event
    {
        enum Kind : quint8
        {
            StartRow,
            EndRow,
            StartCell,
            EndCell,
            StartValue,
            EndValue,
            Text
        } kind;
        int first = 0; // the first of its attributes
        int count = 0; // attributes, or the text's length
        const char *text = nullptr;
    };

    // A namespace prefix declared on the worksheet: attributes with it are plain.
    void declarePrefix(QByteArrayView prefix);

    // One row and its cells from `at`, or the end tag of the cell data; `at` moves past them
    // when the scan gives Row or End.
    Scan scan(const char *&at, const char *end);

    // The events of the row scanned last; they point into the scanned bytes.
    const std::vector<Event> &events() const { return m_events; }
    // A start event's attributes as libxml2 hands them over: names interned, values in place.
    SaxParser::Attributes attributes(const Event &e) const
    {
        return SaxParser::Attributes(e.count, m_slots.data() + 5 * e.first);
    }

private:
    Scan scanAttributes(const char *&at, const char *end, Event::Kind kind, bool &selfClosing);
    const unsigned char *internName(const char *begin, const char *end);

    std::vector<QByteArray> m_prefixes;         // declared on the worksheet
    std::vector<QByteArray> m_names;            // attribute names and prefixes, NUL-terminated
    std::vector<Event> m_events;                // the row being scanned
    std::vector<const unsigned char *> m_slots; // its attributes, five pointers each
};

} // namespace spreadsheet::xlsx
