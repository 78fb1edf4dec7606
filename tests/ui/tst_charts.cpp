/*
 * Opens the sales overview and sales summary pages against a scripted fake server and checks the
 * bar charts they draw, takings per day and commission owed per agent. Each test builds its own
 * session and scripts the replies by path before it opens a page, because an opened page sends its
 * requests at once. It then waits for the chart to reach a state or a text and compares captions,
 * values and tooltips with sums that can be worked out by hand from the scripted JSON. Requests
 * recorded by the server show which source the figures came from and that nothing was fetched
 * twice.
 */
#include "controls/bar_chart.h"
#include "controls/table_area.h"
#include "fake_server.h"
#include "models/east_africa_time.h"
#include "reports/sales_overview_page.h"
#include "reports/sales_summary_page.h"
#include "reports/sales_tile.h"
#include "ui_test_support.h"
#include "utils/contrast.h"

#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Lets a reply be a column of a test data table, as takingsFailed_data() uses it. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeServer::Reply)

using namespace Qt::StringLiterals;

namespace {

using uitest::Session;

const QString ordersPath = u"trevanda/android/fetch_orders_desktop.php"_s;
const QString paymentsPath = u"pellarund/fetch_verified.php"_s;
const QString overviewPath = u"android/sales_overview.php"_s;
const QString salesPath = u"trevanda/android/fetch_sales.php"_s;
const QString summaryPath = u"trevanda/android/summary.php"_s;

// The arguments are pasted in unescaped, so they must already be valid inside a JSON string. The
// amount is sent as a string here, while payment() sends a number.
QByteArray order(const QByteArray& date, const QByteArray& amount, const QByteArray& mode)
{
    return R"({"id":"1","phone":"0712000000","order":"ORD-1","agent":"Wanjiru","date":")" + date +
           R"(","status":"Done","time":30,"amount":")" + amount + R"(","store":"Westlands","mode":")" + mode +
           R"(","approve":0,"jobs":[]})";
}

// The one time given fills both the confirmation date and the date of the single payment inside
// it, so the two never disagree.
QByteArray payment(const QByteArray& confirmed, int amount)
{
    return R"({"id":1,"shop":"7","date_confirmed":")" + confirmed + R"(","details":[{"paid":")" + confirmed +
           R"(","amount":)" + QByteArray::number(amount) + R"(,"phone":"0712","name":"A","TransID":"QK1"}]})";
}

QByteArray group(const QByteArray& name, const QList<double>& commissions)
{
    QList<QByteArray> items;
    for (double commission : commissions)
        items.append(R"({"id":1,"n":1,"order":"O","amount":"10","date":"d","shop":7,"customer":"c","agent":"a",)"
                     R"("status":"s","sales":"1","client":"1","time":10,"commission":)" +
                     QByteArray::number(commission) + R"(,"start":"","end":"","given":true,"cart":[]})");
    return R"({"id":1,"name":")" + name + R"(","date":"d","summary":[)" + items.join(',') + "]}";
}

QByteArray list(const char* key, const QList<QByteArray>& items)
{
    return "{\"" + QByteArray(key) + "\":[" + items.join(',') + "]}";
}

// A month of values, zero but for the days given (1 for the first of the month).
QList<double> month(int days, const QList<QPair<int, double>>& set)
{
    QList<double> values(days, 0.0);
    // Days must lie between 1 and the length of the month, as they index the list directly: day 18
    // sets index 17. A day given twice keeps its last value.
    for (const auto& [day, value] : set)
        values[day - 1] = value;
    return values;
}

// 1 March adds up to 1500 + 500 = 2000. 18 March counts 2000, as the redo of 800 brings in
// nothing. The order of 29 February must stay out of March and is what the February check looks
// for.
const QByteArray marchOrders =
    list("orders", {order("2024-03-01 09:00:00", "1500", "After"), order("2024-03-01 11:30:00", "500", "Before"),
                    order("2024-03-18 10:00:00", "2000", "After"), order("2024-03-18 12:00:00", "800", "Redo"),
                    order("2024-02-29 10:00:00", "900", "After")});
