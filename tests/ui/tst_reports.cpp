/*
 * Checks the report pages of a desktop program against a scripted fake server: what the tables,
 * tiles, cards and dialogs show for a given answer, and which requests the pages send. Small
 * builders put the JSON answers together as bytes. A test scripts such an answer on its own
 * Session, then opens the page, whose first request uses that answer, and then waits for rows, a
 * state or a text before it compares. The order matters, because an answer scripted after the page
 * is opened may come too late for that first request. Tests with several cases take their rows
 * from a companion function ending in _data, and no state passes from one test to the next.
 */
#include "app_harness.h"
#include "controls/confirm_dialog.h"
#include "controls/date_picker.h"
#include "controls/empty_notice.h"
#include "controls/shrink_text.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "fake_server.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "reports/cash_sales_card.h"
#include "reports/clients_page.h"
#include "reports/order_card.h"
#include "reports/orders_page.h"
#include "reports/payments_page.h"
#include "reports/queue_page.h"
#include "reports/sales_overview_page.h"
#include "reports/sales_summary_page.h"
#include "reports/sales_tile.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "utils/report_format.h"
#include "widgets/loading_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>

// Lets a complete scripted reply travel as a test data column, as overviewSaysWhyADayIsEmpty needs
// it: addColumn and QFETCH find the type through Qt's meta-type system. The macro has to stand at
// global scope, so it comes before the anonymous namespace.
Q_DECLARE_METATYPE(FakeServer::Reply)

using namespace Qt::StringLiterals;

namespace {

using uitest::answered;
using uitest::loadingDialogOpen;
using uitest::noticeColour;
using uitest::noticeText;
using uitest::sentNothingMore;
using uitest::Session;
using uitest::settle;
using uitest::toastColour;
using uitest::toastText;
using uitest::unconfirmedChange;

// The same constant is used to script an answer and to look up the recorded requests, so the two
// cannot drift apart. paymentsPath serves two pages: the list of transactions and the sales
// summary.
const QString ordersPath = u"trevanda/android/fetch_orders_desktop.php"_s;
const QString queuePath = u"trevanda/android/fetch_agent_queue.php"_s;
const QString clientsPath = u"trevanda/fetch_clients.php"_s;
const QString paymentsPath = u"pellarund/fetch_verified.php"_s;
const QString salesPath = u"trevanda/android/fetch_sales.php"_s;
const QString summaryPath = u"trevanda/android/summary.php"_s;
const QString overviewPath = u"android/sales_overview.php"_s;
const QString redoPath = u"trevanda/update_redo.php"_s;

// One service line inside an order. The name goes in without escaping, so it has to be valid
// inside a JSON string already; an empty name is allowed and is a case of its own in
// servicesDialog. The default "[Haircut]" carries brackets on purpose: the dialog is expected to
// show "Haircut" without them.
QByteArray job(const QByteArray& name, int items = 1)
{
    return R"({"id":"3","items":)" + QByteArray::number(items) + R"(,"name":")" + name +
           R"(","price":500,"date":"2024-03-18","time":30,"commission":50,"client":1})";
}

// An order; fields given as JSON members replace the defaults.
QByteArray order(int id, const QByteArray& extra = {}, const QByteArray& jobs = job("[Haircut]"))
{
    // Several tests change this text with replace(), for example "approve":0 or "time":90. A
    // replace that finds nothing changes nothing and reports nothing, so a different spacing,
    // member order or default here would quietly turn those cases into plain orders. The amount is
    // a quoted string, the time a bare number.
    QByteArray body = R"({"id":")" + QByteArray::number(id) + R"(","phone":"0712000000","order":"ORD-)" +
                      QByteArray::number(id) +
                      R"(","agent":"Wanjiru","date":"2024-03-18 10:00","status":"Done","time":90,"amount":"1500",)"
                      R"("store":"Westlands","approve":0,"jobs":[)" +
                      jobs + "]";
    // Extra members are appended behind the jobs, and the comma is added here, so they are passed
    // without a leading one. A default that is given again would stand in the object twice, which
    // is why ordersCells cuts out the default "approve" before it adds its own.
    if (!extra.isEmpty())
        body += "," + extra;
    return body + "}";
}

QByteArray list(const char* key, const QList<QByteArray>& items)
{
    // Wraps the elements under the name of the list that the endpoint uses. No elements give an
    // empty array such as {"queue":[]}, which the pages treat differently from the bare body 404.
    return "{\"" + QByteArray(key) + "\":[" + items.join(',') + "]}";
}

QByteArray orders(int count)
{
    // Ids run from 1 to count. The answer carries no total, so the page has the whole list and
    // does its own paging: with 12 orders, ordersPagingAndSelection sees two pages from a single
    // answer.
    QList<QByteArray> items;
    for (int i = 1; i <= count; ++i)
        items.append(order(i));
    return list("orders", items);
}

// Orders first to last (ids), as a server that pages answers them: with the count of all.
QByteArray ordersPage(int first, int last, int total)
{
    // The total is independent of the ids, so a page can be made shorter than the count promises:
    // 11 to 13 of 25 gives three orders where ten were asked for.
    QList<QByteArray> items;
    for (int i = first; i <= last; ++i)
        items.append(order(i));
    return "{\"orders\":[" + items.join(',') + "],\"total\":" + QByteArray::number(total) + "}";
}

QByteArray queueOrder(int minutes, const QByteArray& amount)
{
    // The amount is text and goes inside quotes, so decimals such as "999.5" reach the page
    // exactly as written; the minutes are a bare number.
    return R"({"id":1,"n":1,"order":"ORD-1","amount":")" + amount +
           R"(","date":"2024-03-18","shop":7,"customer":"c","agent":"a","status":"s","sales":"1","client":"1","time":)" +
           QByteArray::number(minutes) + R"(,"commission":10,"start":"","end":"","given":false,"cart":[]})";
}

QByteArray queueLine(int n, const QByteArray& name, const QList<QByteArray>& lineOrders)
{
    // The same n is sent twice, as the text "id" and as the number "n". Without orders the array
    // is empty, which is the idle agent of queueColumns.
    return R"({"id":")" + QByteArray::number(n) + R"(","n":)" + QByteArray::number(n) + R"(,"name":")" + name +
           R"(","status":"Available","orders":[)" + lineOrders.join(',') + "]}";
}

QByteArray client(int id, const QByteArray& amount, bool withOrder)
{
    // Without an order the member is left out altogether, not sent empty or null.
    // clientsOrdersDialog relies on this for the row whose button has to be disabled.
    return R"({"id":)" + QByteArray::number(id) + R"(,"phone":"0712","time":"10:00","date":"2024-03-18","amount":")" +
           amount + "\"" + (withOrder ? R"(,"order":"ORD-)" + QByteArray::number(id) + "\"" : QByteArray()) +
           R"(,"jobs":[]})";
}

QByteArray payment(int id, const QList<QPair<QByteArray, int>>& details)
{
    // The transaction code is made from the amount, 1500 giving QK1500, so a test can tell which
    // detail a joined cell took its parts from. The day of payment and the day of confirmation
    // differ, the 18th and the 19th, so a column that showed the wrong one would be noticed.
    QList<QByteArray> items;
    for (const auto& [name, amount] : details)
        items.append(R"({"paid":"2024-03-18","amount":)" + QByteArray::number(amount) + R"(,"phone":"0712","name":")" +
                     name + R"(","TransID":"QK)" + QByteArray::number(amount) + "\"}");
    return R"({"id":)" + QByteArray::number(id) + R"(,"shop":"7","date_confirmed":"2024-03-19","details":[)" +
           items.join(',') + "]}";
}

QByteArray group(const QList<double>& commissions)
{
    // Makes one order for each commission. QByteArray::number writes a double with six significant
    // digits, so 2.5 and 20000 come out as they are, while 1234567 would become 1.23457e+06; keep
    // the test values within six digits.
    QList<QByteArray> items;
    for (double commission : commissions)
        items.append(R"({"id":1,"n":1,"order":"O","amount":"10","date":"d","shop":7,"customer":"c","agent":"a",)"
                     R"("status":"s","sales":"1","client":"1","time":10,"commission":)" +
                     QByteArray::number(commission) + R"(,"start":"","end":"","given":true,"cart":[]})");
    return R"({"id":1,"name":"g","date":"d","summary":[)" + items.join(',') + "]}";
}

