#pragma once

#include <QFont>

// The faces that stand in for the fonts the windows were designed with. Each font lists a second
// family for the script the first one lacks, so Arabic never falls back to an unrelated face.
namespace DesignFont {
// "AdvertisingBold": Noto Sans Arabic UI, whose metrics fit the 25-pixel boxes.
QFont advertisingBold(qreal points, bool bold);
// "AdvertisingMedium": Noto Kufi Arabic.
QFont advertisingMedium(qreal points, bool bold);
// "Arial": its metric twin Liberation Sans, with Noto Sans Arabic UI for Arabic text.
QFont arial(qreal points, bool bold, bool italic = false);
// The user-interface font of buttons and message boxes.
QFont userInterface();
} // namespace DesignFont
