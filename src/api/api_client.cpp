#include "api/api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcApi, "tallowick.api", QtWarningMsg)

namespace {

// The charset parameter of a Content-Type header value, empty when it names none.
QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Errors that Qt raises for an HTTP status it considers a failure; to us these are answers.
bool isStatusError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError)
        return true;
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Errors raised before the request could reach the server.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

// The body as UTF-8. Bytes that already are (UTF-8, or ASCII in Latin-1, the default) are kept as
// they are, without a copy; anything else goes through the decoder, which also mends broken
// sequences and drops a byte order mark.
std::optional<QByteArray> utf8Body(QByteArray raw, const QByteArray& charset)
{
    const std::optional<QStringConverter::Encoding> encoding =
        charset.isEmpty() ? QStringConverter::Latin1 : QStringConverter::encodingForName(charset.constData());
    if (encoding == QStringConverter::Latin1 &&
        std::all_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x80; }))
        return raw;
    if (encoding == QStringConverter::Utf8 && !raw.startsWith("\xEF\xBB\xBF") && raw.isValidUtf8())
        return raw;
    QStringDecoder decoder =
        charset.isEmpty() ? QStringDecoder(QStringDecoder::Latin1) : QStringDecoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(std::exchange(raw, QByteArray()))).toUtf8();
}

// Set on a reply cut off for being larger than the answer limit.
constexpr char tooLargeProperty[] = "tallowickAnswerTooLarge";
// Why a server's certificate was refused, kept on its reply.
constexpr char certificateErrorsProperty[] = "tallowickCertificateErrors";

// "host" or "host:port", as a person would name the server.
QString serverName(const QUrl& url)
{
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

constexpr QByteArrayView authorizationHeader = "Authorization";

} // namespace

struct ApiClient::Ahead
{
    QUrl url;
    QByteArray body;
    QPointer<QNetworkReply> reply;
    std::optional<Utf8Answer> answer; // set once it came and nobody had taken it yet
    Utf8Done taker;                   // set once a send() took it before it came
    QPointer<const QObject> takerGuard;
    bool takerGuarded = false;
};

ApiClient::ApiClient(QNetworkAccessManager& network, const AppSettings& settings, QObject* parent)
    : QObject(parent), m_network(network), m_settings(settings)
{
    m_settings.apiBaseUrl = withTrailingSlash(m_settings.apiBaseUrl);
    m_settings.paymentsBaseUrl = withTrailingSlash(m_settings.paymentsBaseUrl);
    m_settings.placesBaseUrl = withTrailingSlash(m_settings.placesBaseUrl);
}

QUrl ApiClient::urlFor(const Request& request) const
{
    const QUrl& base = request.base == Request::Base::Payments ? m_settings.paymentsBaseUrl : m_settings.apiBaseUrl;
    return base.resolved(QUrl(request.path));
}

void ApiClient::send(const Request& request, const QObject* context, Done done)
{
    sendUtf8(request, context, asText(std::move(done)));
}

void ApiClient::sendUtf8(const Request& request, const QObject* context, Utf8Done done)
{
    const QUrl url = urlFor(request);
    const QString logUrl = url.toString();
    const std::optional<QByteArray> body = formBody(request.fields);
    if (!body) {
        Utf8Answer answer;
        answer.failed = true;
        answer.error = QStringLiteral("The form value \"%1\" is missing").arg(*firstAbsentField(request.fields));
        qCInfo(lcApi).noquote() << "NOT SENT" << logUrl << redactedFormBody(request.fields) << answer.error;
        // Still asynchronous, so that callers see the same order of events as for a sent request.
        QPointer<const QObject> guard(context);
        const bool guarded = context != nullptr;
        QTimer::singleShot(0, this, [guard, guarded, answer, done = std::move(done)] {
            if (!guarded || guard)
                done(answer);
        });
        return;
    }

    if (takeAhead(url, *body, context, done)) {
        qCDebug(lcApi).noquote() << "TAKEN" << logUrl << "(asked for ahead)";
        return;
    }

    qCDebug(lcApi).noquote() << "POST" << logUrl << redactedFormBody(request.fields);
    deliver(postForm(url, *body), logUrl, context, std::move(done));
}

