#include "capped_tcp_server.h"

#include "peer_key.h"
#include "request_framer.h"

#include <QLoggingCategory>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <deque>
#include <sys/resource.h>

Q_LOGGING_CATEGORY(lcGuard, "tallowick.http")

namespace {

// A connection being closed that has not gone within this time is cut.
constexpr qint64 closingGraceMs = 2000;

// A head that takes longer than this is a slow client's: a desk sends its head at once.
constexpr qint64 slowHeadMs = 1000;

// Descriptors kept for everything but connections: the database, its journal, logs, the
// listening socket, the worker threads' connections.
constexpr rlim_t descriptorsKeptBack = 64;

int connectionsThatFit(int wanted)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    if (limit.rlim_cur <= descriptorsKeptBack * 2)
        return std::max(1, int(limit.rlim_cur / 2));
    return int(std::min<rlim_t>(rlim_t(wanted), limit.rlim_cur - descriptorsKeptBack));
}

QByteArray plainAnswer(int status, const char* reason)
{
    const QByteArray body = QByteArray::number(status);
    return "HTTP/1.1 " + body + ' ' + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// One accepted connection, as the guard follows it. A child of its socket.
class CappedTcpServer::Connection : public QObject
{
public:
    Connection(CappedTcpServer* server, QTcpSocket* socket, QString key)
        : QObject(socket), m_server(server), m_socket(socket), m_key(std::move(key)),
          m_framer(server->m_maxBodyBytes,
                   [this](qint64 bytes) {
                       if (!m_server || !m_server->reserve(m_key, bytes))
                           return false;
                       m_held.push_back(bytes);
                       return true;
                   }),
          m_acceptedMs(server->m_clock.elapsed()), m_lastReadMs(m_acceptedMs), m_lastAnswerMs(m_acceptedMs)
    {}

    ~Connection() override { detach(); }

    const QString& key() const { return m_key; }
    QTcpSocket* socket() const { return m_socket; }

    void inspect()
    {
        if (m_framer.refused() || m_closingSinceMs >= 0) {
            m_socket->readAll();
            return;
        }
        const qint64 now = m_server ? m_server->m_clock.elapsed() : 0;
        m_lastReadMs = now;
        const bool headWasPending = m_framer.pendingHeadBytes() > 0;
        const qint64 headsBefore = m_framer.headsRead();
        if (const auto refusal = m_framer.feed(m_socket->peek(m_socket->bytesAvailable()))) {
            reject(refusal->status, refusal->reason);
            return;
        }
        if (m_framer.pendingHeadBytes() > 0 && (!headWasPending || m_framer.headsRead() != headsBefore))
            m_headStartedMs = now;
    }

    void answered()
    {
        if (!m_held.empty()) {
            if (m_server)
                m_server->release(m_key, m_held.front());
            m_held.pop_front();
        }
        if (m_server)
            m_lastAnswerMs = m_server->m_clock.elapsed();
    }

    bool takeHttp10() { return m_framer.takeHttp10(); }

    bool handshaking() const
    {
        const auto* tls = qobject_cast<const QSslSocket*>(m_socket);
        return tls && !tls->isEncrypted();
    }

    // No request coming in or being answered: one that may be closed to make room.
    bool idle() const
    {
        return m_closingSinceMs < 0 && !handshaking() && m_framer.pendingHeadBytes() == 0 && m_framer.bodyLeft() == 0 &&
               m_held.empty();
    }

    // A head (or a TLS handshake) that has been coming for a while, with nothing owed: a slow
    // client, which a desk may push out when the server is full.
    bool slowHead(qint64 now) const
    {
        if (m_closingSinceMs >= 0 || !m_held.empty())
            return false;
        if (handshaking())
            return now - m_acceptedMs > slowHeadMs;
        return m_framer.pendingHeadBytes() > 0 && now - m_headStartedMs > slowHeadMs;
    }

    // Closes the connection when one of its times has run out.
    void checkTimes(qint64 now)
    {
        const Limits& limits = m_server->m_limits;
        if (m_closingSinceMs >= 0) {
            if (now - m_closingSinceMs > closingGraceMs)
                cut();
        } else if (handshaking()) {
            if (now - m_acceptedMs > limits.tlsHandshakeTimeoutMs) {
                qCInfo(lcGuard).noquote() << "TLS handshake with" << m_key << "took too long";
                cut();
            }
        } else if (m_framer.bodyLeft() > 0) {
            if (now - m_lastReadMs > limits.bodyStallTimeoutMs)
                timedOut(1);
        } else if (m_framer.pendingHeadBytes() > 0) {
            if (now - m_headStartedMs > limits.headTimeoutMs)
                timedOut(0);
        } else if (m_held.empty()) {
            if (now - std::max(m_lastReadMs, m_lastAnswerMs) > limits.idleTimeoutMs)
                close();
        }
    }

    // Ends the connection now, for a new one to take its place.
    void cut()
    {
        detach();
        m_socket->abort();
    }

    // Leaves the server's counts: the connection is going.
    void detach()
    {
        if (!m_server)
            return;
        for (const qint64 bytes : m_held)
            m_server->release(m_key, bytes);
        m_held.clear();
        m_server->forget(this);
        m_server = nullptr;
    }

    void forgetServer() { m_server = nullptr; }

private:
    // A request that did not come in time: answered 408 when no earlier answer is still owed on
    // the connection (the request in question holds `ownHeld` of the reservations), else cut.
    void timedOut(std::size_t ownHeld)
    {
        qCInfo(lcGuard).noquote() << "a request from" << m_key << "did not arrive in time";
        if (m_held.size() <= ownHeld)
            reject(408, "Request Timeout");
        else
            cut();
    }

    void reject(int status, const char* reason)
    {
        qCWarning(lcGuard) << "refused a request from" << m_socket->peerAddress().toString() << "with" << status;
        // Taking the bytes here keeps them from the HTTP layer, which reads after this guard.
        m_socket->readAll();
        m_socket->write(plainAnswer(status, reason));
        close();
    }

    void close()
    {
        if (m_closingSinceMs < 0 && m_server)
            m_closingSinceMs = m_server->m_clock.elapsed();
        m_socket->disconnectFromHost();
    }

    CappedTcpServer* m_server;
    QTcpSocket* m_socket;
    QString m_key;
    RequestFramer m_framer;
    // The body bytes reserved for each request read whole and not yet answered, oldest first.
    std::deque<qint64> m_held;
    qint64 m_acceptedMs;
    qint64 m_lastReadMs;
    qint64 m_lastAnswerMs;
    qint64 m_headStartedMs = 0;
    qint64 m_closingSinceMs = -1;
};

CappedTcpServer::CappedTcpServer(qint64 maxBodyBytes, const Limits& limits, QObject* parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes), m_limits(limits),
      m_maxConnections(connectionsThatFit(std::max(1, limits.maxConnections)))
{
    m_clock.start();
    const int shortest = std::min({limits.headTimeoutMs, limits.bodyStallTimeoutMs, limits.idleTimeoutMs,
                                   limits.tlsHandshakeTimeoutMs, int(closingGraceMs)});
    m_sweep.setInterval(std::clamp(shortest / 4, 20, 1000));
    connect(&m_sweep, &QTimer::timeout, this, &CappedTcpServer::sweep);
    m_sweep.start();
}

CappedTcpServer::~CappedTcpServer()
{
    // The sockets (and the connections, their children) outlive this part of the server.
    for (Connection* connection : m_connections)
        connection->forgetServer();
}

void CappedTcpServer::answered(QTcpSocket* socket)
{
    if (Connection* connection = m_bySocket.value(socket))
        connection->answered();
}

bool CappedTcpServer::takeHttp10(QTcpSocket* socket)
{
    Connection* connection = m_bySocket.value(socket);
    return connection && connection->takeHttp10();
}

void CappedTcpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_tls) {
        auto* tls = new QSslSocket(this);
        tls->setSslConfiguration(*m_tls);
        socket = tls;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QString key = peerKey(socket->peerAddress());
    const bool addressFull = m_perAddress.value(key) >= m_limits.maxConnectionsPerAddress;
    if ((addressFull && !makeRoom(key)) || (int(m_connections.size()) >= m_maxConnections && !makeRoom(QString()))) {
        refuse(socket);
        return;
    }
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // A client that does not trust the certificate, or does not speak TLS, ends here.
        connect(tls, &QSslSocket::errorOccurred, tls, [tls](QAbstractSocket::SocketError error) {
            if (!tls->isEncrypted() && error != QAbstractSocket::RemoteHostClosedError)
                qCWarning(lcGuard).noquote()
                    << "TLS handshake with" << tls->peerAddress().toString() << "failed:" << tls->errorString();
        });
        tls->startServerEncryption();
    }
    auto* connection = new Connection(this, socket, key);
    m_connections.push_back(connection);
    m_bySocket.insert(socket, connection);
    ++m_perAddress[key];
    // Connected before the HTTP server takes the socket, so the guard sees new bytes first.
    connect(socket, &QTcpSocket::readyRead, connection, &Connection::inspect);
    connect(socket, &QTcpSocket::disconnected, connection, &Connection::detach);
    addPendingConnection(socket);
}

