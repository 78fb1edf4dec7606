#pragma once

#include <QPixmap>

namespace Logo {
inline constexpr const char* resource = ":/assets/images/logoshop.png";
// The logo scaled to the given height, cached per size.
QPixmap pixmap(int height);
} // namespace Logo