QNetworkReply* ApiClient::postForm(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest networkRequest = prepare(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    // Forms go to the api and payments bases only: the company server's.
    if (!m_token.isEmpty())
        networkRequest.setRawHeader(authorizationHeader.toByteArray(), "Bearer " + m_token.toUtf8());
    return m_network.post(networkRequest, body);
}

void ApiClient::sendAhead(const Request& request, std::function<void()> left)
{
    dropAhead();
    const QUrl url = urlFor(request);
    const std::optional<QByteArray> body = formBody(request.fields);
    if (!body) {
        QTimer::singleShot(0, this, std::move(left));
        return;
    }
    auto ahead = std::make_shared<Ahead>();
    ahead->url = url;
    ahead->body = *body;

    const QString logUrl = url.toString();
    qCDebug(lcApi).noquote() << "POST" << logUrl << redactedFormBody(request.fields) << "(ahead)";
    QNetworkReply* reply = postForm(url, *body);
    ahead->reply = reply;

    auto once = std::make_shared<std::function<void()>>(std::move(left));
    auto leave = [once] {
        if (*once)
            std::exchange(*once, nullptr)();
    };
    connect(reply, &QNetworkReply::requestSent, this, leave);
    connect(reply, &QNetworkReply::finished, this, leave);
    // Held by the delivery, not by this client: an answer taken keeps reaching its taker after
    // the client has let the request go.
    deliver(reply, logUrl, nullptr, [ahead](Utf8Answer answer) {
        ahead->reply = nullptr;
        if (!ahead->taker) {
            ahead->answer = std::move(answer);
            return;
        }
        if (!ahead->takerGuarded || ahead->takerGuard)
            ahead->taker(std::move(answer));
        ahead->taker = nullptr;
    });
    m_ahead = std::move(ahead);
}

void ApiClient::dropAhead()
{
    if (const std::shared_ptr<Ahead> ahead = std::exchange(m_ahead, nullptr)) {
        // Nobody waits for it: no need to let it finish.
        if (!ahead->taker && ahead->reply)
            ahead->reply->abort();
    }
}

bool ApiClient::takeAhead(const QUrl& url, const QByteArray& body, const QObject* context, Utf8Done& done)
{
    if (!m_ahead || m_ahead->url != url || m_ahead->body != body)
        return false;
    const std::shared_ptr<Ahead> ahead = std::exchange(m_ahead, nullptr);
    if (!ahead->answer) {
        ahead->taker = std::move(done);
        ahead->takerGuard = context;
        ahead->takerGuarded = context != nullptr;
        return true;
    }
    // Come already: still delivered asynchronously, as a sent request's answer would be.
    QPointer<const QObject> guard(context);
    const bool guarded = context != nullptr;
    QTimer::singleShot(0, this, [guard, guarded, answer = std::move(*ahead->answer), done = std::move(done)]() mutable {
        if (!guarded || guard)
            done(std::move(answer));
    });
    return true;
}

void ApiClient::get(const QUrl& url, const QObject* context, Done done)
{
    const QString logUrl = redacted(url.toString());
    qCDebug(lcApi).noquote() << "GET" << logUrl;
    deliver(m_network.get(prepare(url)), logUrl, context, asText(std::move(done)));
}

QNetworkRequest ApiClient::prepare(const QUrl& url) const
{
    QNetworkRequest request(url);
    // The caller's identity travels in the form and, to the company server, in the sign-in token
    // that postForm() adds: no cookies and no other credentials.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(m_settings.requestTimeoutS * 1000);
    return request;
}

ApiClient::Utf8Done ApiClient::asText(Done done)
{
    return [done = std::move(done)](Utf8Answer bytes) {
        Answer answer;
        answer.failed = bytes.failed;
        answer.status = bytes.status;
        answer.body = QString::fromUtf8(std::exchange(bytes.body, QByteArray()));
        answer.error = std::move(bytes.error);
        answer.unconfirmed = bytes.unconfirmed;
        answer.tooLarge = bytes.tooLarge;
        done(answer);
    };
}

void ApiClient::deliver(QNetworkReply* reply, const QString& logUrl, const QObject* context, Utf8Done done)
{
    QPointer<const QObject> guard(context);
    const bool guarded = context != nullptr;
    limitAnswerSize(reply, logUrl);
    // The first reason is the cause; those after it follow from it ("No certificates could be
    // verified").
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        if (!errors.isEmpty())
            reply->setProperty(certificateErrorsProperty, errors.constFirst().errorString());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, logUrl, guard, guarded, done = std::move(done)] {
        reply->deleteLater();
        const bool tooLarge = reply->property(tooLargeProperty).toBool();
        QByteArray raw = reply->isOpen() && !tooLarge ? reply->readAll() : QByteArray();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();

        Utf8Answer answer;
        QString untrusted;
        if (tooLarge) {
            answer.failed = true;
            answer.tooLarge = true;
            answer.error = QStringLiteral("The answer is larger than %1 bytes").arg(m_settings.maxAnswerBytes);
        } else if (error == QNetworkReply::SslHandshakeFailedError) {
            const QString reasons = reply->property(certificateErrorsProperty).toString();
            untrusted =
                QStringLiteral("The server %1 could not be verified, so nothing was sent to it: %2")
                    .arg(serverName(reply->url()), reasons.isEmpty() ? redacted(reply->errorString()) : reasons);
            answer.failed = true;
            answer.error = untrusted;
        } else if (!status.isValid() || !isStatusError(error)) {
            answer.failed = true;
            answer.error = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
                               ? QStringLiteral("No answer within %1 s").arg(m_settings.requestTimeoutS)
                               : redacted(reply->errorString());
        } else {
            answer.status = status.toInt();
            // A body shorter than announced is a broken transfer, whatever the transport said.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool encoded = reply->hasRawHeader("Content-Encoding");
            if (length.isValid() && !encoded && length.toLongLong() > raw.size()) {
                answer.failed = true;
                answer.error = QStringLiteral("The answer was cut short");
            }
        }

        if (!answer.failed) {
            // Moved, not copied: the answer holds the only copy of the body.
            const QByteArray charset = charsetOf(reply->rawHeader("Content-Type"));
            if (std::optional<QByteArray> body = utf8Body(std::exchange(raw, QByteArray()), charset)) {
                answer.body = std::move(*body);
            } else {
                answer.failed = true;
                answer.error = QStringLiteral("Unknown character set \"%1\"").arg(QString::fromLatin1(charset));
            }
        }

        answer.unconfirmed = answer.failed && !failedBeforeSending(error);
        if (answer.failed)
            qCInfo(lcApi).noquote() << "ERROR" << logUrl << answer.error;
        else
            qCDebug(lcApi).noquote() << "RESPONSE" << logUrl << answer.status
                                     << redacted(QString::fromUtf8(answer.body));

        const int refusalStatus = answer.failed ? 0 : answer.status;
        // An answer refused for its size still came from a server that is there; an HTTP 5xx
        // (a proxy, or a server failing) did not come from one that works.
        const bool reached = (!answer.failed && answer.status < 500) || tooLarge;
        if (guarded && !guard)
            qCDebug(lcApi).noquote() << "DROPPED" << logUrl << "(its page is gone)";
        else
            done(std::move(answer));
        // After the page's own notice, so that what the window says of the refusal stays in view.
        noteRefusal(reply, refusalStatus);
        if (!untrusted.isEmpty())
            Q_EMIT untrustedServer(untrusted);
        const QUrl sentTo = reply->request().url();
        auto sameServer = [&sentTo](const QUrl& base) {
            return sentTo.host() == base.host() && sentTo.port() == base.port();
        };
        if (sameServer(m_settings.apiBaseUrl) || sameServer(m_settings.paymentsBaseUrl)) {
            if (reached)
                Q_EMIT answered();
            else
                Q_EMIT unanswered();
        }
    });
}

