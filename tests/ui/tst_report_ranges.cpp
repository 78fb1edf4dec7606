// A long history at the desk: the sales summary of a chosen range of days, the clients and the
// M-Pesa transactions a page at a time, and the searches of the long lists, against servers that
// sum and page them and against older ones that answer everything.

#include "app_harness.h"
#include "controls/bar_chart.h"
#include "controls/date_picker.h"
#include "controls/empty_notice.h"
#include "controls/table_area.h"
#include "fake_server.h"
#include "reports/clients_page.h"
#include "reports/orders_page.h"
#include "reports/payments_page.h"
#include "reports/sales_summary_page.h"
#include "reports/sales_tile.h"
#include "ui_test_support.h"
#include "utils/contrast.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(FakeServer::Reply)

using namespace Qt::StringLiterals;

namespace {

using uitest::answered;
using uitest::Session;

// sales_range.php answers for the chosen days, and summary.php is asked when that one is missing.
// fetch_sales.php is used in both cases, for today's figure and, with an older server, for the
// all-time total.
const QString rangePath = u"trevanda/android/sales_range.php"_s;
const QString summaryPath = u"trevanda/android/summary.php"_s;
const QString salesPath = u"trevanda/android/fetch_sales.php"_s;
const QString paymentsPath = u"pellarund/fetch_verified.php"_s;
const QString clientsPath = u"trevanda/fetch_clients.php"_s;
const QString ordersPath = u"trevanda/android/fetch_orders_desktop.php"_s;

// Sales and commission go in as quoted text, and the agents as ready JSON objects already joined
// by commas, or nothing for an empty list. The order count stays 3 whatever the figures, and no
// check reads it.
QByteArray rangeAnswer(const QString& from, const QString& to, const QByteArray& sales, const QByteArray& commission,
                       const QByteArray& agents)
{
    return R"({"range":{"from":")" + from.toLatin1() + R"(","to":")" + to.toLatin1() +
           R"(","orders":3,"redo":0,"sales":")" + sales + R"(","commission":")" + commission + R"(","agents":[)" +
           agents + "]}}";
}

// The day is 1 + id % 9, so it stays between 1 and 9 and fits the one digit after the "0": id 8
// gives 2026-12-09 and id 9 gives 2026-12-01. The order number is the id without padding, ORD5 for
// 5.
QByteArray client(int id, const QByteArray& phone)
{
    return R"({"amount":"1500","date":"2026-12-0)" + QByteArray::number(1 + id % 9) + R"( 10:00:00","id":)" +
           QByteArray::number(id) + R"(,"jobs":[],"order":"ORD)" + QByteArray::number(id) + R"(","phone":")" + phone +
           R"(","time":"10:00 AM"})";
}

// Clients first to last (ids), with the count of all when the server pages.
QByteArray clients(int first, int last, std::optional<int> total)
{
    QList<QByteArray> items;
    // The phone ends in 10 + i, so client 5 has +254722000015, the number that the search at the
    // desk is later given.
    for (int i = first; i <= last; ++i)
        items.append(client(i, "+2547220000" + QByteArray::number(10 + i)));
    QByteArray body = "{\"clients\":[" + items.join(',') + "]";
    // The presence of "total" is what tells a paging server from an older one, so the key is left
    // out altogether and not sent as null.
    if (total)
        body += ",\"total\":" + QByteArray::number(*total);
    return body + "}";
}

QByteArray payments(int first, int last, int total)
{
    QList<QByteArray> items;
    // The payments differ in their id and their code alone, QRA7 for 7. The total is an argument
    // of its own because it counts all that match, not the rows sent.
    for (int i = first; i <= last; ++i)
        items.append(R"({"id":)" + QByteArray::number(i) +
                     R"(,"shop":"7","date_confirmed":"2026-12-01 10:00:00","details":[{"paid":"2026-12-01 09:59:00",)"
                     R"("amount":500,"phone":"254722000111","name":"AMINA","TransID":"QRA)" +
                     QByteArray::number(i) + R"("}]})");
    return "{\"payments\":[" + items.join(',') + "],\"total\":" + QByteArray::number(total) + "}";
}

