#pragma once

// How each company asks for payments on the client's phone (M-Pesa Express): its provider
// account and its till or paybill. Kept in an owner-only file beside the server's data; the secrets
// may come from the environment instead. Nothing here is ever logged or answered.

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

struct MpesaExpressAccount
{
    enum class Kind
    {
        // Buy goods: PartyB is the till, BusinessShortCode the store number above it.
        Till,
        // Pay bill: PartyB is the paybill, the same as BusinessShortCode.
        Paybill
    };

    // The provider's address, ending in "/": the sandbox or the live one. There is no default.
    QUrl baseUrl;
    QString consumerKey;
    QString consumerSecret;
    QString passkey;
    // BusinessShortCode: the number the password is made with.
    QString shortCode;
    Kind kind = Kind::Till;
    // PartyB: the till or paybill that receives the money.
    QString number;
    // Where the provider reaches this server from outside, ending in "/"; the callback path and
    // its token are added to it.
    QUrl callbackBase;

    // What is missing or wrong, in words; empty when the account can be used.
    QString problem() const;
};

// The timings of a request whose result does not come: the first status query, the next ones,
// the end of waiting, and the longest wait for one answer of the provider.
struct MpesaExpressTimings
{
    int firstQueryMs = 20'000;
    int queryIntervalMs = 15'000;
    int giveUpMs = 120'000;
    int answerTimeoutMs = 30'000;
};

// Company id to account.
using MpesaExpressAccounts = QHash<qint64, MpesaExpressAccount>;

QString defaultMpesaExpressFile();

// The accounts of the file (none when it does not exist), with the secrets of the environment
// (TALLOWICK_SERVER_MPESA_<SHOP>_CONSUMER_KEY, _CONSUMER_SECRET, _PASSKEY) in place of the file's.
// A file others may read is refused.
std::optional<MpesaExpressAccounts> loadMpesaExpressAccounts(const QString& path, QString& error);

// Writes the company's account into the file, readable by its owner only.
bool saveMpesaExpressAccount(const QString& path, qint64 shop, const MpesaExpressAccount& account, QString& error);
