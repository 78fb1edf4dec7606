#include "controls/icons.h"

#include <QFont>
#include <QPainter>

namespace {

QString family()
{
#ifdef TALLOWICK_BUNDLED_ICON_FONT
    // The bundled copy of Material Icons carries a family name of its own, so a system-installed
    // "Material Icons" (the Debian font package) never competes with it: the bundled one always draws.
    return QStringLiteral("Tallowick Icons");
#else
    return QStringLiteral("Material Icons");
#endif
}

} // namespace

namespace Icons {

QPixmap pixmap(QStringView name, int size, const QColor& colour, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family());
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