// Paid on 18 March, this splits that day's 2000 into 1200 by M-Pesa and 800 in cash.
const QByteArray marchPayments = list("payments", {payment("2024-03-18 10:05:00", 1200)});

// The overview opened on 5 March 2024 over these answers for the takings.
SalesOverviewPage* openOverview(Session& session,
                                const FakeServer::Reply& orders = FakeServer::Reply::json(marchOrders),
                                const FakeServer::Reply& payments = FakeServer::Reply::json(marchPayments))
{
    session.server.script(ordersPath, orders);
    session.server.script(paymentsPath, payments);
    session.server.script(overviewPath, FakeServer::Reply::text("404"));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    // The page first opens on the current day, so the overview path is asked twice by the time
    // this day is loaded. Tests that count those requests rely on it.
    page->choose(QDate(2024, 3, 5));
    return page;
}

// The overview over March's takings once its chart shows the bars; null when it does not.
SalesOverviewPage* overviewWithBars(Session& session)
{
    SalesOverviewPage* page = openOverview(session);
    // Failure is handed back as null because QVERIFY leaves by a plain return, which a function
    // with a result cannot do. Callers must check the pointer before using it.
    return QTest::qWaitFor([page] { return page->takingsChart()->state() == BarChart::State::Bars; }) ? page : nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The class holds no members, so no test depends on another having run.
class TestCharts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takingsPerDay();
    void takingsByDayFromTheServer();
    void takingsFromTheOrdersFigures();
    void daysShowBeforeTheChart();
    void clickingABarChoosesTheDay();
    void monthWithoutSales_data();
    void monthWithoutSales();
    void takingsFailed_data();
    void takingsFailed();
    void commissionPerAgent();
    void noCommissionOwed();
    void toolTipReadsAndStandsClear_data();
    void toolTipReadsAndStandsClear();
};

void TestCharts::takingsPerDay()
{
    Session session;
    SalesOverviewPage* page = overviewWithBars(session);
    QVERIFY(page);
    BarChart* chart = page->takingsChart();
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 1);
    QCOMPARE(session.server.requestsTo(ordersPath).first().field(u"shop"_s), u"7"_s);
    QCOMPARE(session.server.requestsTo(paymentsPath).first().field(u"shop"_s), u"7"_s);
    QCOMPARE(chart->caption(), u"Takings in March 2024"_s);
    QCOMPARE(chart->categories().size(), 31);
    QCOMPARE(chart->categories().first(), u"1"_s);
    QCOMPARE(chart->categories().last(), u"31"_s);
    // Series 0 is cash and series 1 is M-Pesa. Cash is what remains of a day once M-Pesa is taken
    // off: 2000 - 1200 = 800 on the 18th.
    QCOMPARE(chart->values(0), month(31, {{1, 2000}, {18, 800}}));
    QCOMPARE(chart->values(1), month(31, {{18, 1200}}));
    // Categories count from zero, so index 17 is the 18th.
    QCOMPARE(chart->toolTip(17), u"18 Mar 2024\nCash: Ksh. 800\nM-Pesa: Ksh. 1,200\nTotal: Ksh. 2,000"_s);

    // Another month is drawn from the same answers.
    page->choose(QDate(2024, 2, 10));
    QCOMPARE(chart->caption(), u"Takings in February 2024"_s);
    // February 2024 has 29 days, so the 900 lands in the last entry.
    QCOMPARE(chart->values(0), month(29, {{29, 900}}));
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 1);
}