void CappedTcpServer::refuse(QTcpSocket* socket)
{
    ++m_refusedSinceSweep;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (qobject_cast<QSslSocket*>(socket)) {
        // Nothing can be said before a handshake that this connection will not get.
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(plainAnswer(503, "Service Unavailable"));
    socket->disconnectFromHost();
    // A client that never reads its answer does not keep the descriptor.
    QTimer::singleShot(closingGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

bool CappedTcpServer::makeRoom(const QString& key)
{
    const qint64 now = m_clock.elapsed();
    const auto closeOneOf = [this, now](const QString& holder) {
        for (const bool idleOnly : {true, false}) {
            for (Connection* connection : m_connections) {
                if (connection->key() == holder && (idleOnly ? connection->idle() : connection->slowHead(now))) {
                    connection->cut();
                    return true;
                }
            }
        }
        return false;
    };
    if (!key.isEmpty())
        return closeOneOf(key);
    // The server is full: the address that holds the most connections gives one up, so that a
    // desk with a connection or two is never the one pushed out by a crowd from elsewhere.
    QList<std::pair<int, QString>> holders;
    for (auto it = m_perAddress.cbegin(); it != m_perAddress.cend(); ++it)
        holders.append({it.value(), it.key()});
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& holder : holders) {
        if (closeOneOf(holder.second))
            return true;
    }
    return false;
}

bool CappedTcpServer::reserve(const QString& key, qint64 bytes)
{
    if (bytes == 0)
        return true;
    // One address holds at most a quarter of the bound, and always room for one body at the cap.
    const qint64 share = std::max(m_limits.maxBufferedBytes / 4, m_maxBodyBytes);
    qint64& byAddress = m_bufferedByAddress[key];
    if (m_buffered + bytes > m_limits.maxBufferedBytes || byAddress + bytes > share) {
        qCWarning(lcGuard) << "refused a body of" << bytes << "bytes: the server holds" << m_buffered
                           << "already, this address" << byAddress;
        if (byAddress == 0)
            m_bufferedByAddress.remove(key);
        return false;
    }
    m_buffered += bytes;
    byAddress += bytes;
    return true;
}

void CappedTcpServer::release(const QString& key, qint64 bytes)
{
    if (bytes == 0)
        return;
    m_buffered -= bytes;
    const auto found = m_bufferedByAddress.find(key);
    if (found != m_bufferedByAddress.end() && (*found -= bytes) <= 0)
        m_bufferedByAddress.erase(found);
}

void CappedTcpServer::forget(Connection* connection)
{
    m_connections.remove(connection);
    m_bySocket.remove(connection->socket());
    const auto count = m_perAddress.find(connection->key());
    if (count != m_perAddress.end() && --*count <= 0)
        m_perAddress.erase(count);
}

void CappedTcpServer::sweep()
{
    if (m_refusedSinceSweep > 0) {
        qCWarning(lcGuard) << "refused" << m_refusedSinceSweep << "connections: too many open";
        m_refusedSinceSweep = 0;
    }
    const qint64 now = m_clock.elapsed();
    // Checking may close the connection checked, which then leaves the list; none other does.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        Connection* connection = *it;
        ++it;
        connection->checkTimes(now);
    }
}
