/*
 * Draws an icon as text: the name is set in an icon font whose ligatures turn it into one glyph,
 * centred on a transparent square.
 */
#include "widgets/icons.h"

#include <QFont>
#include <QPainter>

namespace Icons {

QPixmap pixmap(QStringView name, int size, const QColor& colour, qreal devicePixelRatio)
{
    // At size 24 and ratio 2.0 this holds 48 by 48 device pixels, while the drawing below still
    // counts in 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name.toString());
    return pixmap;
}

QIcon icon(QStringView name, const QColor& colour, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, size, colour, 2.0));
    return icon;
}

} // namespace Icons
