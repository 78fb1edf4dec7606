#include "api_server.h"

#include "capped_tcp_server.h"
#include "server_context.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHttp, "tallowick.http")

namespace {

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

// One answer owed on a connection; the reply is set when its handler is done.
struct ApiServer::PendingAnswer
{
    QHttpServerResponder responder;
    const char* method;
    QString path;
    std::optional<Reply> reply;
    // The client asked for the connection to close after this answer.
    bool closeAfter = false;
};

namespace {

bool asksToClose(const QHttpServerRequest& request)
{
    for (const QByteArray& option : request.value(QByteArrayLiteral("Connection")).split(',')) {
        if (option.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Shared with the work under way on other threads. The server clears it as it goes, under the lock,
// so that an answer is posted either before the server starts going (and the posted call is then
// dropped with the server) or not at all.
struct ApiServer::Guard
{
    explicit Guard(ApiServer* server) : server(server) {}

    QMutex mutex;
    ApiServer* server;
};

// What a handler needs of a request, copied out of the HTTP layer, which reuses its request
// object for the connection's next request.
struct ApiServer::IncomingRequest
{
    Form form;
    QUrlQuery query;
    QByteArray body;
    QUrl publicBase;
    QString name;
    QByteArray authorization;
    QHostAddress peer;
};

ApiServer::ApiServer(ServerContext& context, qint64 maxBodyBytes, QUrl publicUrl, QObject* parent)
    : QObject(parent), m_tcp(new CappedTcpServer(maxBodyBytes, context.options.connections, this)),
      m_publicUrl(std::move(publicUrl)), m_executor([&context](Lane, const Work& work) {
          work(context);
          return true;
      }),
      m_guard(std::make_shared<Guard>(this))
{
    m_http.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Queued like any answer, so that it cannot overtake an earlier request's.
        QTcpSocket* socket = responder.socket();
        deliver(socket, enqueue(request, std::move(responder)), Reply::text(404, QByteArrayLiteral("Not Found")));
    });
}

ApiServer::~ApiServer()
{
    QMutexLocker lock(&m_guard->mutex);
    m_guard->server = nullptr;
}

void ApiServer::post(const QString& path, Handler handler, Lane lane)
{
    add(path, QHttpServerRequest::Method::Post, std::move(handler), lane);
}

void ApiServer::get(const QString& path, Handler handler, Lane lane)
{
    add(path, QHttpServerRequest::Method::Get, std::move(handler), lane);
}

void ApiServer::getNamed(const QString& prefix, Handler handler, Lane lane)
{
    if (m_gate)
        handler = m_gate(prefix, std::move(handler));
    // "<arg>" is the router's placeholder for the handler's first argument.
    m_http.route(QRegularExpression::escape(u'/' + prefix) + QStringLiteral("<arg>"), QHttpServerRequest::Method::Get,
                 [this, lane, handler = std::move(handler)](const QString& name, const QHttpServerRequest& request,
                                                            QHttpServerResponder&& responder) {
                     dispatch(request, std::move(responder), handler, lane, name);
                 });
}

void ApiServer::add(const QString& path, QHttpServerRequest::Method method, Handler handler, Lane lane)
{
    if (m_gate)
        handler = m_gate(path, std::move(handler));
    // Rules are regular expressions: the path is escaped so that "login.php" matches itself only.
    const QString pattern = QRegularExpression::escape(u'/' + path);
    m_http.route(pattern, method,
                 [this, lane, handler = std::move(handler)](const QHttpServerRequest& request,
                                                            QHttpServerResponder&& responder) {
                     dispatch(request, std::move(responder), handler, lane, QString());
                 });
}

void ApiServer::dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder, const Handler& handler,
                         Lane lane, const QString& name)
{
    const bool isPost = request.method() == QHttpServerRequest::Method::Post;
    auto incoming = std::make_shared<IncomingRequest>(
        IncomingRequest{Form::parse(isPost ? request.body() : request.url().query(QUrl::FullyEncoded).toUtf8()),
                        request.query(), request.body(), publicBaseFor(request), name,
                        request.value(QByteArrayLiteral("Authorization")), request.remoteAddress()});
    QTcpSocket* socket = responder.socket();
    std::shared_ptr<PendingAnswer> answer = enqueue(request, std::move(responder));
    const bool taken = m_executor(lane, [guard = m_guard, socket, answer, incoming, handler](ServerContext& context) {
        Reply reply = handler(context, ApiRequest{incoming->form, incoming->query, incoming->body, incoming->publicBase,
                                                  incoming->name, incoming->authorization, incoming->peer});
        // Back to the server's thread, unless the server is gone or going.
        QMutexLocker lock(&guard->mutex);
        ApiServer* server = guard->server;
        if (!server)
            return;
        QMetaObject::invokeMethod(
            server,
            [server, socket, answer, reply = std::move(reply)]() mutable {
                if (reply.delayMs > 0) {
                    const int delay = reply.delayMs;
                    QTimer::singleShot(delay, server, [server, socket, answer, reply = std::move(reply)]() mutable {
                        server->deliver(socket, answer, std::move(reply));
                    });
                    return;
                }
                server->deliver(socket, answer, std::move(reply));
            },
            Qt::AutoConnection);
    });
    if (!taken) {
        qCWarning(lcHttp).noquote() << "busy: too many requests waiting, refused" << request.url().path();
        deliver(socket, answer, Reply::text(503, QByteArrayLiteral("busy")));
    }
}

std::shared_ptr<ApiServer::PendingAnswer> ApiServer::enqueue(const QHttpServerRequest& request,
                                                             QHttpServerResponder&& responder)
{
    QTcpSocket* socket = responder.socket();
    auto answer = std::make_shared<PendingAnswer>(PendingAnswer{
        std::move(responder), methodName(request.method()), request.url().path(), std::nullopt, asksToClose(request)});
    auto found = m_pending.find(socket);
    if (found == m_pending.end()) {
        found = m_pending.insert(socket, {});
        // A closed connection takes its unwritten answers with it.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
    found->push_back(answer);
    return answer;
}

void ApiServer::deliver(QTcpSocket* socket, const std::shared_ptr<PendingAnswer>& answer, Reply reply)
{
    answer->reply = std::move(reply);
    flush(socket);
}

void ApiServer::flush(QTcpSocket* socket)
{
    const auto found = m_pending.find(socket);
    if (found == m_pending.end())
        return;
    std::deque<std::shared_ptr<PendingAnswer>>& queue = *found;
    while (!queue.empty() && queue.front()->reply) {
        const std::shared_ptr<PendingAnswer> answer = queue.front();
        queue.pop_front();
        const Reply& reply = *answer->reply;
        qCInfo(lcHttp).noquote() << answer->method << answer->path << reply.status;
        m_tcp->answered(socket);
        // A connection closing (as its client asked, or by the guard) takes no more answers.
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        QHttpServerResponder& responder = answer->responder;
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        responder.writeHeader(QByteArrayLiteral("Cache-Control"),
                              reply.cacheControl.isEmpty() ? QByteArrayLiteral("no-store") : reply.cacheControl);
        responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
        responder.writeHeader(QByteArrayLiteral("Content-Type"), reply.contentType);
        responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size()));
        if (answer->closeAfter)
            responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        responder.writeBody(reply.body);
        if (answer->closeAfter) {
            // Whatever the client sent after it goes unanswered, as it asked.
            queue.clear();
            socket->disconnectFromHost();
            return;
        }
    }
}

void ApiServer::setTls(const QSslConfiguration& configuration)
{
    m_tcp->setTls(configuration);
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
    url.setScheme(m_tcp->speaksTls() ? QStringLiteral("https") : QStringLiteral("http"));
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
            QUrl url((m_tcp->speaksTls() ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u'/');
            if (url.isValid())
                return url;
        }
    }
    return baseUrl();
}