// A server that adds up the takings by day is asked for each month shown, and the orders list is
// never asked for.
void TestCharts::takingsByDayFromTheServer()
{
    Session session;
    const QString dailyPath = u"trevanda/android/daily_takings.php"_s;
    session.server.script(overviewPath, FakeServer::Reply::text("404"));
    // The queued replies are used up in order, one per request: the first for the current month on
    // opening, the second for March, the third for February.
    session.server.scriptOnce(dailyPath, FakeServer::Reply::text("404"));
    session.server.scriptOnce(dailyPath,
                              FakeServer::Reply::json(R"({"days":[{"day":"2024-03-01","takings":"2000","mpesa":"0"},)"
                                                      R"({"day":"2024-03-18","takings":"2000","mpesa":"1200.50"}]})"));
    session.server.scriptOnce(
        dailyPath, FakeServer::Reply::json(R"({"days":[{"day":"2024-02-29","takings":"900.25","mpesa":"1000"}]})"));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    // The current month's request has to arrive before another day is chosen, or the queued
    // replies would no longer match their months.
    QVERIFY(session.server.waitForRequest(dailyPath));
    QCOMPARE(session.server.requestsTo(dailyPath).first().fieldNames(), (QStringList{u"shop"_s, u"month"_s}));
    // The current month is taken in East African time, which near midnight can differ from the
    // machine's own date.
    QCOMPARE(session.server.requestsTo(dailyPath).first().field(u"month"_s),
             east_africa::today().toString(u"yyyy-MM"_s));
    BarChart* chart = page->takingsChart();
    QTRY_COMPARE(chart->state(), BarChart::State::Empty);

    page->choose(QDate(2024, 3, 5));
    // Waits up to 3000 ms for the second request to this path, so that at(1) below exists.
    QVERIFY(session.server.waitForRequest(dailyPath, 3000, 2));
    QCOMPARE(session.server.requestsTo(dailyPath).at(1).field(u"month"_s), u"2024-03"_s);
    QTRY_COMPARE(chart->state(), BarChart::State::Bars);
    QCOMPARE(chart->caption(), u"Takings in March 2024"_s);
    // 2000 taken less 1200.50 by M-Pesa leaves 799.50 in cash.
    QCOMPARE(chart->values(0), month(31, {{1, 2000}, {18, 799.5}}));
    QCOMPARE(chart->values(1), month(31, {{18, 1200.5}}));

    // M-Pesa is never more than the day took.
    page->choose(QDate(2024, 2, 10));
    QVERIFY(session.server.waitForRequest(dailyPath, 3000, 3));
    QCOMPARE(session.server.requestsTo(dailyPath).at(2).field(u"month"_s), u"2024-02"_s);
    // March's chart already had bars, so the state alone would not show that the chart has moved
    // on; 29 categories can only be February.
    QTRY_COMPARE(chart->categories().size(), 29);
    QCOMPARE(chart->state(), BarChart::State::Bars);
    QCOMPARE(chart->caption(), u"Takings in February 2024"_s);
    QCOMPARE(chart->values(0), month(29, {{29, 0}}));
    // The server reports 1000 by M-Pesa against takings of 900.25. The M-Pesa bar is cut to
    // 900.25, which leaves cash at 0 instead of below it.
    QCOMPARE(chart->values(1), month(29, {{29, 900.25}}));
    QCOMPARE(session.server.requestsTo(ordersPath).size(), 0);
    QCOMPARE(session.server.requestsTo(paymentsPath).size(), 0);
}

