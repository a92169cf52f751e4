/*
 * Turns an xlsx package's styles part, together with its theme, into tables of fonts, fills and
 * cell formats that are looked up by index. read finds the styles and theme parts through the
 * workbook's relationships and hands their bytes to parse. parse resolves every colour through a
 * Palette built from the theme and any indexedColors list, and range-checks each style's font and
 * fill ids. Every table holds at least one entry, so index 0 and the fallback in style always
 * exist. Throughout, a colour of 0 means none, since every real colour carries the opaque alpha.
 */
#include "spreadsheet/format/CellStyles.h"

#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/Relationships.h"
#include "spreadsheet/xlsx/XmlTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

namespace spreadsheet {

using xlsx::child;
using xlsx::isElement;

namespace {

constexpr quint32 kOpaque = 0xFF000000;

// An on/off attribute, absent meaning `otherwise`.
bool flag(const pugi::xml_node &node, const char *name, bool otherwise)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return otherwise;
    const char *v = a.value();
    // Any other value, such as "0", "false" or "yes", counts as off.
    return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "on") == 0;
}

// "FF1F4E79" or "1F4E79"; the alpha is ignored, as spreadsheets draw every cell colour opaque.
quint32 hexColour(const char *text)
{
    const QByteArray hex(text);
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    // Text that is not 6 or 8 hex digits gives 0. A valid colour always has the alpha set, so
    // black becomes FF000000 and stays distinct from none.
    return ok && (hex.size() == 6 || hex.size() == 8) ? (value & 0xFFFFFF) | kOpaque : 0;
}

// The theme's colour scheme in the order the theme index counts: the light and dark pairs come
// swapped against the order they are written in (lt1, dk1, lt2, dk2, then the accents).
std::vector<quint32> themeColours(const QByteArray &theme)
{
    std::vector<quint32> colours;
    pugi::xml_document doc;
    if (!xlsx::loadPart(doc, theme, "theme"))
        return colours;
    const pugi::xml_node scheme =
        child(child(doc.document_element(), "themeElements"), "clrScheme");
    for (const pugi::xml_node entry : scheme.children()) {
        if (entry.type() != pugi::node_element)
            continue;
        quint32 colour = 0;
        // An entry with neither child still takes a slot as 0, so the later indices stay in place.
        if (const pugi::xml_node rgb = child(entry, "srgbClr"))
            colour = hexColour(rgb.attribute("val").value());
        else if (const pugi::xml_node system = child(entry, "sysClr"))
            colour = hexColour(system.attribute("lastClr").value());
        colours.push_back(colour);
    }
    // Swaps entry 0 with 1 and entry 2 with 3, only where both members of a pair exist; the
    // accents keep their places.
    for (std::size_t i = 0; i + 1 < colours.size() && i < 4; i += 2)
        std::swap(colours[i], colours[i + 1]);
    return colours;
}

struct Palette
{
    std::vector<quint32> theme;
    std::vector<quint32> indexed; // the workbook's own indexed colours, when it has them

    quint32 colour(const pugi::xml_node &node) const
    {
        // The colour sources are tried in the order rgb, theme, indexed; an absent node or an auto
        // colour gives 0.
        if (!node || flag(node, "auto", false))
            return 0;
        quint32 argb = 0;
        if (const pugi::xml_attribute rgb = node.attribute("rgb")) {
            argb = hexColour(rgb.value());
        } else if (const pugi::xml_attribute themed = node.attribute("theme")) {
            const int i = themed.as_int(-1);
            if (i >= 0 && std::size_t(i) < theme.size())
                argb = theme[std::size_t(i)];
        } else if (const pugi::xml_attribute numbered = node.attribute("indexed")) {
            // The workbook's own list replaces the default palette as a whole; an index beyond it
            // falls back to the default palette, where anything outside 0 to 63 gives 0.
            const int i = numbered.as_int(-1);
            if (i >= 0 && std::size_t(i) < indexed.size())
                argb = indexed[std::size_t(i)];
            else
                argb = CellStyles::paletteColour(i); // 64 and 65 are the system's: none
        }
        if (argb != 0) {
            // The tint applies only to a colour that was found, so none stays none.
            if (const double tint = node.attribute("tint").as_double(0); tint != 0)
                argb = CellStyles::tinted(argb, tint);
        }
        return argb;
    }
};

CellStyles::Font readFont(const pugi::xml_node &node, const Palette &palette)
{
    CellStyles::Font f;
    f.name = QString::fromUtf8(child(node, "name").attribute("val").value());
    f.size = child(node, "sz").attribute("val").as_double(0);
    // A present b element with no val counts as on; an absent element leaves the Font default.
    if (const pugi::xml_node b = child(node, "b"))
        f.bold = flag(b, "val", true);
    if (const pugi::xml_node i = child(node, "i"))
        f.italic = flag(i, "val", true);
    if (const pugi::xml_node u = child(node, "u"))
        f.underline = std::strcmp(u.attribute("val").value(), "none") != 0;
    if (const pugi::xml_node s = child(node, "strike"))
        f.strikeOut = flag(s, "val", true);
    f.colour = palette.colour(child(node, "color"));
    return f;
}

