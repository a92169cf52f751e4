#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::xlsx {

// What a read package keeps so that a save writes back every part the program does not change:
// the bytes of every part, and of each worksheet the XML around its cell data.
class Package
{
public:
    enum class Role
    {
        Verbatim,              // written back byte for byte
        ContentTypes,          // edited when parts come or go
        Workbook,              // always edited: recalculation on load, sheet names
        WorkbookRelationships, // edited when parts come or go
        Worksheet,             // rebuilt around new cell data
        SharedStrings,         // rebuilt from the cells
        CalcChain,             // dropped: it may name cells that no longer hold formulas
        CoreProperties,        // edited: the modification date
    };

    struct Part
    {
        QString name; // the zip entry, e.g. "xl/styles.xml"
        Role role = Role::Verbatim;
        QByteArray bytes; // empty for worksheets and shared strings
        int sheet = -1;   // for a worksheet: its position - 1
    };

    // A row's attributes other than its number and spans (height, style, hidden...), as read;
    // for a run of rows alike, rows row to row + count - 1 (LibreOffice writes them on every row).
    struct RowFormat
    {
        int row = 0;
        QByteArray attributes; // ` ht="20" customHeight="1"`, escaped
        int count = 1;
        int last() const { return row + count - 1; }
    };

    struct Sheet
    {
        QString partName;
        QString relationshipId; // of the <sheet> element in workbook.xml
        QString name;           // as read, to notice a rename
        bool rightToLeft = false;
        QByteArray head;   // the part up to the sheetData start tag
        QByteArray tail;   // the part after the sheetData end tag
        QByteArray prefix; // namespace prefix of sheetData with its colon, usually empty
        // Byte ranges in head of the dimension and first sheetView start tags ([start, end), -1
        // when absent), and where a sheetViews element goes when there is none.
        qsizetype dimensionStart = -1, dimensionEnd = -1;
        qsizetype sheetViewStart = -1, sheetViewEnd = -1;
        qsizetype sheetViewsAt = -1;
        bool sheetViewSelfClosing = false;
        QByteArray dimensionName;                                           // qualified name
        QByteArray sheetViewName;                                           // qualified name
        std::vector<std::pair<QByteArray, QByteArray>> sheetViewAttributes; // qualified name, value
        std::vector<RowFormat> rowFormats; // runs in ascending order
        // Shared formulas: master cell of each group (keyed row << 16 | column). A member, which
        // names its group in its element, loses its formula when the master lost its own.
        QHash<int, quint64> sharedMasters;
        // Rich inline strings: the markup of each (the content of its <is>) and the entry of
        // the string pool its cells hold.
        QHash<QByteArray, quint32> richInline;
    };

    std::vector<Part> &parts() { return m_parts; }
    const std::vector<Part> &parts() const { return m_parts; }
    std::vector<Sheet> &sheets() { return m_sheets; }
    const std::vector<Sheet> &sheets() const { return m_sheets; }

    // Rich texts (runs with fonts, phonetic guides) read from shared or inline strings, by
    // string pool index: the content of the <si> they are written back as, while a cell still
    // holds that entry. Each has an entry of the pool of its own (StringPool::add).
    const QHash<quint32, QByteArray> &richTexts() const { return m_richTexts; }
    void setRichText(quint32 poolIndex, QByteArray content);
    // The pool entry of a rich text; the same one for the same markup.
    quint32 addRichText(StringPool &strings, const QString &text, const QByteArray &content);

    // The spreadsheetml namespace of the package (transitional or strict) and the common start
    // of its relationship types, for parts and relationships the writer adds.
    const QByteArray &mainNamespace() const { return m_mainNamespace; }
    void setMainNamespace(QByteArray ns) { m_mainNamespace = std::move(ns); }
    const QString &relationshipBase() const { return m_relationshipBase; }
    void setRelationshipBase(QString base) { m_relationshipBase = std::move(base); }

    const Part *findPart(Role role) const;
    // The part of that name; the same name in other case when there is none exactly so.
    const Part *findPart(const QString &name) const;
    bool hasPart(const QString &name) const { return findPart(name) != nullptr; }

    // A package holding no worksheet yet: content types, relationships, workbook, styles.
    static Package skeleton();

private:
    std::vector<Part> m_parts;
    std::vector<Sheet> m_sheets;
    QHash<quint32, QByteArray> m_richTexts;
    QHash<QByteArray, quint32> m_richIndexes; // markup -> pool index
    QByteArray m_mainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    QString m_relationshipBase =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
};

} // namespace spreadsheet::xlsx
