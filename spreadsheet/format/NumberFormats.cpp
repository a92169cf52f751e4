/*
 * Builds a workbook's number formats for each cell style from its workbook and styles parts, then
 * sends each per-cell query to the format of that cell's style. read() finds the styles part
 * through the workbook's relationships and passes both parts' bytes to parse(). parse() sets the
 * date system from workbookPr's date1904, gathers the file's own codes from numFmts, and walks
 * cellXfs in order, so the nth xf element becomes style index n. Equal codes are stored once in
 * m_formats, and each style holds an index into it. formatOf() falls back to the first entry,
 * General, for any index past the last xf, so every query gets a format.
 */
#include "spreadsheet/format/NumberFormats.h"

#include "spreadsheet/format/DateEntry.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/Relationships.h"
#include "spreadsheet/xlsx/XmlTree.h"

#include <QHash>
#include <cstring>
#include <pugixml.hpp>

namespace spreadsheet {

using xlsx::child;
using xlsx::isElement;

// General sits at index 0 so that formatOf's fallback and the "General" entry parse seeds both
// point at it.
NumberFormats::NumberFormats() : m_formats{NumberFormat()} {}

NumberFormats NumberFormats::read(const xlsx::Package *package)
{
    // With no package, every style is General and days count from 1900.
    if (!package)
        return {};
    const xlsx::Package::Part *workbook = package->findPart(xlsx::Package::Role::Workbook);
    const xlsx::Package::Part *relationships =
        package->findPart(xlsx::Package::Role::WorkbookRelationships);
    QByteArray styles;
    if (workbook && relationships) {
        const auto parsed = xlsx::Relationships::parse(relationships->bytes, workbook->name);
        const auto *rel = parsed ? parsed->byKind(QLatin1String("styles")) : nullptr;
        // An external styles target is not inside the package, so it is ignored and styles stays
        // empty.
        if (rel && !rel->external) {
            if (const xlsx::Package::Part *part = package->findPart(rel->target))
                styles = part->bytes;
        }
    }
    // Missing parts reach parse as empty bytes, which it treats as absent.
    return parse(styles, workbook ? workbook->bytes : QByteArray());
}

NumberFormats NumberFormats::parse(const QByteArray &styles, const QByteArray &workbook)
{
    NumberFormats formats;
    pugi::xml_document doc;
    // The workbook is loaded first into the same document that the styles load below reuses. Only
    // "1" or "true" switch to 1904; a missing attribute or any other value keeps From1900.
    if (xlsx::loadPart(doc, workbook, "workbook")) {
        const char *date1904 =
            child(doc.document_element(), "workbookPr").attribute("date1904").value();
        if (std::strcmp(date1904, "1") == 0 || std::strcmp(date1904, "true") == 0)
            formats.m_dateSystem = NumberFormat::DateSystem::From1904;
    }
    // Without a styles part, m_formatOfStyle stays empty and formatOf answers General for every
    // style index.
    if (!xlsx::loadPart(doc, styles, "styleSheet"))
        return formats;
    const pugi::xml_node root = doc.document_element();
    QHash<int, QString> custom;
    // A numFmt with a missing or unreadable id lands under -1. A later numFmt with the same id
    // replaces the earlier one, because QHash::insert overwrites.
    for (const pugi::xml_node n : child(root, "numFmts").children()) {
        if (isElement(n, "numFmt"))
            custom.insert(n.attribute("numFmtId").as_int(-1),
                          QString::fromUtf8(n.attribute("formatCode").value()));
    }
    // Seeded with General at 0, so a style whose code is General reuses the first entry instead of
    // adding a copy.
    QHash<QString, int> known{{QStringLiteral("General"), 0}};
    for (const pugi::xml_node xf : child(root, "cellXfs").children()) {
        if (!isElement(xf, "xf"))
            continue;
        // A workbook's own code for an id wins over the built-in one.
        const int id = xf.attribute("numFmtId").as_int(0);
        // Id 14 with no numFmt gives "mm-dd-yy". An id such as 164 that has neither a custom nor a
        // built-in code gives an empty string, which becomes General.
        QString code = custom.value(id, builtIn(id));
        if (code.isEmpty())
            code = QStringLiteral("General");
        // Three xfs with ids 0, 14, 14 give m_formats [General, mm-dd-yy] and m_formatOfStyle [0,
        // 1, 1].
        auto it = known.constFind(code);
        if (it == known.cend()) {
            it = known.insert(code, int(formats.m_formats.size()));
            formats.m_formats.emplace_back(code);
        }
        formats.m_formatOfStyle.push_back(it.value());
    }
    return formats;
}

QString NumberFormats::builtIn(int id)
{
    // Ids 23 to 36 and from 50 up fall to the default and return empty, which parse turns into
    // General.
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    // Currency and accounting ids depend on the locale of the program that wrote them; a file
    // normally spells them out, and without that they show without a currency sign.
    case 5:
        return QStringLiteral("#,##0_);(#,##0)");
    case 6:
        return QStringLiteral("#,##0_);[Red](#,##0)");
    case 7:
        return QStringLiteral("#,##0.00_);(#,##0.00)");
    case 8:
        return QStringLiteral("#,##0.00_);[Red](#,##0.00)");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/??");
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41:
    case 42:
        return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 43:
    case 44:
        return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mmss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

const NumberFormat &NumberFormats::formatOf(quint32 styleIndex) const
{
    // An index past the styles, or any index when no styles part was read, gets General.
    if (styleIndex >= m_formatOfStyle.size())
        return m_formats.front();
    return m_formats[std::size_t(m_formatOfStyle[styleIndex])];
}

QString NumberFormats::format(quint32 styleIndex) const
{
    return formatOf(styleIndex).code();
}

QString NumberFormats::text(double value, quint32 styleIndex) const
{
    return formatOf(styleIndex).text(value, m_dateSystem);
}

QString NumberFormats::displayText(double value, quint32 styleIndex) const
{
    return formatOf(styleIndex).displayText(value, m_dateSystem);
}

quint32 NumberFormats::colour(double value, quint32 styleIndex) const
{
    return formatOf(styleIndex).colour(value);
}

QString NumberFormats::entryText(double value, quint32 styleIndex) const
{
    const auto entry = formatOf(styleIndex).entry();
    // entry() is none for a code that shows no date or time, so such cells give empty text.
    return entry ? DateEntry::text(*entry, value, m_dateSystem) : QString();
}

std::optional<double> NumberFormats::entryValue(const QString &typed, quint32 styleIndex) const
{
    const auto entry = formatOf(styleIndex).entry();
    // This is nullopt when the style shows no date or time; otherwise DateEntry decides whether
    // the typed text parses.
    return entry ? DateEntry::value(*entry, typed, m_dateSystem) : std::nullopt;
}

} // namespace spreadsheet
