#pragma once

// FakeServer: the company's server as the tests see it. A real HTTP server on 127.0.0.1 (a free
// port) that records every request and answers as the test scripted it.
//
//     FakeServer server;
//     server.script("trevanda/login.php", FakeServer::Reply::text("404"));
//     server.script("trevanda/fetch_shops.php", FakeServer::Reply::json(R"({"shops":[]})"));
//     AppSettings settings = fakeServerSettings(server);   // both bases here, 2 s timeout
//     ... drive the code under test ...
//     QVERIFY(server.waitForRequest("trevanda/login.php"));
//     QCOMPARE(server.requestsTo("trevanda/login.php").first().field("email"), "a@b.c");
//
// Paths are written without the leading slash, as the endpoints name them. A script stays in
// force until replaced; scriptOnce() queues answers that are used, in order, before it. Paths
// nobody scripted get defaultReply() (status 404, a body no reader accepts).
//
// A Reply may also misbehave, for the failed outcome: Fault::Hang never answers, Fault::Reset
// drops the connection with a TCP reset, Fault::ResetMidBody sends the head and half the body
// and then resets, Fault::Truncate announces a longer body than it sends and closes.
// announceLength = false leaves Content-Length out, so that only the close ends the body.
// chunked = true sends the body in chunks (Transfer-Encoding: chunked) instead, as a server that
// writes its answer as it reads it does; with Fault::Truncate its last chunk never comes.
// delayMs holds any answer back, so that answers can overtake each other.

#include "api/settings.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>
#include <algorithm>

class FakeServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    enum class Fault
    {
        None,
        Hang,
        Reset,
        ResetMidBody,
        Truncate
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        // Sent as it stands; an empty one sends no Content-Type header at all.
        QByteArray contentType = "text/html; charset=UTF-8";
        QList<QPair<QByteArray, QByteArray>> headers; // further headers, e.g. Set-Cookie
        int delayMs = 0;
        Fault fault = Fault::None;
        bool announceLength = true;
        bool chunked = false;

        static Reply text(const QByteArray& body, int status = 200);
        static Reply json(const QByteArray& body, int status = 200);
        static Reply failing(Fault fault);
    };

    struct RecordedRequest
    {
        QByteArray method;
        QString path;  // without the leading slash
        QString query; // as sent, still encoded
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
        QList<QPair<QString, QString>> fields; // decoded from a form body, in order
        QByteArray body;

        QString field(const QString& name) const; // the first field of that name, or a null text
        QStringList fieldNames() const;
    };

    explicit FakeServer(QObject* parent = nullptr);

    // With a trailing slash: "http://127.0.0.1:<port>/".
    QUrl baseUrl() const;

    void script(const QString& path, const Reply& reply);
    void scriptOnce(const QString& path, const Reply& reply);
    void setDefaultReply(const Reply& reply);
    // Stops listening, so that every later connection is refused; a request on a connection the
    // client had already opened is cut off, unrecorded.
    void refuseConnections();
    const Reply& defaultReply() const { return m_defaultReply; }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Waits (running the event loop) until at least count requests to path were recorded.
    bool waitForRequest(const QString& path, int timeoutMs = 3000, int count = 1);

    // Decodes an application/x-www-form-urlencoded body.
    static QList<QPair<QString, QString>> decodeForm(const QByteArray& body);

Q_SIGNALS:
    void requestRecorded(const QString& path);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Reply nextReply(const QString& path);
    static void respond(QTcpSocket* socket, const Reply& reply);

    quint16 m_port = 0;
    QHash<QString, Reply> m_scripts;
    QHash<QString, QList<Reply>> m_once;
    Reply m_defaultReply;
    bool m_refusing = false;
    QList<RecordedRequest> m_requests;
};

// Settings that send the main API, the payments API and the Places API to the fake server,
// with a short request timeout and a Places key the tests can recognise.
AppSettings fakeServerSettings(const FakeServer& server, int requestTimeoutS = 2);

// Whether a request that this network access manager sent, to the path when one is given, waits
// for its answer: from the moment it is sent until its answer has been handled, it is one of the
// manager's unfinished replies.
inline bool requestUnderWay(const QNetworkAccessManager& network, const QString& path = {})
{
    const auto replies = network.findChildren<QNetworkReply*>();
    return std::any_of(replies.begin(), replies.end(), [&path](QNetworkReply* reply) {
        return !reply->isFinished() && reply->url().path().endsWith(path);
    });
}