QByteArray sale(const QByteArray& orderNo, const QList<int>& prices)
{
    // Makes one cart line of a single item for each price. The characters "]}" occur just once, at
    // the very end, and overviewFirstAnswer_data depends on that when it replaces them to add a
    // "cash" member behind the cart.
    QList<QByteArray> lines;
    for (int price : prices)
        lines.append(R"({"id":"1","items":1,"name":"n","price":)" + QByteArray::number(price) +
                     R"(,"date":"d","time":10,"commission":1,"client":1})");
    return R"({"id":1,"order":")" + orderNo +
           R"(","name":"Wanjiru","phone":"0712345678","date":"2024-03-18",)"
           R"("cart_summary":[)" +
           lines.join(',') + "]}";
}

QWidget* cellWidget(PagedTable* table, int row, int sourceColumn)
{
    // The table puts a column of check boxes in front of the source's own columns, so source
    // column 0 is model column 1. The row counts within the page shown, not within the full list.
    // The result is null where the cell holds no widget.
    return table->view()->indexWidget(table->model()->index(row, sourceColumn + 1));
}

QString cell(PagedTable* table, int row, int sourceColumn)
{
    // Reads the display text, with the same shift by one for the check boxes. The number behind a
    // formatted amount has to be read through PagedTableModel::RawValueRole, as ordersCells does.
    return table->model()->index(row, sourceColumn + 1).data().toString();
}

// The orders page on the first 10 of this many orders, its export written to path; null when the
// rows do not come.
OrdersPage* openOrdersToExport(Session& session, int total, const QString& path)
{
    // Scripted for one request, so that the answers a test queues afterwards go to the export and
    // not to this opening fetch. Ten orders fill the page size the table starts with, whatever the
    // total says.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(1, 10, total)));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    // The QTRY macros leave a function with a plain return, which one that returns a pointer
    // cannot use. It waits by hand for up to five seconds instead and gives null, and the caller
    // has to check that with QVERIFY.
    if (!QTest::qWaitFor([page] { return page->table()->model()->rowCount() == 10; }, 5000))
        return nullptr;
    // The chooser answers with the path at once, so no file dialog opens and waits for a person.
    // The path is captured by value because the chooser is used after this function has returned.
    page->table()->setFileChooser([path](QWidget*, const QString&) { return path; });
    return page;
}

} // namespace

// The private slots are the tests, and Qt Test runs them in the order declared here, not in the
// order of their definitions, some of which follow QTEST_MAIN. A slot ending in _data is not a
// test itself: it fills the rows for the slot of the same name. A new test has to be declared here
// to be run.
class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAnswers_data();
    void listAnswers();
    void unreachableListOffersRetry();
    void brokenAnswerKeepsRows_data();
    void brokenAnswerKeepsRows();
    void ordersCells();
    void approveButtonByRole_data();
    void approveButtonByRole();
    // Uses the same rows as approveButtonByRole: the roles that get the button are also the ones
    // that get its column.
    void ordersTableReadsInFull_data() { approveButtonByRole_data(); }
    void ordersTableReadsInFull();
    void servicesDialog();
    void approveRedoAnswers_data();
    void approveRedoAnswers();
    void ordersPagingAndSelection();
    void ordersByTheServerPage();
    void ordersTooLargeSaysSoWithRetry();
    void ordersExportWalksPages();
    void ordersExportCancelled();
    void queueColumns();
    void clientsOrdersDialog();
    void transactionsJoinDetails();
    void summaryAnswersInAnyOrder_data();
    void summaryAnswersInAnyOrder();
    void summaryPanelBeforeFigures();
    void summaryEmptyAnalysis_data();
    void summaryEmptyAnalysis();
    void summaryCommissionGroupedUnderATitleWithMargin();
    void overviewFirstAnswer_data();
    void overviewFirstAnswer();
    void overviewSameDayFetchesOnce();
    void overviewNumberThenEmptyArrayStaysBusy();
    void overviewSaysWhyADayIsEmpty_data();
    void overviewSaysWhyADayIsEmpty();
};

void TestReports::listAnswers_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rows");
    const struct
    {
        const char* page;
        const char* key;
        QByteArray item;
    } pages[] = {{"orders", "orders", order(1)},
                 {"queue", "queue", queueLine(1, "Wanjiru", {})},
                 {"clients", "clients", client(7, "25000", true)},
                 {"transactions", "payments", payment(1, {{"Achieng", 1500}})}};
    // The states are stored as int to suit the column type; listAnswers converts the page's state
    // in the same way before it compares.
    const int busy = int(TableArea::State::Busy);
    const int empty = int(TableArea::State::Empty);
    const int content = int(TableArea::State::Content);
    const int failed = int(TableArea::State::Failed);
    // Seven answers for each of four pages make 28 rows. The body 404 means "nothing to show"
    // whatever the HTTP status, and the match is exact: with a line break behind it, it counts as
    // a failure. An empty array is expected to leave the page busy. One unreadable element fails
    // the answer as a whole, so the good element before it is not shown either.
    for (const auto& p : pages) {
        const QByteArray name = p.page;
        QTest::newRow(name + ": 404") << QString::fromLatin1(p.page) << QByteArray("404") << 200 << empty << 0;
        QTest::newRow(name + ": 404, any status")
            << QString::fromLatin1(p.page) << QByteArray("404") << 500 << empty << 0;
        QTest::newRow(name + ": empty array") << QString::fromLatin1(p.page) << list(p.key, {}) << 200 << busy << 0;
        QTest::newRow(name + ": list") << QString::fromLatin1(p.page) << list(p.key, {p.item, p.item}) << 200 << content
                                       << 2;
        // An answer that is not the list says so, with Retry, instead of spinning on.
        QTest::newRow(name + ": unreadable element")
            << QString::fromLatin1(p.page) << list(p.key, {p.item, "{}"}) << 200 << failed << 0;
        QTest::newRow(name + ": not JSON") << QString::fromLatin1(p.page) << QByteArray("<html>") << 200 << failed << 0;
        QTest::newRow(name + ": 404 and a line break")
            << QString::fromLatin1(p.page) << QByteArray("404\n") << 200 << failed << 0;
    }
}

void TestReports::listAnswers()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(int, rows);
    Session session;
    struct Expected
    {
        QString path;
        QString notice;
        QString header;
    };
    // The page name from the data row is the key. The notice and the header are compared for every
    // row, so the notice text has to be set even while the area shows rows, waits or has failed.
    // The name in the headers belongs to the session's user.
    const QHash<QString, Expected> expected = {
        {u"orders"_s, {ordersPath, u"Your company doesn't have orders at the moment"_s, u"Amina's Orders"_s}},
        {u"queue"_s, {queuePath, u"Your shop has not assigned any orders today"_s, u"Amina's Agents In Queue"_s}},
        {u"clients"_s, {clientsPath, u"Your company doesn't have clients at the moment"_s, u"Amina's Clients"_s}},
        {u"transactions"_s,
         {paymentsPath, u"Your company does not have transactions at the moment."_s,
          u"Amina's M-Pesa Transactions (Verified)"_s}},
    };
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the test. A page name missing from the table would give empty strings.
    const Expected& want = expected.value(page);
    session.server.script(want.path, FakeServer::Reply::json(body, status));
    TableArea* area = nullptr;
    PagedTable* table = nullptr;
    if (page == u"orders") {
        auto* p = session.open(new OrdersPage(session.context(), session.user));
        area = p->area();
        table = p->table();
    } else if (page == u"queue") {
        auto* p = session.open(new QueuePage(session.context(), session.user));
        area = p->area();
        table = p->table();
    } else if (page == u"clients") {
        auto* p = session.open(new ClientsPage(session.context(), session.user));
        area = p->area();
        table = p->table();
    } else {
        auto* p = session.open(new PaymentsPage(session.context(), session.user));
        area = p->area();
        table = p->table();
    }
    // Compared without waiting, since the page has to be busy from the moment it is opened.
    QCOMPARE(area->state(), TableArea::State::Busy);
    // Comes before the state check for the sake of the empty array: its wanted state is Busy, the
    // same as the starting one, so the check below would pass at once without the answer having
    // been dealt with.
    settle(session, want.path);
    QTRY_COMPARE(int(area->state()), state);
    QCOMPARE(table->model()->rowCount(), rows);
    QCOMPARE(area->notice()->text(), want.notice);
    QCOMPARE(table->header(), want.header);
    QCOMPARE(session.server.requestsTo(want.path).first().field(u"shop"_s), u"7"_s);
}

