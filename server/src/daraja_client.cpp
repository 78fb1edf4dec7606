/*
 * Sends payment prompts and status queries over HTTP without blocking and turns the raw answers
 * into small results for the caller's callback. push and query build a JSON body on the same
 * signed fields and hand it to call, which gets a token through withToken and posts through send.
 * The stored token, its age and its life are shared between calls, so one fetch can serve many
 * requests until the token runs out or is rejected. The free functions above the class format
 * times, phones, passwords and error texts and do no network work.
 */
#include "daraja_client.h"

#include "models/east_africa_time.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDaraja, "tallowick.mpesa")

namespace {

// The provider's own refusals of a token: a new token is fetched once and the call repeated.
bool saysInvalidToken(const QString& errorCode)
{
    return errorCode == u"404.001.03" || errorCode == u"404.001.04";
}

QString textOf(const QJsonValue& value)
{
    // The same field may arrive as text or as a number, so "0" and 0 both come out as "0". Other
    // types, and a missing field, give an empty string, which the callers treat as "not there".
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', 0);
    return QString();
}

// Why no answer came, in words; never the address or anything sent.
QString connectionFailure(const QNetworkReply* reply)
{
    // Qt ends a request that exceeds its transfer timeout with OperationCanceledError, so that
    // code reads as a timeout here, next to TimeoutError.
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("no answer in time");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("its address was not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("its secure connection failed");
    default:
        return QStringLiteral("the connection failed");
    }
}

} // namespace

namespace daraja {

QString timestamp(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, east_africa::zone()).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime readTimestamp(const QString& text)
{
    // The shape is checked before the parse, so text with signs, spaces or a missing digit stops
    // here.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{14}$"));
    if (!pattern.match(text).hasMatch())
        return QDateTime();
    // This catches fourteen digits that are no date, such as month 13. The parsed value carries
    // the host's zone, so just its date and clock parts are passed on to be read as East Africa
    // Time.
    const QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
    if (!local.isValid())
        return QDateTime();
    return east_africa::wallClock(local.date(), local.time());
}

QString password(const QString& shortCode, const QString& passkey, const QString& timestamp)
{
    // The three parts are joined without a separator, and the timestamp must be the very text sent
    // in the Timestamp field. Base64 is plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1((shortCode + passkey + timestamp).toUtf8().toBase64());
}

std::optional<QString> phone(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^254[17][0-9]{8}$"));
    QString digits = text;
    // Spaces and hyphens are dropped; other separators, such as brackets, stay in and fail the
    // pattern at the end.
    digits.remove(u' ').remove(u'-');
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    // Local forms get the country prefix: "0712 345 678" is ten digits here and becomes
    // 254712345678, and "712345678" with nine becomes the same. A number that already starts with
    // 254 has twelve digits and passes through unchanged.
    if (digits.size() == 10 && digits.startsWith(u'0'))
        digits = QStringLiteral("254") + digits.mid(1);
    else if (digits.size() == 9 && (digits.startsWith(u'7') || digits.startsWith(u'1')))
        digits = QStringLiteral("254") + digits;
    // The steps above look at length and first character alone, so this check decides:
    // "0202345678" becomes 254202345678 and is refused, because a 7 or a 1 must follow 254.
    if (!pattern.match(digits).hasMatch())
        return std::nullopt;
    return digits;
}

QString reason(const QString& errorCode, const QString& errorMessage)
{
    // The codes are tried before the bare message, so a known code gets its own wording. push
    // passes an empty code, which matches none of them, to reach the message-only texts at the
    // end. Provider text is cut to 120 characters.
    if (errorCode == u"400.002.02")
        return QStringLiteral("The provider refused the request as malformed (%1).")
            .arg(errorMessage.isEmpty() ? QStringLiteral("bad request") : errorMessage.left(120));
    if (errorCode == u"500.001.1001")
        return QStringLiteral("The provider is busy with another request for this phone. Try again in a minute.");
    if (errorCode == u"500.003.02")
        return QStringLiteral("The provider's system is busy. Try again in a minute.");
    if (errorCode == u"500.003.03")
        return QStringLiteral("Too many requests to the provider. Try again in a minute.");
    if (errorCode.startsWith(u"404.001"))
        return QStringLiteral("The provider did not accept this company's credentials.");
    // The 400.008 prefix also catches the code that withToken puts into its own refusal when no
    // token could be had.
    if (errorCode.startsWith(u"401") || errorCode.startsWith(u"400.008"))
        return QStringLiteral("The provider did not accept this company's credentials.");
    if (!errorMessage.isEmpty())
        return QStringLiteral("The provider refused the request: %1.").arg(errorMessage.left(120));
    return QStringLiteral("The provider refused the request.");
}

} // namespace daraja

