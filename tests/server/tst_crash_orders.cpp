// Whatever is killed, and whenever, every order the desk kept reaches the server exactly once.
// The desk (crash_desk: the application's outbox, journal and wire layer) runs in a child process
// that is killed with SIGKILL at seeded random instants: at any moment, between an order's journal
// write and its sending, and between the server's commit and the answer being taken. The bundled
// server runs as its own process and is killed and started again at random instants too. Once
// everything settles, the server's orders are counted by reference.
//
// The suite runs a short round. TALLOWICK_CRASH_ORDERS, TALLOWICK_CRASH_APP_KILLS,
// TALLOWICK_CRASH_SERVER_KILLS and TALLOWICK_CRASH_SEED set a longer one (scripts/crash-orders).

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "auth/preferences_store.h"
#include "auth/user_state.h"
#include "crash_ref.h"
#include "free_port.h"
#include "models/agent.h"
#include "models/service.h"
#include "models/store.h"
#include "models/user.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

int setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

template <typename Done> bool waitFor(Done done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The bundled server as its own process, on one SQLite file and one port for its whole life.
class ServerProcess
{
public:
    // On a free port of this machine.
    explicit ServerProcess(const QString& database) : m_database(database), m_port(freePort()) {}
    ~ServerProcess() { stop(); }

    bool start(bool seed)
    {
        QStringList arguments{
            u"--db"_s, m_database, u"--listen"_s, u"127.0.0.1:%1"_s.arg(m_port), u"--pbkdf2-iterations"_s, u"1000"_s};
        if (seed)
            arguments << u"--seed-demo"_s;
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->start(QStringLiteral(TALLOWICK_SERVER_EXE), arguments);
        if (!m_process->waitForStarted())
            return false;
        return waitFor(
            [this] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                return socket.waitForConnected(50);
            },
            20000);
    }

    void kill()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000))
                kill();
        }
    }

    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port)); }

private:
    QString m_database;
    quint16 m_port;
    std::unique_ptr<QProcess> m_process;
};

Answer call(ApiClient& api, const Request& request)
{
    std::optional<Answer> answer;
    api.send(request, nullptr, [&answer](const Answer& a) { answer = a; });
    waitFor([&answer] { return answer.has_value(); }, 15000);
    return answer.value_or(Answer{true, 0, QString(), u"no answer"_s});
}

// The demo owner signed in, with one order as the intake would send it.
struct SignedIn
{
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ApiClient> api;
    User user;
    QString token;
    Request order;
};

std::optional<SignedIn> signIn(QNetworkAccessManager& network, const QUrl& base, const QString& ref = u"ref"_s)
{
    SignedIn desk;
    desk.settings = std::make_unique<AppSettings>();
    desk.settings->apiBaseUrl = base;
    desk.settings->paymentsBaseUrl = base;
    desk.settings->placesBaseUrl = base;
    desk.settings->requestTimeoutS = 10;
    desk.api = std::make_unique<ApiClient>(network, *desk.settings);
    ApiClient& api = *desk.api;
    const Answer login = call(api, endpoints::login(u"owner@amani.example"_s, u"amani-owner"_s));
    const std::optional<User> user = userFromJson(login.body.toUtf8());
    if (!user) {
        qWarning().noquote() << "sign-in failed:" << login.body;
        return std::nullopt;
    }
    desk.user = *user;
    desk.token = sessionTokenFromJson(login.body.toUtf8());
    api.setToken(desk.token);
    const auto stores = readList<Store>(call(api, endpoints::fetchShops(user->shop)), endpoints::keys::shops);
    const auto services = readList<Service>(call(api, endpoints::fetchServices(user->shop)), endpoints::keys::services);
    const auto agents = readList<Agent>(call(api, endpoints::fetchAgents(user->shop)), endpoints::keys::agents);
    if (stores.records.isEmpty() || services.records.isEmpty() || agents.records.isEmpty())
        return std::nullopt;
    const auto& service = services.records.first();
    desk.order = endpoints::completeOrder(user->shop, u"10:00 AM"_s, agents.records.first()->name, u"+254700000000"_s,
                                          {service}, agents.records.first()->id, stores.records.first()->name,
                                          service->amount.value_or(u"0"_s).toDouble(), u"PaymentMethod.After"_s, ref);
    return desk;
}

