#include "controls/icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmapCache>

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
    // Drawn once per name, size, colour and ratio: the pixmap cache keeps them (and bounds them), and
    // every caller shares the one copy.
    const QString key = QStringLiteral("tallowick-icon:%1:%2:%3:%4")
                            .arg(name)
                            .arg(size)
                            .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(family());
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name.toString());
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon icon(QStringView name, const QColor& colour, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, size, colour, 2.0));
    return icon;
}

} // namespace Icons
