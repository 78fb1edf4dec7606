#pragma once

#include <QPixmap>

namespace Logo {
inline constexpr const char* resource = ":/assets/images/logoshop.png";
// The logo as drawn, decoded once and kept: every size and the window icon come from it.
const QPixmap& original();
// The logo scaled to the given height, cached per size.
QPixmap pixmap(int height);
} // namespace Logo
