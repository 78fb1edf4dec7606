#pragma once

#include "server_options.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <list>
#include <optional>

class QTcpSocket;

// A listening socket that keeps what one outsider can take of the server bounded, below the HTTP
// layer:
// - each connection's requests are followed as bytes arrive (RequestFramer): an oversized or
//   ambiguous request is answered 413, 431, 411 or 400 before the HTTP layer buffers it, and the
//   connection closed;
// - the bodies announced by the requests being read or answered are counted over all connections,
//   and per address (a quarter of the limit, or one body at the cap): past either a new one is
//   answered 503;
// - a head must come whole within its time, a body must keep moving, a connection without a
//   request is closed after a while, and so is a TLS handshake that does not finish;
// - connections are capped per client address (an IPv6 /64 counts as one) and in all: past a cap
//   the oldest idle connection makes room (else the oldest whose head has been trickling in for
//   over a second), taken from the address that holds the most, and without one the new
//   connection is answered 503.
// The HTTP server reads the same sockets after this guard has looked at the new bytes. With TLS
// settings, every connection is a TLS one: the guard and the HTTP server see the decrypted bytes.
class CappedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    using Limits = ServerOptions::ConnectionLimits;

    CappedTcpServer(qint64 maxBodyBytes, const Limits& limits, QObject* parent = nullptr);
    ~CappedTcpServer() override;

    // Applies to the connections accepted after it.
    void setTls(const QSslConfiguration& configuration) { m_tls = configuration; }
    bool speaksTls() const { return m_tls.has_value(); }

    // The HTTP layer has written the answer to the oldest unanswered request on the socket.
    void answered(QTcpSocket* socket);
    // The HTTP layer has the next request of the socket: whether it spoke HTTP/1.0 (see
    // RequestFramer::takeHttp10).
    bool takeHttp10(QTcpSocket* socket);

    int connectionCount() const { return int(m_connections.size()); }
    int maxConnections() const { return m_maxConnections; }
    qint64 bufferedBytes() const { return m_buffered; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Connection;
    friend class Connection;

    void sweep();
    // Closes the oldest idle connection of this address, or else its oldest one whose head has
    // been coming for over a second; without an address, one of the address that holds the most
    // connections (or the next). False when there is none to close.
    bool makeRoom(const QString& key);
    void refuse(QTcpSocket* socket);
    bool reserve(const QString& key, qint64 bytes);
    void release(const QString& key, qint64 bytes);
    void forget(Connection* connection);

    qint64 m_maxBodyBytes;
    Limits m_limits;
    int m_maxConnections;
    std::optional<QSslConfiguration> m_tls;
    // In the order they were accepted: the oldest first.
    std::list<Connection*> m_connections;
    QHash<QTcpSocket*, Connection*> m_bySocket;
    QHash<QString, int> m_perAddress;
    qint64 m_buffered = 0;
    QHash<QString, qint64> m_bufferedByAddress;
    int m_refusedSinceSweep = 0;
    QElapsedTimer m_clock;
    QTimer m_sweep;
};