struct Counts
{
    int appKills = 0;
    int randomKills = 0;
    int journalKills = 0;
    int answerKills = 0;
    int serverKills = 0;
    int runs = 0;
};

} // namespace

class TestCrashOrders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeptOrderRecordedOnce();
    void serverKilledInsideTheOrderTransaction();
};

void TestCrashOrders::everyKeptOrderRecordedOnce()
{
    const int orders = setting("TALLOWICK_CRASH_ORDERS", 30);
    const int appKillTarget = setting("TALLOWICK_CRASH_APP_KILLS", 8);
    const int serverKillTarget = setting("TALLOWICK_CRASH_SERVER_KILLS", 3);
    const quint32 seed = quint32(setting("TALLOWICK_CRASH_SEED", 24));
    QRandomGenerator random(seed);

    QTemporaryDir dir;
    const QString database = dir.filePath(u"server.sqlite"_s);
    ServerProcess server(database);
    QVERIFY(server.start(true));
    const QUrl base = server.base();

    // The desk's session and one order as the intake would send it.
    QNetworkAccessManager network;
    const std::optional<SignedIn> owner = signIn(network, base);
    QVERIFY(owner);
    QJsonArray fields;
    for (const FormField& field : owner->order.fields)
        fields.append(QJsonArray{field.name, field.value.value_or(QString())});
    QFile templateFile(dir.filePath(u"order.json"_s));
    QVERIFY(templateFile.open(QIODevice::WriteOnly));
    templateFile.write(QJsonDocument(fields).toJson());
    templateFile.close();
    {
        PreferencesStore preferences(dir.filePath(u"prefs.ini"_s));
        UserState(preferences).saveUser(owner->user, owner->token);
        preferences.flush();
    }

    QSet<int> kept;
    int next = 0;
    bool drained = false;
    QStringList refusals;
    Counts counts;
    QDeadlineTimer overall(orders * 1500 + 60000);
    while (!(drained && next >= orders)) {
        QVERIFY2(!overall.hasExpired(), "the desk never settled");
        drained = false;
        ++counts.runs;
        // How this run ends: killed at a random moment, in the pause after a journal write or in
        // the pause before an answer is taken; or left to finish once the kills are spent.
        const bool killApp = counts.appKills < appKillTarget;
        const int kind = killApp ? int(random.bounded(3)) : -1;
        const int atLine = 1 + int(random.bounded(3));
        const QString pause = kind == 1 ? u"journal"_s : kind == 2 ? u"answer"_s : u"none"_s;

        QProcess desk;
        desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desk.start(QStringLiteral(TALLOWICK_CRASH_DESK),
                   {base.toString(), dir.path(), dir.filePath(u"prefs.ini"_s), QString::number(next),
                    QString::number(orders), pause, u"40"_s});
        QVERIFY(desk.waitForStarted());
        bool killed = false;
        int journaledLines = 0;
        int answeredLines = 0;
        auto killDesk = [&](int& kindCount) {
            if (killed)
                return;
            killed = true;
            desk.kill();
            ++counts.appKills;
            ++kindCount;
        };
        QObject::connect(&desk, &QProcess::readyReadStandardOutput, &desk, [&] {
            while (desk.canReadLine()) {
                const QByteArray line = desk.readLine().trimmed();
                const QList<QByteArray> words = line.split(' ');
                if (words.first() == "JOURNALED") {
                    const int index = words.value(1).toInt();
                    kept.insert(index);
                    next = qMax(next, index + 1);
                    if (kind == 1 && ++journaledLines == atLine)
                        killDesk(counts.journalKills);
                } else if (words.first() == "ANSWERED") {
                    // The server recorded it and said so; the desk has not taken the answer yet.
                    const bool recorded = words.value(2) == "200" && words.value(3) == "201";
                    if (kind == 2 && recorded && ++answeredLines == atLine)
                        killDesk(counts.answerKills);
                } else if (words.first() == "REFUSED") {
                    refusals << QString::fromUtf8(line);
                } else if (words.first() == "DRAINED") {
                    drained = true;
                }
            }
        });
        QTimer randomKill;
        randomKill.setSingleShot(true);
        QObject::connect(&randomKill, &QTimer::timeout, &desk, [&] { killDesk(counts.randomKills); });
        if (kind == 0)
            randomKill.start(30 + int(random.bounded(170)));
        // The server goes too, now and then, and comes back a moment later.
        QTimer serverKill;
        serverKill.setSingleShot(true);
        QObject::connect(&serverKill, &QTimer::timeout, &desk, [&] {
            server.kill();
            ++counts.serverKills;
            QTimer::singleShot(int(random.bounded(300)), &desk, [&] { QVERIFY(server.start(false)); });
        });
        // Spread over the runs the desk kills make, so that both targets are met together.
        const double serverKillChance = qMin(1.0, 1.5 * serverKillTarget / appKillTarget);
        if (counts.serverKills < serverKillTarget && random.generateDouble() < serverKillChance)
            serverKill.start(int(random.bounded(60)));
        QVERIFY2(waitFor([&] { return desk.state() == QProcess::NotRunning; }, 60000), "the desk hung");
        // A kill in the pause: the lines after it were never written.
        serverKill.stop();
        QVERIFY(waitFor([&] { return server.running(); }, 20000) || server.start(false));
        QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'\n')));
        if (killed)
            drained = false;
        // An order that was still being pressed when the kills ran out, and none since: the next
        // run picks up after the last order it knows was kept.
    }
    server.stop();

    // Counted straight in the server's database.
    int onServer = 0;
    int doubled = 0;
    int lost = 0;
    int unexpected = 0;
    int withoutLines = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"crash-count"_s);
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QHash<QString, int> byRef;
        QSqlQuery rows(u"SELECT ref, COUNT(*) FROM orders WHERE ref IS NOT NULL GROUP BY ref"_s, db);
        while (rows.next())
            byRef.insert(rows.value(0).toString(), rows.value(1).toInt());
        QSet<QString> ours;
        for (int i = 0; i < orders; ++i)
            ours.insert(crashOrderRef(i));
        for (auto it = byRef.cbegin(); it != byRef.cend(); ++it) {
            onServer += it.value();
            doubled += it.value() > 1 ? 1 : 0;
            unexpected += ours.contains(it.key()) ? 0 : 1;
        }
        for (int index : kept)
            lost += byRef.contains(crashOrderRef(index)) ? 0 : 1;
        QSqlQuery bare(u"SELECT COUNT(*) FROM orders o WHERE NOT EXISTS "
                       "(SELECT 1 FROM order_lines l WHERE l.order_id = o.id)"_s,
                       db);
        QVERIFY(bare.next());
        withoutLines = bare.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(u"crash-count"_s);

    qInfo().noquote() << u"seed %1: %2 orders pressed, %3 kept on disk, %4 recorded on the server; lost %5, "
                         "doubled %6, unknown %7, orders without lines %8; desk runs %9, desk kills %10 (%11 at a "
                         "random moment, %12 after a journal write before the send, %13 after the server's commit "
                         "before the answer was taken), server kills %14"_s.arg(seed)
                             .arg(orders)
                             .arg(kept.size())
                             .arg(onServer)
                             .arg(lost)
                             .arg(doubled)
                             .arg(unexpected)
                             .arg(withoutLines)
                             .arg(counts.runs)
                             .arg(counts.appKills)
                             .arg(counts.randomKills)
                             .arg(counts.journalKills)
                             .arg(counts.answerKills)
                             .arg(counts.serverKills);
    QCOMPARE(kept.size(), orders);
    QCOMPARE(lost, 0);
    QCOMPARE(doubled, 0);
    QCOMPARE(unexpected, 0);
    QCOMPARE(onServer, orders);
    QCOMPARE(withoutLines, 0);
    QVERIFY(counts.appKills >= appKillTarget);
    QVERIFY(counts.journalKills > 0 && counts.answerKills > 0);
}