// From the ledger's figures of each order, a day's bars and tooltip count the cash kept and what
// M-Pesa paid of the orders, with what is still due and the redos apart.
void TestCharts::takingsFromTheOrdersFigures()
{
    Session session;
    // Builds one order's figures, all on 18 March; total is what the order costs, and change is
    // what was handed back.
    const auto figure = [](const char* total, const char* mpesa, const char* cash, const char* change,
                           const char* mode) {
        return QByteArray(R"({"id":"1","day":"2024-03-18","total":")") + total + R"(","mpesa":")" + mpesa +
               R"(","cash":")" + cash + R"(","change":")" + change + R"(","mode":")" + mode + R"("})";
    };
    // Scripted before overviewWithBars(), which opens the page. That helper still scripts the
    // orders and payments lists, so the values below also prove the source: the lists would have
    // put 2000 on 1 March.
    session.server.script(
        u"pellarund/order_figures.php"_s,
        FakeServer::Reply::json(
            list("figures", {figure("3300", "5000", "0", "1700", "After"), figure("1200", "0", "2000", "800", "After"),
                             figure("2800", "1500", "0", "0", "After"), figure("0", "0", "0", "0", "Redo")})));
    SalesOverviewPage* page = overviewWithBars(session);
    QVERIFY(page);
    BarChart* chart = page->takingsChart();
    QVERIFY(session.server.requestsTo(paymentsPath).isEmpty());
    // Cash kept is 2000 handed over less 800 change.
    QCOMPARE(chart->values(0), month(31, {{18, 1200}}));
    // The first order counts for 3300, its 5000 less 1700 change, and the third for the 1500 paid
    // so far: 4800 together.
    QCOMPARE(chart->values(1), month(31, {{18, 4800}}));
    // The third series is what is still due, 2800 - 1500 = 1300. The tooltip keeps it out of the
    // total, which is 1200 + 4800 = 6000.
    QCOMPARE(chart->values(2), month(31, {{18, 1300}}));
    QCOMPARE(chart->toolTip(17), u"18 Mar 2024\nCash: Ksh. 1,200\nM-Pesa: Ksh. 4,800\nTotal: Ksh. 6,000\n"
                                 u"Unpaid: Ksh. 1,300\n1 redo, no charge"_s);
}

void TestCharts::daysShowBeforeTheChart()
{
    Session session;
    FakeServer::Reply slow = FakeServer::Reply::json(marchOrders);
    // Holds back the orders long enough for the cards and the first of the two takings answers to
    // be seen while the chart is still waiting.
    slow.delayMs = 1500;
    session.server.script(ordersPath, slow);
    session.server.script(paymentsPath, FakeServer::Reply::json(marchPayments));
    session.server.script(
        overviewPath, FakeServer::Reply::json(list("overview", {R"({"id":1,"order":"ORD-1","name":"W",)"
                                                                R"("phone":"0712","date":"d","cart_summary":[]})"})));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    BarChart* chart = page->takingsChart();
    QCOMPARE(chart->state(), BarChart::State::Progress);
    // Compared without a wait, since the count moves on as soon as either answer is in.
    QCOMPARE(chart->progressText(), u"Loading the takings: 0 of 2 answers in"_s);
    QTRY_COMPARE(page->shown(), SalesOverviewPage::Shown::Cards);
    // The payments are in and the delayed orders are not.
    QTRY_COMPARE(chart->progressText(), u"Loading the takings: 1 of 2 answers in"_s);
    QCOMPARE(chart->state(), BarChart::State::Progress);
    // Today's month has none of the answer's sales.
    QTRY_COMPARE(chart->state(), BarChart::State::Empty);
}

void TestCharts::clickingABarChoosesTheDay()
{
    Session session;
    SalesOverviewPage* page = overviewWithBars(session);
    QVERIFY(page);
    BarChart* chart = page->takingsChart();
    // Opening the page and choosing 5 March each ask for the overview. Both requests must be in
    // before the click, so that the click's own request is the third.
    QVERIFY(session.server.waitForRequest(overviewPath, 3000, 2));
    // The bar's position depends on the layout, and a click outside the viewport would reach no
    // bar.
    QTRY_VERIFY(chart->view()->viewport()->rect().contains(chart->barCentre(17)));

    // A graphics view receives its mouse events through its viewport, so the click is sent there
    // and not to the view.
    QTest::mouseClick(chart->view()->viewport(), Qt::LeftButton, {}, chart->barCentre(17));
    QTRY_COMPARE(page->chosenDay(), east_africa::wallClock(QDate(2024, 3, 18), QTime(0, 0)));
    QCOMPARE(page->dateButton()->text(), u"18 Mar 2024"_s);
    QVERIFY(session.server.waitForRequest(overviewPath, 3000, 3));
    QCOMPARE(session.server.requestsTo(overviewPath).last().field(u"today"_s), u"20240318"_s);
    QVERIFY(page->loading());

    // The day already chosen is not fetched again: the next request is the next day chosen.
    QTest::mouseClick(chart->view()->viewport(), Qt::LeftButton, {}, chart->barCentre(17));
    QVERIFY(chart->view()->viewport()->rect().contains(chart->barCentre(0)));
    QTest::mouseClick(chart->view()->viewport(), Qt::LeftButton, {}, chart->barCentre(0));
    QVERIFY(session.server.waitForRequest(overviewPath, 3000, 4));
    QCOMPARE(session.server.requestsTo(overviewPath).at(3).field(u"today"_s), u"20240301"_s);
}