QString cell(PagedTable* table, int row, int column)
{
    // Column 0 of the model is the tick box.
    return table->model()->index(row, column + 1).data().toString();
}

// Types into a list page's search field as a user does.
void typeSearch(ListPage* page, const QString& text)
{
    QLineEdit* field = page->searchField();
    // A failed check marks the test as failed but ends this helper alone; the caller runs on.
    QVERIFY(field);
    // The earlier search is taken out whole, so a second call replaces the text instead of adding
    // to it. On an empty field the key changes nothing.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Kenya keeps UTC+3 all year, so a fixed offset of 10800 seconds is enough and the machine's own
// zone plays no part: at 22:30 UTC on 31 December it is already 1 January there.
QDate kenyaToday()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(3 * 3600)).date();
}

} // namespace

class TestReportRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryOfThisMonth();
    void rangeChangeAsksAgain();
    void rangeFromAnOlderServer();
    void rangeServerAwayOffersRetry_data();
    void rangeServerAwayOffersRetry();
    void clientsByTheServerPage();
    void clientsFromAnOlderServer();
    void clientsServerAwayOffersRetry();
    void clientsExportWalksPages();
    void paymentsSearchedOnTheServer();
    void searchHintReadable();
    void ordersSearchField_data();
    void ordersSearchField();
    // Not a check: with TALLOWICK_SHOTS_DIR set, the pages at 1366x768 in both themes, as PNGs to
    // look at.
    void screenshots();
};

// The page opens on this month in Kenya and shows what the server summed for it.
void TestReportRanges::summaryOfThisMonth()
{
    Session session;
    const QDate first(kenyaToday().year(), kenyaToday().month(), 1);
    // A month on and a day back gives the last day whatever the month's length: 1 February 2027
    // goes to 1 March and then to 28 February.
    const QDate last = first.addMonths(1).addDays(-1);
    // The agents' figures add up to the totals: 9000 + 6000 = 15000 and 900.5 + 600 = 1500.5.
    session.server.script(rangePath, FakeServer::Reply::json(rangeAnswer(
                                         first.toString(Qt::ISODate), last.toString(Qt::ISODate), "15000", "1500.5",
                                         R"({"id":3,"name":"Njeri","orders":2,"sales":"9000","commission":"900.5"},)"
                                         R"({"id":4,"name":"Kamau","orders":1,"sales":"6000","commission":"600"})")));
    // The all-time total is far from the range's 15000, so a tile that took the wrong figure would
    // be caught.
    session.server.script(salesPath, FakeServer::Reply::json(R"({"sales":{"id":1,"today":2500,"total":99999999}})"));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QVERIFY(session.server.waitForRequest(rangePath));
    const FakeServer::RecordedRequest asked = session.server.requestsTo(rangePath).first();
    QCOMPARE(asked.fieldNames(), (QStringList{u"shop"_s, u"from"_s, u"to"_s}));
    // The request carries the dates as yyyy-MM-dd, while the buttons show the same days in words
    // such as "1 Dec 2026".
    QCOMPARE(asked.field(u"from"_s), first.toString(u"yyyy-MM-dd"_s));
    QCOMPARE(asked.field(u"to"_s), last.toString(u"yyyy-MM-dd"_s));
    QCOMPARE(page->fromButton()->text(), first.toString(u"d MMM yyyy"_s));
    QCOMPARE(page->toButton()->text(), last.toString(u"d MMM yyyy"_s));

    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->totalTile()->amount(), u"Ksh. 15,000"_s);
    QCOMPARE(page->totalTile()->caption(), u"Sales of the Chosen Days"_s);
    QCOMPARE(page->commissionTile()->amount(), u"Ksh. 1,500.50"_s);
    QTRY_COMPARE(page->todayTile()->amount(), u"Ksh. 2,500"_s);
    // The all-time total is not shown, and today's analysis is not asked for.
    QVERIFY(answered(session.harness, salesPath));
    // Checked a second time now that the sales answer is in: it may fill today's tile but must not
    // overwrite this one.
    QCOMPARE(page->totalTile()->amount(), u"Ksh. 15,000"_s);
    QVERIFY(session.server.requestsTo(summaryPath).isEmpty());
    QVERIFY(page->rangeChooser()->isVisible());
    QVERIFY(page->serverSumsRanges());
    // The bars keep the order in which the answer lists the agents.
    QCOMPARE(page->commissionChart()->categories(), (QStringList{u"Njeri"_s, u"Kamau"_s}));
}

