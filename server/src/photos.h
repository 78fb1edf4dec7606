#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

class ApiServer;
class Database;
struct ServerContext;

// Service photos, kept in the database so that every server on one PostgreSQL serves them, and
// served at "photos/<token>.<ext>". Tokens are random, so addresses cannot be enumerated.
class PhotoStore
{
public:
    PhotoStore(Database& db, qint64 maxBytes) : m_db(db), m_maxBytes(maxBytes) {}

    // Decodes padded base64 text and stores it if it is a PNG, JPEG, BMP or GIF image within the
    // size cap; the photo's token, or nothing.
    std::optional<QString> storeBase64(qint64 shop, const QString& base64, const QString& createdAt);
    std::optional<QString> storeImage(qint64 shop, const QByteArray& bytes, const QString& createdAt);
    void remove(const QString& token);
    // The photo's address under base, or "" without a photo.
    static QString url(const QUrl& base, const QString& token, const QString& mime);

    // Serves the photos with the database of the thread that answers.
    static void addRoutes(ApiServer& server);

private:
    Database& m_db;
    qint64 m_maxBytes;
};
