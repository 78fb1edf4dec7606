/*
 * Turns a free colour word into a colour by the first table key found anywhere in its lower-cased
 * text, so the table's order decides when a word holds several keys.
 */
#include "utils/colors.h"

#include <QString>
#include <array>
#include <utility>

namespace {

// Order matters: "blue" is tested before "navy", "purple" before "red".
constexpr std::array<std::pair<QStringView, Argb>, 18> colourWords{{
    {u"white", 0xFFFFFFFF},
    {u"black", 0xFF000000},
    {u"brown", 0xFF795548},
    {u"green", 0xFF4CAF50},
    {u"orange", 0xFFFF9800},
    {u"yellow", 0xFFFFEB3B},
    {u"blue", 0xFF2196F3},
    {u"gold", 0xFFFBC02D},
    {u"pink", 0xFFE91E63},
    {u"purple", 0xFF9C27B0},
    {u"red", 0xFFF44336},
    {u"navy", 0xFF64B5F6},
    {u"silver", 0xFFEEEEEE},
    {u"lime", 0xFFA5D6A7},
    {u"cream", 0xB3FFFFFF},
    {u"maroon", 0xFFFF5252},
    {u"peach", 0xFF5D4037},
    {u"plum", 0xFFC2185B},
}};

// Only A-Z and the Latin-1 capitals are folded, nothing locale-dependent.
QString lowerLatin1(QStringView word)
{
    QString lower = word.toString();
    for (QChar& c : lower) {
        const char16_t u = c.unicode();
        // In both ranges the small letter lies 0x20 higher, as 0xC9 to 0xE9. 0xD7 is the
        // multiplication sign, which has no small form.
        if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = QChar(char16_t(u + 0x20));
    }
    return lower;
}

} // namespace

Argb getColor(QStringView word)
{
    const QString lower = lowerLatin1(word);
    for (const auto& [key, colour] : colourWords) {
        // A key also matches inside a longer word: "Bored" gives red.
        if (lower.contains(key))
            return colour;
    }
    return palette::white;
}
