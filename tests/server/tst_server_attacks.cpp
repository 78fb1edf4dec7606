// An outsider without an account, over loopback: slow and silent clients, many connections,
// bodies that add up, and a client that asks to close. The server must close what it cannot
// serve and keep answering a desk throughout.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "models/agent.h"
#include "models/service.h"
#include "models/user.h"
#include "server_fixture.h"
#include "sign_in_limiter.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <vector>

namespace {

// Short times, so that each case takes a moment.
void quickLimits(ServerOptions& options)
{
    options.connections.headTimeoutMs = 300;
    options.connections.bodyStallTimeoutMs = 300;
    options.connections.idleTimeoutMs = 400;
    options.connections.tlsHandshakeTimeoutMs = 300;
}

bool isOpen(const QTcpSocket& socket)
{
    return socket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

class ServerAttacks : public QObject
{
    Q_OBJECT

    // A connection from the given loopback address, once its connecting is over (the server may
    // have closed it already); null when the address cannot be bound.
    std::unique_ptr<QTcpSocket> connectFrom(const ServerFixture& fixture, const QString& source)
    {
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->bind(QHostAddress(source), 0))
            return nullptr;
        socket->connectToHost(QHostAddress::LocalHost, fixture.server->port());
        ServerFixture::wait(
            [&] {
                const auto state = socket->state();
                return state != QAbstractSocket::ConnectingState && state != QAbstractSocket::HostLookupState &&
                       state != QAbstractSocket::BoundState;
            },
            5000);
        return socket;
    }

    // What the server wrote until it closed the connection, or until the time ran out.
    static QByteArray readUntilClosed(QTcpSocket& socket, int milliseconds = 5000)
    {
        QByteArray answer;
        ServerFixture::wait(
            [&] {
                answer += socket.readAll();
                return !isOpen(socket);
            },
            milliseconds);
        return answer + socket.readAll();
    }

    // A company with a store, a service and an agent; its owner signed in.
    static void openCompany(ServerFixture& fixture, QString& shop, QList<std::shared_ptr<const Service>>& services,
                            QString& agent)
    {
        using namespace endpoints;
        const auto user =
            readRecord<User>(fixture.call(createShop(u"Acme Salon"_s, u"owner@acme.test"_s, u"+254700000001"_s,
                                                     u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                             userFromJson);
        QVERIFY(user.record);
        shop = user.record->shop.value_or(QString());
        QCOMPARE(fixture.call(addShop(u"Main"_s, u"Kilimani"_s, 36.78, -1.29, shop)).body, u"201"_s);
        QCOMPARE(
            fixture
                .call(createServices(u"Cut"_s, shop, 0, 45, 800, QString::fromLatin1(pngBytes().toBase64()), u"10"_s))
                .body,
            u"201"_s);
        const auto listed = readList<Service>(fixture.call(fetchServices(shop)), keys::services).records;
        QCOMPARE(listed.size(), 1);
        services = listed;
        QCOMPARE(fixture
                     .call(addAgent(u"Jane"_s, u"jane@x.test"_s, u"+254711000001"_s, {u"Cut"_s}, shop, u"K"_s,
                                    {services[0]->id->toLongLong()}))
                     .body,
                 u"201"_s);
        const auto agents = readList<Agent>(fixture.call(fetchAgents(shop)), keys::agents).records;
        QCOMPARE(agents.size(), 1);
        agent = agents[0]->id.value_or(QString());
    }

    // The desk signs in and records an order for the client with this phone number.
    static void deskIsServed(ServerFixture& fixture, const QString& shop,
                             const QList<std::shared_ptr<const Service>>& services, const QString& agent,
                             const QString& client)
    {
        using namespace endpoints;
        QVERIFY(readRecord<User>(fixture.signIn(u"owner@acme.test"_s, u"secret-pass"_s), userFromJson).record);
        QCOMPARE(fixture
                     .call(completeOrder(shop, u"09:05 AM"_s, u"Jane"_s, client, services, agent, u"Main"_s, 800,
                                         u"PaymentMethod.After"_s))
                     .body,
                 u"201"_s);
    }

    // Posts a form from the given loopback address on a connection of its own, which the request
    // asks to close; the answer's status line and body.
    std::unique_ptr<QTcpSocket> postFrom(const ServerFixture& fixture, const QString& source, const QString& path,
                                         const QByteArray& body)
    {
        auto socket = connectFrom(fixture, source);
        if (socket)
            socket->write("POST /" + path.toUtf8() +
                          " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return socket;
    }

    static QByteArray bodyOf(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

private Q_SLOTS:
    // A head that must come whole in its time, a body that must keep moving, and a connection
    // without a request: each is closed, the first two with 408. Bytes trickling in do not buy
    // a head more time.
    void slowClientsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("silent") << QByteArray() << false << QByteArray();
        QTest::newRow("half a head") << "GET /trevanda/login.php HTTP/1.1\r\nHost: x\r\n"_ba << false
                                     << "HTTP/1.1 408"_ba;
        QTest::newRow("head one byte at a time")
            << "GET /trevanda/login.php HTTP/1.1\r\nX-Slow: "_ba << true << "HTTP/1.1 408"_ba;
        QTest::newRow("half a body") << "POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 100\r\n\r\nemail="_ba
                                     << false << "HTTP/1.1 408"_ba;
        QTest::newRow("kept alive after its answer")
            << "POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 5\r\n\r\nemail"_ba << false << "HTTP/1.1 200"_ba;
    }

    void slowClientsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, trickle);
        QFETCH(QByteArray, answer);
        ServerFixture fixture(quickLimits, true);
        const auto socket = connectFrom(fixture, u"127.0.0.2"_s);
        QVERIFY(socket && isOpen(*socket));
        socket->write(sent);
        QByteArray received;
        if (trickle) {
            // One byte every 50 ms, for longer than the head may take.
            QTimer drip;
            connect(&drip, &QTimer::timeout, socket.get(), [&socket] { socket->write("a"); });
            drip.start(50);
            received = readUntilClosed(*socket);
        } else {
            received = readUntilClosed(*socket);
        }
        QVERIFY2(!isOpen(*socket), "the server kept the connection open");
        QVERIFY2(received.startsWith(answer), received.left(60).constData());
    }

    void connectionCloseIsHonoured()
    {
        ServerFixture fixture({}, true);
        const auto socket = connectFrom(fixture, u"127.0.0.1"_s);
        QVERIFY(socket && isOpen(*socket));
        socket->write("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
                      "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray received = readUntilClosed(*socket);
        QVERIFY2(!isOpen(*socket), "the server kept the connection open");
        QVERIFY2(received.startsWith("HTTP/1.1 404"), received.left(60).constData());
        QVERIFY(received.contains("Connection: close"));
        // The request after it went unanswered, as asked.
        QCOMPARE(received.count("HTTP/1.1"), 1);
    }

    // Bodies announced over every connection count together: past the bound a new one is
    // refused at once, and the bound frees up as connections go.
    void bufferedBodiesAreBounded()
    {
        ServerFixture fixture(
            [](ServerOptions& options) {
                options.connections.maxBufferedBytes = 1024 * 1024;
                options.maxBodyBytes = 2 * 1024 * 1024;
            },
            true);
        const QByteArray head = "POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 700000\r\n\r\n";
        const auto first = connectFrom(fixture, u"127.0.0.2"_s);
        const auto second = connectFrom(fixture, u"127.0.0.3"_s);
        QVERIFY(first && second && isOpen(*first) && isOpen(*second));
        first->write(head + QByteArray(1000, 'a'));
        // The first one's body is on its way: the second one would take the server past the bound.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->bufferedBodyBytes(), qint64(700000), 5000);
        second->write(head + QByteArray(1000, 'a'));
        const QByteArray refused = readUntilClosed(*second);
        QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.left(60).constData());
        // A small request still goes through.
        const Answer small = fixture.call(endpoints::login(u"who@acme.test"_s, u"wrong-pass"_s));
        QVERIFY2(!small.failed && small.status == 200, qPrintable(small.error));
        // Once the first one goes, a large body fits again.
        first->abort();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->bufferedBodyBytes(), qint64(0), 5000);
        const auto third = connectFrom(fixture, u"127.0.0.3"_s);
        QVERIFY(third);
        third->write(head + "email=x&password=y&pad=" + QByteArray(700000 - 23, 'a'));
        QByteArray answer;
        ServerFixture::wait([&] {
            answer += third->readAll();
            return answer.contains("\r\n\r\n");
        });
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(60).constData());
    }