// Another range is asked for at once; an answer overtaken by a newer one is dropped; the picker's
// day moves the end of the range with it when it would start after it.
void TestReportRanges::rangeChangeAsksAgain()
{
    Session session;
    // A scriptOnce answer serves one request, and several are used in the order given, so each
    // request below has an answer of its own.
    session.server.scriptOnce(rangePath,
                              FakeServer::Reply::json(rangeAnswer(u"2026-12-01"_s, u"2026-12-31"_s, "100", "10", {})));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QTRY_COMPARE(page->totalTile()->amount(), u"Ksh. 100"_s);

    FakeServer::Reply slow = FakeServer::Reply::json(rangeAnswer(u"2026-11-01"_s, u"2026-11-30"_s, "111", "1", {}));
    // Held back long enough for the third request to be answered first.
    slow.delayMs = 400;
    session.server.scriptOnce(rangePath, slow);
    session.server.scriptOnce(
        rangePath, FakeServer::Reply::json(rangeAnswer(u"2026-01-01"_s, u"2026-11-30"_s, "4000000", "0", {})));
    page->chooseRange(QDate(2026, 11, 1), QDate(2026, 11, 30));
    // The second request has to reach the server before the range changes again, so that it takes
    // the slow answer and the third one takes the fast answer.
    QVERIFY(session.server.waitForRequest(rangePath, 3000, 2));
    // While the new range is on its way, the old figures are not shown as if they were its own.
    QCOMPARE(page->area()->state(), TableArea::State::Busy);

    page->fromButton()->click();
    auto* picker = session.window()->findChild<DatePicker*>(u"rangeFromPicker"_s);
    QVERIFY(picker);
    // The picker opens on the first day of the range now chosen, not on today.
    QCOMPARE(picker->calendar()->selectedDate(), QDate(2026, 11, 1));
    // The picker's signal is sent by hand in place of a click on a day. 1 January lies before 30
    // November, so the end of the range stays where it was.
    Q_EMIT picker->picked(QDate(2026, 1, 1));
    QVERIFY(session.server.waitForRequest(rangePath, 3000, 3));
    const FakeServer::RecordedRequest third = session.server.requestsTo(rangePath).at(2);
    QCOMPARE(third.field(u"from"_s), u"2026-01-01"_s);
    QCOMPARE(third.field(u"to"_s), u"2026-11-30"_s);
    QCOMPARE(page->fromButton()->text(), u"1 Jan 2026"_s);
    QTRY_COMPARE(page->totalTile()->amount(), u"Ksh. 4,000,000"_s);
    // Waits until the slow answer with 111 has come in as well. The figure is then checked again,
    // as a late answer must not replace a newer one.
    QVERIFY(answered(session.harness, rangePath));
    QCOMPARE(page->totalTile()->amount(), u"Ksh. 4,000,000"_s);
    // The answer had an empty list of agents, for which the chart has words that speak of the
    // chosen days.
    QCOMPARE(page->commissionChart()->emptyText(), u"No commission is owed for these days."_s);

    // The same range again asks nothing; an end before the start turns the range around.
    page->chooseRange(QDate(2026, 1, 1), QDate(2026, 11, 30));
    QVERIFY(uitest::sentNothingMore(session, rangePath, 3));
    page->chooseRange(QDate(2026, 3, 31), QDate(2026, 3, 1));
    QVERIFY(session.server.waitForRequest(rangePath, 3000, 4));
    // The two days were given as 31 March and 1 March, and are sent in calendar order.
    QCOMPARE(session.server.requestsTo(rangePath).at(3).field(u"from"_s), u"2026-03-01"_s);
    QCOMPARE(session.server.requestsTo(rangePath).at(3).field(u"to"_s), u"2026-03-31"_s);
}

