#include "controls/logo.h"

#include <QHash>
#include <QImageReader>

namespace {

QPixmap decoded(const char* path)
{
    // Read as the PNG it is, without asking every image plug-in first whether it wants the
    // format (which loads them all, and the libraries they need).
    QImageReader reader(QString::fromLatin1(path), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

const QPixmap& small()
{
    static const QPixmap logo = decoded(Logo::smallResource);
    return logo;
}

} // namespace

const QPixmap& Logo::original()
{
    static const QPixmap logo = decoded(resource);
    return logo;
}

QPixmap Logo::pixmap(int height)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(height);
    if (it == cache.end())
        it = cache.insert(
            height,
            (height <= smallSide ? small() : original()).scaledToHeight(qMax(1, height), Qt::SmoothTransformation));
    return *it;
}
