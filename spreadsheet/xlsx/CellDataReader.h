#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/xlsx/CellTextCache.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/RichTextMarkup.h"
#include "spreadsheet/xlsx/SaxParser.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::xlsx {

class CellStore;
class RowScanner;

// What the cell data of a worksheet part means: rows and their formats, cells with their
// values, styles and formulas. The cells go to the store, row formats and shared formulas to
// the package's sheet record. The events come from libxml2 or, a whole row at once, from the
// row scanner.
class CellDataReader
{
public:
    using Name = SaxParser::Name;
    using Attributes = SaxParser::Attributes;
    using Namespaces = SaxParser::Namespaces;

    CellDataReader(QString partName, StringPool &strings, const std::vector<quint32> &sharedStrings,
                   Package::Sheet &record, CellStore &store);

    // An element inside sheetData, at its depth in the part (3 for a row). False once the cell
    // data is refused: status() says why.
    bool start(int depth, Name local, Name prefix, const char *uri, const Namespaces &namespaces,
               const Attributes &attributes);
    bool end(int depth, Name local);
    void characters(const char *text, int length);
    // The row the scanner read last.
    bool replay(const RowScanner &row);

    const Status &status() const { return m_status; }

private:
    enum class CellType : quint8
    {
        Number,
        Shared,
        Boolean,
        Error,
        FormulaText,
        Inline,
        Date
    };

    bool startRow(const Namespaces &namespaces, const Attributes &attributes);
    bool repeatRow(const Attributes &attributes);
    void addRowFormat(int row);
    bool enterRow(int row);
    bool startCell(const Attributes &attributes);
    void startValue();
    void startFormula(const Attributes &attributes);
    void startInline();
    quint32 inlineString();
    void endChild();
    bool endCell();
    bool fail(const QString &detail);

    QString m_partName;
    StringPool &m_strings;
    CellTextCache m_texts; // inline strings
    const std::vector<quint32> &m_sharedStrings;
    Package::Sheet &m_record;
    CellStore &m_store;
    Status m_status;

    int m_row = 0;
    int m_column = 0;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    quint32 m_style = 0;
    CellType m_type = CellType::Number;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_hasFormula = false;
    bool m_formulaHasText = false;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inFormula = false;
    bool m_inInline = false;
    bool m_inPhonetic = false;
    bool m_markingInline = false; // libxml2's inline string: its markup is kept, if rich
    bool m_richInline = false;
    std::string *m_capture = nullptr;
    std::string m_value;
    std::string m_inline;
    QByteArray m_formula;
    QByteArray m_lastBare; // the last element without a text, shared by the cells that repeat it
    QByteArray m_kept;     // a row's attributes that the writer gives back, being read
    QByteArray m_lastKept; // those of the row read last
    int m_formulaGroup = -1;
    bool m_formulaMaster = false;
    RichTextMarkup m_inlineMarkup;
};

inline void CellDataReader::characters(const char *text, int length)
{
    if (m_inFormula) {
        if (!m_formulaHasText) {
            m_formula.append('>');
            m_formulaHasText = true;
        }
        XmlText::appendEscaped(m_formula, std::string_view(text, size_t(length)));
    } else if (m_capture) {
        m_capture->append(text, size_t(length));
    }
    if (m_markingInline) [[unlikely]]
        m_inlineMarkup.text(std::string_view(text, size_t(length)));
}

} // namespace spreadsheet::xlsx