// A server without sales_range.php (HTTP 404): today's analysis and the all-time total, as
// before, and no range to choose.
void TestReportRanges::rangeFromAnOlderServer()
{
    Session session;
    session.server.script(rangePath, FakeServer::Reply::text("Not Found", 404));
    session.server.script(salesPath, FakeServer::Reply::json(R"({"sales":{"id":1,"today":0,"total":1234567}})"));
    session.server.script(summaryPath,
                          FakeServer::Reply::json(R"({"analysis":[{"id":1,"name":"Njeri","date":"2026-12-31",)"
                                                  R"("summary":[{"id":1,"n":1,"order":"ORD-1","amount":"1000",)"
                                                  R"("date":"2026-12-31","shop":7,"customer":"c","agent":"Njeri",)"
                                                  R"("status":"s","sales":"1","client":"1","time":30,)"
                                                  R"("commission":12.75,"start":"","end":"","given":false,)"
                                                  R"("cart":[]}]}]})"));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    // With a server that sums ranges this path is not asked, so a request to it shows that the
    // page has fallen back after the 404.
    QVERIFY(session.server.waitForRequest(summaryPath));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QTRY_COMPARE(page->totalTile()->amount(), u"Ksh. 1,234,567"_s);
    // The caption changes together with the figure, so the all-time total is not taken for that of
    // the chosen days.
    QCOMPARE(page->totalTile()->caption(), u"Total Sales Summary"_s);
    // The analysis holds a single order, so its commission of 12.75 is the whole sum.
    QCOMPARE(page->commissionTile()->amount(), u"Ksh. 12.75"_s);
    QVERIFY(!page->serverSumsRanges());
    QVERIFY(!page->rangeChooser()->isVisible());
    // One 404 settles the matter: the range is not asked for a second time.
    QCOMPARE(session.server.requestsTo(rangePath).size(), 1);
}

// No answer, or one that does not read: words with Retry, never a spinner for ever; Retry asks
// again for the same range.
void TestReportRanges::rangeServerAwayOffersRetry_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("words");
    // A broken connection and an unreadable answer have different words. An HTTP 500 falls under
    // the second, since the server was reached.
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset)
                               << u"The server cannot be reached"_s;
    QTest::newRow("server error") << FakeServer::Reply::text("oops", 500) << u"The server's answer could not be read"_s;
    // Well-formed JSON, but with a date that is none and without the figures. It has to fail as a
    // whole and not show up as zeros.
    QTest::newRow("not the figures") << FakeServer::Reply::json(R"({"range":{"from":"x"}})")
                                     << u"The server's answer could not be read"_s;
}

void TestReportRanges::rangeServerAwayOffersRetry()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, words);
    Session session;
    // Unlike a scriptOnce answer, this one stands until the next script() call for the path
    // replaces it, so a repeated request would fail in the same way.
    session.server.script(rangePath, reply);
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
    QCOMPARE(page->area()->failureText(), words);
    // Later answers of the other requests leave the words up.
    QVERIFY(answered(session.harness, salesPath));
    QCOMPARE(page->area()->state(), TableArea::State::Failed);
    QVERIFY(page->rangeChooser()->isVisible());

    session.server.script(rangePath,
                          FakeServer::Reply::json(rangeAnswer(u"2026-12-01"_s, u"2026-12-31"_s, "700", "70", {})));
    auto* retry = page->area()->findChild<QPushButton*>(u"tableAreaRetry"_s);
    QVERIFY(retry);
    // Counted before the click, so the wait below is for one request more than have come, however
    // many that is.
    const qsizetype asked = session.server.requestsTo(rangePath).size();
    retry->click();
    QVERIFY(session.server.waitForRequest(rangePath, 3000, asked + 1));
    // The retry keeps the range: its first day equals that of the very first request.
    QCOMPARE(session.server.requestsTo(rangePath).last().field(u"from"_s),
             session.server.requestsTo(rangePath).first().field(u"from"_s));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->totalTile()->amount(), u"Ksh. 700"_s);
}

