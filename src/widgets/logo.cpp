/*
 * Loads and scales the logo on the first request for a height; a height below 1 gives one pixel.
 */
#include "widgets/logo.h"

#include <QHash>

QPixmap Logo::pixmap(int height)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(height);
    if (it == cache.end()) {
        const QPixmap original(QString::fromLatin1(resource));
        it = cache.insert(height, original.scaledToHeight(qMax(1, height), Qt::SmoothTransformation));
    }
    return *it;
}
