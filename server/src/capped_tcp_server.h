#pragma once

#include <QSslConfiguration>
#include <QTcpServer>
#include <optional>

// A listening socket whose connections refuse oversized requests before the HTTP layer buffers
// them: it follows each request's head and Content-Length as bytes arrive, answers 413 (body too
// large), 431 (head too large), 411 (chunked bodies) or 400, and closes the connection. The HTTP
// server reads the same sockets after this guard has looked at the new bytes. With TLS settings,
// every connection is a TLS one: the guard and the HTTP server see the decrypted bytes.
class CappedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    CappedTcpServer(qint64 maxBodyBytes, QObject* parent = nullptr);

    // Applies to the connections accepted after it.
    void setTls(const QSslConfiguration& configuration) { m_tls = configuration; }
    bool speaksTls() const { return m_tls.has_value(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 m_maxBodyBytes;
    std::optional<QSslConfiguration> m_tls;
};