// The network manager is held by reference and must outlive the client. The timeout applies to
// each request by itself, and one push or query can make up to four: a token, the post, a new
// token and the repeated post.
DarajaClient::DarajaClient(QNetworkAccessManager& network, MpesaExpressAccount account, int answerTimeoutMs,
                           QObject* parent)
    : QObject(parent), m_network(network), m_account(std::move(account)), m_answerTimeoutMs(answerTimeoutMs),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

QJsonObject DarajaClient::signedFields() const
{
    // The clock is read once for both fields. Two readings could fall on either side of a second,
    // and the password would then not match the timestamp beside it.
    const QString stamp = daraja::timestamp(m_clock());
    return QJsonObject{{QStringLiteral("BusinessShortCode"), m_account.shortCode},
                       {QStringLiteral("Password"), daraja::password(m_account.shortCode, m_account.passkey, stamp)},
                       {QStringLiteral("Timestamp"), stamp}};
}

void DarajaClient::push(const StkPushOrder& order, std::function<void(StkPushAnswer)> done)
{
    QJsonObject body = signedFields();
    // The account kind changes just the transaction type. PartyB takes the account's number, while
    // the signed fields take its short code; these are separate settings.
    const bool paybill = m_account.kind == MpesaExpressAccount::Kind::Paybill;
    body.insert(QStringLiteral("TransactionType"),
                paybill ? QStringLiteral("CustomerPayBillOnline") : QStringLiteral("CustomerBuyGoodsOnline"));
    body.insert(QStringLiteral("Amount"), order.shillings);
    // The phone goes out as given, so it must already be in the form that daraja::phone returns.
    body.insert(QStringLiteral("PartyA"), order.phone);
    body.insert(QStringLiteral("PartyB"), m_account.number);
    body.insert(QStringLiteral("PhoneNumber"), order.phone);
    body.insert(QStringLiteral("CallBackURL"), order.callbackUrl.toString(QUrl::FullyEncoded));
    body.insert(QStringLiteral("AccountReference"), order.accountReference.left(12));
    body.insert(QStringLiteral("TransactionDesc"), order.description.left(13));
    call(QStringLiteral("mpesa/stkpush/v1/processrequest"), body, [done = std::move(done)](const Answer& answer) {
        StkPushAnswer result;
        const QString responseCode = textOf(answer.body.value(QStringLiteral("ResponseCode")));
        const QString checkout = answer.body.value(QStringLiteral("CheckoutRequestID")).toString();
        // A prompt counts as sent when the status, the code and the id all agree, since without
        // the id query could not ask about it later. The other branches go from no HTTP answer,
        // through the provider's own error fields, to the bare status: a 503 with an HTML body has
        // no JSON fields and ends as "HTTP 503".
        if (answer.status == 200 && responseCode == u"0" && !checkout.isEmpty()) {
            result.sent = true;
            result.checkoutRequestId = checkout.left(100);
            result.merchantRequestId = answer.body.value(QStringLiteral("MerchantRequestID")).toString().left(100);
        } else if (answer.status == 0) {
            result.reason = QStringLiteral("The provider could not be reached (%1).").arg(answer.networkError);
        } else if (answer.body.contains(QStringLiteral("errorCode"))) {
            result.reason = daraja::reason(answer.body.value(QStringLiteral("errorCode")).toString(),
                                           answer.body.value(QStringLiteral("errorMessage")).toString());
        } else if (!responseCode.isEmpty()) {
            result.reason =
                daraja::reason(QString(), answer.body.value(QStringLiteral("ResponseDescription")).toString());
        } else {
            result.reason = QStringLiteral("The provider answered with an error (HTTP %1).").arg(answer.status);
        }
        done(result);
    });
}

void DarajaClient::query(const QString& checkoutRequestId, std::function<void(StkQueryAnswer)> done)
{
    QJsonObject body = signedFields();
    body.insert(QStringLiteral("CheckoutRequestID"), checkoutRequestId);
    call(QStringLiteral("mpesa/stkpushquery/v1/query"), body, [done = std::move(done)](const Answer& answer) {
        StkQueryAnswer result;
        const QString resultCode = textOf(answer.body.value(QStringLiteral("ResultCode")));
        bool numeric = false;
        // An empty or non-numeric code leaves numeric false and the result at its default,
        // Pending. A timeout or a refused token therefore also means "ask again", while "0" gives
        // Final with code 0.
        const int code = resultCode.toInt(&numeric);
        // "The transaction is being processed" comes as an error answer (500.001.1001): the
        // phone has not answered yet. So does every answer without a ResultCode.
        if (answer.status == 200 && numeric) {
            result.kind = StkQueryAnswer::Kind::Final;
            result.resultCode = code;
            result.resultDescription = answer.body.value(QStringLiteral("ResultDesc")).toString().left(200);
        }
        done(result);
    });
}

