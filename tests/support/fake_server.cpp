/*
 * Serves scripted HTTP answers to the code under test and keeps a record of what it asked for.
 * Each request is recorded first, then nextReply() picks the answer and respond() writes it by
 * hand on the raw socket, so that an answer can be broken on purpose. Recording and answering both
 * happen in the event loop, so a test has to let that loop run, as waitForRequest() does, before
 * it looks at the record. Once connections are refused, requests are cut off before they reach the
 * record.
 */
#include "fake_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

FakeServer::Reply FakeServer::Reply::text(const QByteArray& body, int status)
{
    Reply reply;
    reply.body = body;
    reply.status = status;
    return reply;
}

FakeServer::Reply FakeServer::Reply::json(const QByteArray& body, int status)
{
    // Built by text(), with only the content type replaced, so both kinds share the remaining
    // defaults.
    Reply reply = text(body, status);
    reply.contentType = "application/json; charset=utf-8";
    return reply;
}

FakeServer::Reply FakeServer::Reply::failing(Fault fault)
{
    Reply reply;
    reply.fault = fault;
    return reply;
}

QString FakeServer::RecordedRequest::field(const QString& name) const
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

QStringList FakeServer::RecordedRequest::fieldNames() const
{
    QStringList names;
    for (const auto& field : fields)
        names.append(field.first);
    return names;
}

FakeServer::FakeServer(QObject* parent) : QAbstractHttpServer(parent)
{
    m_defaultReply = Reply::text("no answer scripted for this path", 404);
    // Port 0 lets the system pick a free port, so that several servers can run at once; listen()
    // returns the chosen port, or 0 when it failed.
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("FakeServer: cannot listen on 127.0.0.1");
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void FakeServer::script(const QString& path, const Reply& reply)
{
    m_scripts.insert(path, reply);
}

void FakeServer::scriptOnce(const QString& path, const Reply& reply)
{
    // The first answer for a path creates its queue; later ones go to the end, and nextReply()
    // takes from the front.
    m_once[path].append(reply);
}

void FakeServer::setDefaultReply(const Reply& reply)
{
    m_defaultReply = reply;
}

void FakeServer::refuseConnections()
{
    for (QTcpServer* server : servers())
        server->close();
    // A connection the client opened before (an idle spare of its pool) would still be served:
    // a request on it is cut off unrecorded, as if it had never connected.
    m_refusing = true;
}

QList<FakeServer::RecordedRequest> FakeServer::requestsTo(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool FakeServer::waitForRequest(const QString& path, int timeoutMs, int count)
{
    // The count covers everything recorded since the last clearRequests(), not just what arrives
    // during the wait: to wait for a second request, pass 2.
    return QTest::qWaitFor([&] { return requestsTo(path).size() >= count; }, timeoutMs);
}

QList<QPair<QString, QString>> FakeServer::decodeForm(const QByteArray& body)
{
    // The plus signs become spaces before the percent codes are decoded, so that an encoded plus
    // survives: "a%2Bb+c" gives "a+b c".
    auto decode = [](QByteArray text) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
    };
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& pair : body.split('&')) {
        // An empty body splits into one empty piece, and "a=1&&b=2" has one in the middle; neither
        // is a field.
        if (pair.isEmpty())
            continue;
        // Only the first equals sign separates, so "json=a=b" is the field "json" with the value
        // "a=b".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            fields.append({decode(pair), QString()});
        else
            fields.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
    }
    return fields;
}

namespace {
void resetConnection(QTcpSocket* socket);
} // namespace

bool FakeServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (m_refusing) {
        resetConnection(socket);
        return true;
    }
    RecordedRequest recorded;
    recorded.method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(request.method())))
            .toUpper();
    // Drops the leading slash, so that the path matches the keys given to script().
    recorded.path = request.url().path().mid(1);
    recorded.query = request.url().query(QUrl::FullyEncoded);
    recorded.contentType = request.value("content-type");
    recorded.headers = request.headers();
    recorded.body = request.body();
    if (recorded.contentType.startsWith("application/x-www-form-urlencoded"))
        recorded.fields = decodeForm(recorded.body);
    // Recorded before the fault is looked at, so a request that is left hanging or reset still
    // counts.
    m_requests.append(recorded);

    // The answer is fixed on arrival: scripting the path again during a delay does not change it.
    const Reply reply = nextReply(recorded.path);
    if (reply.fault == Fault::Hang) {
        // Keep the connection open and silent until the client gives up.
    } else if (reply.delayMs > 0) {
        // The client may give up during the delay; the guard keeps respond() from writing to a
        // socket that is gone.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, socket, [guard, reply] {
            if (guard)
                respond(guard, reply);
        });
    } else {
        respond(socket, reply);
    }
    Q_EMIT requestRecorded(recorded.path);
    return true;
}

void FakeServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    if (m_refusing) {
        resetConnection(socket);
        return;
    }
    respond(socket, m_defaultReply);
}

FakeServer::Reply FakeServer::nextReply(const QString& path)
{
    auto once = m_once.find(path);
    // A used-up queue stays in the hash as an empty list, so finding the path is not enough.
    if (once != m_once.end() && !once->isEmpty())
        return once->takeFirst();
    return m_scripts.value(path, m_defaultReply);
}

namespace {

void resetConnection(QTcpSocket* socket)
{
#ifdef Q_OS_UNIX
    // A zero linger time makes the close send RST instead of FIN.
    const linger noLinger{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
#endif
    socket->abort();
}

} // namespace

void FakeServer::respond(QTcpSocket* socket, const Reply& reply)
{
    if (reply.fault == Fault::Reset) {
        resetConnection(socket);
        return;
    }

    // A truncated answer promises 100 bytes more than it has: a 20-byte body is announced as 120,
    // and the close comes too early.
    const qsizetype announced = reply.fault == Fault::Truncate ? reply.body.size() + 100 : reply.body.size();
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Status") + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (reply.announceLength)
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.chunked) {
        constexpr qsizetype chunk = 1000;
        // A body of 2500 bytes goes out as pieces of 1000, 1000 and 500, with the sizes in
        // hexadecimal: 3e8, 3e8, 1f4. An empty body has no piece, just the closing chunk.
        for (qsizetype at = 0; at < reply.body.size(); at += chunk) {
            const QByteArray piece = reply.body.mid(at, chunk);
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        if (reply.fault != Fault::Truncate)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    if (reply.fault == Fault::ResetMidBody) {
        // The head and half the body reach the client before the reset.
        socket->write(reply.body.left(reply.body.size() / 2));
        // abort() throws away what is still buffered, so the reset waits 50 ms for the event loop
        // to send the bytes written above.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(50, socket, [guard] {
            if (guard)
                resetConnection(guard);
        });
        return;
    }
    socket->write(reply.body);
    // Unlike abort(), this sends the pending bytes before it closes.
    socket->disconnectFromHost();
}

AppSettings fakeServerSettings(const FakeServer& server, int requestTimeoutS)
{
    AppSettings settings;
    settings.apiBaseUrl = server.baseUrl();
    settings.paymentsBaseUrl = server.baseUrl();
    settings.placesBaseUrl = server.baseUrl();
    settings.placesApiKey = QStringLiteral("test-places-key");
    settings.requestTimeoutS = requestTimeoutS;
    return settings;
}
