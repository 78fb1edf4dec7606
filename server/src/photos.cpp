/*
 * Takes an image in as bytes or base64 text, checks it and keeps it in the database under a random
 * token, then serves it back by that token. The base64 path only decodes and hands on to the bytes
 * path, so the format, size and decoding checks sit in one place. Addresses built here are the
 * ones the route parses, so token shape, extension and path prefix must change together.
 */
#include "photos.h"

#include "api/photo_limits.h"
#include "api_server.h"
#include "database.h"
#include "server_context.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr int maximumSide = 10000;

// Four 32-bit words give 32 lowercase hex digits, exactly what the route's pattern accepts;
// another length would store photos that answer 404.
QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

} // namespace

std::optional<QString> PhotoStore::storeBase64(qint64 shop, const QString& base64, const QString& createdAt)
{
    // Base64 is a third longer than the bytes: anything longer than that cannot fit the cap.
    if (base64.size() > m_maxBytes / 3 * 4 + 4)
        return std::nullopt;
    // Trimming drops a trailing newline, which strict decoding would refuse.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return storeImage(shop, decoded.decoded, createdAt);
}

std::optional<QString> PhotoStore::storeImage(qint64 shop, const QByteArray& bytes, const QString& createdAt)
{
    // Checked again on the real bytes, as the text test is coarse: a cap of 9 lets 16 characters
    // through, up to 12 bytes.
    if (bytes.isEmpty() || bytes.size() > m_maxBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!photo::acceptedFormat(format))
        return std::nullopt;
    // Asked for before decoding, so a small file claiming huge sides is refused before its pixels
    // take memory.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maximumSide || size.height() > maximumSide)
        return std::nullopt;
    // Decoded even when the original bytes are stored, since a readable header does not prove a
    // readable picture.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    QByteArray stored = bytes;
    QByteArray mime = format == "jpeg" ? "image/jpeg" : "image/png";
    if (format != "png" && format != "jpeg") {
        // Served as PNG: one fewer decoder on every client.
        stored.clear();
        QBuffer out(&stored);
        out.open(QIODevice::WriteOnly);
        if (!image.save(&out, "PNG"))
            return std::nullopt;
    }
    const QString token = newToken();
    if (!m_db.exec(QStringLiteral("INSERT INTO photos (id, shop_id, mime, data, created_at) VALUES (?, ?, ?, ?, ?)"),
                   {token, shop, QString::fromLatin1(mime), stored, createdAt}))
        return std::nullopt;
    return token;
}

void PhotoStore::remove(const QString& token)
{
    if (!token.isEmpty())
        m_db.exec(QStringLiteral("DELETE FROM photos WHERE id = ?"), {token});
}

QString PhotoStore::url(const QUrl& base, const QString& token, const QString& mime)
{
    if (token.isEmpty())
        return QStringLiteral("");
    const QString extension = mime == u"image/jpeg" ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // resolved() replaces whatever follows the base's last slash: a base path of /app/ leads to
    // /app/photos/, while /app leads to /photos/.
    return base.resolved(QUrl(QStringLiteral("photos/") + token + extension)).toString();
}

void PhotoStore::addRoutes(ApiServer& server)
{
    server.getNamed(QStringLiteral("photos/"), [](ServerContext& context, const ApiRequest& request) {
        static const QRegularExpression pattern(QStringLiteral(R"(^([0-9a-f]{32})\.(jpg|png)$)"));
        const QRegularExpressionMatch match = pattern.match(request.name);
        const Reply notFound = Reply::text(404, QByteArrayLiteral("Not Found"));
        if (!match.hasMatch())
            return notFound;
        auto query = context.db.exec(QStringLiteral("SELECT mime, data FROM photos WHERE id = ?"), {match.captured(1)});
        if (!query || !query->next())
            return notFound;
        // A photo never changes under its token: a new photo gets a new one.
        return Reply{200, query->value(0).toString().toLatin1(), query->value(1).toByteArray(),
                     QByteArrayLiteral("public, max-age=604800, immutable")};
    });
}
