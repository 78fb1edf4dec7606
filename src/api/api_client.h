#pragma once

#include "api/settings.h"
#include "api/wire.h"

#include <QLoggingCategory>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Raw answers and transport errors; off unless enabled with QT_LOGGING_RULES="tallowick.api.debug=true".
// An answer refused for its size is a warning, on by default.
Q_DECLARE_LOGGING_CATEGORY(lcApi)

// Sends the application's requests over the one injected network manager. Every call ends in
// exactly one Answer, delivered on this object's thread, unless the context object is destroyed
// first: then the answer is dropped. A null context always gets its answer.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const Answer&)>;
    using Utf8Done = std::function<void(Utf8Answer)>;

    ApiClient(QNetworkAccessManager& network, const AppSettings& settings, QObject* parent = nullptr);

    const AppSettings& settings() const { return m_settings; }

    // Form-encoded POST of the request's fields to its base followed by its path.
    void send(const Request& request, const QObject* context, Done done);

    // The same, with the body handed over as UTF-8 bytes; the callee owns them and may let them
    // go as soon as it has read them.
    void sendUtf8(const Request& request, const QObject* context, Utf8Done done);

    // Asks now for an answer a screen will want once it is built, so that the round trip overlaps
    // the building. The first send() of the same request (same address, same fields) takes this
    // answer, come or still coming, instead of asking again. `left` runs once: when the request
    // is on its way, or when it ended without getting there.
    void sendAhead(const Request& request, std::function<void()> left);
    // Lets an answer asked for ahead go, taken or not: no later send() takes it.
    void dropAhead();

    // GET, for the Places web API.
    void get(const QUrl& url, const QObject* context, Done done);

    QUrl urlFor(const Request& request) const;

    // The company server's sign-in token. While one is set, every request to the api and payments
    // bases carries it as "Authorization: Bearer TOKEN"; the place lookup never gets it. Empty
    // (a server that gives none) sends no such header.
    void setToken(const QString& token) { m_token = token; }
    const QString& token() const { return m_token; }

Q_SIGNALS:
    // A request that carried the current token was answered HTTP 401: the server has ended the
    // session. The request's own answer is delivered first.
    void sessionEnded();
    // A request that carried the current token was answered HTTP 403: the signed-in user may not
    // do this.
    void forbidden();
    // A server's certificate was not trusted, so the request was not sent; message names the
    // server and says why.
    void untrustedServer(const QString& message);
    // A request to the company server or the payments server got an answer, whatever it said,
    // short of an HTTP 5xx. Emitted after the request's own answer is delivered.
    void answered();
    // A request to them got none (refused, reset, cut short, timed out) or an HTTP 5xx.
    void unanswered();

private:
    QNetworkRequest prepare(const QUrl& url) const;
    // POST of a form body, UTF-8.
    QNetworkReply* postForm(const QUrl& url, const QByteArray& body);
    void deliver(QNetworkReply* reply, const QString& logUrl, const QObject* context, Utf8Done done);
    // Emits sessionEnded() or forbidden() for a refused request that carried the token.
    void noteRefusal(QNetworkReply* reply, int status);
    static Utf8Done asText(Done done);
    // Aborts the reply once its body is known to exceed the answer limit, and marks it so.
    void limitAnswerSize(QNetworkReply* reply, const QString& logUrl) const;
    // The text as it may appear in a log or an error: the Places key is never shown.
    QString redacted(QString text) const;

    struct Ahead;
    // Whether an answer asked for ahead matches, and if so hands it to done.
    bool takeAhead(const QUrl& url, const QByteArray& body, const QObject* context, Utf8Done& done);

    QNetworkAccessManager& m_network;
    AppSettings m_settings;
    std::shared_ptr<Ahead> m_ahead;
    QString m_token;
};