// The clients a page at a time, with the pager counting them all; a search asks the server from
// its first page, and one that finds nothing says so.
void TestReportRanges::clientsByTheServerPage()
{
    Session session;
    // Ten clients arrive out of 25, so the pager's count has to come from "total" and not from the
    // rows.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(1, 10, 25)));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 10);
    QVERIFY(page->serverPages());
    QCOMPARE(table->rangeText(), u"1–10 of 25"_s);
    const FakeServer::RecordedRequest first = session.server.requestsTo(clientsPath).first();
    QCOMPARE(first.fieldNames(), (QStringList{u"shop"_s, u"rows"_s, u"offset"_s}));
    QCOMPARE(first.field(u"rows"_s), u"10"_s);
    QCOMPARE(first.field(u"offset"_s), u"0"_s);

    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(11, 20, 25)));
    table->findChild<QToolButton*>(u"nextPageButton"_s)->click();
    QVERIFY(session.server.waitForRequest(clientsPath, 3000, 2));
    // One page of 10 rows further on, so the ids shown run from 11 to 20.
    QCOMPARE(session.server.requestsTo(clientsPath).at(1).field(u"offset"_s), u"10"_s);
    QTRY_COMPARE(cell(table, 0, ClientRows::Id), u"11"_s);
    QCOMPARE(table->rangeText(), u"11–20 of 25"_s);

    // Ids 3 and 4 are not on the page now shown, so their arrival tells the new answer from the
    // old rows.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(3, 4, 2)));
    typeSearch(page, u"0722 000"_s);
    QVERIFY(session.server.waitForRequest(clientsPath, 3000, 3));
    const FakeServer::RecordedRequest searched = session.server.requestsTo(clientsPath).at(2);
    // The text goes as typed, space included, and making sense of it is left to the server.
    QCOMPARE(searched.field(u"search"_s), u"0722 000"_s);
    // The table stood on its second page, and an offset of 10 would skip both matches, so a search
    // starts from 0 again.
    QCOMPARE(searched.field(u"offset"_s), u"0"_s);
    QTRY_COMPARE(table->rangeText(), u"1–2 of 2"_s);
    QCOMPARE(cell(table, 0, ClientRows::Id), u"3"_s);
    QVERIFY(answered(session.harness, clientsPath));
    // The eight keys of the search led to one request, the third, and not to one for each key.
    QCOMPARE(session.server.requestsTo(clientsPath).size(), 3);

    // The plain text 404 is an answer that says nothing was found, not an HTTP error, so the area
    // becomes Empty and not Failed.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::text("404"));
    typeSearch(page, u"ORD999"_s);
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
    QCOMPARE(page->area()->notice()->text(), u"Nothing matches \u201CORD999\u201D."_s);

    // Emptied, the field asks for every client again, with the page's own words for none.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(1, 10, 25)));
    page->searchField()->clear();
    QVERIFY(session.server.waitForRequest(clientsPath, 3000, 5));
    // An emptied search is left out of the request altogether and not sent as an empty field.
    QCOMPARE(session.server.requestsTo(clientsPath).at(4).fieldNames(),
             (QStringList{u"shop"_s, u"rows"_s, u"offset"_s}));
    QTRY_COMPARE(table->rangeText(), u"1–10 of 25"_s);
    // The notice is not on show at this point, but its words must be back to normal, or a later
    // empty list would be put down to a search.
    QCOMPARE(page->area()->notice()->text(), u"Your company doesn't have clients at the moment"_s);
}

// A server that answers every client (no "total") has them paged and searched at the desk.
void TestReportRanges::clientsFromAnOlderServer()
{
    Session session;
    // Twelve clients are two more than a page holds, so there is a second page to turn to.
    session.server.script(clientsPath, FakeServer::Reply::json(clients(1, 12, std::nullopt)));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->rangeText(), u"1–10 of 12"_s);
    QVERIFY(!page->serverPages());
    table->findChild<QToolButton*>(u"nextPageButton"_s)->click();
    // Read without waiting, as the next page comes from rows already held.
    QCOMPARE(cell(table, 0, ClientRows::Id), u"11"_s);
    QVERIFY(uitest::sentNothingMore(session, clientsPath, 1));

    // The phones are compared by their digits: 254722000015 is client 5's number, though it was
    // typed with spaces.
    typeSearch(page, u"+254 722 000 015"_s);
    QTRY_COMPARE(table->rangeText(), u"1–1 of 1"_s);
    QCOMPARE(cell(table, 0, ClientRows::Id), u"5"_s);
    typeSearch(page, u"ord1"_s);
    // Upper and lower case count as equal, and "ord1" is part of ORD1, ORD10, ORD11 and ORD12,
    // four of the twelve.
    QTRY_COMPARE(table->rangeText(), u"1–4 of 4"_s);
    typeSearch(page, u"nobody"_s);
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
    QCOMPARE(page->area()->notice()->text(), u"Nothing matches \u201Cnobody\u201D."_s);
    // The whole list was at hand: nothing more was asked.
    QVERIFY(uitest::sentNothingMore(session, clientsPath, 1));
    page->searchField()->clear();
    QTRY_COMPARE(table->rangeText(), u"1–10 of 12"_s);
}

