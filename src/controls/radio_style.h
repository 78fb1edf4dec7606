#pragma once

#include <QColor>
#include <QString>

// A radio button's style sheet with its ring and dot drawn in the accent: the style's own
// indicator barely shows its dot on the dark panels.
inline QString radioStyleSheet(const QColor& text, const QColor& accent)
{
    return QStringLiteral("QRadioButton { color: %1; font-size: 14px; spacing: 8px; }"
                          "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;"
                          " border: 2px solid %2; background: transparent; }"
                          "QRadioButton::indicator:checked { background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5,"
                          " fx: 0.5, fy: 0.5, stop: 0 %2, stop: 0.55 %2, stop: 0.65 transparent); }")
        .arg(text.name(), accent.name());
}
