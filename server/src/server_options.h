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
    // Companies one address may register in an hour.
    int registrationsPerHour = 5;
    // Threads for quick requests, and for slow ones (0: one per processor, 2 to 8).
    int quickWorkers = 4;
    int slowWorkers = 0;
    // The scheduled backup: its folder, how many copies it keeps, and the hour of the day after
    // which each day's copy is made.
    QString backupFolder;
    int backupKeep = 14;
    int backupHour = 2;
    qint64 maxBodyBytes = qint64{8} * 1024 * 1024;
    // What one connection may take of the server, and all of them together.
    struct ConnectionLimits
    {
        // From the first byte of a head to its end.
        int headTimeoutMs = 10000;
        // Without a byte of a body that has not come whole.
        int bodyStallTimeoutMs = 10000;
        // Without a request, once every answer is written.
        int idleTimeoutMs = 60000;
        int tlsHandshakeTimeoutMs = 10000;
        // The bodies announced by the requests being read or answered, over every connection
        // (one address gets a quarter, or one body at the cap when that is more): past it, a new
        // body is refused with 503.
        qint64 maxBufferedBytes = qint64{64} * 1024 * 1024;
        // Past either, the oldest idle connection is closed for a new one, or the new one is
        // refused with 503. The total is lowered to fit the process's file descriptors.
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 64;
    } connections;
    qint64 maxPhotoBytes = photo::maxBytes;
    // The companies' M-Pesa Express accounts (owner-only), and how long a request waits.
    QString mpesaExpressFile;
    MpesaExpressTimings mpesaExpressTimings;
};

struct ParsedCommandLine
{
    ServerOptions options;
    // "serve", "set-password", "add-short-code", "remove-short-code", "list-short-codes",
    // "backup", "restore", "scheduled-backup", "list-unassigned-payments", "assign-payment" or
    // "set-mpesa-express".
    QString command = QStringLiteral("serve");
    QString email;
    // The copy that backup writes and restore reads.
    QString file;
    // The till or paybill number and the shop of the short-code commands; the shop of
    // set-mpesa-express.
    QString shortCode;
    // The payment of assign-payment.
    QString transId;
    qint64 shop = 0;
    QString error;
    bool exitAtOnce = false;
};

QString defaultDatabasePath();
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text);
ParsedCommandLine parseCommandLine(const QStringList& arguments);