// No answer to the first page: words with Retry, which asks for the same page and search again.
void TestReportRanges::clientsServerAwayOffersRetry()
{
    Session session;
    session.server.script(clientsPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    // There are no rows on show yet, so the failure takes the whole area. A failure that comes
    // later leaves the rows standing, as the payments test checks.
    QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
    QCOMPARE(page->area()->failureText(), u"The server cannot be reached"_s);
    const qsizetype asked = session.server.requestsTo(clientsPath).size();
    session.server.script(clientsPath, FakeServer::Reply::json(clients(1, 10, 25)));
    page->area()->findChild<QPushButton*>(u"tableAreaRetry"_s)->click();
    QVERIFY(session.server.waitForRequest(clientsPath, 3000, asked + 1));
    QCOMPARE(session.server.requestsTo(clientsPath).last().field(u"offset"_s), u"0"_s);
    QTRY_COMPARE(page->table()->rangeText(), u"1–10 of 25"_s);
}

// The export asks for every client of the search, page by page, whatever page the table shows, and
// writes them all; a page that does not come leaves no file.
void TestReportRanges::clientsExportWalksPages()
{
    Session session;
    // 503 clients need two export requests, a full batch of 500 and a rest of three, so the step
    // from one batch to the next is covered.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(1, 10, 503)));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->rangeText(), u"1–10 of 503"_s);
    // The table is moved to its second page first, which tells an export that starts at offset 0
    // from one that starts at the page shown.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(11, 20, 503)));
    table->findChild<QToolButton*>(u"nextPageButton"_s)->click();
    QTRY_COMPARE(table->rangeText(), u"11–20 of 503"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"clients.csv"_s);
    // Answers in place of the save dialog. The path is captured by reference, so it has to outlive
    // both exports below.
    table->setFileChooser([&](QWidget*, const QString&) { return path; });
    // Both batches are scripted before the click, in the order in which they will be asked for.
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(1, 500, 503)));
    session.server.scriptOnce(clientsPath, FakeServer::Reply::json(clients(501, 503, 503)));
    // Made before the click, so the signal cannot slip by unseen.
    QSignalSpy exported(table, &PagedTable::exported);
    table->findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QVERIFY(exported.wait(5000));
    const QList<FakeServer::RecordedRequest> requests = session.server.requestsTo(clientsPath);
    // Two for the table's pages and two for the export. No further request is made to find the
    // end, as the total of 503 already tells it.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(2).field(u"rows"_s), u"500"_s);
    QCOMPARE(requests.at(2).field(u"offset"_s), u"0"_s);
    QCOMPARE(requests.at(3).field(u"offset"_s), u"500"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The header, 503 clients and the empty text after the last line's end.
    QCOMPARE(lines.size(), 505);
    QVERIFY(lines.at(1).startsWith("1,"));
    QVERIFY(lines.at(503).startsWith("503,"));

    // From here on the connection breaks at each request, so the second export stops at its first
    // batch.
    session.server.script(clientsPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    // The first export's file is taken away, so that a file found at this path afterwards could
    // only come from the stopped export.
    QVERIFY(QFile::remove(path));
    table->findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QTRY_COMPARE(uitest::toastText(session.window()),
                 u"The export stopped, so nothing was saved: the server cannot be reached"_s);
    QVERIFY(!QFile::exists(path));
}

// The M-Pesa transactions are searched and paged by the server.
void TestReportRanges::paymentsSearchedOnTheServer()
{
    Session session;
    session.server.scriptOnce(paymentsPath, FakeServer::Reply::json(payments(1, 10, 40)));
    auto* page = session.open(new PaymentsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->rangeText(), u"1–10 of 40"_s);
    // While nothing is searched for, the request has no "search" field.
    QCOMPARE(session.server.requestsTo(paymentsPath).first().fieldNames(),
             (QStringList{u"shop"_s, u"rows"_s, u"offset"_s}));

    session.server.scriptOnce(paymentsPath, FakeServer::Reply::json(payments(7, 7, 1)));
    typeSearch(page, u"QRA7"_s);
    QVERIFY(session.server.waitForRequest(paymentsPath, 3000, 2));
    QCOMPARE(session.server.requestsTo(paymentsPath).at(1).field(u"search"_s), u"QRA7"_s);
    QTRY_COMPARE(table->rangeText(), u"1–1 of 1"_s);
    QCOMPARE(cell(table, 0, PaymentRows::TransactionCode), u"QRA7"_s);

    // No answer: the rows shown stay, and the next search is asked as usual.
    session.server.scriptOnce(paymentsPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    typeSearch(page, u"QRA8"_s);
    QVERIFY(session.server.waitForRequest(paymentsPath, 3000, 3));
    // The failure has to be in before the row is looked at, or the check would pass merely because
    // nothing had happened yet.
    QVERIFY(answered(session.harness, paymentsPath));
    QCOMPARE(cell(table, 0, PaymentRows::TransactionCode), u"QRA7"_s);
}

// The search field's hint reads at 4.5:1 at least on the field, in both themes.
void TestReportRanges::searchHintReadable()
{
    Session session;
    session.server.script(clientsPath, FakeServer::Reply::json(clients(1, 3, 3)));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    // The theme changes under the open page, so the field has to take its new colours without
    // being made anew.
    for (const bool dark : {false, true}) {
        session.harness.appState.setDarkMode(dark);
        QLineEdit* field = page->searchField();
        // Taken after the switch of theme, so the background measured is the one really painted.
        const QImage shot = field->grab().toImage();
        // Halfway along and four pixels down, near the top edge, this point stands for the field's
        // fill and not for its text.
        const QRgb inside = shot.pixel(shot.width() / 2, 4);
        // Read from the palette, because the edges of painted letters are blended with the
        // background and would give a weaker colour.
        const QColor hint = field->palette().color(QPalette::PlaceholderText);
        // The alpha bits are set so that the background counts as opaque.
        const double contrast = contrastRatio(hint.rgba(), inside | 0xFF000000);
        QVERIFY2(contrast >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(hint.name(), QColor(inside).name()).arg(contrast)));
    }
}

// The Orders page's search: a phone number goes as "phone" (its digits), anything else as
// "order", each from the first page.
void TestReportRanges::ordersSearchField_data()
{
    QTest::addColumn<QString>("typed");
    // The request field that must carry the search; "value" is what it must hold.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // The plus, the space and the dash are dropped, so "+254 722-123" is sent as 254722123.
    QTest::newRow("phone") << u"+254 722-123"_s << u"phone"_s << u"254722123"_s;
    QTest::newRow("order number") << u"ORD00029"_s << u"order"_s << u"ORD00029"_s;
}

void TestReportRanges::ordersSearchField()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, value);
    Session session;
    // No rows but a total of 30: the search has to reach the server even though no order is on
    // show.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(R"({"orders":[],"total":30})"));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QVERIFY(session.server.waitForRequest(ordersPath));
    // The first answer is waited for, so that the search makes the second request and takes the
    // 404 scripted next.
    QVERIFY(answered(session.harness, ordersPath));
    session.server.scriptOnce(ordersPath, FakeServer::Reply::text("404"));
    typeSearch(page, typed);
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 2));
    const FakeServer::RecordedRequest searched = session.server.requestsTo(ordersPath).at(1);
    QCOMPARE(searched.field(name), value);
    QCOMPARE(searched.field(u"offset"_s), u"0"_s);
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
    // The notice quotes the text as it was typed, not the digits that were sent.
    QCOMPARE(page->area()->notice()->text(), u"Nothing matches \u201C%1\u201D."_s.arg(typed));
}

