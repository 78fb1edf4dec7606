// The health check a monitor or a load balancer reads: open, without secrets, and 503 when the
// database does not answer.

#include "database.h"
#include "server_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives one server through healthy, failing and recovered states by asking it for healthz over
// HTTP. A second connection to the same database file causes the failure and undoes it, so the
// server keeps running throughout and the steps depend on their order.
class TestServerHealth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void health()
    {
        ServerFixture fixture;
        const QString database = fixture.server->context().options.database;
        const RawAnswer healthy = fixture.raw("GET", u"healthz"_s, {});
        QCOMPARE(healthy.status, 200);
        // A prefix match, so a charset parameter after the media type is accepted.
        QVERIFY(healthy.contentType.startsWith("application/json"));
        const QJsonObject answer = QJsonDocument::fromJson(healthy.body).object();
        QCOMPARE(answer.value(u"status"_s).toString(), u"ok"_s);
        QCOMPARE(answer.value(u"database"_s).toString(), u"reachable"_s);
        QCOMPARE(answer.value(u"schema"_s).toInt(), Database::newestSchemaVersion());
        QCOMPARE(answer.value(u"version"_s).toString(), QStringLiteral(TALLOWICK_VERSION));
        // QJsonObject::keys() comes back sorted, so the expected names must be alphabetical; a
        // field added to the answer fails here.
        QCOMPARE(answer.keys(), (QStringList{u"database"_s, u"schema"_s, u"status"_s, u"version"_s}));
        QVERIFY(!healthy.body.contains(QFile::encodeName(database)));

        // The database no longer answers the server's question.
        QString error;
        auto other = Database::open(database, error);
        QVERIFY2(other, qPrintable(error));
        // Only the table's name changes: the file stays in place and can be opened, yet a query on
        // schema_version fails.
        QVERIFY(other->exec(u"ALTER TABLE schema_version RENAME TO schema_version_away"_s));
        const RawAnswer unhealthy = fixture.raw("GET", u"healthz"_s, {});
        QCOMPARE(unhealthy.status, 503);
        const QJsonObject down = QJsonDocument::fromJson(unhealthy.body).object();
        QCOMPARE(down.value(u"status"_s).toString(), u"unavailable"_s);
        QCOMPARE(down.value(u"database"_s).toString(), u"unreachable"_s);
        // Tests for the key itself, since toInt() on a missing value would give 0.
        QVERIFY(!down.contains(u"schema"_s));

        // With the name restored, the same running server must answer 200 again without a restart.
        QVERIFY(other->exec(u"ALTER TABLE schema_version_away RENAME TO schema_version"_s));
        QCOMPARE(fixture.raw("GET", u"healthz"_s, {}).status, 200);
        // Any other method finds no route.
        QVERIFY(fixture.raw("POST", u"healthz"_s, {}).status != 200);
    }
};

QTEST_GUILESS_MAIN(TestServerHealth)
#include "tst_server_health.moc"