// A list page whose server does not answer says so, with Retry, instead of spinning for ever; Retry
// asks again and shows the list.
void TestReports::unreachableListOffersRetry()
{
    Session session;
    session.server.script(ordersPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
    QCOMPARE(page->area()->failureText(), u"The server cannot be reached"_s);
    QVERIFY(!page->loading());
    auto* retry = page->area()->findChild<QPushButton*>(u"tableAreaRetry"_s);
    QVERIFY(retry && retry->isVisible());
    QCOMPARE(retry->text(), u"Retry"_s);
    // Replaces the failing reply, so that the next request succeeds. It has to be in place before
    // the click on Retry.
    session.server.script(ordersPath, FakeServer::Reply::json(orders(2)));
    // Counted before the click and compared as a difference, so the test does not depend on how
    // many requests the failed opening took. What it fixes is that Retry adds exactly one.
    const qsizetype asked = session.server.requestsTo(ordersPath).size();
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(page->area()->state(), TableArea::State::Busy);
    QTRY_COMPARE(page->table()->model()->rowCount(), 2);
    QCOMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(session.server.requestsTo(ordersPath).size(), asked + 1);
}

void TestReports::brokenAnswerKeepsRows_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("unreadable element") << list("orders", {order(1), "{}"}) << 200;
    QTest::newRow("not JSON") << QByteArray("<html>") << 500;
    // Status 0 is no HTTP status; it marks the row for which the test resets the connection
    // instead of sending a body.
    QTest::newRow("no answer") << QByteArray() << 0;
}

void TestReports::brokenAnswerKeepsRows()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    Session session;
    session.server.script(ordersPath, FakeServer::Reply::json(orders(3)));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 3);
    // The list holds shared pointers and the later comparison is by pointer. It passes only if the
    // page still holds the very same objects, not if it has built equal ones anew, so selections
    // that refer to those records stay valid as well.
    const QList<std::shared_ptr<const Order>> before = page->records();
    session.server.script(ordersPath, status == 0 ? FakeServer::Reply::failing(FakeServer::Fault::Reset)
                                                  : FakeServer::Reply::json(body, status));
    page->fetchOrders();
    // The 2 counts the opening fetch and the one just started. Without this wait the comparisons
    // below could run before the broken answer arrived and would prove nothing.
    settle(session, ordersPath, 2);
    QCOMPARE(page->records(), before);
    QCOMPARE(page->table()->model()->rowCount(), 3);
    QCOMPARE(page->area()->state(), TableArea::State::Content);
}

void TestReports::ordersCells()
{
    Session session;
    // Four orders that differ in one or two points. The first is a redo with approve 1. The second
    // has no agent, no mode and an amount with cents. The third is a redo with approve 0 and no
    // service time. The fourth is a redo with approve 2, which has to read as not approved: 1 is
    // the one value here that counts as approval.
    session.server.script(
        ordersPath, FakeServer::Reply::json(list(
                        "orders", {order(1, R"("mode":"Redo","approve":1)").replace(R"("approve":0,)", ""),
                                   order(2).replace(R"("agent":"Wanjiru",)", "").replace("\"1500\"", "\"1500.50\""),
                                   order(3, R"("mode":"Redo")").replace(R"("time":90)", R"("time":0)"),
                                   order(4, R"("mode":"Redo")").replace(R"("approve":0)", R"("approve":2)")})));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 4);
    PagedTable* table = page->table();
    // The lambda is called on the spot, so the list of page sizes can be const and its helpers
    // stay out of the test's scope.
    const QStringList sizes = [&] {
        QStringList s;
        auto* box = table->findChild<QComboBox*>(u"rowsPerPage"_s);
        for (int i = 0; i < box->count(); ++i)
            s.append(box->itemText(i));
        return s;
    }();
    QCOMPARE(sizes, (QStringList{u"5"_s, u"10"_s, u"15"_s, u"20"_s}));
    QCOMPARE(table->rowsPerPage(), 10);

    QCOMPARE(cell(table, 0, OrderRows::Id), u"1"_s);
    QCOMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-1"_s);
    QCOMPARE(cell(table, 0, OrderRows::AgentAssigned), u"Wanjiru"_s);
    QCOMPARE(cell(table, 0, OrderRows::AmountCharged), u"Ksh. 1,500"_s);
    // The default time of 90 minutes is split into hours and minutes; the third order, with 0
    // minutes, has to read "0 min" and not stay blank.
    QCOMPARE(cell(table, 0, OrderRows::ServiceTime), u"1 h 30 min"_s);
    QCOMPARE(cell(table, 0, OrderRows::RedoStatus), u"REDO APPROVED"_s);
    QVERIFY(table->model()->index(0, OrderRows::RedoStatus + 1).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(cell(table, 1, OrderRows::AgentAssigned), QString());
    QCOMPARE(cell(table, 1, OrderRows::AmountCharged), u"Ksh. 1,500.50"_s);
    // The raw role gives the plain number 1500.5 where the cell shows "Ksh. 1,500.50", so code
    // that needs the value does not have to parse the formatted text.
    QCOMPARE(table->model()->index(1, OrderRows::AmountCharged + 1).data(PagedTableModel::RawValueRole),
             QVariant(1500.5));
    QCOMPARE(cell(table, 1, OrderRows::OrderType), u"Before"_s);
    QCOMPARE(cell(table, 1, OrderRows::RedoStatus), QString());
    QCOMPARE(cell(table, 2, OrderRows::ServiceTime), u"0 min"_s);
    QCOMPARE(cell(table, 2, OrderRows::RedoStatus), u"NOT APPROVED"_s);
    QVERIFY(!table->model()->index(2, OrderRows::RedoStatus + 1).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(cell(table, 3, OrderRows::RedoStatus), u"NOT APPROVED"_s);
    QCOMPARE(table->model()->headerData(OrderRows::AmountCharged + 1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             u"Price"_s);
    QVERIFY(table->model()->index(0, OrderRows::Id + 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignRight);
}

void TestReports::approveButtonByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("button");
    QTest::newRow("super admin") << u"SuperAdmin"_s << true;
    QTest::newRow("admin") << u"Admin"_s << true;
    QTest::newRow("front office") << u"FrontOffice"_s << false;
}

void TestReports::approveButtonByRole()
{
    QFETCH(QString, role);
    QFETCH(bool, button);
    Session session(role);
    // Waiting redo, approved redo, redo with approve 2, and an order paid before.
    session.server.script(
        ordersPath,
        FakeServer::Reply::json(
            list("orders", {order(1, R"("mode":"Redo")"),
                            order(2, R"("mode":"Redo")").replace(R"("approve":0)", R"("approve":1)"),
                            order(3, R"("mode":"Redo")").replace(R"("approve":0)", R"("approve":2)"), order(4)})));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        // A row without the button may have an empty holder or no widget at all, so both are
        // accepted as "not shown".
        QWidget* holder = cellWidget(page->table(), row, OrderRows::ApproveRedo);
        const bool shown = holder && holder->findChild<QPushButton*>(u"approveRedoButton"_s);
        // The button has two conditions: the role may approve, and the order is a redo still
        // waiting. For "Admin" that gives true for row 0 and false for rows 1 to 3; for
        // "FrontOffice" it is false in all four.
        QCOMPARE(shown, button && row == 0);
    }
}

// At 1366 x 768 every header reads in full (on two lines where the column is narrow) and so does
// the date; the column of "Approve Redo" is there only for the roles that approve.
void TestReports::ordersTableReadsInFull()
{
    QFETCH(QString, role);
    QFETCH(bool, button);
    Session session(role);
    // The window gets its size before the page is opened, so the columns are laid out for this
    // width from the start.
    session.window()->resize(1366, 768);
    session.server.script(ordersPath, FakeServer::Reply::json(orders(3)));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 3);
    QTableView* view = page->table()->view();
    QHeaderView* header = view->horizontalHeader();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(header->isSectionHidden(OrderRows::ApproveRedo + 1), !button);
    const QFontMetrics metrics(header->font());
    const QAbstractItemModel* model = page->table()->model();
    // Starts at 1 to pass over the column of check boxes. Hidden sections are skipped because
    // their size is 0 and any text would seem too wide.
    for (int section = 1; section < model->columnCount(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString shown = model->headerData(section, Qt::Horizontal).toString();
        for (const QString& line : shown.split(u'\n'))
            QVERIFY2(metrics.horizontalAdvance(line) + 12 <= header->sectionSize(section),
                     qPrintable(u"%1 in %2 px"_s.arg(line).arg(header->sectionSize(section))));
    }
    const QString date = model->index(0, OrderRows::DateAdded + 1).data().toString();
    QCOMPARE(date, u"18 Mar 2024 10:00"_s);
    QVERIFY2(QFontMetrics(view->font()).horizontalAdvance(date) + 12 <= header->sectionSize(OrderRows::DateAdded + 1),
             qPrintable(u"%1 in %2 px"_s.arg(date).arg(header->sectionSize(OrderRows::DateAdded + 1))));
}

void TestReports::servicesDialog()
{
    Session session;
    // The first order has two services, one of them given twice; the second has none; the third
    // has one whose name is empty. The button is expected to be enabled for the first alone, so a
    // service without a name counts as nothing to view.
    session.server.script(ordersPath,
                          FakeServer::Reply::json(list("orders", {order(1, {}, job("[Haircut]", 2) + "," + job("Wash")),
                                                                  order(2, {}, {}), order(3, {}, job(""))})));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 3);
    auto button = [&](int row) {
        return cellWidget(page->table(), row, OrderRows::ServicesGiven)
            ->findChild<QPushButton*>(u"viewServicesButton"_s);
    };
    QVERIFY(button(0)->isEnabled());
    QVERIFY(!button(1)->isEnabled());
    QVERIFY(!button(2)->isEnabled());

    button(0)->click();
    QPointer<SlideDialog> dialog = session.window()->findChild<SlideDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Services Offered"_s);
    // The duration is in milliseconds. The wait for the end of the animation further down allows
    // 2000, which leaves a slow machine some room.
    QCOMPARE(dialog->entrance()->duration(), 700);
    // It starts 200 above its place and ends on it, overshooting on the way.
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->box()->y() < dialog->restingPosition().y() - 150);
    // The resting place can be compared exactly only after the animation has stopped, as the box
    // moves past it on the way.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->entrance()->state(), QAbstractAnimation::Stopped, 2000);
    QCOMPARE(dialog->box()->pos(), dialog->restingPosition());
    // Below 0 near the start, the curve first moves the box a little further away; above 1 near
    // the end, it carries the box past its place before it returns. A plain easing curve would
    // stay between 0 and 1 and fail here.
    QVERIFY(SlideDialog::entranceCurve().valueForProgress(0.1) < 0);
    QVERIFY(SlideDialog::entranceCurve().valueForProgress(0.9) > 1);
    // The content takes three tenths of the window's height, cut to whole pixels: 768 would give
    // 230.4 and so 230.
    QCOMPARE(dialog->contentArea()->height(), int(session.window()->height() * 0.3));
    QStringList names;
    for (QLabel* label : dialog->findChildren<QLabel*>(u"serviceLineName"_s))
        names.append(label->text());
    QCOMPARE(names, (QStringList{u"Haircut"_s, u"Wash"_s}));
    QCOMPARE(dialog->findChildren<QLabel*>(u"serviceLineItems"_s).first()->text(), u"2"_s);

    // A click near the corner lands outside the box and has to close the dialog. QPointer turns
    // null when the object is destroyed, so the next line waits for the dialog to be deleted and
    // not merely hidden.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!dialog);

    // An order whose services were all removed.
    auto* orders = static_cast<OrderRows*>(page->table()->source());
    // This order's button is disabled, so no click can lead here; the list is asked of the row
    // source directly. Index 1 is the order sent with an empty jobs array.
    QPointer<SlideDialog> deleted = orders->showServiceList(page->records().at(1));
    QVERIFY(deleted->findChild<QLabel*>(u"serviceDeletedText"_s));
    QCOMPARE(deleted->findChild<QLabel*>(u"serviceDeletedText"_s)->text(), u"THIS SERVICE HAS BEEN DELETED"_s);
    deleted->findChild<QToolButton*>(u"dialogCloseButton"_s)->click();
    QTRY_VERIFY(!deleted);
}

