// The bundled server under concurrent requests: a slow request (a sign-in hashes its password)
// must not hold up a quick one from another desk, and one connection gets its answers in the
// order of its requests, however long each takes.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "models/service.h"
#include "models/user.h"
#include "server_fixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

// Sign-ins slow enough to measure against, quick enough for a test.
constexpr int slowIterations = 200000;

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Reads whole HTTP answers off a socket, each sized by its Content-Length.
QList<HttpAnswer> readAnswers(QTcpSocket& socket, int count)
{
    QList<HttpAnswer> answers;
    QByteArray buffer;
    ServerFixture::wait([&] {
        buffer += socket.readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QByteArray head = buffer.left(headEnd);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < headEnd + 4 + length)
                break;
            answers.append({head.mid(9, 3).toInt(), buffer.mid(headEnd + 4, length)});
            buffer.remove(0, headEnd + 4 + length);
        }
        return answers.size() >= count;
    });
    return answers;
}

QByteArray formPost(const QString& path, const QByteArray& body, const QString& token = {})
{
    const QByteArray authorization =
        token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token.toUtf8() + "\r\n";
    return "POST /" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + authorization +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

} // namespace

class ServerConcurrency : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerFixture> m_fixture;
    QString m_shop;

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>(
            [](ServerOptions& options) { options.passwordIterations = slowIterations; }, true);
        const auto owner = readRecord<User>(
            m_fixture->call(endpoints::createShop(u"Acme Salon"_s, u"a@acme.test"_s, u"+254700000001"_s, u"Kilimani"_s,
                                                  u"secret-pass"_s, -1.29, 36.78)),
            userFromJson);
        QVERIFY(owner.record);
        m_shop = owner.record->shop.value_or(QString());
        QCOMPARE(m_fixture
                     ->call(endpoints::createServices(u"Cut"_s, m_shop, 0, 45, 800,
                                                      QString::fromLatin1(pngBytes().toBase64()), u"10"_s))
                     .body,
                 u"201"_s);
    }

    // Four desks sign in at once while a fifth fetches the catalogue: the fetch takes a small
    // part of one sign-in's time instead of waiting for them.
    void signInsDoNotHoldUpCatalogue()
    {
        const Request signIn = endpoints::login(u"a@acme.test"_s, u"secret-pass"_s);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_fixture->call(signIn).status, 200);
        const qint64 oneSignIn = timer.elapsed();

        int signedIn = 0;
        for (int desk = 0; desk < 4; ++desk)
            m_fixture->api->send(signIn, nullptr, [&signedIn](const Answer&) { ++signedIn; });
        // Until the sign-ins have reached the server.
        QTest::qWait(int(oneSignIn / 5));
        timer.restart();
        const auto services =
            readList<Service>(m_fixture->call(endpoints::fetchServices(m_shop)), endpoints::keys::services);
        const qint64 fetch = timer.elapsed();
        QCOMPARE(services.records.size(), 1);
        QVERIFY2(signedIn < 4, "the sign-ins ended before the fetch: nothing was measured");
        QVERIFY2(fetch * 3 < oneSignIn,
                 qPrintable(u"catalogue fetch %1 ms beside sign-ins of %2 ms"_s.arg(fetch).arg(oneSignIn)));
        ServerFixture::wait([&signedIn] { return signedIn == 4; }, 30000);
        QCOMPARE(signedIn, 4);
    }

    // Two requests sent back to back on one connection, the slow one first: its answer still
    // comes first.
    void answersKeepRequestOrder()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(formPost(u"trevanda/login.php"_s, "email=a%40acme.test&password=secret-pass") +
                     formPost(u"trevanda/fetch_services.php"_s, "shop=" + m_shop.toUtf8(), m_fixture->api->token()) +
                     formPost(u"trevanda/login.php"_s, "email=a%40acme.test&password=wrong-pass"));
        const QList<HttpAnswer> answers = readAnswers(socket, 3);
        QCOMPARE(answers.size(), 3);
        QVERIFY(QJsonDocument::fromJson(answers[0].body).object().contains(u"userdata"_s));
        QVERIFY(answers[1].body.startsWith("{\"services\":"));
        QCOMPARE(answers[2].body, QByteArray("500"));
    }
};

QTEST_GUILESS_MAIN(ServerConcurrency)
#include "tst_server_concurrency.moc"