void DarajaClient::call(const QString& path, const QJsonObject& body, Done done, bool retried)
{
    // The lambdas hold copies of the path, body and callback, because they may run long after this
    // function has returned.
    withToken([this, path, body, done = std::move(done), retried](std::optional<QString> token, Answer refusal) {
        // The refusal has the form of an ordinary answer, so push and query handle it with the
        // same branches as a reply to the post.
        if (!token) {
            done(refusal);
            return;
        }
        send(path, body, *token, [this, path, body, done, retried](const Answer& answer) {
            const QString errorCode = answer.body.value(QStringLiteral("errorCode")).toString();
            // The retried flag limits this to one repeat; a second rejection goes to the caller as
            // it is. The stored token must be cleared first, or withToken would hand out the same
            // one again. The body is sent unchanged, with its first timestamp.
            if (!retried && (saysInvalidToken(errorCode) || answer.status == 401)) {
                m_token.clear();
                call(path, body, done, true);
                return;
            }
            done(answer);
        });
    });
}

void DarajaClient::withToken(std::function<void(std::optional<QString>, Answer)> then)
{
    // With a usable token, then runs at once, before withToken returns; otherwise it runs later
    // from the reply. Calls made while a fetch is under way start fetches of their own, and the
    // last one to succeed is kept.
    if (!m_token.isEmpty() && m_tokenAge.isValid() && m_tokenAge.elapsed() < m_tokenLifeMs) {
        then(m_token, Answer());
        return;
    }
    // The path is relative, so a base URL with a path of its own must end in a slash: /a/b/ keeps
    // both parts, but /a/b loses its b.
    QUrl url = m_account.baseUrl.resolved(QUrl(QStringLiteral("oauth/v1/generate")));
    url.setQuery(QStringLiteral("grant_type=client_credentials"));
    QNetworkRequest request(url);
    request.setTransferTimeout(m_answerTimeoutMs);
    request.setRawHeader("Authorization",
                         "Basic " + (m_account.consumerKey + u':' + m_account.consumerSecret).toUtf8().toBase64());
    QNetworkReply* reply = m_network.get(request);
    // Passing this as the context drops the connection when the client is destroyed, so the lambda
    // cannot touch a dead object; the callback is then not called.
    connect(reply, &QNetworkReply::finished, this, [this, reply, then = std::move(then)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply may be closed, and reading it would make Qt warn. A body that is not a
        // JSON object becomes an empty one, so the lookups below find nothing.
        const QJsonObject body = QJsonDocument::fromJson(reply->isOpen() ? reply->readAll() : QByteArray()).object();
        const QString token = body.value(QStringLiteral("access_token")).toString();
        // The provider writes the lifetime as text ("3599"); numbers are read too.
        const qint64 seconds = textOf(body.value(QStringLiteral("expires_in"))).toLongLong();
        if (status == 200 && !token.isEmpty() && seconds > 0) {
            m_token = token;
            m_tokenAge.start();
            // Renewed a minute early (or at half its life, when it is short), so that a token
            // never expires on the way.
            m_tokenLifeMs = std::max<qint64>(1, std::min(seconds * 1000 - 60'000, seconds * 500));
            then(m_token, Answer());
            return;
        }
        const QString failure = connectionFailure(reply);
        qCWarning(lcDaraja).noquote() << "no token from the provider:"
                                      << (status == 0 ? failure : QStringLiteral("HTTP %1").arg(status));
        // Status 0 leads push to its "could not be reached" text. Another status carries an
        // errorCode made here, which daraja::reason turns into the text about credentials.
        if (status == 0) {
            then(std::nullopt, Answer{0, {}, failure});
            return;
        }
        // Not an answer about the token to repeat: the key and secret themselves are refused.
        then(std::nullopt, Answer{status,
                                  QJsonObject{{QStringLiteral("errorCode"), QStringLiteral("400.008.01")},
                                              {QStringLiteral("errorMessage"), QStringLiteral("credentials refused")}},
                                  QString()});
    });
}

void DarajaClient::send(const QString& path, const QJsonObject& body, const QString& token, Done done)
{
    QNetworkRequest request(m_account.baseUrl.resolved(QUrl(path)));
    request.setTransferTimeout(m_answerTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QJsonDocument::fromJson(reply->isOpen() ? reply->readAll() : QByteArray()).object();
        // Qt sets an error for HTTP statuses such as 404 too, so the status decides whether an
        // answer came. The words are filled in just for status 0, where push shows them.
        if (answer.status == 0)
            answer.networkError = connectionFailure(reply);
        // The log gets the path and the status, without the body, the host or the token.
        qCInfo(lcDaraja).noquote() << "provider" << reply->url().path() << answer.status;
        done(answer);
    });
}
