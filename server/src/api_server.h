#pragma once

#include "form.h"
#include "reply.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <memory>

class CappedTcpServer;
class QTcpSocket;
struct ServerContext;

// Who a request acts for, as its sign-in token says.
struct Caller
{
    qint64 user = 0;
    qint64 shop = 0;
    // "SuperAdmin", "Admin" or "FrontOffice".
    QString role;
    // The SHA-256 of the token the request carried (hex).
    QByteArray tokenHash;
};

// What an endpoint gets to see of a request.
struct ApiRequest
{
    const Form& form;
    const QUrlQuery& query;
    const QByteArray& body;
    // Where clients reach this server, ending in "/"; photo addresses are built on it.
    QUrl publicBase;
    // The last part of the path of a route added with getNamed().
    QString name = {};
    // The value of the Authorization header, empty without one.
    QByteArray authorization = {};
    // Where the request came from.
    QHostAddress peer = {};
    // Set once the request's token is checked; null for an open endpoint, or for a request
    // without a token that a server accepting claimed shops lets through.
    const Caller* caller = nullptr;
};

// The HTTP front: exact paths to handlers, a body cap below the HTTP layer, one log line per
// request (method, path without its query, status; never a field, a key or a body).
//
// The front only reads requests and writes answers. Handlers run where the executor puts them
// (by default at once, on this thread); each connection gets its answers in the order of its
// requests, however the handlers finish.
class ApiServer : public QObject
{
    Q_OBJECT

public:
    // A handler gets the context of the thread it runs on (its database connection) with the request.
    using Handler = std::function<Reply(ServerContext&, const ApiRequest&)>;
    // Quick requests must never wait behind slow ones (password hashing, whole-history reports,
    // image decoding): an executor runs the two on separate threads.
    enum class Lane
    {
        Quick,
        Slow,
        // Slow work that waits behind every other slow request: registrations, so that a flood
        // of them never holds up a sign-in.
        SlowLast,
        // Lists that run with the history, written as they are read (Reply::streamedJson): each
        // holds its thread for as long as its reader takes, so they have threads of their own,
        // and a slow reader never holds up a sign-in or an order.
        Streamed
    };
    // Work to run, given the context of the thread that runs it.
    using Work = std::function<void(ServerContext&)>;
    // How many streamed answers one client address (an IPv6 /64 as one) may have waiting or being
    // written at once: past it, the next is answered "busy" at once, as when the lane is full, so
    // that one address never holds every streamed thread. Desks behind one address each hold
    // one only while their list is read, which takes a moment.
    static constexpr int streamsPerAddress = 3;

    // Runs work somewhere, soon, on any thread; false when it cannot take more work now, and the
    // request is then answered "busy" at once.
    using Executor = std::function<bool(Lane, Work work)>;
    // Given a route's path ("trevanda/login.php", or the prefix of a named route) and its handler,
    // yields the handler that runs instead: the place where a server checks who may call what.
    using Gate = std::function<Handler(const QString& path, Handler handler)>;

    // Without an executor, handlers run at once on this thread with the given context.
    ApiServer(ServerContext& context, qint64 maxBodyBytes, QUrl publicUrl, QObject* parent = nullptr);
    ~ApiServer() override;

    // Form POST at "/" + path.
    void post(const QString& path, Handler handler, Lane lane = Lane::Quick);
    // GET at "/" + path, its fields in the query.
    void get(const QString& path, Handler handler, Lane lane = Lane::Quick);
    // GET at "/" + prefix + a name without "/"; the name reaches the handler as ApiRequest::name.
    void getNamed(const QString& prefix, Handler handler, Lane lane = Lane::Quick);
    void setExecutor(Executor executor) { m_executor = std::move(executor); }
    // Applies to the routes added after it.
    void setGate(Gate gate) { m_gate = std::move(gate); }
    QHttpServer& http() { return m_http; }
    const CappedTcpServer& connections() const { return *m_tcp; }

    // Stops the answers being written as they are read: their writers stop at their next piece
    // and their connections are closed. For a server about to go, before its workers are stopped.
    void stopStreams();

    // From now on, every connection speaks TLS with these settings, and addresses are https.
    void setTls(const QSslConfiguration& configuration);
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QUrl baseUrl() const;

private:
    struct PendingAnswer;
    struct IncomingRequest;
    struct Guard;
    struct Stream;
    class StreamWriter;
    class StreamCounts;

    void add(const QString& path, QHttpServerRequest::Method method, Handler handler, Lane lane);
    void dispatch(const QHttpServerRequest& request, QHttpServerResponder&& responder, const Handler& handler,
                  Lane lane, const QString& name);
    std::shared_ptr<PendingAnswer> enqueue(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void deliver(QTcpSocket* socket, const std::shared_ptr<PendingAnswer>& answer, Reply reply);
    // Writes the answers at the front of the socket's queue that are ready, in order.
    void flush(QTcpSocket* socket);
    void flushNow(QTcpSocket* socket);
    // Writes what the streamed answer at the front has ready; true once it is all written.
    bool pump(QTcpSocket* socket, PendingAnswer& answer);
    void watch(QTcpSocket* socket);
    QUrl publicBaseFor(const QHttpServerRequest& request) const;

    // Per connection, the answers not yet written, in request order. Declared first, so that it
    // outlives the connections, which the HTTP server below closes as it goes.
    QHash<QTcpSocket*, std::deque<std::shared_ptr<PendingAnswer>>> m_pending;
    QHttpServer m_http;
    CappedTcpServer* m_tcp;
    QUrl m_publicUrl;
    QHostAddress m_address;
    Executor m_executor;
    Gate m_gate;
    // How long a streamed answer waits for its reader to take the next chunk before the
    // connection is cut: a reader that does not read must not hold a worker.
    int m_streamStallMs;
    // Sockets to flush once the flush under way is done: writing to a socket may call back.
    QSet<QTcpSocket*> m_toFlush;
    bool m_flushing = false;
    // Lets work that finishes on another thread post its answer only while this server exists.
    std::shared_ptr<Guard> m_guard;
    // The streamed answers under way per address, released by the work that ends on its thread.
    std::shared_ptr<StreamCounts> m_streams;
};
