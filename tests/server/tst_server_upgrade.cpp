// Upgrades: a database made by each earlier schema version (kept as SQL in schemas/) is migrated
// with every order, payment and user intact and a copy of it kept first; a failed migration
// leaves the database as it was; a database of a newer server is refused and left untouched.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "backup.h"
#include "database.h"
#include "models/order.h"
#include "models/sales_range.h"
#include "server_fixture.h"
#include "sqlite_file.h"
#include "staff_accounts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using sqlitetest::runSql;

// The database schema version N of the server made, at path.
bool makeFixture(int version, const QString& path)
{
    QFile script(QStringLiteral(TALLOWICK_SCHEMA_FIXTURES "/schema-v%1.sql").arg(version));
    return script.open(QIODevice::ReadOnly) && runSql(path, script.readAll());
}

using sqlitetest::rows;

// What must survive an upgrade. A redo is worth nothing from schema version 2 on (it repeats a
// service already paid for), which the migration to 2 applied to the older ones.
const char* const ordersSql =
    "SELECT id, shop_id, order_no, client_id, agent_id, agent_name, store_name, arrival, order_day, created_at, "
    "CASE WHEN pay_mode = 'Redo' THEN 0 ELSE amount_cents END, pay_mode, channel, approved FROM orders ORDER BY id";
const char* const linesSql = "SELECT * FROM order_lines ORDER BY id";
// The payments' columns of the first version; later versions add columns with their defaults.
const char* const paymentsSql =
    "SELECT id, trans_id, trans_type, amount_cents, msisdn, payer_name, paid_at, short_code, bill_ref, shop_id, used, "
    "confirmed_at, order_id, confirmed_by, received_at FROM payments ORDER BY id";
const char* const usersSql =
    "SELECT id, shop_id, name, email, phone, role, commission, archived, created_at FROM users "
    "ORDER BY id";
const char* const othersSql =
    "SELECT 'shop', id, name, email FROM shops UNION ALL SELECT 'store', id, shop_id, name FROM stores UNION ALL "
    "SELECT 'service', id, name, amount_cents FROM services UNION ALL SELECT 'agent', id, name, email FROM agents "
    "UNION ALL SELECT 'client', id, shop_id, phone FROM clients UNION ALL SELECT 'photo', id, mime, hex(data) FROM "
    "photos ORDER BY 1, 2";

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList copiesBefore(const QString& database)
{
    const QFileInfo info(database);
    return QDir(info.absolutePath()).entryList({info.fileName() + u".before-upgrade-v*"_s}, QDir::Files, QDir::Name);
}

} // namespace

class TestServerUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromEachVersion_data()
    {
        QTest::addColumn<int>("version");
        for (int version = 1; version < Database::newestSchemaVersion(); ++version)
            QTest::addRow("schema version %d", version) << version;
    }

    void fromEachVersion()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tallowick.sqlite"_s);
        QVERIFY(makeFixture(version, path));
        QCOMPARE(rows(path, "SELECT version FROM schema_version"), QStringList{QString::number(version)});
        const QStringList orders = rows(path, ordersSql);
        const QStringList lines = rows(path, linesSql);
        const QStringList payments = rows(path, paymentsSql);
        const QStringList users = rows(path, usersSql);
        const QStringList others = rows(path, othersSql);
        QCOMPARE(orders.size(), 4);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(payments.size(), 3);
        QCOMPARE(users.size(), 4);

        ServerFixture fixture([&path](ServerOptions& options) { options.database = path; }, true);
        QCOMPARE(fixture.server->database().schemaVersion(), Database::newestSchemaVersion());
        QCOMPARE(rows(path, ordersSql), orders);
        QCOMPARE(rows(path, linesSql), lines);
        QCOMPARE(rows(path, paymentsSql), payments);
        QCOMPARE(rows(path, usersSql), users);
        QCOMPARE(rows(path, othersSql), others);
        // What the clients list and the sums of a range read is counted from the orders already
        // there: the last visit (the redo of 11 June is client 1's), and per day and agent the sales,
        // redos apart, and the prices of the lines sold per rate.
        QCOMPARE(
            rows(path, "SELECT id, last_order_id, last_visit_at FROM clients ORDER BY id"),
            (QStringList{u"1|4|2024-06-11 10:00:00"_s, u"2|2|2024-06-10 11:00:00"_s, u"3|3|2024-06-10 12:00:00"_s}));
        QCOMPARE(rows(path, "SELECT * FROM daily_agent_sales ORDER BY shop_id, order_day"),
                 (QStringList{u"1|2024-06-10|1|Achieng Njeri|2|0|510000"_s, u"1|2024-06-11|1|Achieng Njeri|0|1|0"_s,
                              u"2|2024-06-10|2|Brian Kip|1|0|50000"_s}));
        QCOMPARE(rows(path, "SELECT * FROM daily_commissions ORDER BY shop_id, commission DESC"),
                 (QStringList{u"1|2024-06-10|1|12.5|350000"_s, u"1|2024-06-10|1|10.0|160000"_s,
                              u"2|2024-06-10|2|20.0|50000"_s}));
        // The orders that had no reference still have none; the one that had keeps it.
        if (version >= 3)
            QCOMPARE(rows(path, "SELECT id FROM orders WHERE ref IS NOT NULL"), QStringList{u"2"_s});
        // Each order names its store by id as well as by name.
        QCOMPARE(rows(path, "SELECT o.id, s.id FROM orders o JOIN stores s ON s.id = o.store_id "
                            "AND s.shop_id = o.shop_id AND s.name = o.store_name ORDER BY o.id"),
                 (QStringList{u"1|1"_s, u"2|1"_s, u"3|2"_s, u"4|1"_s}));

        // The copy made before migrating is the database as it was.
        const QStringList copies = copiesBefore(path);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.first().startsWith(u"tallowick.sqlite.before-upgrade-v%1-"_s.arg(version)),
                 qPrintable(copies.first()));
        QString error;
        const auto kept = backup::checkDatabaseFile(dir.filePath(copies.first()), error);
        QVERIFY2(kept, qPrintable(error));
        QCOMPARE(kept->schemaVersion, version);
        QCOMPARE(kept->orders, 4);
        QCOMPARE(kept->payments, 3);
        QCOMPARE(kept->users, 4);

        // The migrated database serves: the owner signs in and reads the shop's orders, numbers kept.
        QVERIFY(setStaffPassword(fixture.server->context(), u"owner@amani.example"_s, u"amani-owner-pass"_s));
        QCOMPARE(fixture.signIn(u"owner@amani.example"_s, u"amani-owner-pass"_s).status, 200);
        const auto answer =
            readList<Order>(fixture.call(endpoints::fetchOrdersDesktop(u"1"_s)), endpoints::keys::orders);
        QStringList numbers;
        for (const auto& order : answer.records)
            numbers << order->order.value_or(QString());
        numbers.sort();
        QCOMPARE(numbers, (QStringList{u"ORD00001"_s, u"ORD00002"_s, u"ORD00004"_s}));
        // ... and the sums of its June, from what was counted at the upgrade: 12.5 % of 3,500 and
        // 10 % of 1,600.
        const auto range = salesRangeFromJson(
            fixture.call(endpoints::salesRange(u"1"_s, QDate(2024, 6, 1), QDate(2024, 6, 30))).body.toUtf8());
        QVERIFY(range);
        QCOMPARE(range->orders, 2);
        QCOMPARE(range->redo, 1);
        QCOMPARE(range->sales, u"5100"_s);
        QCOMPARE(range->commission, u"597.5"_s);
    }

    // The orders of a shop need distinct numbers from schema version 4 on: a database where two
    // share one cannot be migrated, and stays at version 3 with nothing of version 4 in it.
    void failedMigrationChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tallowick.sqlite"_s);
        QVERIFY(makeFixture(3, path));
        QVERIFY(runSql(path, "UPDATE orders SET order_no = 'ORD00001' WHERE id = 2"));
        const QStringList orders = rows(path, ordersSql);

        ServerOptions options;
        options.database = path;
        options.port = 0;
        QString error;
        QVERIFY(!TallowickServer::create(options, error));
        QVERIFY2(error.contains(u"migration to schema version 4 failed; the database stays at version 3"_s),
                 qPrintable(error));
        QCOMPARE(rows(path, "SELECT version FROM schema_version"), QStringList{u"3"_s});
        QCOMPARE(rows(path, "SELECT COUNT(*) FROM pragma_table_info('shops') WHERE name = 'orders_numbered'"),
                 QStringList{u"0"_s});
        QCOMPARE(rows(path, ordersSql), orders);
        QCOMPARE(copiesBefore(path).size(), 1);
    }

    // A database from a newer server is neither migrated nor written to: not even its journal
    // mode changes, and no write-ahead log appears beside it.
    void newerSchemaRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tallowick.sqlite"_s);
        QVERIFY(makeFixture(4, path));
        const int newer = Database::newestSchemaVersion() + 1;
        QVERIFY(runSql(path, "UPDATE schema_version SET version = " + QByteArray::number(newer)));
        const QByteArray before = fileHash(path);

        ServerOptions options;
        options.database = path;
        options.port = 0;
        QString error;
        QVERIFY(!TallowickServer::create(options, error));
        QVERIFY2(error.contains(u"has schema version %1, made by a newer tallowick-server than this one"_s.arg(newer)),
                 qPrintable(error));
        QVERIFY2(error.contains(u"it was left untouched"_s), qPrintable(error));
        QCOMPARE(fileHash(path), before);
        QVERIFY(!QFile::exists(path + u"-wal"_s));
        QVERIFY(copiesBefore(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerUpgrade)
#include "tst_server_upgrade.moc"
