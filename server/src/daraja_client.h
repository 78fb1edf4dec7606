#pragma once

// A client of the mobile-money provider's API (Safaricom Daraja) for one company's account: the
// OAuth token, the payment prompt (M-Pesa Express, "STK push") and its status query. It lives on
// the server's own thread and never waits: each call ends in exactly one callback there.

#include "mpesa_express_settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace daraja {

// The provider counts in East Africa Time (UTC+3, no summer time), whatever the host's zone:
// yyyyMMddHHmmss.
QString timestamp(qint64 msSinceEpoch);
// A time the provider wrote as yyyyMMddHHmmss, in East Africa Time; invalid when it is not one.
QDateTime readTimestamp(const QString& text);
// base64(short code + passkey + timestamp).
QString password(const QString& shortCode, const QString& passkey, const QString& timestamp);
// The phone in the provider's form, 2547XXXXXXXX or 2541XXXXXXXX, from "+254 712 ...", "0712..."
// or "254712..."; nothing for any other number.
std::optional<QString> phone(const QString& text);
// What an error answer's code means, in words a desk can show.
QString reason(const QString& errorCode, const QString& errorMessage);

inline constexpr qint64 minimumShillings = 1;
inline constexpr qint64 maximumShillings = 250'000;

} // namespace daraja

// The provider's answer to a prompt: sent (with its ids) or not sent (with the reason).
struct StkPushAnswer
{
    bool sent = false;
    QString merchantRequestId;
    QString checkoutRequestId;
    QString reason;
};

// The provider's answer to a status query.
struct StkQueryAnswer
{
    enum class Kind
    {
        // The phone has answered: resultCode says how.
        Final,
        // Still on the phone, or the provider could not say now: ask again later.
        Pending,
    };
    Kind kind = Kind::Pending;
    int resultCode = 0;
    QString resultDescription;
};

struct StkPushOrder
{
    // 2547XXXXXXXX or 2541XXXXXXXX.
    QString phone;
    qint64 shillings = 0;
    // At most 12 and 13 characters; longer text is cut.
    QString accountReference;
    QString description;
    QUrl callbackUrl;
};

class DarajaClient : public QObject
{
    Q_OBJECT

public:
    DarajaClient(QNetworkAccessManager& network, MpesaExpressAccount account, int answerTimeoutMs,
                 QObject* parent = nullptr);

    // The clock of the prompt's timestamp (milliseconds since the epoch); tests pin it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    void push(const StkPushOrder& order, std::function<void(StkPushAnswer)> done);
    void query(const QString& checkoutRequestId, std::function<void(StkQueryAnswer)> done);

private:
    // An answer of the provider: the HTTP status (0 without an answer), the JSON body (empty when
    // it was not JSON) and the failure of the connection, in words.
    struct Answer
    {
        int status = 0;
        QJsonObject body;
        QString networkError;
    };
    using Done = std::function<void(const Answer&)>;

    // Posts with a valid token; an answer that says the token is invalid fetches a new one, once.
    void call(const QString& path, const QJsonObject& body, Done done, bool retried = false);
    // The token, or the answer that refused one.
    void withToken(std::function<void(std::optional<QString> token, Answer refusal)> then);
    void send(const QString& path, const QJsonObject& body, const QString& token, Done done);
    QJsonObject signedFields() const;

    QNetworkAccessManager& m_network;
    MpesaExpressAccount m_account;
    int m_answerTimeoutMs;
    std::function<qint64()> m_clock;
    QString m_token;
    QElapsedTimer m_tokenAge;
    qint64 m_tokenLifeMs = 0;
};