void TestCharts::monthWithoutSales_data()
{
    QTest::addColumn<QByteArray>("orders");
    // These orders fall in February and March, none in May.
    QTest::newRow("no orders that month") << marchOrders;
    // A body of 404 counts as an answer with no orders and ends in the empty state, unlike the
    // failures in takingsFailed().
    QTest::newRow("no orders at all") << QByteArray("404");
}

void TestCharts::monthWithoutSales()
{
    QFETCH(QByteArray, orders);
    Session session;
    SalesOverviewPage* page = openOverview(session, FakeServer::Reply::json(orders), FakeServer::Reply::text("404"));
    page->choose(QDate(2024, 5, 20));
    BarChart* chart = page->takingsChart();
    QTRY_COMPARE(chart->state(), BarChart::State::Empty);
    QCOMPARE(chart->emptyText(), u"No sales in May 2024"_s);
    QCOMPARE(chart->caption(), u"Takings in May 2024"_s);
}

void TestCharts::takingsFailed_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    // The order is an object with none of its fields, so the JSON parses but the order cannot be
    // read.
    QTest::newRow("unreadable order") << FakeServer::Reply::json(R"({"orders":[{}]})");
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset);
}

void TestCharts::takingsFailed()
{
    QFETCH(FakeServer::Reply, reply);
    Session session;
    SalesOverviewPage* page = openOverview(session, reply);
    BarChart* chart = page->takingsChart();
    // A failed load stays in the Progress state and shows this message there, so the state alone
    // does not tell failing from loading. The wait is therefore on the text.
    QTRY_COMPARE(chart->progressText(), u"The takings could not be loaded."_s);
    QCOMPARE(chart->state(), BarChart::State::Progress);
}

void TestCharts::commissionPerAgent()
{
    Session session;
    // Wanjiru comes in two groups, which must be merged into one bar: 10 + 2.5 + 0.25 = 12.75.
    session.server.script(
        summaryPath, FakeServer::Reply::json(list("analysis", {group("Wanjiru", {10, 2.5}), group("Otieno", {40}),
                                                               group("Amina", {1234.5}), group("Wanjiru", {0.25})})));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    BarChart* chart = page->commissionChart();
    QTRY_COMPARE(chart->state(), BarChart::State::Bars);
    QCOMPARE(chart->caption(), u"Commission owed per agent"_s);
    // Sorted by amount, largest first, and not by the order of the answer. That the names also run
    // alphabetically here is a coincidence of the data.
    QCOMPARE(chart->categories(), (QStringList{u"Amina"_s, u"Otieno"_s, u"Wanjiru"_s}));
    QCOMPARE(chart->values(0), (QList<double>{1234.5, 40, 12.75}));
    QCOMPARE(chart->toolTip(0), u"Amina: Ksh. 1,234.50"_s);
    QCOMPARE(chart->toolTip(2), u"Wanjiru: Ksh. 12.75"_s);
    // Largest at the top.
    QTRY_VERIFY(chart->view()->viewport()->rect().contains(chart->barCentre(2)));
    // Vertical positions grow downwards, so the larger commission has the smaller y.
    QTRY_VERIFY(chart->barCentre(0).y() < chart->barCentre(1).y());
    QVERIFY(chart->barCentre(1).y() < chart->barCentre(2).y());
    // Above the tiles.
    QTRY_VERIFY(chart->mapTo(page, QPoint(0, chart->height())).y() <= page->todayTile()->mapTo(page, QPoint()).y());
}