CellStyles::Fill::Pattern patternNamed(const char *name)
{
    using Pattern = CellStyles::Fill::Pattern;
    const QByteArray n(name);
    if (n == "solid")
        return Pattern::Solid;
    if (n == "gray125")
        return Pattern::Gray125;
    if (n == "gray0625")
        return Pattern::Gray0625;
    if (n == "mediumGray")
        return Pattern::Medium;
    // The prefix checks fold in the other named patterns: "darkGrid" gives Dark and "lightTrellis"
    // gives Light. An unknown or empty name gives None.
    if (n == "darkGray" || n.startsWith("dark"))
        return Pattern::Dark;
    if (n == "lightGray" || n.startsWith("light"))
        return Pattern::Light;
    return Pattern::None;
}

CellStyles::Fill readFill(const pugi::xml_node &node, const Palette &palette)
{
    CellStyles::Fill f;
    if (const pugi::xml_node pattern = child(node, "patternFill")) {
        f.pattern = patternNamed(pattern.attribute("patternType").value());
        f.foreground = palette.colour(child(pattern, "fgColor"));
        f.background = palette.colour(child(pattern, "bgColor"));
        if (f.pattern == CellStyles::Fill::Pattern::Solid && f.foreground == 0)
            f.pattern = CellStyles::Fill::Pattern::None; // a solid fill in the automatic colour
    } else if (const pugi::xml_node gradient = child(node, "gradientFill")) {
        // A gradient shows as its first colour.
        f.foreground = palette.colour(child(child(gradient, "stop"), "color"));
        // A gradient whose first stop has no usable colour leaves the fill at its defaults.
        if (f.foreground != 0)
            f.pattern = CellStyles::Fill::Pattern::Solid;
    }
    return f;
}

CellStyles::Horizontal horizontalNamed(const char *name)
{
    using H = CellStyles::Horizontal;
    static const std::pair<const char *, H> names[] = {
        {"left", H::Left},
        {"center", H::Centre},
        {"right", H::Right},
        {"fill", H::Fill},
        {"justify", H::Justify},
        {"centerContinuous", H::CentreContinuous},
        {"distributed", H::Distributed},
    };
    for (const auto &[n, h] : names) {
        if (std::strcmp(name, n) == 0)
            return h;
    }
    // Also the result for an empty or absent attribute.
    return H::General;
}

CellStyles::Vertical verticalNamed(const char *name, bool &known)
{
    using V = CellStyles::Vertical;
    static const std::pair<const char *, V> names[] = {
        {"bottom", V::Bottom},           {"top", V::Top},
        {"center", V::Centre},           {"justify", V::Justify},
        {"distributed", V::Distributed},
    };
    for (const auto &[n, v] : names) {
        if (std::strcmp(name, n) == 0) {
            known = true;
            return v;
        }
    }
    // known tells the caller whether the alignment named a vertical, since Bottom is also the
    // fallback.
    known = false;
    return V::Bottom;
}

} // namespace

// One default entry per table, so a CellStyles built with no file still answers index 0.
CellStyles::CellStyles() : m_styles(1), m_fonts(1), m_fills(1) {}

CellStyles CellStyles::read(const xlsx::Package *package)
{
    // A null package gives the constructor's defaults.
    if (!package)
        return {};
    const xlsx::Package::Part *workbook = package->findPart(xlsx::Package::Role::Workbook);
    const xlsx::Package::Part *relationships =
        package->findPart(xlsx::Package::Role::WorkbookRelationships);
    QByteArray styles, theme;
    // A missing workbook or relationships part, or an external or unfound target, leaves the bytes
    // empty, and parse then keeps the defaults.
    if (workbook && relationships) {
        const auto parsed = xlsx::Relationships::parse(relationships->bytes, workbook->name);
        auto bytesOf = [&](const char *kind) {
            const auto *rel = parsed ? parsed->byKind(QLatin1String(kind)) : nullptr;
            const xlsx::Package::Part *part =
                rel && !rel->external ? package->findPart(rel->target) : nullptr;
            return part ? part->bytes : QByteArray();
        };
        styles = bytesOf("styles");
        theme = bytesOf("theme");
    }
    return parse(styles, workbook ? workbook->bytes : QByteArray(), theme);
}

