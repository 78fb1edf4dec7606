#pragma once

#include <QPixmap>

namespace Logo {
inline constexpr const char* resource = ":/assets/images/logoshop.png";
// The same logo at 128 pixels, from which the small sizes are drawn: the busy badge of the first
// screen needs no decoding of the large one (a mebibyte, and milliseconds, before the first frame).
inline constexpr const char* smallResource = ":/assets/images/logoshop-128.png";
inline constexpr int smallSide = 128;
// The logo as drawn, decoded once and kept: the window icon and the large sizes come from it.
const QPixmap& original();
// The logo scaled to the given height, cached per size; up to smallSide, scaled from the small one.
QPixmap pixmap(int height);
} // namespace Logo