void ApiClient::noteRefusal(QNetworkReply* reply, int status)
{
    // Only the session in use: the answer to a log-out, or to a request of a session since
    // replaced, says nothing about it.
    if ((status != 401 && status != 403) || m_token.isEmpty() ||
        reply->request().rawHeader(authorizationHeader.toByteArray()) != "Bearer " + m_token.toUtf8())
        return;
    if (status == 401)
        Q_EMIT sessionEnded();
    else
        Q_EMIT forbidden();
}

void ApiClient::limitAnswerSize(QNetworkReply* reply, const QString& logUrl) const
{
    const qint64 limit = m_settings.maxAnswerBytes;
    auto refuseAbove = [reply, limit, logUrl](qint64 size) {
        if (size <= limit || reply->property(tooLargeProperty).toBool())
            return;
        reply->setProperty(tooLargeProperty, true);
        qCWarning(lcApi).noquote() << "REFUSED" << logUrl << "the answer is larger than" << limit << "bytes";
        reply->abort();
    };
    // The announced length refuses an answer before any of its body is read; the count of bytes
    // received catches one that announces none or lies.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseAbove] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseAbove(length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [refuseAbove](qint64 received, qint64) { refuseAbove(received); });
}

QString ApiClient::redacted(QString text) const
{
    if (!m_settings.placesApiKey.isEmpty()) {
        text.replace(m_settings.placesApiKey, QStringLiteral("***"));
        text.replace(QString::fromLatin1(formComponent(m_settings.placesApiKey)), QStringLiteral("***"));
    }
    return text;
}