CellStyles CellStyles::parse(const QByteArray &styles, const QByteArray &workbook,
                             const QByteArray &theme)
{
    CellStyles result;
    // Number formats are read before the style sheet is checked, so they still come from the
    // workbook when the styles do not load; m_fromFile stays false in that case.
    result.m_numberFormats = NumberFormats::parse(styles, workbook);
    pugi::xml_document doc;
    if (!xlsx::loadPart(doc, styles, "styleSheet"))
        return result;
    const pugi::xml_node root = doc.document_element();
    result.m_fromFile = true;

    Palette palette;
    // An absent or unparsable theme gives an empty list, so every theme colour resolves to none.
    palette.theme = themeColours(theme);
    for (const pugi::xml_node c : child(child(root, "colors"), "indexedColors").children()) {
        if (isElement(c, "rgbColor"))
            palette.indexed.push_back(hexColour(c.attribute("rgb").value()));
    }

    // A list that yields no entries is replaced by one default, which keeps index 0 valid for the
    // xf checks below.
    result.m_fonts.clear();
    for (const pugi::xml_node n : child(root, "fonts").children()) {
        if (isElement(n, "font"))
            result.m_fonts.push_back(readFont(n, palette));
    }
    if (result.m_fonts.empty())
        result.m_fonts.emplace_back();
    result.m_fills.clear();
    for (const pugi::xml_node n : child(root, "fills").children()) {
        if (isElement(n, "fill"))
            result.m_fills.push_back(readFill(n, palette));
    }
    if (result.m_fills.empty())
        result.m_fills.emplace_back();

    result.m_styles.clear();
    const int fonts = int(result.m_fonts.size()), fills = int(result.m_fills.size());
    for (const pugi::xml_node xf : child(root, "cellXfs").children()) {
        if (!isElement(xf, "xf"))
            continue;
        Style s;
        const int font = xf.attribute("fontId").as_int(0);
        const int fill = xf.attribute("fillId").as_int(0);
        // An out-of-range id falls back to 0: fontId 7 against 3 fonts gives font 0.
        s.font = font >= 0 && font < fonts ? font : 0;
        s.fill = fill >= 0 && fill < fills ? fill : 0;
        // Only a style that says its alignment does not apply loses it.
        const pugi::xml_node alignment = child(xf, "alignment");
        if (alignment && flag(xf, "applyAlignment", true)) {
            s.horizontal = horizontalNamed(alignment.attribute("horizontal").value());
            s.vertical =
                verticalNamed(alignment.attribute("vertical").value(), s.alignedVertically);
            s.wrap = flag(alignment, "wrapText", false);
        }
        result.m_styles.push_back(s);
    }
    if (result.m_styles.empty())
        result.m_styles.emplace_back();
    return result;
}

const CellStyles::Style &CellStyles::style(quint32 index) const
{
    // An index past the table gives the first style instead of failing.
    return index < m_styles.size() ? m_styles[index] : m_styles.front();
}

quint32 CellStyles::tinted(quint32 argb, double tint)
{
    // Converts to HSL, changes only the luminance and converts back; the input's alpha is dropped
    // and replaced by opaque.
    const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0,
                 b = (argb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    double hue = 0, saturation = 0, luminance = (high + low) / 2;
    if (high > low) {
        const double d = high - low;
        saturation = luminance > 0.5 ? d / (2 - high - low) : d / (high + low);
        if (high == r)
            hue = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue /= 6;
    }
    // A negative tint darkens toward 0 and a positive one lightens toward 1: luminance 0.5 with
    // tint -0.25 gives 0.375, and with tint 0.4 gives 0.7.
    luminance = tint < 0 ? luminance * (1 + tint) : luminance * (1 - tint) + tint;
    luminance = std::clamp(luminance, 0.0, 1.0);

    auto channel = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double nr = luminance, ng = luminance, nb = luminance;
    // With zero saturation (a grey), every channel equals the new luminance.
    if (saturation > 0) {
        const double q = luminance < 0.5 ? luminance * (1 + saturation)
                                         : luminance + saturation - luminance * saturation;
        const double p = 2 * luminance - q;
        // The three channels sample the hue a third of a turn apart; channel wraps t into the
        // range 0 to 1 first.
        nr = channel(p, q, hue + 1.0 / 3);
        ng = channel(p, q, hue);
        nb = channel(p, q, hue - 1.0 / 3);
    }
    // Each channel is clamped and rounded: 0.7 gives 178.5, which rounds away from zero to 179.
    auto byte = [](double v) { return quint32(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return kOpaque | byte(nr) << 16 | byte(ng) << 8 | byte(nb);
}

quint32 CellStyles::paletteColour(int index)
{
    static constexpr std::array<quint32, 64> palette = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
    };
    // Indices 0 to 63 come from the table with the alpha added; any other index, such as -1, gives
    // 0, meaning none.
    return index >= 0 && index < int(palette.size()) ? palette[std::size_t(index)] | kOpaque : 0;
}

} // namespace spreadsheet
