#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringView>

// Icons drawn from the bundled Material Icons font by ligature name ("shopping_cart", "lock"). Each
// name, size and colour is drawn once and shared from then on.
namespace Icons {

QPixmap pixmap(QStringView name, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
QIcon icon(QStringView name, const QColor& colour, int size = 24);

} // namespace Icons