// The server is killed while an order is half written: its client and order rows are in, its
// lines not yet. Nothing of it may remain, and the same order sent again is recorded once, whole.
void TestCrashOrders::serverKilledInsideTheOrderTransaction()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(u"server.sqlite"_s);
    ServerProcess server(database);
    QVERIFY(server.start(true));
    const QUrl base = server.base();
    QNetworkAccessManager network;
    const std::optional<SignedIn> owner = signIn(network, base, crashOrderRef(0));
    QVERIFY(owner);
    server.stop();

    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"mid-write"_s);
    db.setDatabaseName(database);
    // A write transaction of the server's makes this connection's BEGIN IMMEDIATE fail at once.
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
    QVERIFY(db.open());
    auto count = [&db](const QString& table) {
        QSqlQuery query(u"SELECT COUNT(*) FROM %1"_s.arg(table), db);
        return query.next() ? query.value(0).toInt() : -1;
    };
    const int ordersBefore = count(u"orders"_s);
    const int linesBefore = count(u"order_lines"_s);
    const int clientsBefore = count(u"clients"_s);
    auto linesOfOurOrder = [&db] {
        QSqlQuery query(db);
        query.prepare(u"SELECT COUNT(*) FROM order_lines l JOIN orders o ON o.id = l.order_id WHERE o.ref = ?"_s);
        query.addBindValue(crashOrderRef(0));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    };
    // Writing the first line holds the transaction open for a long while: a join of a
    // thousand-row table with itself three times.
    QSqlQuery setUp(db);
    QVERIFY(setUp.exec(u"CREATE TABLE hold (x INTEGER)"_s));
    QVERIFY(setUp.exec(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
                       "INSERT INTO hold SELECT x FROM n"_s));
    QVERIFY(setUp.exec(u"CREATE TRIGGER hold_lines BEFORE INSERT ON order_lines BEGIN "
                       "SELECT COUNT(*) FROM hold a, hold b, hold c; END"_s));
    QVERIFY(server.start(false));

    bool answered = false;
    owner->api->send(owner->order, nullptr, [&answered](const Answer&) { answered = true; });
    auto writing = [&db] {
        QSqlQuery begin(db);
        if (begin.exec(u"BEGIN IMMEDIATE"_s)) {
            QSqlQuery rollback(u"ROLLBACK"_s, db);
            return false;
        }
        return true;
    };
    // The client and order rows take well under a millisecond: a transaction still open a
    // quarter of a second after it began is held at the first line.
    QVERIFY2(waitFor(writing, 15000), "the server never began writing the order");
    QDeadlineTimer held(250);
    while (!held.hasExpired())
        QVERIFY2(writing(), "the order was written without the hold");
    server.kill();
    QVERIFY(waitFor([&answered] { return answered; }, 15000));

    QCOMPARE(count(u"orders"_s), ordersBefore);
    QCOMPARE(count(u"order_lines"_s), linesBefore);
    QCOMPARE(count(u"clients"_s), clientsBefore);

    QVERIFY(setUp.exec(u"DROP TRIGGER hold_lines"_s));
    QVERIFY(setUp.exec(u"DROP TABLE hold"_s));
    QVERIFY(server.start(false));
    for (int send = 0; send < 2; ++send)
        QCOMPARE(call(*owner->api, owner->order).body, u"201"_s);
    QCOMPARE(count(u"orders"_s), ordersBefore + 1);
    QCOMPARE(linesOfOurOrder(), 1);
    server.stop();
    setUp = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"mid-write"_s);
}

QTEST_GUILESS_MAIN(TestCrashOrders)
#include "tst_crash_orders.moc"
