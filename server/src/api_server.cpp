#include "api_server.h"

#include "capped_tcp_server.h"
#include "peer_key.h"
#include "server_context.h"

#include <QDeadlineTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcHttp, "tallowick.http")

namespace {

// Returns string literals, so a PendingAnswer can keep the bare pointer for its log line.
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

// A streamed answer goes out in chunks of about this size: an answer smaller than one goes out
// whole, with its length.
constexpr qsizetype chunkBytes = 64 * 1024;
// What one streamed answer may hold between its writer and its reader: chunks waiting for the
// socket, with what the socket has yet to send. The writer waits while it is full.
constexpr qint64 windowBytes = 256 * 1024;
// Chunks go to the socket while it holds less than this.
constexpr qint64 socketBacklogBytes = 128 * 1024;

// The answer to a request that the server cannot take now.
Reply busyReply()
{
    return Reply::text(503, QByteArrayLiteral("busy"));
}

qint64 unsentBytes(const QTcpSocket* socket)
{
    qint64 bytes = socket->bytesToWrite();
    if (const auto* tls = qobject_cast<const QSslSocket*>(socket))
        bytes += tls->encryptedBytesToWrite();
    return bytes;
}

} // namespace

// The chunks of an answer written as it is read, between the worker that writes them and the
// server's thread that sends them. Every request has one; only a streamed answer uses it.
struct ApiServer::Stream
{
    QMutex mutex;
    // The writer waits on it for room in the window, or for the end of the stream.
    QWaitCondition room;
    // Framed chunks not yet handed to the socket, and their bytes.
    std::deque<QByteArray> chunks;
    qint64 queued = 0;
    // Those bytes and what the socket has yet to send.
    qint64 unsent = 0;
    // The last chunk is among the chunks.
    bool ended = false;
    // The writer broke the answer off (the database failed, or the reader was too slow): the
    // connection is cut, so that its reader sees a broken answer.
    bool broken = false;
    // Nobody reads it any more: the connection is gone, or the server is going.
    bool cancelled = false;

    void cancel()
    {
        QMutexLocker lock(&mutex);
        cancelled = true;
        room.wakeAll();
    }
};

// One answer owed on a connection; the reply is set when its handler is done, or else its chunks
// come through the stream.
struct ApiServer::PendingAnswer
{
    QHttpServerResponder responder;
    const char* method;
    QString path;
    std::optional<Reply> reply;
    // The connection closes after this answer: the client asked, or it speaks HTTP/1.0 and did
    // not ask to keep it (or the answer's end is the end of the connection).
    bool closeAfter = false;
    // The request spoke HTTP/1.0: a streamed answer goes out as it is, without chunks, and its
    // end is the end of the connection.
    bool http10 = false;
    std::shared_ptr<Stream> stream = std::make_shared<Stream>();
    // Set on the server's thread once the first chunk has come, with the content type and cache
    // control of the answer.
    bool streaming = false;
    QByteArray streamType = {};
    QByteArray streamCacheControl = {};
    bool headWritten = false;
};