void TestReportRanges::screenshots()
{
    const QString folder = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
    // Without a folder the test counts as skipped, not as passed, and no picture is written.
    if (folder.isEmpty())
        QSKIP("TALLOWICK_SHOTS_DIR is not set");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // A new session for each theme starts with no pages and no scripted answers left over from
        // the other.
        Session session;
        session.window()->resize(1366, 768);
        session.window()->show();
        session.harness.appState.setDarkMode(dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        // A failed save ends this lambda alone, so the later pictures are still tried. The names
        // come out as "clients-dark.png" or "clients-light.png".
        const auto shoot = [&](const QString& name) {
            // Not a check: the animations end before the picture.
            QTest::qWait(1200);
            QVERIFY(session.window()->grab().save(u"%1/%2-%3.png"_s.arg(folder, name, theme)));
        };
        // The three agents add up to the totals: 600000 + 454300 + 200000 = 1254300 and 60000 +
        // 45430.5 + 20000 = 125430.5.
        session.server.script(
            rangePath, FakeServer::Reply::json(rangeAnswer(
                           u"2026-12-01"_s, u"2026-12-31"_s, "1254300", "125430.5",
                           R"({"id":3,"name":"Njeri Wambui","orders":40,"sales":"600000","commission":"60000"},)"
                           R"({"id":4,"name":"Kamau Otieno","orders":35,"sales":"454300","commission":"45430.5"},)"
                           R"({"id":5,"name":"Achieng Odhiambo","orders":20,"sales":"200000","commission":"20000"})")));
        session.server.script(salesPath, FakeServer::Reply::json(R"({"sales":{"id":1,"today":42500,"total":9}})"));
        auto* summary = session.open(new SalesSummaryPage(session.context(), session.user));
        QTRY_COMPARE(summary->area()->state(), TableArea::State::Content);
        shoot(u"sales-summary"_s);
        summary->fromButton()->click();
        shoot(u"sales-summary-picker"_s);
        // The picker is deleted before its page is taken off, so that it cannot stand in a later
        // picture.
        delete session.window()->findChild<DatePicker*>();
        session.harness.app->pages().popPage(summary);
        // Takes the place of the answer with figures. A new page is opened for it, since the first
        // one already had its content.
        session.server.script(rangePath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
        auto* away = session.open(new SalesSummaryPage(session.context(), session.user));
        QTRY_COMPARE(away->area()->state(), TableArea::State::Failed);
        shoot(u"sales-summary-away"_s);
        session.harness.app->pages().popPage(away);

        session.server.script(clientsPath, FakeServer::Reply::json(clients(1, 10, 4210)));
        auto* clientList = session.open(new ClientsPage(session.context(), session.user));
        QTRY_COMPARE(clientList->table()->model()->rowCount(), 10);
        shoot(u"clients"_s);
        // Changed only after the ten rows are in; set earlier, the 404 could have answered the
        // page's first request.
        session.server.script(clientsPath, FakeServer::Reply::text("404"));
        typeSearch(clientList, u"ORD999"_s);
        QTRY_COMPARE(clientList->area()->state(), TableArea::State::Empty);
        shoot(u"clients-nothing"_s);
        session.harness.app->pages().popPage(clientList);

        session.server.script(paymentsPath, FakeServer::Reply::json(payments(1, 10, 3990)));
        auto* paymentList = session.open(new PaymentsPage(session.context(), session.user));
        QTRY_COMPARE(paymentList->table()->model()->rowCount(), 10);
        // The scripted answer also serves this search, so the picture shows a filled table with
        // text in its search field.
        typeSearch(paymentList, u"QRA"_s);
        shoot(u"payments"_s);
        session.harness.app->pages().popPage(paymentList);

        session.server.script(ordersPath, FakeServer::Reply::json(R"({"orders":[],"total":30})"));
        auto* orderList = session.open(new OrdersPage(session.context(), session.user));
        // The list comes back empty, so there are no rows to wait for; the answer itself is
        // awaited before the script changes.
        QVERIFY(answered(session.harness, ordersPath));
        session.server.script(ordersPath, FakeServer::Reply::text("404"));
        typeSearch(orderList, u"0722 123"_s);
        QTRY_COMPARE(orderList->area()->state(), TableArea::State::Empty);
        shoot(u"orders-search"_s);
    }
}

QTEST_MAIN(TestReportRanges)
#include "tst_report_ranges.moc"