void TestReports::approveRedoAnswers_data()
{
    // Two codes are in play: "status" is the HTTP status, while the body carries a number of its
    // own. With HTTP 200 the body decides: 201 is success, 500 and 403 have their own words, and
    // anything else is expected to give no notice. With another HTTP status the body's text goes
    // into the message. When "broken" is set, the connection is reset and both are ignored.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("approved");
    QTest::newRow("201") << 200 << QByteArray("201") << false << u"SUCCESS"_s << u"#FF4CAF50"_s << true;
    QTest::newRow("500") << 200 << QByteArray("500") << false << u"ERROR"_s << u"#FFF44336"_s << false;
    QTest::newRow("own redo") << 200 << QByteArray("403") << false
                              << u"You recorded this redo yourself: another administrator approves it."_s
                              << u"#FFF44336"_s << false;
    QTest::newRow("other number") << 200 << QByteArray("409") << false << QString() << QString() << false;
    QTest::newRow("not a number") << 200 << QByteArray("done") << false << QString() << QString() << false;
    QTest::newRow("other status") << 404 << QByteArray("Not here") << false << u"AN ERROR OCCURRED Not here"_s
                                  << u"#FFE91E63"_s << false;
    QTest::newRow("no answer") << 0 << QByteArray() << true << unconfirmedChange() << u"#FFF44336"_s << false;
}

void TestReports::approveRedoAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, broken);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(bool, approved);
    Session session(u"Admin"_s);
    session.server.script(ordersPath, FakeServer::Reply::json(list("orders", {order(4, R"("mode":"Redo")")})));
    session.server.script(redoPath, broken ? FakeServer::Reply::failing(FakeServer::Fault::Reset)
                                           : FakeServer::Reply::text(body, status));
    QPointer<OrdersPage> page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    // Differs from the starting size of 10, so the check at the end can show that the answer did
    // not set it back.
    page->table()->setRowsPerPage(20);
    // Starts from a blank toast, so the rows that expect no words are compared with an empty text
    // and not with something shown earlier.
    Toast::show(session.window(), QString());
    cellWidget(page->table(), 0, OrderRows::ApproveRedo)->findChild<QPushButton*>(u"approveRedoButton"_s)->click();
    // Asked first: nothing is sent before "Ok".
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>(u"approveRedoDialog"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<ShrinkText*>(u"archiveConfirmationText"_s)->text(),
             u"Approve the redo of order ORD-4? It is then counted as done again, at no charge."_s);
    QVERIFY(session.server.requestsTo(redoPath).isEmpty());
    // The dialog slides in; the test lets it come to rest first and then raises the signal itself
    // instead of clicking "Ok".
    QTRY_VERIFY(!dialog->isEntering());
    Q_EMIT dialog->confirmed();
    QVERIFY(loadingDialogOpen(session.window()));
    QVERIFY(session.server.waitForRequest(redoPath));
    const FakeServer::RecordedRequest request = session.server.requestsTo(redoPath).first();
    // Compares the names and their order, so a field added, dropped or moved in the request fails
    // here.
    QCOMPARE(request.fieldNames(), (QStringList{u"shop"_s, u"id"_s, u"order"_s}));
    QCOMPARE(request.field(u"id"_s), u"4"_s);
    QCOMPARE(request.field(u"order"_s), u"ORD-4"_s);
    // Closed on every outcome, before any notice.
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    QVERIFY(answered(session.harness, redoPath));
    QTRY_COMPARE(noticeText(session.window()), toast);
    // An empty colour marks the rows without a notice, where there is nothing to compare.
    if (!colour.isEmpty())
        QCOMPARE(noticeColour(session.window()), colour);
    // The user stays on the list, its page size kept; an approval fetches it again.
    QCOMPARE(session.harness.top(), page.data());
    QCOMPARE(page->table()->model()->rowsPerPage(), 20);
    if (approved) {
        // The first orders request came from opening the page, so a second one shows that the
        // approval fetched the list again.
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, 2));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    } else {
        // After any other outcome the dialog stays open, so the user can try again or close it.
        QVERIFY(dialog && dialog->isVisible());
    }
}

