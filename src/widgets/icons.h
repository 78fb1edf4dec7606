#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

// Icons drawn from the Material Icons font by ligature name ("shopping_cart", "lock").
namespace Icons {

// The family the icons are drawn in: the copy bundled in the executable, or the system's
// "Material Icons" where the build takes the font from the system (TALLOWICK_SYSTEM_ICON_FONT).
QString family();

QPixmap pixmap(QStringView name, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
QIcon icon(QStringView name, const QColor& colour, int size = 24);

} // namespace Icons
