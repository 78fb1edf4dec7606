#pragma once

#include "api/photo_limits.h"
#include "mpesa_express_settings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// How one server instance runs. Secrets (the Places key, the callback token) may also come from
// the environment so that they need not appear in the process list.
struct ServerOptions
{
    // A SQLite file path, or a postgresql:// URL for the QPSQL driver.
    QString database;
    QHostAddress host = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8585;
    // Base of the photo addresses handed to clients; empty means the address the server listens
    // on, or the request's Host when it listens on every interface.
    QUrl publicUrl;
    // PEM files of the certificate (its chain) and its private key: with both, the server speaks
    // HTTPS only.
    QString tlsCertFile;
    QString tlsKeyFile;
    // When set, place lookups must carry this key.
    QString placesKey;
    // When set, the provider's payment callbacks must carry it as ?token=. Without it callbacks
    // are refused unless acceptUnauthenticatedCallbacks is set (a test bench only).
    QString c2bToken;
    bool acceptUnauthenticatedCallbacks = false;
    // A sign-in token that has not been used for this many days no longer signs anything.
    int sessionIdleDays = 30;
    // Requests without a token act for the shop they name, as before tokens (a test bench that
    // must serve an old client only: anyone who reaches the server can then act for any company).
    bool acceptClaimedShops = false;
    bool seedDemo = false;
    // When above 0, the first shop is filled with orders until it holds this many.
    int seedVolume = 0;
    int passwordIterations = 600000;
    // Threads for quick requests, and for slow ones (0: one per processor, 2 to 8).
    int quickWorkers = 4;
    int slowWorkers = 0;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    qint64 maxPhotoBytes = photo::maxBytes;
    // The companies' M-Pesa Express accounts (owner-only), and how long a request waits.
    QString mpesaExpressFile;
    MpesaExpressTimings mpesaExpressTimings;
};

struct ParsedCommandLine
{
    ServerOptions options;
    // "serve", "set-password", "add-short-code", "remove-short-code", "list-short-codes" or
    // "set-mpesa-express".
    QString command = QStringLiteral("serve");
    QString email;
    // The till or paybill number and the shop of the short-code commands; the shop of
    // set-mpesa-express.
    QString shortCode;
    qint64 shop = 0;
    QString error;
    bool exitAtOnce = false;
};

QString defaultDatabasePath();
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text);
ParsedCommandLine parseCommandLine(const QStringList& arguments);
