#pragma once

#include "utils/colors.h"

#include <QString>

// Colours shared across screens. Dark surfaces: page, raised panel, tile.
namespace theme {
inline constexpr Argb primary = 0xFF2D768C;
// Follows primary, so a change there recolours the drawer too.
inline constexpr Argb drawerBackgroundColor = primary;
inline constexpr Argb drawerBackgroundDark = 0xFF06232C;
inline constexpr Argb selectedColor = 0xFF4AC8EA;

inline constexpr Argb darkPage = 0xFF06232C;
inline constexpr Argb darkPanel = 0xFF0B313B;
inline constexpr Argb darkTile = 0xFF044C5E;
inline constexpr Argb darkCard = 0xFF063642;
inline constexpr Argb darkTitleBox = 0xFF0A3844;

inline constexpr Argb lightPage = 0xFFFFFFFF;
inline constexpr Argb lightTile = 0xFFF5F5F5;

// The text colour of the mode: white on the dark surfaces, black on the light ones.
inline constexpr Argb textColor(bool dark)
{
    return dark ? palette::white : palette::black;
}
// The same colour as a style sheet names it.
inline QString textColorName(bool dark)
{
    return dark ? QStringLiteral("white") : QStringLiteral("black");
}
} // namespace theme
