/*
 * Reads a worksheet's layout from what a package kept of the part around its cell data, and
 * answers which style an empty cell takes. read() parses head plus tail as one XML document for
 * the sheet defaults, column runs, frozen panes and merges. readRows() then turns each row's raw
 * attribute text into Row records without an XML parser. Columns are sorted by first column, and
 * rows are appended in the order the package lists them; emptyCellStyle's binary searches rely on
 * both orders. The two static helpers turn character widths into pixels from the widest digit's
 * width.
 */
#include "spreadsheet/format/SheetLook.h"

#include "spreadsheet/xlsx/XmlTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

namespace spreadsheet {

using xlsx::child;
using xlsx::isElement;

namespace {

bool isTrue(std::string_view v)
{
    // Only "1" and "true" count; "0", "false" and a missing attribute (empty value) are false.
    return v == "1" || v == "true";
}

bool flag(const pugi::xml_node &node, const char *name)
{
    return isTrue(node.attribute(name).value());
}

// Calls f(name, value) for each attribute of a start tag's attribute text; values stay escaped,
// which changes nothing for the numbers and flags read here.
template <typename F> void forEachAttribute(const QByteArray &text, F &&f)
{
    const std::string_view s(text.constData(), std::size_t(text.size()));
    std::size_t i = 0;
    while (i < s.size()) {
        // The loop stops at the first pair it cannot finish, such as no '=' or an unclosed quote,
        // and drops whatever follows.
        const std::size_t equals = s.find('=', i);
        if (equals == std::string_view::npos)
            return;
        std::size_t nameStart = i;
        // Only space characters are trimmed around the name.
        while (nameStart < equals && s[nameStart] == ' ')
            ++nameStart;
        std::size_t nameEnd = equals;
        while (nameEnd > nameStart && s[nameEnd - 1] == ' ')
            --nameEnd;
        std::size_t open = equals + 1;
        // The value closes with the same quote character that opened it. So ` ht="15" hidden='1'`
        // yields f("ht", "15") and then f("hidden", "1").
        while (open < s.size() && s[open] != '"' && s[open] != '\'')
            ++open;
        if (open >= s.size())
            return;
        const std::size_t close = s.find(s[open], open + 1);
        if (close == std::string_view::npos)
            return;
        f(s.substr(nameStart, nameEnd - nameStart), s.substr(open + 1, close - open - 1));
        i = close + 1;
    }
}

double toDouble(std::string_view v, double otherwise)
{
    bool ok = false;
    const double d = QByteArray(v.data(), qsizetype(v.size())).toDouble(&ok);
    // Text that does not parse, including an empty value, gives the fallback.
    return ok ? d : otherwise;
}

} // namespace

SheetLook SheetLook::read(const xlsx::Package::Sheet &record)
{
    SheetLook look;
    // This is set even when the part fails to parse, so such a sheet still counts as read from a
    // file, with default widths and no merges or panes.
    look.m_fromFile = true;
    // Head and tail together are the part without its cell data: a document of their own.
    const QByteArray part = record.head + record.tail;
    pugi::xml_document doc;
    if (doc.load_buffer(part.constData(), size_t(part.size()), pugi::parse_default) &&
        isElement(doc.document_element(), "worksheet")) {
        const pugi::xml_node root = doc.document_element();
        if (const pugi::xml_node format = child(root, "sheetFormatPr")) {
            look.m_defaultColumnWidth = format.attribute("defaultColWidth").as_double(-1);
            // A missing baseColWidth keeps eight characters.
            look.m_baseColumnWidth = format.attribute("baseColWidth").as_int(kBaseColumnWidth);
            look.m_defaultRowHeight = format.attribute("defaultRowHeight").as_double(-1);
        }
        for (const pugi::xml_node col : child(root, "cols").children()) {
            if (!isElement(col, "col"))
                continue;
            Columns c;
            // min is clamped to 1..kMaxColumns, and max defaults to min and is never below it. So
            // min=0 with no max gives 1..1, and min=5 with max=3 gives 5..5.
            c.first = std::clamp(col.attribute("min").as_int(0), 1, kMaxColumns);
            c.last = std::clamp(col.attribute("max").as_int(c.first), c.first, kMaxColumns);
            c.width = col.attribute("width").as_double(-1);
            c.hidden = flag(col, "hidden");
            c.style = col.attribute("style").as_uint(0);
            look.m_columns.push_back(c);
        }
        // emptyCellStyle's upper_bound needs the runs ordered by first column.
        std::sort(look.m_columns.begin(), look.m_columns.end(),
                  [](const Columns &a, const Columns &b) { return a.first < b.first; });
        const pugi::xml_node pane = child(child(child(root, "sheetViews"), "sheetView"), "pane");
        const std::string_view state = pane.attribute("state").value();
        // A split that is not frozen leaves both counts at 0. The clamps keep at least one row and
        // one column scrolling.
        if (state == "frozen" || state == "frozenSplit") {
            look.m_frozenRows = std::clamp(pane.attribute("ySplit").as_int(0), 0, kMaxRows - 1);
            look.m_frozenColumns =
                std::clamp(pane.attribute("xSplit").as_int(0), 0, kMaxColumns - 1);
        }
        for (const pugi::xml_node merge : child(root, "mergeCells").children()) {
            if (!isElement(merge, "mergeCell"))
                continue;
            const auto range = parseRangeAddress(QString::fromUtf8(merge.attribute("ref").value()));
            // A single-cell ref is not a merge, and a ref that does not parse is dropped.
            if (range && range->first != range->last)
                look.m_merges.push_back(*range);
        }
    }
    // Rows are read last because readRows compares each height with m_defaultRowHeight.
    look.readRows(record.rowFormats);
    return look;
}

void SheetLook::readRows(const std::vector<xlsx::Package::RowFormat> &rows)
{
    // Runs of rows alike share their bytes: each run is read once.
    const char *lastBytes = nullptr;
    Row parsed;
    for (const xlsx::Package::RowFormat &format : rows) {
        // Only the data pointer is compared. Entries whose attributes point at the same bytes
        // reuse the previous parse, while equal text in separate buffers is parsed again.
        if (format.attributes.constData() != lastBytes) {
            lastBytes = format.attributes.constData();
            parsed = Row();
            bool customFormat = false;
            forEachAttribute(format.attributes, [&](std::string_view name, std::string_view v) {
                if (name == "ht")
                    parsed.height = toDouble(v, -1);
                else if (name == "hidden")
                    parsed.hidden = isTrue(v);
                else if (name == "customFormat")
                    customFormat = isTrue(v);
                else if (name == "s")
                    parsed.style = quint32(toDouble(v, 0));
            });
            // A row's s counts only with customFormat set; without it the row is not styled.
            parsed.styled = customFormat;
            // A height equal to the sheet default counts as default. With a default of 15, ht="15"
            // becomes -1, so the row is kept only if hidden or styled.
            if (parsed.height >= 0 && parsed.height == m_defaultRowHeight)
                parsed.height = -1;
        }
        // A run covering rows 3 to 5 that is hidden adds rows 3, 4 and 5. A run that differs in
        // nothing adds none.
        for (int row = format.row;
             row <= format.last() && (parsed.hidden || parsed.styled || parsed.height >= 0);
             ++row) {
            Row r = parsed;
            r.row = row;
            m_rows.push_back(r);
        }
    }
}

quint32 SheetLook::emptyCellStyle(int row, int column) const
{
    // This needs m_rows ascending by row. A row that has an entry but no style of its own falls
    // through to its column.
    const auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                    [](const Row &a, int at) { return a.row < at; });
    if (r != m_rows.end() && r->row == row && r->styled)
        return r->style;
    // upper_bound finds the first run starting after the column, so the one before it is the last
    // run starting at or before it. With runs 1–2 and 5–7, column 6 takes the style of 5–7, while
    // column 3 lands on 1–2, lies past its end and gets 0.
    auto c = std::upper_bound(m_columns.begin(), m_columns.end(), column,
                              [](int at, const Columns &a) { return at < a.first; });
    if (c == m_columns.begin())
        return 0;
    --c;
    return column <= c->last ? c->style : 0;
}

int SheetLook::columnPixels(double width, int digitWidth)
{
    // A zero or negative width or digit width gives 0 pixels.
    if (digitWidth <= 0 || width <= 0)
        return 0;
    // Width 9.140625 with a 7-pixel digit: trunc(128/7)=18, and (2340+18)/256*7 = 64.48, so the
    // result is 64.
    return int(std::trunc((256 * width + std::trunc(128.0 / digitWidth)) / 256 * digitWidth));
}

int SheetLook::baseColumnPixels(int baseWidth, int digitWidth)
{
    const int pixels = baseWidth * digitWidth + 5;
    // Integer division rounds up to a multiple of 8. Base 8 with a 7-pixel digit: 8*7+5=61, and
    // (61+7)/8*8 = 64.
    return (pixels + 7) / 8 * 8;
}

} // namespace spreadsheet
