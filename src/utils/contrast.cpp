/*
 * Measures contrast on linear-light luminance but mixes colours on their plain 8-bit channels.
 * fieldHint() fades the text through its alpha and passes it to readableOn(), which flattens it
 * with composite() and then tints it until contrastRatio() is high enough.
 */
#include "utils/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

int channel(Argb colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}

Argb argbOf(int r, int g, int b)
{
    return 0xFF000000u | (Argb(r) << 16) | (Argb(g) << 8) | Argb(b);
}

// An sRGB channel in linear light, as WCAG 2 defines relative luminance.
double linear(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Argb colour)
{
    return 0.2126 * linear(channel(colour, 16)) + 0.7152 * linear(channel(colour, 8)) +
           0.0722 * linear(channel(colour, 0));
}

// A share of 0 gives from and 1 gives to, rounded per channel: halfway from 0 to 255 is 127.5,
// which becomes 128. The result is opaque whatever the alphas were.
Argb mix(Argb from, Argb to, double share)
{
    const auto part = [&](int shift) {
        return int(std::lround(channel(from, shift) + (channel(to, shift) - channel(from, shift)) * share));
    };
    return argbOf(part(16), part(8), part(0));
}

} // namespace

double contrastRatio(Argb a, Argb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the lighter colour on top makes the order of the arguments irrelevant. White against
    // black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Argb composite(Argb colour, Argb background)
{
    return mix(background | 0xFF000000u, colour | 0xFF000000u, channel(colour, 24) / 255.0);
}

Argb fieldHint(Argb text, Argb background)
{
    return readableOn((text & 0x00FFFFFFu) | 0xAA000000u, background, 4.5);
}

Argb readableOn(Argb colour, Argb background, double minimumContrast)
{
    const Argb base = composite(colour, background);
    const Argb towards = contrastRatio(palette::white, background) >= contrastRatio(palette::black, background)
                             ? palette::white
                             : palette::black;
    // Fine steps: the tint stays as close to the colour as the contrast allows.
    constexpr int steps = 32;
    // Step 0 tries the flattened colour unmixed and the last step mixes in 31/32. If none reaches
    // the minimum, plain white or black is returned, even where that falls short of it too.
    for (int step = 0; step < steps; ++step) {
        const Argb tinted = mix(base, towards, double(step) / steps);
        if (contrastRatio(tinted, background) >= minimumContrast)
            return tinted;
    }
    return towards;
}