void TestReports::ordersPagingAndSelection()
{
    Session session;
    // There is no total in this answer, so the table pages through the 12 orders itself. That is
    // why the row counts after a page change can be compared at once, without waiting for a
    // server.
    session.server.script(ordersPath, FakeServer::Reply::json(orders(12)));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 10);
    QCOMPARE(table->model()->pageCount(), 2);
    QCOMPARE(table->rangeText(), u"1–10 of 12"_s);
    // Only the page's rows carry buttons.
    QVERIFY(cellWidget(table, 9, OrderRows::ServicesGiven));

    QTableView* view = table->view();
    // Clicks on a text cell, not on the check box: a click anywhere in the row is meant to select
    // it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(table->model()->index(3, OrderRows::OrderNo + 1)).center());
    // Compares pointers: the selection is the page's own record, not a copy. The end of the test
    // builds on this, since a new fetch makes new records.
    QCOMPARE(session.harness.appState.selectedOrder(), page->records().at(3));

    table->findChild<QToolButton*>(u"nextPageButton"_s)->click();
    // Twelve orders at ten a page leave two for the second page, which begins with order 11.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-11"_s);
    table->findChild<QToolButton*>(u"previousPageButton"_s)->click();
    // Going to the next page and back must not lose the selection, although its row was out of
    // view in between.
    QCOMPARE(table->model()->index(3, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    auto* sizes = table->findChild<QComboBox*>(u"rowsPerPage"_s);
    sizes->setCurrentIndex(sizes->findData(20));
    // setCurrentIndex does not emit activated(), which QComboBox keeps for choices made by the
    // user, so the test raises it itself. Without this line the table would not hear of the new
    // size.
    Q_EMIT sizes->activated(sizes->currentIndex());
    QCOMPARE(table->model()->rowCount(), 12);
    QCOMPARE(table->model()->pageCount(), 1);
    QCOMPARE(table->model()->index(3, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // A new fetch brings new records: the selection no longer matches any row.
    page->fetchOrders();
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 2));
    QTRY_VERIFY(page->records().at(3) != session.harness.appState.selectedOrder());
    for (int r = 0; r < table->model()->rowCount(); ++r)
        QCOMPARE(table->model()->index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QCOMPARE(table->rowsPerPage(), 20);
}

void TestReports::queueColumns()
{
    Session session;
    // The sums are chosen to test rounding and units. The busy line has 3 x 40 = 120 minutes,
    // shown as "2 h", and 100 + 200 + 700 = 1000. The line with decimals has 999.5 + 0.5 = 1000;
    // cutting each amount to a whole number first would give 999.
    session.server.script(
        queuePath,
        FakeServer::Reply::json(
            list("queue", {queueLine(1, "Idle", {}),
                           queueLine(2, "Busy", {queueOrder(40, "100"), queueOrder(40, "200"), queueOrder(40, "700")}),
                           queueLine(3, "Decimals", {queueOrder(10, "999.5"), queueOrder(5, "0.5")})})));
    auto* page = session.open(new QueuePage(session.context(), session.user));
    QCOMPARE(session.harness.top()->findChild<QLabel*>(u"titleBarText"_s)->text(), u"View Agents In Queue"_s);
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    const QStringList idle = {cell(table, 0, QueueRows::Customers), cell(table, 0, QueueRows::ExpectedSales),
                              cell(table, 0, QueueRows::TotalServiceTime)};
    // An agent without orders shows a bare 0 in each of these columns, with no currency and no
    // unit.
    QCOMPARE(idle, (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    QCOMPARE(cell(table, 1, QueueRows::Number), u"2"_s);
    QCOMPARE(cell(table, 1, QueueRows::Customers), u"3"_s);
    QCOMPARE(cell(table, 1, QueueRows::ExpectedSales), u"KES 1,000"_s);
    QCOMPARE(cell(table, 1, QueueRows::TotalServiceTime), u"2 h"_s);
    QCOMPARE(cell(table, 2, QueueRows::ExpectedSales), u"KES 1,000"_s);
    QCOMPARE(cell(table, 2, QueueRows::Status), u"Available"_s);

    QTableView* view = table->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table->model()->index(1, 2)).center());
    QCOMPARE(session.harness.appState.selectedQueueLine(), page->records().at(1));
}

void TestReports::clientsOrdersDialog()
{
    Session session;
    session.server.script(clientsPath,
                          FakeServer::Reply::json(list("clients", {client(7, "25000", true), client(8, "10", false)})));
    auto* page = session.open(new ClientsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 2);
    QCOMPARE(cell(table, 0, ClientRows::Id), u"7"_s);
    QCOMPARE(cell(table, 0, ClientRows::AmountPaid), u"Ksh. 25,000"_s);
    auto button = [&](int row) {
        return cellWidget(table, row, ClientRows::ServicesOffered)->findChild<QPushButton*>(u"viewOrdersButton"_s);
    };
    // Client 8 was sent without an order, so there is nothing to open.
    QVERIFY(!button(1)->isEnabled());
    button(0)->click();
    QPointer<SlideDialog> dialog = session.window()->findChild<SlideDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Orders"_s);
    auto* card = dialog->findChild<OrderCard*>();
    QCOMPARE(card->orderText(), u"Order: ORD-7"_s);
    QCOMPARE(card->assignedText(), u"Assigned: 2024-03-18"_s);
    // Clicks near the opposite corner to the one servicesDialog uses, so the area around the box
    // closes the dialog there too.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() - 5, dialog->height() - 5));
    QTRY_VERIFY(!dialog);
}

void TestReports::transactionsJoinDetails()
{
    Session session;
    // Covers a payment with two details, one with a single large amount and one with none. Names,
    // codes and amounts are each joined with a comma and a space, in the order sent.
    session.server.script(
        paymentsPath, FakeServer::Reply::json(list("payments", {payment(1, {{"Achieng (Ltd)", 1500}, {"Otieno", 200}}),
                                                                payment(2, {{"Kamau", 1234567}}), payment(3, {})})));
    auto* page = session.open(new PaymentsPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    QCOMPARE(cell(table, 0, PaymentRows::Customer), u"Achieng (Ltd), Otieno"_s);
    QCOMPARE(cell(table, 0, PaymentRows::TransactionCode), u"QK1500, QK200"_s);
    // The currency is written once, in front of the joined amounts, and not before each of them.
    // It follows that a payment without details shows "KES " with the blank behind it, as checked
    // below.
    QCOMPARE(cell(table, 0, PaymentRows::AmountCharged), u"KES 1,500, 200"_s);
    QCOMPARE(cell(table, 1, PaymentRows::AmountCharged), u"KES 1,234,567"_s);
    QCOMPARE(cell(table, 2, PaymentRows::Customer), QString());
    QCOMPARE(cell(table, 2, PaymentRows::AmountCharged), u"KES "_s);
    QCOMPARE(cell(table, 2, PaymentRows::PaymentConfirmed), u"2024-03-19"_s);
}

void TestReports::summaryAnswersInAnyOrder_data()
{
    QTest::addColumn<int>("paymentsDelay");
    QTest::addColumn<int>("salesDelay");
    QTest::addColumn<int>("analysisDelay");
    // The delays are in milliseconds and follow the columns: payments, sales, analysis. The steps
    // of 150 put the answers in the order the row is named after; 300, 0, 150 therefore means
    // sales first, then analysis, then payments.
    QTest::newRow("payments, sales, analysis") << 0 << 150 << 300;
    QTest::newRow("analysis, sales, payments") << 300 << 150 << 0;
    QTest::newRow("sales, analysis, payments") << 300 << 0 << 150;
}

void TestReports::summaryAnswersInAnyOrder()
{
    QFETCH(int, paymentsDelay);
    QFETCH(int, salesDelay);
    QFETCH(int, analysisDelay);
    Session session;
    auto delayed = [](const QByteArray& body, int delay) {
        FakeServer::Reply reply = FakeServer::Reply::json(body);
        reply.delayMs = delay;
        return reply;
    };
    session.server.script(paymentsPath, delayed(list("payments", {payment(1, {{"A", 10}})}), paymentsDelay));
    session.server.script(salesPath, delayed(R"({"sales":{"id":1,"today":0,"total":1234567}})", salesDelay));
    // The commission tile adds up the orders of all groups: 10 + 2.5 + 0.25 = 12.75. A sum over
    // the first group alone would show 12.50.
    session.server.script(summaryPath, delayed(list("analysis", {group({10, 2.5}), group({0.25})}), analysisDelay));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    // The three requests leave together, before any answer.
    QVERIFY(session.server.waitForRequest(paymentsPath));
    QVERIFY(session.server.waitForRequest(salesPath));
    QVERIFY(session.server.waitForRequest(summaryPath));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    // Which answer comes last depends on the row, so the state, the total and the payments are
    // each waited for. The tiles compared after that need no wait: today's figure came in the same
    // answer as the total, and the commissions came with the analysis.
    QTRY_COMPARE(page->totalTile()->amount(), u"Ksh. 1,234,567"_s);
    QTRY_COMPARE(page->payments().size(), 1);
    QCOMPARE(page->todayTile()->amount(), u"Ksh. 0"_s);
    QCOMPARE(page->commissionTile()->amount(), u"Ksh. 12.75"_s);
    QCOMPARE(page->todayTile()->caption(), u"Today's Sales Summary"_s);
    QCOMPARE(page->commissionTile()->caption(), u"Total Commissions to be paid: "_s);
}

void TestReports::summaryPanelBeforeFigures()
{
    Session session;
    session.server.script(paymentsPath, FakeServer::Reply::json("404"));
    FakeServer::Reply sales = FakeServer::Reply::json(R"({"sales":{"id":1,"today":15000,"total":20000}})");
    // Holds back the figures long enough for the panel to appear first. The tiles then have to
    // read "Ksh. 0" and change when the figures arrive; with a much shorter delay the zeros might
    // be gone before they are compared.
    sales.delayMs = 600;
    session.server.script(salesPath, sales);
    session.server.script(summaryPath, FakeServer::Reply::json(list("analysis", {group({1})})));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->todayTile()->amount(), u"Ksh. 0"_s);
    QCOMPARE(page->totalTile()->amount(), u"Ksh. 0"_s);
    QTRY_COMPARE(page->todayTile()->amount(), u"Ksh. 15,000"_s);

    // A figures answer with another status leaves the tiles as they are.
    session.server.script(salesPath, FakeServer::Reply::json(R"({"sales":{"id":1,"today":1,"total":2}})", 500));
    page->getSales();
    // Waits for the second sales request to be dealt with. The wanted text is the one already
    // shown, so without the wait the comparison would pass before the answer had any chance to
    // change it.
    settle(session, salesPath, 2);
    QCOMPARE(page->todayTile()->amount(), u"Ksh. 15,000"_s);
}

void TestReports::summaryEmptyAnalysis_data()
{
    QTest::addColumn<QByteArray>("payments");
    QTest::addColumn<int>("state");
    // The analysis is 404 in both rows, so the payments decide: without any the page is expected
    // to say it is empty, with some it stays busy.
    QTest::newRow("no payments either") << QByteArray("404") << int(TableArea::State::Empty);
    QTest::newRow("payments listed") << list("payments", {payment(1, {{"A", 1}})}) << int(TableArea::State::Busy);
}

void TestReports::summaryEmptyAnalysis()
{
    QFETCH(QByteArray, payments);
    QFETCH(int, state);
    Session session;
    FakeServer::Reply late = FakeServer::Reply::json(payments);
    // Lets the empty analysis come in first, so the page has to settle its state when the payments
    // arrive later.
    late.delayMs = 100;
    session.server.script(paymentsPath, late);
    session.server.script(salesPath, FakeServer::Reply::json("404"));
    session.server.script(summaryPath, FakeServer::Reply::json("404"));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QTRY_COMPARE(toastText(session.window()), u"EMPTY"_s);
    settle(session, paymentsPath);
    QTRY_COMPARE(int(page->area()->state()), state);
    QCOMPARE(page->area()->notice()->text(), u"Your company does not have sales today."_s);
}

void TestReports::summaryCommissionGroupedUnderATitleWithMargin()
{
    Session session;
    session.server.script(paymentsPath, FakeServer::Reply::json("404"));
    session.server.script(salesPath, FakeServer::Reply::json(R"({"sales":{"id":1,"today":15000,"total":20000}})"));
    // Again a sum across groups: 20000 + 9000 + 684 = 29684, large enough to need the thousands
    // separator.
    session.server.script(summaryPath, FakeServer::Reply::json(list("analysis", {group({20000, 9000}), group({684})})));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->commissionTile()->amount(), u"Ksh. 29,684"_s);
    QCOMPARE(page->commissionTile()->caption(), u"Total Commissions to be paid: "_s);
    // The title stands clear of the panel's top edge, as far as the tiles from its sides.
    auto* title = page->findChild<QLabel*>(u"summaryTitle"_s);
    QTRY_VERIFY(title->isVisible());
    // The position is relative to the title's parent and is known once the title is visible, hence
    // the wait before it. The message prints the actual value when the check fails.
    QVERIFY2(title->y() >= 16, qPrintable(QString::number(title->y())));
}

void TestReports::overviewFirstAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("cards");
    // The lines of the first card, where there is one; the words under the animation, where they
    // are checked.
    QTest::addColumn<QStringList>("firstCard");
    QTest::addColumn<QString>("emptyWords");
    const int busy = int(SalesOverviewPage::Shown::Busy);
    const int animation = int(SalesOverviewPage::Shown::EmptySales);
    const int cards = int(SalesOverviewPage::Shown::Cards);
    // An empty array leaves the page waiting, while the number 404, another status or unreadable
    // content brings up the animation. The net amount on a card is the sum of the cart: 500 + 700
    // + 300 = 1500.
    QTest::newRow("number 404") << QByteArray("404") << 200 << animation << 0 << QStringList() << QString();
    QTest::newRow("empty array") << list("overview", {}) << 200 << busy << 0 << QStringList() << QString();
    QTest::newRow("sales") << list("overview", {sale("ORD-1", {500, 700, 300}), sale("ORD-2", {100})}) << 200 << cards
                           << 2 << QStringList{u"ORD-1"_s,
                                               u"Items: 3"_s,
                                               u"Customer: 0712345678"_s,
                                               u"Net Amount: Ksh. 1,500"_s,
                                               u"Agent: Wanjiru"_s,
                                               u"Date: 18 Mar 2024"_s}
                           << QString();
    // From a server that says the cash each sale kept: the sales that kept none are left out.
    QTest::newRow("sales with their cash")
        << list("overview", {QByteArray(sale("ORD-1", {500, 700, 300})).replace("]}", R"(],"cash":"1200.00"})"),
                             QByteArray(sale("ORD-2", {100})).replace("]}", R"(],"cash":"0.00"})")})
        << 200 << cards << 1
        << QStringList{u"ORD-1"_s,
                       u"Items: 3"_s,
                       u"Customer: 0712345678"_s,
                       u"Net Amount: Ksh. 1,500"_s,
                       u"Cash: Ksh. 1,200"_s,
                       u"Agent: Wanjiru"_s,
                       u"Date: 18 Mar 2024"_s}
        << QString();
    // With a cash of "0.00" on its one sale, the day has no card left to show. The page then needs
    // words that differ from those for a day without any sale; %1 stands for the date and is
    // filled in by the test.
    QTest::newRow("no sale kept cash") << list("overview",
                                               {QByteArray(sale("ORD-2", {100})).replace("]}", R"(],"cash":"0.00"})")})
                                       << 200 << animation << 0 << QStringList() << u"No cash sales on %1."_s;
    // The list in this body is readable, yet no card may appear: the status is judged before the
    // content.
    QTest::newRow("other status") << list("overview", {sale("ORD-1", {1})}) << 500 << animation << 0 << QStringList()
                                  << QString();
    QTest::newRow("unreadable") << QByteArray("{\"overview\":[{}]}") << 200 << animation << 0 << QStringList()
                                << QString();
}

