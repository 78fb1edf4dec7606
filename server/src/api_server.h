#pragma once

#include "form.h"
#include "reply.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

class CappedTcpServer;

// What an endpoint gets to see of a request.
struct ApiRequest
{
    const Form& form;
    const QUrlQuery& query;
    const QByteArray& body;
    // Where clients reach this server, ending in "/"; photo addresses are built on it.
    QUrl publicBase;
};

// The HTTP front: exact paths to handlers, a body cap below the HTTP layer, one log line per
// request (method, path without its query, status; never a field, a key or a body).
class ApiServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<Reply(const ApiRequest&)>;

    ApiServer(qint64 maxBodyBytes, QUrl publicUrl, QObject* parent = nullptr);
    ~ApiServer() override;

    // Form POST at "/" + path.
    void post(const QString& path, Handler handler);
    // GET at "/" + path, its fields in the query.
    void get(const QString& path, Handler handler);
    QHttpServer& http() { return m_http; }

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QUrl baseUrl() const;

private:
    void add(const QString& path, QHttpServerRequest::Method method, Handler handler);
    QUrl publicBaseFor(const QHttpServerRequest& request) const;

    QHttpServer m_http;
    CappedTcpServer* m_tcp;
    QUrl m_publicUrl;
    QHostAddress m_address;
};
