/*
 * Checks a journal of waiting orders in an SQLite file: what is added, changed or removed must
 * still be so when a later journal opens the same path. The tests share one made-up order and
 * differ in how the first journal ends: by its destructor, by a killed child process, or by never
 * opening at all. An order's reference identifies its row, while shop and user only narrow what is
 * listed or counted.
 */
#include "api/order_journal.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The reference and shop stand both in the order itself and among its fields. The fields keep
// their order, and a test below changes the phone through index 1, so a new field must not go
// ahead of it.
QueuedOrder sample(const QString& ref, const QString& shop = QStringLiteral("7"))
{
    QueuedOrder order;
    order.ref = ref;
    order.shop = shop;
    order.userId = QStringLiteral("42");
    order.fields = {{QStringLiteral("shop"), shop},
                    {QStringLiteral("phone"), QStringLiteral("+254712345678")},
                    {QStringLiteral("json"), QStringLiteral(R"([{"name":"Pédicure & spa"}])")},
                    {QStringLiteral("amount"), QStringLiteral("1500")},
                    {QStringLiteral("ref"), ref}};
    order.created = QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC);
    return order;
}

} // namespace

class TestOrderJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What one run kept, the next run finds as it was: fields in their order, code, state, step.
    void keptAcrossReopening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/outbox.sqlite"));
        {
            OrderJournal journal(path);
            QVERIFY2(journal.isOpen(), qPrintable(journal.error()));
            QueuedOrder order = sample(QStringLiteral("ref-1"));
            order.mpesaCode = QStringLiteral("TJK4M7QW2P");
            QVERIFY(journal.add(order));
            QVERIFY(journal.add(sample(QStringLiteral("ref-2"), QStringLiteral("8"))));
            order.state = QueuedOrder::State::NeedsAttention;
            order.step = QueuedOrder::Step::Verify;
            order.lastError = QStringLiteral("Customer already exists");
            order.attempts = 3;
            // The row for ref-1 exists already, so this overwrites its state, step, error and
            // attempts; the checks after reopening expect these values and not the ones first
            // added.
            QVERIFY(journal.update(order));
        }
        OrderJournal reopened(path);
        const QList<QueuedOrder> shop7 = reopened.orders(QStringLiteral("7"));
        QCOMPARE(shop7.size(), 1);
        const QueuedOrder& kept = shop7.first();
        QCOMPARE(kept.ref, QStringLiteral("ref-1"));
        QCOMPARE(kept.userId, QStringLiteral("42"));
        QCOMPARE(kept.mpesaCode, std::optional<QString>(QStringLiteral("TJK4M7QW2P")));
        QCOMPARE(int(kept.state), int(QueuedOrder::State::NeedsAttention));
        QCOMPARE(int(kept.step), int(QueuedOrder::Step::Verify));
        QCOMPARE(kept.lastError, QStringLiteral("Customer already exists"));
        QCOMPARE(kept.attempts, 3);
        QCOMPARE(kept.created, QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC));
        QStringList names;
        for (const FormField& field : kept.fields)
            names.append(field.name);
        QCOMPARE(names, QStringList({"shop", "phone", "json", "amount", "ref"}));
        QCOMPARE(kept.field(u"json"), QStringLiteral(R"([{"name":"Pédicure & spa"}])"));
        QCOMPARE(reopened.orders().size(), 2);
        QCOMPARE(reopened.count(QStringLiteral("8")), 1);
        QCOMPARE(reopened.count(QStringLiteral("8"), QStringLiteral("42")), 1);
        QCOMPARE(reopened.count(QStringLiteral("8"), QStringLiteral("43")), 0);
    }

    // The same order pressed again is one row; a decided order leaves.
    void sameReferenceIsOneRow()
    {
        QTemporaryDir dir;
        OrderJournal journal(dir.filePath(QStringLiteral("outbox.sqlite")));
        QVERIFY(journal.add(sample(QStringLiteral("ref-1"))));
        QueuedOrder again = sample(QStringLiteral("ref-1"));
        again.fields[1].value = QStringLiteral("+254700000001");
        QVERIFY(journal.add(again));
        QCOMPARE(journal.orders().size(), 1);
        QCOMPARE(journal.find(QStringLiteral("ref-1"))->field(u"phone"), QStringLiteral("+254700000001"));
        QVERIFY(journal.remove(QStringLiteral("ref-1")));
        QVERIFY(!journal.find(QStringLiteral("ref-1")));
        QCOMPARE(journal.count(QStringLiteral("7")), 0);
    }

    // A desk killed at once after its writes (no destructor, no flush of its own) keeps every
    // order written and none removed, with the log folded into the database meanwhile; a journal
    // that stays up has them all on the disk once its flusher has caught up.
    void keptThroughAKill()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        // The child opens its own journal after the fork, since an SQLite connection must not be
        // carried across one.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            OrderJournal journal(path);
            for (int i = 0; i < 150; ++i) {
                // _exit skips destructors; a normal return here would let the child delete the
                // temporary folder the parent still needs.
                if (!journal.add(sample(QStringLiteral("ref-%1").arg(i))))
                    _exit(1);
            }
            // Removing the even references 0 to 148 takes 75 of the 150 rows, which leaves the 75
            // odd ones counted below.
            for (int i = 0; i < 150; i += 2) {
                if (!journal.remove(QStringLiteral("ref-%1").arg(i)))
                    _exit(1);
            }
            raise(SIGKILL);
            _exit(2);
        }
        int status = 0;
        // Waiting comes first, so the child is dead and has let go of the file before it is opened
        // here.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the writes failed in the killed desk");
        OrderJournal reopened(path);
        QCOMPARE(reopened.count(QStringLiteral("7")), 75);
        // The last order added and the last one removed: the writes closest to the kill are the
        // ones most easily lost.
        QVERIFY(reopened.find(QStringLiteral("ref-149")));
        QVERIFY(!reopened.find(QStringLiteral("ref-148")));
        QVERIFY(reopened.add(sample(QStringLiteral("ref-150"))));
        QVERIFY(reopened.waitUntilFlushed());
    }

    // Only its owner may read it; writes go through a write-ahead log.
    void ownerOnlyAndDurable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outbox.sqlite"));
        OrderJournal journal(path);
        QVERIFY(journal.add(sample(QStringLiteral("ref-1"))));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(QFile::permissions(path) & others));
        // The check above would also pass with no permission bits at all, so this one shows that
        // the file is there and readable by its owner.
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
        {
            // The query and the connection must be destroyed before removeDatabase, or Qt warns
            // that the connection is still in use, hence the block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery mode(QStringLiteral("PRAGMA journal_mode"), db);
            QVERIFY(mode.next());
            QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // A journal that cannot be opened keeps nothing and says so.
    void unopenableRefusesWrites()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The parent of this path is a plain file, so no folder can be made there and opening
        // fails whatever rights the user has.
        OrderJournal journal(dir.filePath(QStringLiteral("file/outbox.sqlite")));
        QVERIFY(!journal.isOpen());
        QVERIFY(!journal.add(sample(QStringLiteral("ref-1"))));
        QVERIFY(journal.orders().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderJournal)
#include "tst_order_journal.moc"
