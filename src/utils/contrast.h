#pragma once

#include "utils/colors.h"

// Contrast of colours as WCAG 2 measures it, and the readable tint of a colour on a background.

// The contrast ratio of two colours, from 1 to 21; alpha is ignored (lay a translucent colour over
// its background first).
double contrastRatio(Argb a, Argb b);
// colour laid over an opaque background: an opaque colour.
Argb composite(Argb colour, Argb background);
// The colour as it reads on an opaque background: itself when it reaches the contrast asked for,
// else mixed toward white or black (whichever stands out more there) just far enough.
Argb readableOn(Argb colour, Argb background, double minimumContrast);
// The hint of a field written in text on background: the text faded to two thirds, yet never
// under 4.5:1 on that background (where even that is too faint, nearer the text again).
Argb fieldHint(Argb text, Argb background);
