/*
 * Checks that moments are turned into East Africa Time wherever they are shown or dated: in
 * formatted times, in texts from the server, on a receipt and in kept answers. Most inputs lie
 * shortly before midnight in Nairobi or just after it, where a wrong zone changes the day, and
 * sometimes the year, as well as the hour. The expected values are written out, so they do not
 * depend on the machine's zone.
 */
#include "api/kept_answers.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "utils/receipt.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The desk shows every time and counts every day in East Africa Time, whatever the zone of the
// machine it runs on. Run again under TZ=UTC and TZ=Europe/London (tests/CMakeLists.txt).
class TestEastAfricaTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void momentsAreShownInEastAfricaTime_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("shown");
        // East Africa Time is three hours ahead of UTC all year: 21:30 + 3:00 is 00:30 on the next
        // day, here in the next year.
        QTest::newRow("21:30 UTC is half past midnight in Nairobi")
            << QDateTime(QDate(2026, 12, 31), QTime(21, 30), Qt::UTC) << u"1 Jan 2027 00:30"_s;
        QTest::newRow("a minute before midnight in Nairobi")
            << QDateTime(QDate(2026, 12, 31), QTime(20, 59), Qt::UTC) << u"31 Dec 2026 23:59"_s;
        // The offset of 3600 seconds puts 22:15 at 21:15 UTC, which is 00:15 in Nairobi.
        QTest::newRow("London in summer")
            << QDateTime(QDate(2024, 6, 11), QTime(22, 15), QTimeZone(3600)) << u"12 Jun 2024 00:15"_s;
        QTest::newRow("already East African")
            << east_africa::wallClock(QDate(2024, 6, 11), QTime(10, 30)) << u"11 Jun 2024 10:30"_s;
    }

    void momentsAreShownInEastAfricaTime()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, shown);
        QCOMPARE(dateTimeText(moment), shown);
    }

    // The server writes East Africa Time without a zone; a time with an offset is moved to it.
    void serverTextsAreEastAfricaTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDateTime>("utc");
        // London's clocks jump from 01:00 to 02:00 on this night, so 01:30 does not exist there.
        // Read as local time on a machine in that zone, the text could not keep its hour.
        QTest::newRow("in the hour London skips") << u"2024-03-31 01:30:00"_s << u"31 Mar 2024 01:30"_s
                                                  << QDateTime(QDate(2024, 3, 30), QTime(22, 30), Qt::UTC);
        QTest::newRow("just after midnight") << u"2024-06-12 00:30:00"_s << u"12 Jun 2024 00:30"_s
                                             << QDateTime(QDate(2024, 6, 11), QTime(21, 30), Qt::UTC);
        QTest::newRow("ISO with a T") << u"2024-06-12T00:30:00"_s << u"12 Jun 2024 00:30"_s
                                      << QDateTime(QDate(2024, 6, 11), QTime(21, 30), Qt::UTC);
        QTest::newRow("in UTC") << u"2024-06-11T21:30:00Z"_s << u"12 Jun 2024 00:30"_s
                                << QDateTime(QDate(2024, 6, 11), QTime(21, 30), Qt::UTC);
        // The offset in the text counts: 22:30 at +01:00 is 21:30 UTC, the same moment as in the
        // row above.
        QTest::newRow("with London's summer offset") << u"2024-06-11T22:30:00+01:00"_s << u"12 Jun 2024 00:30"_s
                                                     << QDateTime(QDate(2024, 6, 11), QTime(21, 30), Qt::UTC);
        // A text that is no time is shown as it came, while readTime() gives an invalid time for
        // it.
        QTest::newRow("no such day") << u"2024-02-30 10:00:00"_s << u"2024-02-30 10:00:00"_s << QDateTime();
        QTest::newRow("words") << u"yesterday"_s << u"yesterday"_s << QDateTime();
    }

    void serverTextsAreEastAfricaTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QDateTime, utc);
        QCOMPARE(serverDateText(text), shown);
        const QDateTime read = east_africa::readTime(text);
        QCOMPARE(read.isValid(), utc.isValid());
        if (utc.isValid()) {
            QCOMPARE(read.toUTC(), utc);
            // Equal moments may carry different offsets, so the comparison above would pass for a
            // time left in UTC. Its date and hour would then be wrong for display.
            QCOMPARE(read.offsetFromUtc(), 3 * 3600);
        }
    }

    // The receipt of an order taken at 21:30 UTC on 31 December is dated 1 January.
    void receiptIsDatedInEastAfricaTime()
    {
        DeskOrder desk;
        desk.cart = {std::make_shared<const Service>(
            *Service::fromJson(QJsonObject{{u"id"_s, u"3"_s}, {u"name"_s, u"Haircut"_s}, {u"amount"_s, u"800"_s}}))};
        desk.payMode = u"After"_s;
        // Given in UTC on purpose: the receipt has to convert it, or it would carry the old year.
        desk.recordedAt = QDateTime(QDate(2026, 12, 31), QTime(21, 30), Qt::UTC);
        desk.ref = u"d2f1c7a0"_s;
        const ReceiptResult result = deskReceipt(desk, ReceiptContext{});
        QVERIFY(result.receipt);
        QVERIFY2(result.receipt->textLines().contains(u"Date 2027-01-01 00:30"_s),
                 qPrintable(result.receipt->textLines().join(u" | ")));
    }

    // A kept catalogue says since when in East Africa Time.
    void keptAnswerIsDatedInEastAfricaTime()
    {
        // The folder and what is saved in it are removed when the test ends.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        KeptAnswers kept(folder.path());
        QVERIFY(kept.save(KeptAnswers::Kind::Catalogue, u"7"_s, "{}",
                          QDateTime(QDate(2026, 12, 31), QTime(21, 30), Qt::UTC)));
        const auto saved = kept.load(KeptAnswers::Kind::Catalogue, u"7"_s);
        QVERIFY(saved);
        // date() and time() read the clock of the zone the value carries, so they match only if
        // the loaded time is in East Africa Time, although it was saved in UTC.
        QCOMPARE(saved->savedAt.date(), QDate(2027, 1, 1));
        QCOMPARE(saved->savedAt.time(), QTime(0, 30));
    }
};

QTEST_GUILESS_MAIN(TestEastAfricaTime)
#include "tst_east_africa_time.moc"
