#include "capped_tcp_server.h"

#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcGuard, "tallowick.http")

namespace {

class RequestGuard : public QObject
{
public:
    RequestGuard(QTcpSocket* socket, qint64 maxBodyBytes)
        : QObject(socket), m_socket(socket), m_maxBodyBytes(maxBodyBytes)
    {}

    void inspect()
    {
        if (m_rejected) {
            m_socket->readAll();
            return;
        }
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype position = 0;
        while (position < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qint64 take = std::min<qint64>(m_bodyLeft, fresh.size() - position);
                m_bodyLeft -= take;
                position += take;
                continue;
            }
            const qsizetype end = fresh.indexOf("\r\n\r\n", position);
            if (end < 0) {
                m_head += fresh.mid(position);
                if (m_head.size() > CappedTcpServer::maxHeadBytes)
                    reject(431, "Request Header Fields Too Large");
                return;
            }
            m_head += fresh.mid(position, end + 4 - position);
            position = end + 4;
            if (m_head.size() > CappedTcpServer::maxHeadBytes) {
                reject(431, "Request Header Fields Too Large");
                return;
            }
            if (!readHead())
                return;
        }
    }

private:
    // Finds the body length of the head just completed; false after a rejection.
    bool readHead()
    {
        qint64 length = 0;
        bool lengthSeen = false;
        const QList<QByteArray> lines = m_head.split('\n');
        m_head.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding" && value.toLower() != "identity") {
                reject(411, "Length Required");
                return false;
            }
            if (name == "content-length") {
                bool ok = false;
                const qint64 parsed = value.toLongLong(&ok);
                if (!ok || parsed < 0 || (lengthSeen && parsed != length)) {
                    reject(400, "Bad Request");
                    return false;
                }
                length = parsed;
                lengthSeen = true;
            }
        }
        if (length > m_maxBodyBytes) {
            reject(413, "Payload Too Large");
            return false;
        }
        m_bodyLeft = length;
        return true;
    }

    void reject(int status, const char* reason)
    {
        qCWarning(lcGuard) << "refused a request from" << m_socket->peerAddress().toString() << "with" << status;
        m_rejected = true;
        // Taking the bytes here keeps them from the HTTP layer, which reads after this guard.
        m_socket->readAll();
        const QByteArray body = QByteArray::number(status);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    qint64 m_maxBodyBytes;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    bool m_rejected = false;
};

} // namespace

CappedTcpServer::CappedTcpServer(qint64 maxBodyBytes, QObject* parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes)
{}

void CappedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto* guard = new RequestGuard(socket, m_maxBodyBytes);
    // Connected before the HTTP server takes the socket, so the guard sees new bytes first.
    connect(socket, &QTcpSocket::readyRead, guard, &RequestGuard::inspect);
    addPendingConnection(socket);
}
