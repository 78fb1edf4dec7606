#include "api_server.h"

#include "capped_tcp_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHttp, "tallowick.http")

namespace {

QHttpServerResponse toResponse(const Reply& reply)
{
    QHttpServerResponse response(reply.contentType, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    return response;
}

const char* methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

} // namespace

ApiServer::ApiServer(qint64 maxBodyBytes, QUrl publicUrl, QObject* parent)
    : QObject(parent), m_tcp(new CappedTcpServer(maxBodyBytes, this)), m_publicUrl(std::move(publicUrl))
{
    m_http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        response.setHeader("X-Content-Type-Options", "nosniff");
        if (!response.hasHeader("Cache-Control"))
            response.setHeader("Cache-Control", "no-store");
        qCInfo(lcHttp).noquote() << methodName(request.method()) << request.url().path()
                                 << static_cast<int>(response.statusCode());
        return std::move(response);
    });
    m_http.setMissingHandler([](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        qCInfo(lcHttp).noquote() << methodName(request.method()) << request.url().path() << 404;
        responder.write(QByteArrayLiteral("Not Found"), "text/plain; charset=utf-8",
                        QHttpServerResponder::StatusCode::NotFound);
    });
}

ApiServer::~ApiServer() = default;

void ApiServer::post(const QString& path, Handler handler)
{
    add(path, QHttpServerRequest::Method::Post, std::move(handler));
}

void ApiServer::get(const QString& path, Handler handler)
{
    add(path, QHttpServerRequest::Method::Get, std::move(handler));
}

void ApiServer::add(const QString& path, QHttpServerRequest::Method method, Handler handler)
{
    // Rules are regular expressions: the path is escaped so that "login.php" matches itself only.
    const QString pattern = QRegularExpression::escape(u'/' + path);
    m_http.route(pattern, method, [this, method, handler = std::move(handler)](const QHttpServerRequest& request) {
        const QByteArray body = request.body();
        const QUrlQuery query = request.query();
        const Form form = Form::parse(
            method == QHttpServerRequest::Method::Post ? body : request.url().query(QUrl::FullyEncoded).toUtf8());
        return toResponse(handler(ApiRequest{form, query, body, publicBaseFor(request)}));
    });
}

bool ApiServer::listen(const QHostAddress& address, quint16 port)
{
    if (!m_tcp->listen(address, port))
        return false;
    m_address = address;
    m_http.bind(m_tcp);
    return true;
}

quint16 ApiServer::port() const
{
    return m_tcp->serverPort();
}

QUrl ApiServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    const bool anyAddress =
        m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4 || m_address == QHostAddress::AnyIPv6;
    url.setHost(anyAddress ? QStringLiteral("127.0.0.1") : m_address.toString());
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl ApiServer::publicBaseFor(const QHttpServerRequest& request) const
{
    if (!m_publicUrl.isEmpty())
        return m_publicUrl;
    const bool anyAddress =
        m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4 || m_address == QHostAddress::AnyIPv6;
    if (anyAddress) {
        // Bound to every interface: the address the client used is the one it can reach.
        static const QRegularExpression hostPattern(
            QStringLiteral(R"(^[A-Za-z0-9.\-]+(:[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?$)"));
        const QString host = QString::fromLatin1(request.value("Host"));
        if (hostPattern.match(host).hasMatch()) {
            QUrl url(QStringLiteral("http://") + host + u'/');
            if (url.isValid())
                return url;
        }
    }
    return baseUrl();
}
