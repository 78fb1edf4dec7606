#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What the company server takes as a service photo. The bundled server refuses anything else, so
// the application refuses it before sending.
namespace photo {

// Largest photo file, before base64.
inline constexpr qint64 maxBytes = qint64{5} * 1024 * 1024;

// Formats as QImageReader names them.
inline bool acceptedFormat(QByteArrayView format)
{
    return format == "png" || format == "jpeg" || format == "bmp" || format == "gif";
}

} // namespace photo