void TestReports::overviewFirstAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, shown);
    QFETCH(int, cards);
    QFETCH(QStringList, firstCard);
    QFETCH(QString, emptyWords);
    Session session;
    session.server.script(overviewPath, FakeServer::Reply::json(body, status));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    QCOMPARE(page->shown(), SalesOverviewPage::Shown::Busy);
    settle(session, overviewPath);
    QTRY_COMPARE(int(page->shown()), shown);
    QCOMPARE(page->cards().size(), cards);
    const FakeServer::RecordedRequest request = session.server.requestsTo(overviewPath).first();
    QCOMPARE(request.fieldNames(), (QStringList{u"today"_s, u"shop"_s}));
    // The page opens on the current day in East Africa, which may differ from the day on the
    // machine that runs the test; comparing with the local date would fail for some hours in other
    // time zones.
    QCOMPARE(request.field(u"today"_s), east_africa::today().toString(u"yyyyMMdd"_s));
    if (cards > 0)
        QCOMPARE(page->cards().first()->lines(), firstCard);
    // Rows with no words leave this text unchecked. Where there are words, the date is put in the
    // way the page itself writes it.
    if (!emptyWords.isEmpty())
        QCOMPARE(page->emptySalesText(), emptyWords.arg(page->dateFormat()));
}

