/*
 * Keeps rich-text markup by pool index, with a reverse map by markup so that equal markup shares
 * one pool entry. Looks up parts by role or by zip name, and builds the minimal package a new
 * workbook is saved from. The skeleton holds seven parts whose XML is fixed text, except for the
 * application name and the creation time, which are filled in on each call.
 */
#include "spreadsheet/xlsx/Package.h"

#include "spreadsheet/base/ProducerName.h"
#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <QDateTime>

namespace spreadsheet::xlsx {

void Package::setRichText(quint32 poolIndex, QByteArray content)
{
    // Both maps are written so that addRichText can find the entry again; if two indexes are given
    // the same markup, the reverse map keeps the later one while both stay in m_richTexts.
    m_richIndexes.insert(content, poolIndex);
    m_richTexts.insert(poolIndex, std::move(content));
}

quint32 Package::addRichText(StringPool &strings, const QString &text, const QByteArray &content)
{
    // Identical markup reuses its entry and adds nothing to the pool; only markup not seen before
    // takes a fresh entry through strings.add.
    const auto it = m_richIndexes.constFind(content);
    if (it != m_richIndexes.cend())
        return it.value();
    const quint32 index = strings.add(text);
    setRichText(index, content);
    return index;
}

const Package::Part *Package::findPart(Role role) const
{
    // Returns the first part with that role in list order; for a role held by many parts, such as
    // Verbatim, that is whichever comes first.
    for (const Part &p : m_parts) {
        if (p.role == role)
            return &p;
    }
    return nullptr;
}

const Package::Part *Package::findPart(const QString &name) const
{
    // An exact match wins wherever it lies, and otherwise the first case-insensitive one: with
    // parts "XL/Styles.xml" then "xl/styles.xml", asking for "xl/styles.xml" returns the second.
    const Part *folded = nullptr;
    for (const Part &p : m_parts) {
        if (p.name == name)
            return &p;
        if (!folded && p.name.compare(name, Qt::CaseInsensitive) == 0)
            folded = &p;
    }
    return folded;
}

Package Package::skeleton()
{
    // These arrays are static and built once; app and core are not, because they embed the
    // producer name and the current time.
    static const char contentTypes[] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
        R"(</Types>)";
    static const char packageRelationships[] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
        R"(</Relationships>)";
    QByteArray app =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
        R"(<Application>)";
    // The producer name is escaped because it becomes element text.
    XmlText::appendEscaped(app, producerName().toStdString());
    app += "</Application></Properties>";
    // Made now; each save sets the modification date.
    const QByteArray core =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
        R"(<dcterms:created xsi:type="dcterms:W3CDTF">)" +
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
        R"(</dcterms:created></cp:coreProperties>)";
    // The workbook starts with an empty sheets list and asks for full recalculation on load.
    static const char workbook[] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView/></bookViews><sheets/><calcPr fullCalcOnLoad="1"/></workbook>)";
    // Names only the styles part; no worksheet or shared strings relationship is in it yet.
    static const char workbookRelationships[] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)";
    // One font, two fills, one border and one cell format, each first at index 0, so a cell with
    // style index 0 resolves to these defaults.
    static const char styles[] =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
        R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
        R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
        R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
        R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
        R"(</styleSheet>)";

    // Every part gets sheet -1 and m_sheets stays empty; only content types, core properties, the
    // workbook and its relationships get a role other than Verbatim.
    Package p;
    p.m_parts = {
        {QStringLiteral("[Content_Types].xml"), Role::ContentTypes, QByteArray(contentTypes), -1},
        {QStringLiteral("_rels/.rels"), Role::Verbatim, QByteArray(packageRelationships), -1},
        {QStringLiteral("docProps/app.xml"), Role::Verbatim, app, -1},
        {QStringLiteral("docProps/core.xml"), Role::CoreProperties, core, -1},
        {QStringLiteral("xl/workbook.xml"), Role::Workbook, QByteArray(workbook), -1},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), Role::WorkbookRelationships,
         QByteArray(workbookRelationships), -1},
        {QStringLiteral("xl/styles.xml"), Role::Verbatim, QByteArray(styles), -1},
    };
    return p;
}

} // namespace spreadsheet::xlsx