    // One address gets a share of the bound: its second large body is refused while another
    // address's still fits.
    void oneAddressGetsAShare()
    {
        ServerFixture fixture(
            [](ServerOptions& options) {
                options.connections.maxBufferedBytes = 4 * 1024 * 1024;
                options.maxBodyBytes = 1024 * 1024;
            },
            true);
        const QByteArray head = "POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 700000\r\n\r\n";
        const auto first = connectFrom(fixture, u"127.0.0.2"_s);
        const auto second = connectFrom(fixture, u"127.0.0.2"_s);
        const auto elsewhere = connectFrom(fixture, u"127.0.0.3"_s);
        QVERIFY(first && second && elsewhere && isOpen(*first) && isOpen(*second) && isOpen(*elsewhere));
        first->write(head + "email=");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->bufferedBodyBytes(), qint64(700000), 5000);
        second->write(head + "email=");
        const QByteArray refused = readUntilClosed(*second);
        QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.left(60).constData());
        elsewhere->write(head + "email=");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->bufferedBodyBytes(), qint64(1400000), 5000);
        QVERIFY(isOpen(*elsewhere));
    }

    // Many idle connections from one address: the oldest make room for the newest, the address
    // keeps no more than its share, and a desk elsewhere signs in and records an order. When every
    // connection of the address is busy, a new one is answered 503.
    void manyConnectionsFromOneAddress()
    {
        ServerFixture fixture(
            [](ServerOptions& options) {
                options.connections.maxConnectionsPerAddress = 8;
                options.connections.maxConnections = 20;
            },
            true);
        QString shop;
        QList<std::shared_ptr<const Service>> services;
        QString agent;
        openCompany(fixture, shop, services, agent);
        if (QTest::currentTestFailed())
            return;

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 40; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(u"127.0.0.2"_s), 0));
            socket->connectToHost(QHostAddress::LocalHost, fixture.server->port());
            idle.push_back(std::move(socket));
        }
        const auto openCount = [&idle] {
            return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
                return socket->state() != QAbstractSocket::UnconnectedState;
            });
        };
        ServerFixture::wait([&] { return openCount() <= 8; }, 5000);
        QCOMPARE(openCount(), 8);
        deskIsServed(fixture, shop, services, agent, u"+254722000001"_s);

        // Busy connections are not closed for a newcomer: it is told the server is full.
        std::vector<std::unique_ptr<QTcpSocket>> busy;
        for (int i = 0; i < 8; ++i) {
            busy.push_back(connectFrom(fixture, u"127.0.0.3"_s));
            QVERIFY(busy.back() && isOpen(*busy.back()));
            busy.back()->write("POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 100\r\n\r\nemail=");
        }
        // Each of them is reading a body now.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.server->bufferedBodyBytes(), qint64(800), 5000);
        const auto newcomer = connectFrom(fixture, u"127.0.0.3"_s);
        QVERIFY(newcomer);
        const QByteArray refused = readUntilClosed(*newcomer);
        QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.left(60).constData());
        deskIsServed(fixture, shop, services, agent, u"+254722000002"_s);
    }

    // Guesses sent together are each counted before any password is checked: of twelve at once
    // from one address, five are checked and seven refused without a check. A stranger's guesses
    // from elsewhere do not keep the owner out at their own desk.
    void guessesCountBeforeTheirCheck()
    {
        ServerFixture fixture({}, true);
        QString shop;
        QList<std::shared_ptr<const Service>> services;
        QString agent;
        openCompany(fixture, shop, services, agent);
        if (QTest::currentTestFailed())
            return;
        // Counted from the server's worker threads as they log.
        static std::atomic<int> refusals = 0;
        refusals = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.startsWith(u"sign-in refused"_s))
                    ++refusals;
            });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        std::vector<std::unique_ptr<QTcpSocket>> guesses;
        for (int i = 0; i < 12; ++i) {
            guesses.push_back(postFrom(fixture, u"127.0.0.2"_s, u"trevanda/login.php"_s,
                                       "email=owner%40acme.test&password=guess-" + QByteArray::number(i)));
            QVERIFY(guesses.back());
        }
        for (const auto& guess : guesses) {
            const QByteArray answer = readUntilClosed(*guess, 10000);
            QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(60).constData());
            QCOMPARE(bodyOf(answer), QByteArray("500"));
        }
        QCOMPARE(refusals.load(), 12 - 5);
        deskIsServed(fixture, shop, services, agent, u"+254722000003"_s);
    }

    // Guesses at one account from many addresses only slow it, and only for addresses that never
    // signed in to it; an IPv6 address counts by its /64.
    void guessingFromEverywhere()
    {
        SignInLimiter limiter;
        const QString account = u"owner@acme.test"_s;
        const QHostAddress desk(u"10.0.0.1"_s);
        QCOMPARE(limiter.attempt(account, desk, testNow).verdict, SignInLimiter::Verdict::Check);
        limiter.succeeded(account, desk);
        for (int address = 0; address < 7; ++address) {
            for (int guess = 0; guess < 5; ++guess)
                QCOMPARE(limiter.attempt(account, QHostAddress(u"10.0.1.%1"_s.arg(address)), testNow).verdict,
                         SignInLimiter::Verdict::Check);
            QCOMPARE(limiter.attempt(account, QHostAddress(u"10.0.1.%1"_s.arg(address)), testNow).verdict,
                     SignInLimiter::Verdict::PairCooling);
        }
        const SignInLimiter::Attempt stranger = limiter.attempt(account, QHostAddress(u"10.0.9.9"_s), testNow);
        QCOMPARE(stranger.verdict, SignInLimiter::Verdict::Check);
        QCOMPARE(stranger.delayMs, SignInLimiter::slowAnswerMs);
        const SignInLimiter::Attempt owner = limiter.attempt(account, desk, testNow);
        QCOMPARE(owner.verdict, SignInLimiter::Verdict::Check);
        QCOMPARE(owner.delayMs, 0);

        for (int guess = 0; guess < 5; ++guess)
            QCOMPARE(
                limiter.attempt(u"v6@acme.test"_s, QHostAddress(u"2001:db8::%1"_s.arg(guess + 1)), testNow).verdict,
                SignInLimiter::Verdict::Check);
        QCOMPARE(limiter.attempt(u"v6@acme.test"_s, QHostAddress(u"2001:db8::ffff"_s), testNow).verdict,
                 SignInLimiter::Verdict::PairCooling);
        QCOMPARE(limiter.attempt(u"v6@acme.test"_s, QHostAddress(u"2001:db8:0:1::1"_s), testNow).verdict,
                 SignInLimiter::Verdict::Check);
        // A minute on, the pair may try again.
        QCOMPARE(limiter.attempt(u"v6@acme.test"_s, QHostAddress(u"2001:db8::ffff"_s), testNow.addSecs(60)).verdict,
                 SignInLimiter::Verdict::Check);
    }

    // One address registers five companies an hour; the sixth is refused with 429 before any
    // password is hashed. Another address still registers.
    void registrationsPerAddress()
    {
        ServerFixture fixture([](ServerOptions& options) { options.registrationsPerHour = 5; }, true);
        for (int i = 0; i < 6; ++i) {
            const QByteArray n = QByteArray::number(i);
            const auto socket = postFrom(fixture, u"127.0.0.2"_s, u"trevanda/create_shop.php"_s,
                                         "name=Salon+" + n + "&email=s" + n + "%40x.test&phone=%2B25470000000" + n +
                                             "&location=Kilimani&password=secret-pass&latitude=-1.29&longitude=36.78");
            QVERIFY(socket);
            const QByteArray answer = readUntilClosed(*socket, 10000);
            QVERIFY2(answer.startsWith(i < 5 ? "HTTP/1.1 200" : "HTTP/1.1 429"), answer.left(60).constData());
        }
        const auto other =
            readRecord<User>(fixture.call(endpoints::createShop(u"Elsewhere"_s, u"e@x.test"_s, u"+254700000099"_s,
                                                                u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                             userFromJson);
        QVERIFY(other.record);
    }

    // A database file made before the first start, with its log and shared memory, is readable by
    // its owner only once the server has started on it.
    void databaseFilesAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"made-before.sqlite"_s);
        for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
            QFile file(path + suffix);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        ServerFixture fixture([&path](ServerOptions& options) { options.database = path; }, true);
        for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
            QVERIFY2(QFileInfo::exists(path + suffix), qPrintable(suffix));
            QCOMPARE(QFile::permissions(path + suffix) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
    }
};

QTEST_GUILESS_MAIN(ServerAttacks)
#include "tst_server_attacks.moc"
