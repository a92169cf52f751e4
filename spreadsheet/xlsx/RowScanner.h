#pragma once

#include "spreadsheet/xlsx/SaxParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

// Cell data in the forms spreadsheet programs write (rows of cells with attributes, values,
// formulas and plain inline strings; UTF-8 text with character and predefined entity
// references), read at the byte level: several times faster than libxml2. A row is scanned
// whole into a list of events before anything is done with it, so that a row that proves
// unusual is left untouched to libxml2, which reads on from its start.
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
            StartFormula,
            EndFormula,
            StartInline, // <is>
            EndInline,
            StartInlineText, // <t> of an inline string
            EndInlineText,
            Text
        } kind;
        int first = 0; // the first of its attributes; a decoded text's offset while scanning
        int count = 0; // attributes, or the text's length
        const char *text = nullptr; // the text's bytes, decoded
        // A row start tag that is the one of the row before but for the row number.
        bool repeated = false;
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
    Scan scanCellChildren(const char *&at, const char *end);
    Scan scanInline(const char *&at, const char *end);
    Scan scanText(const char *&at, const char *end, std::string_view endName);
    Scan rowDone(const char *&at, const char *p);
    void readRowTag(const char *begin, const char *end);
    bool repeatedRowTag(const char *&at, const char *end, bool &selfClosing);
    const unsigned char *internName(const char *begin, const char *end, int &hint);

    std::vector<QByteArray> m_prefixes;         // declared on the worksheet
    std::vector<QByteArray> m_names;            // attribute names and prefixes, NUL-terminated
    std::vector<Event> m_events;                // the row being scanned
    std::vector<const unsigned char *> m_slots; // its attributes, five pointers each
    std::string m_decoded;                      // its texts that held references, decoded
    // A row's start tag after "<row", in two parts around its row number if it has one.
    struct RowTag
    {
        std::string before, after;
        const unsigned char *numberName = nullptr; // the interned "r", when there is a number
    };
    RowTag m_rowTag, m_lastRowTag; // the row being scanned, if read attribute by attribute
    bool m_rowTagRead = false;
    // Where the prefix and the name of a tag's attributes were found last, by the kind of tag
    // and the attribute's place in it.
    static constexpr int kHintedPlaces = 12;
    int m_nameHints[Event::Text + 1][kHintedPlaces][2] = {};
};

} // namespace spreadsheet::xlsx
