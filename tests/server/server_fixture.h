#pragma once

// One in-process server on a temporary SQLite database with a pinned clock, and the
// application's own client pointed at it.

#include "api/api_client.h"
#include "api/settings.h"
#include "api/wire.h"
#include "database.h"
#include "models/east_africa_time.h"
#include "tallowick_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The moment every test runs at: a Tuesday morning in Nairobi, whatever the zone the tests run in.
inline const QDateTime testNow = east_africa::wallClock(QDate(2024, 6, 11), QTime(10, 30));

inline FormField field(const QString& name, const QString& value)
{
    return FormField{name, value};
}

inline Request form(const QString& path, const QList<FormField>& fields, Request::Base base = Request::Base::Api)
{
    return Request{base, path, fields};
}

// The payment callback token of every fixture unless a test sets its own.
inline const QString fixtureCallbackToken = u"fixture-callback-token"_s;

inline QByteArray pngBytes(int side = 8, QColor colour = Qt::darkCyan)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct RawAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    bool failed = false;
};

class ServerFixture
{
    // First, so that it outlives the database inside it.
    QTemporaryDir m_dir;

public:
    // With TALLOWICK_TEST_POSTGRES set to a postgresql:// URL, the main fixture runs on that
    // database instead, emptied first; a fixture made with local set stays on SQLite.
    explicit ServerFixture(const std::function<void(ServerOptions&)>& adjust = {}, bool local = false)
    {
        ServerOptions options;
        options.database = m_dir.filePath(u"server.sqlite"_s);
        const QString postgres = qEnvironmentVariable("TALLOWICK_TEST_POSTGRES");
        if (!local && !postgres.isEmpty()) {
            options.database = postgres;
            emptyDatabase(postgres);
        }
        options.port = 0;
        options.passwordIterations = 1000;
        options.maxBodyBytes = qint64{2} * 1024 * 1024;
        options.maxPhotoBytes = qint64{256} * 1024;
        options.c2bToken = fixtureCallbackToken;
        // Tests register many companies from one address; the limit has a test of its own.
        options.registrationsPerHour = 1000;
        if (adjust)
            adjust(options);
        QString error;
        server = TallowickServer::create(options, error);
        if (!server || !server->listen(error))
            qFatal("cannot start the server: %s", qPrintable(error));
        server->context().clock = [] { return testNow; };
        settings.apiBaseUrl = server->baseUrl();
        settings.paymentsBaseUrl = server->baseUrl();
        settings.placesBaseUrl = server->baseUrl();
        settings.requestTimeoutS = 10;
        api = std::make_unique<ApiClient>(network, settings);
    }

    // Sends a request as the application does and waits for its answer. A request whose "shop"
    // names a shop with a remembered session carries that session's token; any other carries the
    // client's current one.
    Answer call(const Request& request)
    {
        const QString current = api->token();
        for (const FormField& field : request.fields) {
            if (field.name == u"shop" && field.value && shopTokens.contains(*field.value))
                api->setToken(shopTokens.value(*field.value));
        }
        const Answer answer = callAsIs(request);
        api->setToken(current);
        if (request.path == u"trevanda/create_shop.php" || request.path == u"trevanda/login.php")
            remember(answer, false);
        return answer;
    }

    // The request with the token remembered for this shop.
    Answer callFor(const QString& shop, const Request& request)
    {
        const QString current = api->token();
        api->setToken(shopTokens.value(shop));
        const Answer answer = callAsIs(request);
        api->setToken(current);
        return answer;
    }

    // The same with the client's current token, whatever shop the request names.
    Answer callAsIs(const Request& request)
    {
        std::optional<Answer> answer;
        api->send(request, nullptr, [&answer](const Answer& a) { answer = a; });
        wait([&answer] { return answer.has_value(); });
        return answer.value_or(Answer{true, 0, QString(), u"no answer in time"_s});
    }

    // Signs in as the application does and makes the client carry the session's token from then
    // on, also for requests naming the user's shop; the login answer.
    Answer signIn(const QString& email, const QString& password)
    {
        return remember(
            callAsIs(form(u"trevanda/login.php"_s, {field(u"email"_s, email), field(u"password"_s, password)})), true);
    }

    // Keeps the token of a login or registration answer for its shop: always when replacing, else
    // only for a shop without one (the first sign-in of each shop is usually its owner's). The
    // client carries it when it carries none yet, or when replacing.
    Answer remember(const Answer& answer, bool replacing)
    {
        const QJsonObject object = QJsonDocument::fromJson(answer.body.toUtf8()).object();
        const QString shop = object.value(u"userdata"_s).toObject().value(u"shop"_s).toString();
        const QString token = object.value(u"token"_s).toString();
        if (token.isEmpty())
            return answer;
        if (replacing || !shopTokens.contains(shop))
            shopTokens.insert(shop, token);
        if (replacing || api->token().isEmpty())
            api->setToken(token);
        return answer;
    }

    // The token of a login or registration answer, empty when it holds none.
    static QString tokenOf(const Answer& answer)
    {
        return QJsonDocument::fromJson(answer.body.toUtf8()).object().value(u"token"_s).toString();
    }

    Answer get(const QUrl& url)
    {
        std::optional<Answer> answer;
        api->get(url, nullptr, [&answer](const Answer& a) { answer = a; });
        wait([&answer] { return answer.has_value(); });
        return answer.value_or(Answer{true, 0, QString(), u"no answer in time"_s});
    }

    // A request the application would never send: any method, body and content type; with a
    // token, it carries it as the application does.
    RawAnswer raw(const QByteArray& method, const QString& path, const QByteArray& body,
                  const QByteArray& contentType = "application/x-www-form-urlencoded", const QString& token = {})
    {
        QNetworkRequest request(server->baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        wait([reply] { return reply->isFinished(); });
        RawAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.failed = !reply->isFinished() || answer.status == 0;
        reply->deleteLater();
        return answer;
    }

    // The provider's confirmation posted with this server's callback token.
    RawAnswer confirmPayment(const QJsonObject& payment)
    {
        return raw("POST", u"pellarund/c2b_confirmation.php?token="_s + server->context().options.c2bToken,
                   QJsonDocument(payment).toJson(QJsonDocument::Compact), "application/json");
    }

    static void emptyDatabase(const QString& url)
    {
        QString error;
        const auto db = Database::open(url, error);
        if (!db)
            qFatal("cannot open %s: %s", qPrintable(url), qPrintable(error));
        // Every table the migrations made, whichever version made them.
        QStringList tables;
        if (auto query = db->exec(u"SELECT tablename FROM pg_tables WHERE schemaname = 'public'"_s))
            while (query->next())
                tables << query->value(0).toString();
        for (const QString& table : tables)
            db->exec(u"DROP TABLE IF EXISTS \""_s + table + u"\" CASCADE"_s);
    }

    template <typename Done> static void wait(Done done, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }

    std::unique_ptr<TallowickServer> server;
    AppSettings settings;
    QNetworkAccessManager network;
    std::unique_ptr<ApiClient> api;
    // The token call() sends with a request naming each shop.
    QHash<QString, QString> shopTokens;
};