namespace {

// The request's Connection header holds this option ("close", "keep-alive").
bool hasConnectionOption(const QHttpServerRequest& request, QByteArrayView wanted)
{
    for (const QByteArray& option : request.value(QByteArrayLiteral("Connection")).split(',')) {
        if (option.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Ends the connection with a reset instead of its usual end, so that a reader of an answer whose
// end is the end of the connection never takes a part of it for the whole.
void resetConnection(QTcpSocket* socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor >= 0) {
        const linger now{1, 0};
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    socket->abort();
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

// The sink a streamed answer's writer writes to, on the worker's thread: pieces gather into
// chunks, and each chunk waits for room in the window before it goes to the server's thread. The
// first chunk goes only once the answer has outgrown one, so that a small answer (or one that the
// writer replaces with another) still goes out whole.
class ApiServer::StreamWriter final : public AnswerSink
{
public:
    StreamWriter(std::shared_ptr<Guard> guard, QTcpSocket* socket, std::shared_ptr<PendingAnswer> answer,
                 const Reply& head, int stallMs, bool onServerThread)
        : m_guard(std::move(guard)), m_socket(socket), m_answer(std::move(answer)), m_stream(m_answer->stream),
          m_type(head.contentType), m_cacheControl(head.cacheControl), m_stallMs(stallMs),
          m_onServerThread(onServerThread), m_chunked(!m_answer->http10)
    {}

    bool write(QByteArrayView bytes) override
    {
        if (m_gone)
            return false;
        m_buffer.append(bytes);
        // Written on the server's own thread (a server without workers), nothing could send the
        // chunks while the writer waits: the answer goes out whole.
        if (m_buffer.size() >= chunkBytes && !m_onServerThread)
            return ship(false);
        return true;
    }

    // The writer is done, and gave this answer instead of what it wrote, or none. The answer to
    // deliver the usual way, when no chunk has gone yet.
    std::optional<Reply> finish(std::optional<Reply> instead)
    {
        if (m_gone)
            return std::nullopt;
        if (!m_shipped) {
            if (instead)
                return std::move(*instead);
            Reply whole{200, m_type, std::move(m_buffer), m_cacheControl};
            return whole;
        }
        if (instead) {
            qCWarning(lcHttp).noquote() << "an answer to" << m_answer->path << "failed part way and was broken off";
            {
                QMutexLocker lock(&m_stream->mutex);
                m_stream->broken = true;
            }
            post();
            return std::nullopt;
        }
        ship(true);
        return std::nullopt;
    }

private:
    bool ship(bool last)
    {
        QByteArray chunk;
        if (!m_chunked) {
            chunk = std::move(m_buffer);
            m_buffer = QByteArray();
        } else if (!m_buffer.isEmpty()) {
            chunk.reserve(m_buffer.size() + 16);
            chunk += QByteArray::number(m_buffer.size(), 16) + "\r\n";
            chunk += m_buffer;
            chunk += "\r\n";
            m_buffer.resize(0);
        }
        if (last && m_chunked)
            chunk += "0\r\n\r\n";
        bool tooSlow = false;
        {
            QMutexLocker lock(&m_stream->mutex);
            // The reader must take a chunk's worth within the time: one that reads a byte now and
            // then does not hold the worker for hours.
            const QDeadlineTimer deadline(m_stallMs);
            const auto full = [&] { return m_stream->unsent > 0 && m_stream->unsent + chunk.size() > windowBytes; };
            while (!last && !m_stream->cancelled && full()) {
                if (!m_stream->room.wait(&m_stream->mutex, deadline))
                    break;
            }
            if (m_stream->cancelled) {
                m_gone = true;
                return false;
            }
            if (!last && full()) {
                tooSlow = true;
                m_stream->broken = true;
            } else {
                m_stream->queued += chunk.size();
                m_stream->unsent += chunk.size();
                m_stream->chunks.push_back(std::move(chunk));
                m_stream->ended = last;
            }
        }
        if (tooSlow)
            qCInfo(lcHttp).noquote() << "the reader of an answer to" << m_answer->path << "took too long; cut off";
        m_shipped = true;
        post();
        if (tooSlow)
            m_gone = true;
        return !tooSlow;
    }

    // Tells the server's thread that the stream has moved, unless the server is gone or going.
    void post()
    {
        QMutexLocker lock(&m_guard->mutex);
        ApiServer* server = m_guard->server;
        if (!server)
            return;
        QMetaObject::invokeMethod(
            server,
            [server, socket = m_socket, answer = m_answer, type = m_type, cacheControl = m_cacheControl] {
                if (!answer->streaming) {
                    answer->streaming = true;
                    answer->streamType = type;
                    answer->streamCacheControl = cacheControl;
                }
                server->flush(socket);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Guard> m_guard;
    QTcpSocket* m_socket;
    std::shared_ptr<PendingAnswer> m_answer;
    std::shared_ptr<Stream> m_stream;
    QByteArray m_type;
    QByteArray m_cacheControl;
    int m_stallMs;
    bool m_onServerThread;
    // In HTTP/1.1 chunks; for HTTP/1.0 the bytes as they are, the end of the connection ending them.
    bool m_chunked;
    QByteArray m_buffer;
    bool m_shipped = false;
    bool m_gone = false;
};

// The streamed answers under way per client address, shared with the work on the workers' threads.
class ApiServer::StreamCounts : public std::enable_shared_from_this<StreamCounts>
{
public:
    // Held by a streamed request's work from the moment it is queued until it is done or dropped.
    class Slot
    {
    public:
        Slot(std::shared_ptr<StreamCounts> counts, QString key) : m_counts(std::move(counts)), m_key(std::move(key)) {}
        ~Slot() { m_counts->release(m_key); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::shared_ptr<StreamCounts> m_counts;
        QString m_key;
    };

    // A slot for one more streamed answer to this address; null when it has streamsPerAddress already.
    std::shared_ptr<Slot> take(const QString& key)
    {
        {
            QMutexLocker lock(&m_mutex);
            int& count = m_byAddress[key];
            if (count >= streamsPerAddress)
                return nullptr;
            ++count;
        }
        return std::make_shared<Slot>(shared_from_this(), key);
    }

private:
    void release(const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_byAddress.find(key);
        if (found != m_byAddress.end() && --*found <= 0)
            m_byAddress.erase(found);
    }

    QMutex m_mutex;
    QHash<QString, int> m_byAddress;
};

// What a handler needs of a request, copied out of the HTTP layer, which reuses its request
// object for the connection's next request.
struct ApiServer::IncomingRequest
{
    // Parsed from the body of a POST and from the query string of any other method.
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
      m_streamStallMs(context.options.connections.bodyStallTimeoutMs), m_guard(std::make_shared<Guard>(this)),
      m_streams(std::make_shared<StreamCounts>())
{
    m_http.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Queued like any answer, so that it cannot overtake an earlier request's.
        QTcpSocket* socket = responder.socket();
        deliver(socket, enqueue(request, std::move(responder)), Reply::text(404, QByteArrayLiteral("Not Found")));
    });
}

ApiServer::~ApiServer()
{
    {
        QMutexLocker lock(&m_guard->mutex);
        m_guard->server = nullptr;
    }
    stopStreams();
}

void ApiServer::stopStreams()
{
    for (auto& queue : m_pending) {
        for (const std::shared_ptr<PendingAnswer>& answer : queue)
            answer->stream->cancel();
    }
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
    std::shared_ptr<StreamCounts::Slot> slot;
    if (lane == Lane::Streamed) {
        const QString key = peerKey(incoming->peer);
        slot = m_streams->take(key);
        if (!slot) {
            qCWarning(lcHttp).noquote() << "busy: too many streamed answers under way for" << key << "refused"
                                        << request.url().path();
            deliver(socket, answer, busyReply());
            return;
        }
    }
    // The work keeps the slot until it is done, or dropped unrun.
    const bool taken = m_executor(lane, [guard = m_guard, socket, answer, incoming, handler, stallMs = m_streamStallMs,
                                         serverThread = thread(), slot = std::move(slot)](ServerContext& context) {
        Reply reply = handler(context, ApiRequest{incoming->form, incoming->query, incoming->body, incoming->publicBase,
                                                  incoming->name, incoming->authorization, incoming->peer});
        if (reply.writer) {
            // Written here, with this thread's database, as the rows are read.
            StreamWriter sink(guard, socket, answer, reply, stallMs, QThread::currentThread() == serverThread);
            std::optional<Reply> whole = sink.finish(reply.writer(sink));
            if (!whole)
                return;
            reply = std::move(*whole);
        }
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
        deliver(socket, answer, busyReply());
    }
}

std::shared_ptr<ApiServer::PendingAnswer> ApiServer::enqueue(const QHttpServerRequest& request,
                                                             QHttpServerResponder&& responder)
{
    QTcpSocket* socket = responder.socket();
    // HTTP/1.0 keeps a connection only when it asks to.
    const bool http10 = m_tcp->takeHttp10(socket);
    const bool closeAfter =
        hasConnectionOption(request, "close") || (http10 && !hasConnectionOption(request, "keep-alive"));
    auto answer = std::make_shared<PendingAnswer>(PendingAnswer{
        std::move(responder), methodName(request.method()), request.url().path(), std::nullopt, closeAfter, http10});
    auto found = m_pending.find(socket);
    if (found == m_pending.end()) {
        found = m_pending.insert(socket, {});
        watch(socket);
    }
    found->push_back(answer);
    return answer;
}

void ApiServer::watch(QTcpSocket* socket)
{
    // A closed connection takes its unwritten answers with it, and their writers stop.
    connect(socket, &QObject::destroyed, this, [this, socket] {
        const auto found = m_pending.find(socket);
        if (found == m_pending.end())
            return;
        for (const std::shared_ptr<PendingAnswer>& answer : *found)
            answer->stream->cancel();
        m_pending.erase(found);
    });
    // A streamed answer sends its next chunks as the socket drains.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { flush(socket); });
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, socket] { flush(socket); });
}

void ApiServer::deliver(QTcpSocket* socket, const std::shared_ptr<PendingAnswer>& answer, Reply reply)
{
    answer->reply = std::move(reply);
    flush(socket);
}

void ApiServer::flush(QTcpSocket* socket)
{
    m_toFlush.insert(socket);
    if (m_flushing)
        return;
    m_flushing = true;
    while (!m_toFlush.isEmpty()) {
        QTcpSocket* next = *m_toFlush.cbegin();
        m_toFlush.erase(m_toFlush.cbegin());
        flushNow(next);
    }
    m_flushing = false;
}

void ApiServer::flushNow(QTcpSocket* socket)
{
    const auto found = m_pending.find(socket);
    if (found == m_pending.end())
        return;
    std::deque<std::shared_ptr<PendingAnswer>>& queue = *found;
    while (!queue.empty() && (queue.front()->reply || queue.front()->streaming)) {
        const std::shared_ptr<PendingAnswer> answer = queue.front();
        if (!answer->reply) {
            if (!pump(socket, *answer))
                return;
            // Answered, whole or broken off; pump() closes a connection whose answer broke off.
            queue.pop_front();
            m_tcp->answered(socket);
            if (answer->closeAfter || socket->state() != QAbstractSocket::ConnectedState) {
                for (const std::shared_ptr<PendingAnswer>& dropped : queue)
                    dropped->stream->cancel();
                queue.clear();
                socket->disconnectFromHost();
                return;
            }
            continue;
        }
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
        else if (answer->http10)
            responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("keep-alive"));
        responder.writeBody(reply.body);
        if (answer->closeAfter) {
            // Whatever the client sent after it goes unanswered, as it asked.
            for (const std::shared_ptr<PendingAnswer>& dropped : queue)
                dropped->stream->cancel();
            queue.clear();
            socket->disconnectFromHost();
            return;
        }
    }
}

bool ApiServer::pump(QTcpSocket* socket, PendingAnswer& answer)
{
    Stream& stream = *answer.stream;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        stream.cancel();
        qCInfo(lcHttp).noquote() << answer.method << answer.path << "200, its reader gone";
        return true;
    }
    if (!answer.headWritten) {
        answer.headWritten = true;
        QHttpServerResponder& responder = answer.responder;
        responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        responder.writeHeader(QByteArrayLiteral("Cache-Control"), answer.streamCacheControl.isEmpty()
                                                                      ? QByteArrayLiteral("no-store")
                                                                      : answer.streamCacheControl);
        responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
        responder.writeHeader(QByteArrayLiteral("Content-Type"), answer.streamType);
        // HTTP/1.0 reads no chunks: the body is what comes until the connection ends.
        if (answer.http10)
            answer.closeAfter = true;
        else
            responder.writeHeader(QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked"));
        if (answer.closeAfter)
            responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        // The blank line that ends the head; the chunks follow on the socket.
        responder.writeBody(QByteArray());
    }
    QMutexLocker lock(&stream.mutex);
    while (!stream.chunks.empty() && unsentBytes(socket) < socketBacklogBytes) {
        socket->write(stream.chunks.front());
        stream.queued -= stream.chunks.front().size();
        stream.chunks.pop_front();
    }
    stream.unsent = stream.queued + unsentBytes(socket);
    stream.room.wakeAll();
    if (stream.broken) {
        stream.cancelled = true;
        lock.unlock();
        qCInfo(lcHttp).noquote() << answer.method << answer.path << "200, broken off";
        // Without chunks, only a reset tells the reader that the end is not the answer's.
        if (answer.http10)
            resetConnection(socket);
        else
            socket->abort();
        return true;
    }
    if (!stream.ended || !stream.chunks.empty())
        return false;
    lock.unlock();
    qCInfo(lcHttp).noquote() << answer.method << answer.path << 200;
    return true;
}

void ApiServer::setTls(const QSslConfiguration& configuration)
{
    m_tcp->setTls(configuration);
}

// The address is kept and the HTTP layer bound only once listening has succeeded.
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
    // Asks the socket rather than keeping the requested number, so a request for port 0 gives the
    // port the system chose.
    return m_tcp->serverPort();
}

QUrl ApiServer::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tcp->speaksTls() ? QStringLiteral("https") : QStringLiteral("http"));
    // A wildcard address can be listened on but is no destination, so the loopback address stands
    // in for it.
    const bool anyAddress =
        m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4 || m_address == QHostAddress::AnyIPv6;
    url.setHost(anyAddress ? QStringLiteral("127.0.0.1") : m_address.toString());
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

// Picks the base for links sent to the client: the configured public URL first, then the Host
// header if the server listens on every interface, and last its own address.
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
        // The pattern allows only a host and an optional port, so the header cannot add a path or
        // user name. "desk:8080" is accepted; "desk:99999" fits the pattern but fails isValid(),
        // and baseUrl() is used instead.
        if (hostPattern.match(host).hasMatch()) {
            QUrl url((m_tcp->speaksTls() ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u'/');
            if (url.isValid())
                return url;
        }
    }
    return baseUrl();
}