void TestCharts::noCommissionOwed()
{
    Session session;
    // Covers both ways of owing nothing: an item with a commission of zero and an agent with no
    // items at all.
    session.server.script(summaryPath,
                          FakeServer::Reply::json(list("analysis", {group("Wanjiru", {0}), group("Otieno", {})})));
    auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
    BarChart* chart = page->commissionChart();
    // Once the table has its content the answer has been taken in, so the empty chart below is a
    // result of that answer.
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(chart->state(), BarChart::State::Empty);
    QCOMPARE(chart->emptyText(), u"No commission is owed today."_s);
}

void TestCharts::toolTipReadsAndStandsClear_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("takings");
    // Two themes by two charts give four rows.
    for (bool dark : {true, false}) {
        QTest::newRow(dark ? "dark, takings per day" : "light, takings per day") << dark << true;
        QTest::newRow(dark ? "dark, commission per agent" : "light, commission per agent") << dark << false;
    }
}

// The tooltip of a bar stays while the pointer rests on it, reads at 4.5:1 or more in both themes
// and stands beside the bar's end, not on it.
void TestCharts::toolTipReadsAndStandsClear()
{
    QFETCH(bool, dark);
    QFETCH(bool, takings);
    Session session;
    // Set before the page is created, so that the chart and its tooltip are built under the theme
    // being tested.
    session.context().appState.setDarkMode(dark);
    BarChart* chart = nullptr;
    int category = 0;
    if (takings) {
        SalesOverviewPage* page = overviewWithBars(session);
        QVERIFY(page);
        chart = page->takingsChart();
        // 18 March has both cash and M-Pesa. In the other chart, category 0 is Amina, the largest
        // commission and so the longest bar.
        category = 17;
    } else {
        session.server.script(
            summaryPath, FakeServer::Reply::json(list(
                             "analysis", {group("Wanjiru", {10}), group("Amina", {1234.5}), group("Otieno", {40})})));
        auto* page = session.open(new SalesSummaryPage(session.context(), session.user));
        chart = page->commissionChart();
        QTRY_COMPARE(chart->state(), BarChart::State::Bars);
    }
    QTRY_VERIFY(chart->view()->viewport()->rect().contains(chart->barCentre(category)));
    // Called directly, so the test does not depend on where the real pointer is.
    chart->showToolTipFor(category);
    QLabel* tip = chart->toolTipLabel();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), chart->toolTip(category));
    // Still there later: nothing hides it but the pointer leaving the bar.
    QTest::qWait(1500);
    QVERIFY(tip->isVisible());
    QVERIFY(chart->view()->rect().contains(tip->geometry()));
    QVERIFY2(!tip->geometry().contains(chart->barCentre(category)), "the tooltip covers its bar");

    const QImage shot = tip->grab().toImage();
    // One pixel near the top edge, halfway across, stands for the background. The text colour
    // comes from the palette, because drawn letters have blended edges.
    const QRgb box = shot.pixel(shot.width() / 2, 3);
    const QColor text = tip->palette().color(QPalette::WindowText);
    // The alpha bits are forced to full so that two opaque colours are compared: 0x80202020 would
    // become 0xFF202020.
    const double contrast = contrastRatio(text.rgba(), box | 0xFF000000);
    QVERIFY2(contrast >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(text.name(), QColor(box).name()).arg(contrast)));

    // Nor does any bar's tooltip cover the legend, the tallest bar's neither.
    if (const QRect key = chart->legendRect(); !key.isEmpty()) {
        for (int each = 0; each < chart->categories().size(); ++each) {
            chart->showToolTipFor(each);
            QVERIFY2(!tip->geometry().intersects(key),
                     qPrintable(u"the tooltip of bar %1 covers the legend"_s.arg(each)));
        }
    }

    // No category has the index -1, and passing it hides the tooltip.
    chart->showToolTipFor(-1);
    QVERIFY(!tip->isVisible());
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
