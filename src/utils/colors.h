#pragma once

#include <QStringView>
#include <QtGlobal>

// Colours as 0xAARRGGBB, so that the core needs no GUI module.
using Argb = quint32;

namespace palette {
inline constexpr Argb white = 0xFFFFFFFF;
inline constexpr Argb black = 0xFF000000;
inline constexpr Argb red = 0xFFF44336;
inline constexpr Argb green = 0xFF4CAF50;
inline constexpr Argb blue = 0xFF2196F3;
inline constexpr Argb purple = 0xFF9C27B0;
inline constexpr Argb pink = 0xFFE91E63;
inline constexpr Argb redAccent = 0xFFFF5252;
inline constexpr Argb grey = 0xFF9E9E9E;
inline constexpr Argb lightGrey = 0xFFF5F5F5;
inline constexpr Argb silver = 0xFFEEEEEE;
inline constexpr Argb darkGreyButton = 0xFF616161;
inline constexpr Argb nearBlack = 0xDD000000;
} // namespace palette

// The colour a notification's colour word names: the first key of a fixed ordered table that the
// lower-cased word contains ("navy blue" is blue, "Greenish" is green); white when none matches.
Argb getColor(QStringView word);
