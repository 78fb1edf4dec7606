#include "capped_tcp_server.h"

#include "request_framer.h"

#include <QLoggingCategory>
#include <QSslSocket>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcGuard, "tallowick.http")

namespace {

class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket* socket, qint64 maxBodyBytes) : QObject(socket), m_socket(socket), m_framer(maxBodyBytes) {}

    void inspect()
    {
        if (m_framer.refused()) {
            m_socket->readAll();
            return;
        }
        if (const auto refusal = m_framer.feed(m_socket->peek(m_socket->bytesAvailable())))
            reject(refusal->status, refusal->reason);
    }

private:
    void reject(int status, const char* reason)
    {
        qCWarning(lcGuard) << "refused a request from" << m_socket->peerAddress().toString() << "with" << status;
        // Taking the bytes here keeps them from the HTTP layer, which reads after this guard.
        m_socket->readAll();
        const QByteArray body = QByteArray::number(status);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    RequestFramer m_framer;
};

} // namespace

CappedTcpServer::CappedTcpServer(qint64 maxBodyBytes, QObject* parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes)
{}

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
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // A client that does not trust the certificate, or does not speak TLS, ends here.
        connect(tls, &QSslSocket::errorOccurred, tls, [tls](QAbstractSocket::SocketError error) {
            if (!tls->isEncrypted() && error != QAbstractSocket::RemoteHostClosedError)
                qCWarning(lcGuard).noquote()
                    << "TLS handshake with" << tls->peerAddress().toString() << "failed:" << tls->errorString();
        });
        tls->startServerEncryption();
    }
    auto* guard = new RequestGuard(socket, m_maxBodyBytes);
    // Connected before the HTTP server takes the socket, so the guard sees new bytes first.
    connect(socket, &QTcpSocket::readyRead, guard, &RequestGuard::inspect);
    addPendingConnection(socket);
}