void TestReports::overviewSameDayFetchesOnce()
{
    Session session;
    session.server.script(overviewPath, FakeServer::Reply::json(list("overview", {sale("ORD-1", {1})})));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    settle(session, overviewPath);
    const QDate day(2024, 1, 31);
    // Opens the picker, chooses a day and confirms, as a user would. The test macros inside return
    // from the lambda with no value, so it has to return void. It ends by waiting until the picker
    // is gone, so that the next findChild cannot come upon the old one.
    auto pick = [&](QDate date) {
        page->dateButton()->click();
        auto* picker = session.window()->findChild<DatePicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1800, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(3000, 12, 1));
        picker->calendar()->setSelectedDate(date);
        picker->findChild<QPushButton*>(u"datePickerOk"_s)->click();
        QTRY_VERIFY(!session.window()->findChild<DatePicker*>());
    };
    pick(day);
    // The second request is the one for the day just picked, after the one sent on opening. The
    // date goes out as yyyyMMdd, so 31 January 2024 is 20240131.
    settle(session, overviewPath, 2);
    QCOMPARE(session.server.requestsTo(overviewPath).at(1).field(u"today"_s), u"20240131"_s);
    QCOMPARE(page->dateButton()->text(), dateText(day));
    pick(day);
    // Picking the day already shown must not send a third request, and the card on show has to
    // remain.
    QVERIFY(sentNothingMore(session, overviewPath, 2));
    QTRY_COMPARE(page->cards().size(), 1);

    // Cancelling changes nothing.
    page->dateButton()->click();
    auto* picker = session.window()->findChild<DatePicker*>();
    picker->calendar()->setSelectedDate(QDate(2024, 2, 1));
    picker->findChild<QPushButton*>(u"datePickerCancel"_s)->click();
    QVERIFY(sentNothingMore(session, overviewPath, 2));
    // The day stays the one confirmed before, held as midnight in East African time; the 1
    // February marked in the cancelled picker must not get through.
    QCOMPARE(page->chosenDay(), east_africa::wallClock(day, QTime(0, 0)));
}

void TestReports::overviewNumberThenEmptyArrayStaysBusy()
{
    Session session;
    // The one-time reply answers the opening request, and the lasting one scripted next takes over
    // from the second request on.
    session.server.scriptOnce(overviewPath, FakeServer::Reply::text("404"));
    session.server.script(overviewPath, FakeServer::Reply::json(list("overview", {})));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    settle(session, overviewPath);
    QTRY_COMPARE(page->shown(), SalesOverviewPage::Shown::EmptySales);
    page->choose(QDate(2024, 5, 1));
    // Choosing another day has to take the page back to busy at once, so the animation of the day
    // before is not taken for the new day's result.
    QVERIFY(page->loading());
    QCOMPARE(page->shown(), SalesOverviewPage::Shown::Busy);
    settle(session, overviewPath, 2);
    // Busy is also the state before the answer, so the settle above gives this check its meaning:
    // the empty array has come and the page still waits.
    QCOMPARE(page->shown(), SalesOverviewPage::Shown::Busy);
    QVERIFY(page->loading());
}

void TestReports::overviewSaysWhyADayIsEmpty_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("words");
    QTest::newRow("no sales") << FakeServer::Reply::text("404") << u"No sales on 31 Jan 2024."_s;
    QTest::newRow("other status") << FakeServer::Reply::json(list("overview", {}), 500)
                                  << u"The sales of 31 Jan 2024 could not be loaded."_s;
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset)
                               << u"The sales of 31 Jan 2024 could not be loaded."_s;
}

void TestReports::overviewSaysWhyADayIsEmpty()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, words);
    Session session;
    // The same reply serves both requests, the one for today on opening and the one for the chosen
    // day. The words are compared after the second, with a fixed day, so they do not depend on
    // when the test runs.
    session.server.script(overviewPath, reply);
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    settle(session, overviewPath);
    page->choose(QDate(2024, 1, 31));
    settle(session, overviewPath, 2);
    QTRY_COMPARE(page->shown(), SalesOverviewPage::Shown::EmptySales);
    QCOMPARE(page->emptySalesText(), words);
    auto* line = page->findChild<QLabel*>(u"emptySalesText"_s);
    QVERIFY(line && line->isVisible());
    // Under the animation.
    auto* animation = page->findChild<QWidget*>(u"emptySales"_s);
    // Both positions are converted to the page's coordinates, since the two widgets may have
    // different parents. The lower edge of the animation is its own height mapped in the same way,
    // and the words have to start at or below it.
    QVERIFY(line->mapTo(page, QPoint()).y() >= animation->mapTo(page, QPoint(0, animation->height())).y());
}

// Supplies main() with the application object the widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source and not in a header. Tests defined further down
// run all the same, as the class already declares them.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"

