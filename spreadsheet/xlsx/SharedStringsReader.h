#pragma once

#include "spreadsheet/xlsx/RichTextMarkup.h"
#include "spreadsheet/xlsx/SaxParser.h"

#include <string>
#include <vector>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::xlsx {

class Package;

// Reads the shared string table in one pass: each entry's text (the runs of a rich text joined,
// phonetic guides left out) goes into the workbook's string pool once, so that worksheet cells
// only map an index. Rich entries keep their markup in the package for writing back, each an
// entry of the pool of its own: a cell written later with the same text is a plain text.
class SharedStringsReader : public SaxParser
{
public:
    SharedStringsReader(QString partName, StringPool &strings, Package &package,
                        std::vector<quint32> &poolIndexes);

protected:
    void startElement(Name local, Name prefix, const char *uri, const Namespaces &namespaces,
                      const Attributes &attributes) override;
    void endElement(Name local, Name prefix) override;
    void characters(const char *text, int length) override;

private:
    StringPool &m_strings;
    Package &m_package;
    std::vector<quint32> &m_poolIndexes;
    QByteArray m_mainNamespace;
    int m_depth = 0;
    bool m_inItem = false;
    bool m_rich = false;
    bool m_capturing = false;
    bool m_inPhonetic = false;
    std::string m_text;
    RichTextMarkup m_markup;
};

} // namespace spreadsheet::xlsx
