// Copies of the database and their return: a backup made while desks record orders holds every
// order committed before it began and no half of one; a restore refuses what it must and brings a
// damaged database back; the scheduled backup keeps its count and says when it failed; the
// commands as the operator types them.

#include "backup.h"
#include "backup_commands.h"
#include "database.h"
#include "order_book.h"
#include "photos.h"
#include "sqlite_file.h"
#include "tallowick_server.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Every copy and restore here is stamped with this moment.
const QDateTime testNow(QDate(2024, 6, 11), QTime(10, 30));

// A server on a SQLite file in a folder of its own; the shop of the demo company when seeded.
struct Running
{
    // adjust runs after the defaults, so a test can put the database in a folder of its own or
    // turn on seeding. Port 0 lets the system pick a free port, so runs side by side don't
    // collide. The clock is replaced only once create() has returned: the fixed time holds from
    // then on, not during the start itself.
    explicit Running(const std::function<void(ServerOptions&)>& adjust = {})
    {
        ServerOptions options;
        options.database = dir.filePath(u"tallowick.sqlite"_s);
        options.port = 0;
        options.passwordIterations = 1000;
        if (adjust)
            adjust(options);
        QString error;
        server = TallowickServer::create(options, error);
        if (!server)
            qFatal("cannot start the server: %s", qPrintable(error));
        server->context().clock = [] { return testNow; };
    }
    // Declared before the server and so destroyed after it: the folder is removed only when the
    // server has let go of its files.
    QTemporaryDir dir;
    std::unique_ptr<TallowickServer> server;
};

using sqlitetest::rows;
using sqlitetest::runSql;

// The permission bits alone, without the file type; -1 when stat fails, so that a file that is
// absent never compares equal to 0600.
int modeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Overwrites part of the file from its third page on, where the tables' pages are.
void damage(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Skips 8192 bytes and overwrites the next 16384, which is pages three to six at 4096 bytes a
    // page. The file header on the first page stays whole, so the file is still recognised as
    // SQLite and the damage has to be found by checking its pages.
    QVERIFY(file.seek(2 * 4096));
    file.write(QByteArray(4 * 4096, '\x5a'));
}

// Each of these queries sorts by id, so that lists read before and after a restore can be compared
// position by position.
const QString ordersSql = u"SELECT id, order_no, client_id, agent_name, store_name, arrival, created_at, amount_cents, "
                          u"pay_mode, ref FROM orders ORDER BY id"_s;
const QString usersSql = u"SELECT id, shop_id, email, role, archived, password_hash FROM users ORDER BY id"_s;
const QString paymentsSql = u"SELECT * FROM payments ORDER BY id"_s;

// A desk of its own thread and database connection, recording orders one after the other as the
// server does for complete_order.php, until told to stop.
class Desk : public QThread
{
public:
    // Keeps references to the context and the stop flag, so both must outlive the thread.
    Desk(int number, ServerContext& server, std::atomic<bool>& stop) : m_number(number), m_server(server), m_stop(stop)
    {}

    // The references of the orders whose transaction has committed.
    QStringList committed() const
    {
        // The test reads this list while run() is still appending to it on the desk's thread.
        QMutexLocker lock(&m_mutex);
        return m_committed;
    }
    int failures() const { return m_failures; }

protected:
    // The database is opened in here and not in the constructor, because only run() executes on
    // the new thread. The flag is looked at between orders, so an order once begun is finished
    // before the desk stops.
    void run() override
    {
        QString error;
        const auto db = Database::open(m_server.options.database, error);
        if (!db) {
            // A desk that cannot open the database records nothing and counts one failure; the
            // test's wait for every desk to have orders then runs out.
            ++m_failures;
            return;
        }
        PhotoStore photos(*db, m_server.options.maxPhotoBytes);
        ServerContext context = m_server.forThread(*db, photos);
        const qint64 agent =
            db->scalar(u"SELECT id FROM agents WHERE shop_id = 1 ORDER BY id LIMIT 1"_s).value_or(0).toLongLong();
        // At most three services, taken in id order, so every order of the desk has the same
        // lines.
        QList<qint64> services;
        if (auto query =
                db->exec(u"SELECT service_id FROM agent_services WHERE agent_id = ? ORDER BY service_id"_s, {agent}))
            while (query->next() && services.size() < 3)
                services << query->value(0).toLongLong();
        for (int n = 0; !m_stop; ++n) {
            NewOrder order;
            order.shop = 1;
            order.agent = agent;
            order.store = u"Amani Kilimani"_s;
            // A different client for each order: the desk's number and then the order's, padded to
            // six digits. Desk 2 at its order 37 gives +254712000037.
            order.phone = u"+25471%1%2"_s.arg(m_number).arg(n, 6, 10, QLatin1Char('0'));
            order.arrival = QTime(9, 0);
            order.payMode = u"Before"_s;
            order.services = services;
            order.createdAt = context.now();
            // The reference is the thread's own mark on the order: the test looks for it in the
            // copy without knowing the id the database gave.
            order.ref = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (recordOrder(context, order) != OrderOutcome::Recorded) {
                ++m_failures;
                continue;
            }
            // Noted only after recordOrder has reported success, so the list can lag behind the
            // database for a moment but never runs ahead of it. The comparison with the copy
            // relies on this.
            QMutexLocker lock(&m_mutex);
            m_committed << *order.ref;
        }
    }

private:
    int m_number;
    ServerContext& m_server;
    std::atomic<bool>& m_stop;
    mutable QMutex m_mutex;
    QStringList m_committed;
    std::atomic<int> m_failures{0};
};

