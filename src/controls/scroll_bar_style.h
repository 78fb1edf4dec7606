#pragma once

#include <QString>

// The thin vertical scroll bar of the app's scrolling panels: no arrows, no track, a rounded
// handle. The default grey reads on light and dark surfaces alike; a coloured panel passes a
// handle of its own.
inline QString thinScrollBarStyle(const QString& handle = QStringLiteral("rgba(128, 128, 128, 130)"))
{
    return QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 4px 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(handle);
}
