#include "controls/logo.h"

#include <QHash>
#include <QImageReader>

const QPixmap& Logo::original()
{
    static const QPixmap logo = [] {
        // Read as the PNG it is, without asking every image plug-in first whether it wants the
        // format (which loads them all, and the libraries they need).
        QImageReader reader(QString::fromLatin1(resource), "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return logo;
}

QPixmap Logo::pixmap(int height)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(height);
    if (it == cache.end())
        it = cache.insert(height, original().scaledToHeight(qMax(1, height), Qt::SmoothTransformation));
    return *it;
}