// Returns without waiting for the program to start or finish; the caller owns the process. An
// empty environment means that the child inherits the test's own.
QProcess* startCommand(const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    auto* process = new QProcess;
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->start(QStringLiteral(TALLOWICK_SERVER_EXE), arguments);
    return process;
}

struct CommandResult
{
    // Stays outside the range of real exit codes, so a crash cannot pass for an expected status.
    int status = -1;
    QString out;
    QString err;
};

CommandResult runCommand(const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    std::unique_ptr<QProcess> process(startCommand(arguments, environment));
    // Gives up after 30 seconds; a process still running then is killed when its QProcess is
    // destroyed at the end of this function.
    process->waitForFinished(30000);
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardOutput()), QString::fromUtf8(process->readAllStandardError())};
}

} // namespace

// Each test builds its own folder, database and, where needed, server, so none depends on what an
// earlier one left behind.
class TestServerBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Proves the copy from both sides: the references noted before it began must all be in it, and
    // whatever it holds must be among those noted once the desks have stopped. The order of the
    // steps carries the proof, so the first list has to be read before the copy starts and the
    // last one after the threads have ended.
    void backupWhileDesksRecord()
    {
        Running fixture([](ServerOptions& options) {
            options.seedDemo = true;
            options.seedVolume = 5000;
        });
        const QString database = fixture.server->context().options.database;
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<Desk>> desks;
        for (int i = 0; i < 4; ++i)
            desks.push_back(std::make_unique<Desk>(i, fixture.server->context(), stop));
        for (auto& desk : desks)
            desk->start();
        // The count of the slowest desk, so that waiting on it means every desk has got that far.
        const auto recorded = [&desks] {
            qsizetype least = std::numeric_limits<qsizetype>::max();
            for (auto& desk : desks)
                least = std::min(least, desk->committed().size());
            return least;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recorded() >= 10, 20000);

        // The lower bound: these orders are committed already, so a copy begun after this line has
        // no excuse for lacking one.
        QStringList before;
        for (auto& desk : desks)
            before += desk->committed();
        QTemporaryDir copies;
        const QString target = copies.filePath(u"copy.sqlite"_s);
        QString error;
        const auto copy = backup::copyDatabaseFile(database, target, error);
        // Serves only the message below, which shows how much was written while the copy was made.
        QStringList during;
        for (auto& desk : desks)
            during += desk->committed();
        // Each desk must get to 20 orders, which shows that the copy did not leave the writers
        // stuck.
        QTRY_VERIFY_WITH_TIMEOUT(recorded() >= 20, 20000);
        stop = true;
        for (auto& desk : desks)
            desk->wait();
        for (auto& desk : desks)
            QCOMPARE(desk->failures(), 0);
        // Looked at only now that the desks have been joined: a failing QVERIFY2 leaves the test
        // at once, and a QThread must not be destroyed while it runs.
        QVERIFY2(copy, qPrintable(error));
        qInfo("%lld orders committed before the copy began, %lld while it was made", qint64(before.size()),
              qint64(during.size() - before.size()));

        QCOMPARE(modeOf(target), 0600);
        // The copy is the only file in its folder, so no log, shared memory or half-made file was
        // left beside it.
        QCOMPARE(QDir(copies.path()).entryList(QDir::Files), QStringList{u"copy.sqlite"_s});
        QCOMPARE(rows(target, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
        QVERIFY(!QFile::exists(target + u"-wal"_s));

        const QStringList inCopy = rows(target, u"SELECT ref FROM orders WHERE ref IS NOT NULL"_s);
        const QSet<QString> copied(inCopy.begin(), inCopy.end());
        for (const QString& ref : before)
            QVERIFY2(copied.contains(ref), qPrintable(ref));
        // The upper bound, read after the threads have ended. An order can be committed, taken
        // into the copy and only then noted by its desk; the list made right after the copy could
        // lack it, this one cannot.
        QStringList all;
        for (auto& desk : desks)
            all += desk->committed();
        QVERIFY(copied.size() >= before.size());
        QVERIFY(QSet<QString>(all.begin(), all.end()).contains(copied));
        // Each order whole: the same lines as the order has in the database.
        const QString lines = u"SELECT o.ref, COUNT(l.id), SUM(l.price_cents) FROM orders o LEFT JOIN order_lines l "
                              u"ON l.order_id = o.id WHERE o.ref IS NOT NULL GROUP BY o.id ORDER BY o.id"_s;
        // The left join keeps an order without lines, with a count of 0, so an order copied
        // without its lines would show as a difference instead of dropping out.
        const QStringList copiedLines = rows(target, lines);
        QCOMPARE(copiedLines.size(), copied.size());
        // The copy must hold the earliest orders by id without a gap. With 57 orders in the copy
        // and 90 in the database, the first 57 rows of the database are compared with the copy's.
        QCOMPARE(rows(database, lines).mid(0, copiedLines.size()), copiedLines);
        QCOMPARE(copy->contents.orders, rows(target, u"SELECT COUNT(*) FROM orders"_s).value(0).toLongLong());
        QCOMPARE(copy->contents.users, 3);
        QCOMPARE(copy->contents.schemaVersion, Database::newestSchemaVersion());
    }

    // Make data, back it up, damage the database, restore the copy: the counts and the rows are
    // those of the copy, and the damaged database is kept beside the restored one.
    void restoreDrill()
    {
        // Declared before the fixture, so the folder outlives the server, and the database stays
        // in place when the server is reset halfway through.
        QTemporaryDir dir;
        const QString database = dir.filePath(u"tallowick.sqlite"_s);
        Running fixture([&database](ServerOptions& options) {
            options.database = database;
            options.seedDemo = true;
        });
        const QStringList orders = rows(database, ordersSql);
        const QStringList users = rows(database, usersSql);
        const QStringList payments = rows(database, paymentsSql);
        // Guards the comparisons further down: two empty lists would be equal and prove nothing.
        QVERIFY(orders.size() > 20);
        QVERIFY(!payments.isEmpty());

        QString error;
        // The test does not create the backups folder; making it is left to the copy.
        const QString copyPath = dir.filePath(u"backups/tallowick-20240611-103000.sqlite"_s);
        const auto copy = backup::copyDatabaseFile(database, copyPath, error);
        QVERIFY2(copy, qPrintable(error));
        QCOMPARE(copy->contents.orders, orders.size());
        QCOMPARE(copy->contents.users, users.size());
        QCOMPARE(copy->contents.payments, payments.size());

        // A copy by value, since the server that holds the original is destroyed on the next line
        // and a second one is started with the same options.
        const ServerOptions options = fixture.server->context().options;
        // The server has to go first: a restore is refused while one is using the database.
        fixture.server.reset();
        damage(database);
        // Makes sure that the damage is noticed at all; otherwise the restore that follows could
        // succeed without having repaired anything.
        QVERIFY(!backup::checkDatabaseFile(database, error));

        const auto restored = backup::restoreDatabase(copyPath, database, testNow, error);
        QVERIFY2(restored, qPrintable(error));
        QCOMPARE(restored->keptPath, database + u".replaced-20240611-103000"_s);
        // The file set aside still fails the check, so it really is the damaged database and not a
        // second copy of the good one.
        QVERIFY(!backup::checkDatabaseFile(restored->keptPath, error));
        QCOMPARE(restored->contents.orders, orders.size());

        // The rows are compared after a server has started on the restored file, with seeding
        // still switched on. Equal rows therefore also show that the start added no demo data on
        // top of the restored data.
        auto again = TallowickServer::create(options, error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(rows(database, ordersSql), orders);
        QCOMPARE(rows(database, usersSql), users);
        QCOMPARE(rows(database, paymentsSql), payments);
        QCOMPARE(rows(database, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});

        // A new machine: no database, not even its folder.
        const QString elsewhere = dir.filePath(u"new-machine/data/tallowick.sqlite"_s);
        const auto onNewMachine = backup::restoreDatabase(copyPath, elsewhere, testNow, error);
        QVERIFY2(onNewMachine, qPrintable(error));
        // With no earlier database there is nothing to set aside, and the path says so by being
        // empty.
        QVERIFY(onNewMachine->keptPath.isEmpty());
        QCOMPARE(rows(elsewhere, ordersSql), orders);
    }

    void restoreRefuses_data()
    {
        // The kind selects how the test prepares the file or the server; the words are a part of
        // the error that this case must give, so that a refusal for some other reason does not
        // pass.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("a server uses the database") << u"running"_s << u"a server is using"_s;
        QTest::newRow("a damaged copy") << u"damaged"_s << u"integrity check"_s;
        QTest::newRow("a newer server's copy") << u"newer"_s << u"made by a newer server than this one"_s;
        QTest::newRow("another program's database") << u"foreign"_s << u"not a database of this server"_s;
        QTest::newRow("not a database") << u"text"_s << u"cannot be restored"_s;
        QTest::newRow("no such file") << u"missing"_s << u"there is no file"_s;
    }

    // Each refusal leaves the database as it was, with nothing moved aside.
    void restoreRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QTemporaryDir dir;
        const QString database = dir.filePath(u"tallowick.sqlite"_s);
        Running fixture([&database](ServerOptions& options) {
            options.database = database;
            options.seedDemo = true;
        });
        const QString file = dir.filePath(u"copy.sqlite"_s);
        QString error;
        QVERIFY2(backup::copyDatabaseFile(database, file, error), qPrintable(error));
        // Only the first case keeps its server. The others must get past that refusal to reach
        // their own.
        if (kind != u"running")
            fixture.server.reset();
        const QStringList orders = rows(database, ordersSql);
        if (kind == u"damaged") {
            damage(file);
        } else if (kind == u"newer") {
            // The copy was made by this server, so adding one puts it a single version past the
            // newest that this server knows.
            QVERIFY(runSql(file, "UPDATE schema_version SET version = version + 1"));
        } else if (kind == u"foreign") {
            // Removed first, so that the table goes into a new file: a sound SQLite database, but
            // without the tables of this server.
            QFile::remove(file);
            QVERIFY(runSql(file, "CREATE TABLE notes (text TEXT)"));
        } else if (kind == u"text") {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write("orders,payments\n1,2\n");
        } else if (kind == u"missing") {
            QFile::remove(file);
        }

        QVERIFY(!backup::restoreDatabase(file, database, testNow, error));
        QVERIFY2(error.contains(words), qPrintable(error));
        QCOMPARE(rows(database, ordersSql), orders);
        QVERIFY(!QFile::exists(database + u".replaced-20240611-103000"_s));
        // Nor may a partly written file stay behind in the folder after a refusal.
        QCOMPARE(QDir(dir.path()).entryList({u"*.part-*"_s}, QDir::Files), QStringList());
    }

    // Hourly runs make one copy a day from the set hour on (one missed at night is made at the
    // next run), keep the newest ones, and a failure is noted until a run succeeds.
    void scheduledBackup()
    {
        QTemporaryDir dir;
        Running fixture([&dir](ServerOptions& options) { options.database = dir.filePath(u"tallowick.sqlite"_s); });
        // The runs are given these options and a time directly, so each run's moment comes from
        // the table below and not from the server's clock.
        ServerOptions options = fixture.server->context().options;
        options.backupFolder = dir.filePath(u"backups"_s);
        options.backupKeep = 3;
        options.backupHour = 2;
        using backup_commands::ScheduledOutcome;
        const QDateTime first(QDate(2024, 6, 11), QTime(10, 30));
        struct Run
        {
            QDateTime at;
            ScheduledOutcome outcome;
        };
        // A run is due when no copy has been made since 02:00 last passed. On the 12th at 01:00
        // that was 02:00 on the 11th, which the 10:30 copy covers. On the 14th at 00:03 it was
        // 02:00 on the 13th, and the newest copy is from the 12th, so one is made; at 02:04 a new
        // day's hour has passed and another is made.
        const QList<Run> runs{
            {first, ScheduledOutcome::Made},
            {first.addSecs(3600), ScheduledOutcome::NotDue},
            {QDateTime(QDate(2024, 6, 12), QTime(1, 0)), ScheduledOutcome::NotDue},
            {QDateTime(QDate(2024, 6, 12), QTime(2, 3)), ScheduledOutcome::Made},
            {QDateTime(QDate(2024, 6, 12), QTime(3, 3)), ScheduledOutcome::NotDue},
            {QDateTime(QDate(2024, 6, 14), QTime(0, 3)), ScheduledOutcome::Made},
            {QDateTime(QDate(2024, 6, 14), QTime(2, 4)), ScheduledOutcome::Made},
        };
        for (const Run& run : runs) {
            QStringList report;
            QCOMPARE(backup_commands::scheduledBackup(options, run.at, report), run.outcome);
        }
        // Four runs made a copy and three are kept, so the one of the 11th at 10:30 is gone. The
        // stamps have a fixed width, which makes sorting by name the same as sorting by time.
        QCOMPARE(QDir(options.backupFolder).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"tallowick-20240612-020300.sqlite"_s, u"tallowick-20240614-000300.sqlite"_s,
                              u"tallowick-20240614-020400.sqlite"_s}));
        QCOMPARE(modeOf(options.backupFolder + u"/tallowick-20240614-020400.sqlite"_s), 0600);

        // A folder that cannot be made: the run fails, says so, and the note stays until a run
        // succeeds; the next run shows it first.
        QFile blocker(dir.filePath(u"not-a-folder"_s));
        // A plain file stands where a parent folder would have to be, so creating the folder fails
        // whatever rights the test runs with.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ServerOptions broken = options;
        broken.backupFolder = blocker.fileName() + u"/backups"_s;
        QStringList report;
        const QDateTime night(QDate(2024, 6, 15), QTime(2, 5));
        QCOMPARE(backup_commands::scheduledBackup(broken, night, report), ScheduledOutcome::Failed);
        QCOMPARE(report,
                 QStringList{u"error: the scheduled backup failed: cannot create the folder "_s + broken.backupFolder});
        // Asked with the working options, not the broken ones: the two differ only in the backup
        // folder, so the note must not depend on that folder.
        QCOMPARE(backup_commands::lastFailure(options),
                 u"at 2024-06-15 02:05:00: cannot create the folder "_s + broken.backupFolder);

        report.clear();
        // An hour after the failure, at 03:05, the run is still due, because a failed run does not
        // count as the day's copy.
        QCOMPARE(backup_commands::scheduledBackup(options, night.addSecs(3600), report), ScheduledOutcome::Made);
        QCOMPARE(report.value(0), u"error: the previous scheduled backup failed: at 2024-06-15 02:05:00: cannot create "
                                  u"the folder "_s +
                                      broken.backupFolder);
        QVERIFY(!backup_commands::lastFailure(options));
        QCOMPARE(QDir(options.backupFolder).entryList(QDir::Files).size(), 3);
    }

    // The commands as typed, run by the server's executable beside a running server.
    void commands()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(u"tallowick.sqlite"_s);
        Running fixture([&database](ServerOptions& options) {
            options.database = database;
            options.seedDemo = true;
        });
        // Kept as text, since the numbers go straight into the line the command is expected to
        // print.
        const QString orders = rows(database, u"SELECT COUNT(*) FROM orders"_s).value(0);
        const QString payments = rows(database, u"SELECT COUNT(*) FROM payments"_s).value(0);
        const QString file = dir.filePath(u"copy.sqlite"_s);

        const CommandResult made = runCommand({u"backup"_s, file, u"--db"_s, database});
        QCOMPARE(made.status, 0);
        QVERIFY2(made.out.startsWith(u"Backed up to "_s + file + u": "_s), qPrintable(made.out));
        // The first arg call fills %1 and %2 together; the second then fills %3, the lowest marker
        // left.
        QVERIFY2(made.out.contains(u"%1 orders, %2 payments, 3 users (schema version %3)"_s.arg(orders, payments)
                                       .arg(Database::newestSchemaVersion())),
                 qPrintable(made.out));
        QVERIFY2(made.out.contains(u"The copy passed the integrity check; only its owner can read it."_s),
                 qPrintable(made.out));
        QCOMPARE(modeOf(file), 0600);
        // Never over the database it copies.
        for (const QString& itself : {database, database + u"-wal"_s}) {
            // The server is still running here, so the write-ahead log is refused as a target just
            // as the database is. The integrity check after the loop confirms that neither attempt
            // harmed the data.
            const CommandResult over = runCommand({u"backup"_s, itself, u"--db"_s, database});
            QCOMPARE(over.status, 1);
            QVERIFY2(over.err.contains(u"is the database itself or one of its files; name another file"_s),
                     qPrintable(over.err));
        }
        QCOMPARE(rows(database, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});

        const CommandResult refused = runCommand({u"restore"_s, file, u"--db"_s, database});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"nothing restored: a server is using "_s + database +
                                      u"; stop it first (systemctl stop tallowick-server)"_s),
                 qPrintable(refused.err));

        fixture.server.reset();
        const CommandResult restored = runCommand({u"restore"_s, file, u"--db"_s, database});
        QCOMPARE(restored.status, 0);
        QVERIFY2(restored.out.startsWith(u"Restored "_s + file + u" into "_s + database), qPrintable(restored.out));
        // Only the start of the name is compared: the command runs in a process of its own, which
        // the fixture's fixed clock does not reach, so the time in the name is not known here.
        QVERIFY2(restored.out.contains(u"The database it replaced is kept as "_s + database + u".replaced-"_s),
                 qPrintable(restored.out));

        // On PostgreSQL without pg_dump on the path: how to make the copy by hand.
        QProcessEnvironment bare;
        // The only entry on the path is the test's folder, which has no pg_dump in it, so the
        // result is the same on a machine where that tool is installed.
        bare.insert(u"PATH"_s, dir.path());
        const CommandResult noDump =
            runCommand({u"backup"_s, file, u"--db"_s, u"postgresql://shop@127.0.0.1:1/tallowick"_s}, bare);
        // Status 2 keeps this case apart from the refusals above, which end with 1.
        QCOMPARE(noDump.status, 2);
        QVERIFY2(noDump.err.contains(u"pg_dump --format=custom --file FILE"_s), qPrintable(noDump.err));
        const CommandResult pgRestore =
            runCommand({u"restore"_s, file, u"--db"_s, u"postgresql://shop@127.0.0.1:1/tallowick"_s});
        QCOMPARE(pgRestore.status, 2);
        QVERIFY2(pgRestore.err.contains(u"pg_restore --clean --if-exists --no-owner"_s), qPrintable(pgRestore.err));
    }

    // A failed scheduled backup is shown when the server next starts.
    void failureShownAtStart()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(u"tallowick.sqlite"_s);
        // Written by hand beside a database that does not exist yet, so the server must find the
        // note by the database's path alone.
        QFile note(database + u".backup-failed"_s);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("at 2024-06-11 02:03:00: cannot create the folder /var/backups/tallowick-server\n");
        note.close();
        std::unique_ptr<QProcess> server(
            startCommand({u"--db"_s, database, u"--listen"_s, u"127.0.0.1:0"_s, u"--pbkdf2-iterations"_s, u"1000"_s}));
        QString out;
        // Both texts are collected piece by piece: reading empties the process's buffer, and the
        // awaited words may arrive only in a later read.
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += QString::fromUtf8(server->readAllStandardOutput())).contains(u"Listening on"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(server->readAllStandardError())).contains(u"backup"_s),
                                 5000);
        // Asks the server to end and gives it ten seconds. The output was gathered before this, so
        // the check below does not depend on how the server stops.
        server->terminate();
        server->waitForFinished(10000);
        QVERIFY2(
            err.contains(u"error the last scheduled backup failed at 2024-06-11 02:03:00: cannot create the folder "
                         u"/var/backups/tallowick-server - see: journalctl -u tallowick-server-backup"_s),
            qPrintable(err));
    }
};

// Runs without a display. The include after it is needed because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_server_backup.moc"
