#pragma once

#include <QRect>

// Design places and sizes are in twips: 15 to a pixel at 96 dots per inch.
namespace Twips {
constexpr int toPixels(int twips)
{
    return twips / 15;
}
constexpr QRect rect(int left, int top, int width, int height)
{
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}
} // namespace Twips