// A server that pages: the page shown is asked for as the table moves, and the pager counts
// every order.
void TestReports::ordersByTheServerPage()
{
    Session session;
    // The "total" of 25 beside ten orders tells the page that the server does the paging. From
    // here on a move in the table sends a request with "rows" and "offset", and one reply is
    // queued for each move in turn.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(1, 10, 25)));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    PagedTable* table = page->table();
    QTRY_COMPARE(table->model()->rowCount(), 10);
    QVERIFY(page->serverPages());
    QCOMPARE(table->rangeText(), u"1–10 of 25"_s);
    QCOMPARE(table->model()->pageCount(), 3);
    const FakeServer::RecordedRequest first = session.server.requestsTo(ordersPath).first();
    QCOMPARE(first.fieldNames(), (QStringList{u"shop"_s, u"rows"_s, u"offset"_s}));
    QCOMPARE(first.field(u"rows"_s), u"10"_s);
    QCOMPARE(first.field(u"offset"_s), u"0"_s);

    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(21, 25, 25)));
    table->findChild<QToolButton*>(u"lastPageButton"_s)->click();
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 2));
    // The last of three pages starts after two full pages of ten, so the offset is 20 and five
    // orders remain.
    QCOMPARE(session.server.requestsTo(ordersPath).at(1).field(u"offset"_s), u"20"_s);
    QTRY_COMPARE(table->model()->rowCount(), 5);
    QCOMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-21"_s);
    QCOMPARE(table->rangeText(), u"21–25 of 25"_s);
    QVERIFY(cellWidget(table, 4, OrderRows::ServicesGiven));

    // A page shorter than the count said is shown as it came, and not asked for again.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(11, 13, 25)));
    table->findChild<QToolButton*>(u"previousPageButton"_s)->click();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    QVERIFY(answered(session.harness, ordersPath));
    // Opening, last page and previous page make three. A fourth would mean that the page had asked
    // again for the rows missing from the short answer.
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 3);
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(21, 25, 25)));
    table->findChild<QToolButton*>(u"nextPageButton"_s)->click();
    QTRY_COMPARE(table->model()->rowCount(), 5);

    // A larger page size asks for the page that holds the first row shown.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(16, 25, 25)));
    table->setRowsPerPage(15);
    // The first row shown was order 21, at offset 20. With 15 rows a page it falls on the second
    // page, so the offset becomes 15 and the answer holds orders 16 to 25.
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 5));
    const FakeServer::RecordedRequest larger = session.server.requestsTo(ordersPath).at(4);
    QCOMPARE(larger.field(u"rows"_s), u"15"_s);
    QCOMPARE(larger.field(u"offset"_s), u"15"_s);
    QTRY_COMPARE(table->model()->rowCount(), 10);
    QCOMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-16"_s);
    QCOMPARE(table->rangeText(), u"16–25 of 25"_s);

    // An answer overtaken by the answer to a newer request is dropped.
    FakeServer::Reply slow = FakeServer::Reply::json(ordersPage(101, 120, 25));
    slow.delayMs = 300;
    session.server.scriptOnce(ordersPath, slow);
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(1, 5, 25)));
    table->findChild<QToolButton*>(u"firstPageButton"_s)->click();
    // The slow reply has to be taken by this sixth request before the seventh is sent, as replies
    // are handed out in the order they were queued. Its ids start at 101, so it would be
    // recognised if it ever reached the table.
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 6));
    table->setRowsPerPage(5);
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 7));
    QCOMPARE(session.server.requestsTo(ordersPath).at(6).field(u"rows"_s), u"5"_s);
    QTRY_COMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-1"_s);
    QVERIFY(answered(session.harness, ordersPath));
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 7);
    // Compared a second time, after the slow reply has had its turn: the first check alone would
    // pass even if that reply replaced the rows later.
    QCOMPARE(cell(table, 0, OrderRows::OrderNo), u"ORD-1"_s);
    QCOMPARE(table->rangeText(), u"1–5 of 25"_s);
}

// A server that sends the whole history in one answer larger than the desk takes: the page says
// so in words with Retry, and stops waiting.
void TestReports::ordersTooLargeSaysSoWithRetry()
{
    Session session;
    FakeServer::Reply huge = FakeServer::Reply::json("{\"orders\":[");
    // Keeps the server from announcing the true length of the few bytes it sends. The header added
    // next claims 200 MB instead, so the page meets its limit without the test having to send that
    // much.
    huge.announceLength = false;
    huge.headers.append({"Content-Length", QByteArray::number(200LL * 1024 * 1024)});
    session.server.scriptOnce(ordersPath, huge);
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    auto* text = [&]() -> QLabel* {
        QLabel* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = page->findChild<QLabel*>(u"ordersProblemText"_s)) != nullptr; },
                              5000);
        // The label may not exist until the answer has been refused, so it is looked for again and
        // again for up to five seconds. Null means it never appeared, which the QVERIFY below
        // reports.
        return found;
    }();
    QVERIFY(text);
    QCOMPARE(text->text(), u"The orders are too many for one answer: the server sent more than 64 MB. A server that "
                           "sends them page by page shows them here."_s);
    QVERIFY(text->isVisible());
    QVERIFY(!page->area()->isVisible());

    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(orders(3)));
    page->findChild<QPushButton*>(u"ordersRetryButton"_s)->click();
    QTRY_COMPARE(page->table()->model()->rowCount(), 3);
    // The pointer found earlier is used again, so the page has to hide this label after a good
    // answer and not delete it.
    QVERIFY(!text->isVisible());
    QVERIFY(page->area()->isVisible());
    QCOMPARE(page->area()->state(), TableArea::State::Content);
}

// The export asks for every order page by page, going on from the last order written, and
// writes them all, whatever page the table shows.
void TestReports::ordersExportWalksPages()
{
    Session session;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"orders.csv"_s);
    OrdersPage* page = openOrdersToExport(session, 503, path);
    QVERIFY(page);
    PagedTable* table = page->table();
    // The export asks for 500 orders at a time, so 503 need two requests: a full page and one with
    // the last three. The replies are queued in that order.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(1, 500, 503)));
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(501, 503, 503)));
    // Set up before the click, so the signal cannot be missed if the export finishes quickly.
    QSignalSpy exported(table, &PagedTable::exported);
    table->findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QVERIFY(exported.wait(5000));
    const QList<FakeServer::RecordedRequest> requests = session.server.requestsTo(ordersPath);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(1).fieldNames(), (QStringList{u"shop"_s, u"rows"_s, u"offset"_s}));
    QCOMPARE(requests.at(1).field(u"rows"_s), u"500"_s);
    // The first page of the export is asked for by offset, the next by "after", with the id of the
    // last order received. Going on from an id keeps the place even if orders are added or removed
    // while the export runs, which would shift an offset.
    QCOMPARE(requests.at(2).fieldNames(), (QStringList{u"shop"_s, u"rows"_s, u"after"_s}));
    QCOMPARE(requests.at(2).field(u"after"_s), u"500"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The header, 503 orders and the empty text after the last line's end.
    QCOMPARE(lines.size(), 505);
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding. The rows below it carry the raw amount, 1500, and not the formatted
    // "Ksh. 1,500" of the table.
    QVERIFY(lines.at(0).startsWith("\xEF\xBB\xBF#,Order No.,"));
    QVERIFY(lines.at(1).startsWith("1,ORD-1,Wanjiru,1500,"));
    QVERIFY(lines.at(503).startsWith("503,ORD-503,"));
    QCOMPARE(toastText(session.window()), u"Saved orders.csv"_s);
    QVERIFY(!page->runningExport());
}

// Cancel stops the export at once and leaves no file; the page's answer still to come is dropped.
void TestReports::ordersExportCancelled()
{
    Session session;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"orders.csv"_s);
    OrdersPage* page = openOrdersToExport(session, 900, path);
    QVERIFY(page);
    PagedTable* table = page->table();
    FakeServer::Reply slow = FakeServer::Reply::json(ordersPage(1, 500, 900));
    slow.delayMs = 300;
    // The first page comes at once and the second 300 ms late. That leaves a moment in which 500
    // of 900 orders are written and a request is still open, which is when the test cancels. What
    // the slow page holds does not matter, as it is to be dropped.
    session.server.scriptOnce(ordersPath, FakeServer::Reply::json(ordersPage(1, 500, 900)));
    session.server.scriptOnce(ordersPath, slow);
    QSignalSpy exported(table, &PagedTable::exported);
    table->findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QVERIFY(page->runningExport());
    auto* progress = page->findChild<QProgressBar*>(u"ordersExportProgress"_s);
    QVERIFY(progress);
    // Opening the page, the first export page and the second make three requests; the third is the
    // one still waiting when Cancel is pressed.
    QVERIFY(session.server.waitForRequest(ordersPath, 3000, 3));
    QTRY_COMPARE(progress->value(), 500);
    QCOMPARE(progress->maximum(), 900);
    QCOMPARE(page->findChild<QLabel*>(u"ordersExportText"_s)->text(), u"Exporting orders: 500 of 900"_s);
    page->findChild<QPushButton*>(u"ordersExportCancel"_s)->click();
    QVERIFY(!page->runningExport());
    // The file has to be gone as soon as Cancel returns. It is checked again after the late
    // answer, which must neither create it anew nor lead to another request or to the exported
    // signal.
    QVERIFY(!QFile::exists(path));
    QVERIFY(answered(session.harness, ordersPath));
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 3);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(exported.count(), 0);
}
