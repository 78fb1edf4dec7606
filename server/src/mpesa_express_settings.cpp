/*
 * Reads and writes the JSON file that holds one provider account per company, under a "shops"
 * object keyed by company id. Loading refuses a file that group or others may read or write, then
 * builds each account from its entry, with secrets from the environment taking precedence. It
 * doesn't judge the accounts: problem() does that separately, so an incomplete entry is still
 * loaded. Saving changes one company's entry and keeps the rest of the file.
 */
#include "mpesa_express_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

// HTTPS, or plain HTTP to this machine (a simulator on a test bench).
bool usableAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"https" || (url.scheme() == u"http" && isLoopback(url)));
}

// The loader compares with the same word "paybill", so a change here must be made there too.
QString kindText(MpesaExpressAccount::Kind kind)
{
    return kind == MpesaExpressAccount::Kind::Paybill ? QStringLiteral("paybill") : QStringLiteral("till");
}

// An empty address becomes "/" and still has no host, so problem() goes on refusing it.
QUrl withSlash(QUrl url)
{
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

} // namespace

// Checks in a fixed order and returns the first problem found, so an account with several faults
// shows them one at a time.
QString MpesaExpressAccount::problem() const
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{5,10}$"));
    if (!usableAddress(baseUrl))
        return QStringLiteral("the provider's address must be an https address");
    if (consumerKey.isEmpty() || consumerSecret.isEmpty())
        return QStringLiteral("the consumer key and secret are missing");
    if (passkey.isEmpty())
        return QStringLiteral("the passkey is missing");
    if (!number.match(shortCode).hasMatch() || !number.match(this->number).hasMatch())
        return QStringLiteral("the short code and the till or paybill number have 5 to 10 digits");
    if (!usableAddress(callbackBase))
        return QStringLiteral("the public callback address must be an https address the provider can reach");
    return QString();
}

QString defaultMpesaExpressFile()
{
    // The generic data location has no application name in it, so the server's own folder is added
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tallowick-server/mpesa-express.json");
}

std::optional<MpesaExpressAccounts> loadMpesaExpressAccounts(const QString& path, QString& error)
{
    MpesaExpressAccounts accounts;
    QFile file(path);
    // No file means no accounts, which is a normal result; only nullopt stands for an error.
    if (!file.exists())
        return accounts;
    if (file.permissions() &
        (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        error = QStringLiteral("%1 may be read by others: make it the owner's only (chmod 600)").arg(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    // Text that cannot be parsed gives a null document, so the check below catches both broken
    // JSON and a top level that is not an object.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        error = QStringLiteral("%1 is not a JSON object").arg(path);
        return std::nullopt;
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QJsonObject shops = document.object().value(QStringLiteral("shops")).toObject();
    for (auto it = shops.begin(); it != shops.end(); ++it) {
        bool ok = false;
        const qint64 shop = it.key().toLongLong(&ok);
        // A key that is not a positive whole number is passed over, and the other companies still
        // load.
        if (!ok || shop <= 0)
            continue;
        const QJsonObject entry = it.value().toObject();
        // Only JSON strings count: "number": 12345 without quotes reads as empty, and problem()
        // then reports it.
        const auto value = [&](const char* key) { return entry.value(QLatin1StringView(key)).toString(); };
        const auto secret = [&](const char* key, const char* name) {
            const QString variable =
                QStringLiteral("TALLOWICK_SERVER_MPESA_%1_%2").arg(shop).arg(QLatin1StringView(name));
            // A variable that is set but empty still replaces the file's secret; problem() then
            // finds the secret missing.
            return environment.contains(variable) ? environment.value(variable) : value(key);
        };
        MpesaExpressAccount account;
        account.baseUrl = withSlash(QUrl(value("base_url")));
        account.consumerKey = secret("consumer_key", "CONSUMER_KEY");
        account.consumerSecret = secret("consumer_secret", "CONSUMER_SECRET");
        account.passkey = secret("passkey", "PASSKEY");
        account.shortCode = value("short_code");
        // Anything but exactly "paybill", a missing kind included, is taken as a till.
        account.kind =
            value("kind") == u"paybill" ? MpesaExpressAccount::Kind::Paybill : MpesaExpressAccount::Kind::Till;
        account.number = value("number");
        account.callbackBase = withSlash(QUrl(value("callback_base")));
        accounts.insert(shop, account);
    }
    return accounts;
}

bool saveMpesaExpressAccount(const QString& path, qint64 shop, const MpesaExpressAccount& account, QString& error)
{
    QJsonObject root;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(path);
            return false;
        }
        root = QJsonDocument::fromJson(existing.readAll()).object();
    }
    QJsonObject shops = root.value(QStringLiteral("shops")).toObject();
    // Replaces the company's whole entry, so keys in it that are not listed here are dropped.
    shops.insert(QString::number(shop),
                 QJsonObject{{QStringLiteral("base_url"), account.baseUrl.toString()},
                             {QStringLiteral("consumer_key"), account.consumerKey},
                             {QStringLiteral("consumer_secret"), account.consumerSecret},
                             {QStringLiteral("passkey"), account.passkey},
                             {QStringLiteral("short_code"), account.shortCode},
                             {QStringLiteral("kind"), kindText(account.kind)},
                             {QStringLiteral("number"), account.number},
                             {QStringLiteral("callback_base"), account.callbackBase.toString()}});
    root.insert(QStringLiteral("shops"), shops);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The temporary file QSaveFile writes is the owner's only from its creation.
    QSaveFile file(path);
    // The permissions are narrowed before the secrets are written, and the target is replaced only
    // by commit(), so a failed write leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
