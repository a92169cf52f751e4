/*
 * Builds each design font from an ordered family list, and Qt falls back through that list in
 * turn, so the second family covers the script the first lacks.
 */
#include "forms/DesignFont.h"

#include <QStringList>

namespace {

const QString kNotoSansArabicUi = QStringLiteral("Noto Sans Arabic UI");
const QString kNotoKufiArabic = QStringLiteral("Noto Kufi Arabic");
const QString kLiberationSans = QStringLiteral("Liberation Sans");

QFont make(const QStringList &families, qreal points, bool bold, bool italic = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

QFont DesignFont::advertisingBold(qreal points, bool bold)
{
    return make({kNotoSansArabicUi, kLiberationSans}, points, bold);
}

QFont DesignFont::advertisingMedium(qreal points, bool bold)
{
    return make({kNotoKufiArabic, kLiberationSans}, points, bold);
}

QFont DesignFont::arial(qreal points, bool bold, bool italic)
{
    // Latin leads here, unlike the other fonts, with the Arabic face as fallback.
    return make({kLiberationSans, kNotoSansArabicUi}, points, bold, italic);
}

QFont DesignFont::userInterface()
{
    // A fixed 8.25 points, regular weight, the one size for buttons and message boxes.
    return make({kNotoSansArabicUi, kLiberationSans}, 8.25, false);
}
