#include "api/endpoints.h"
#include "api/kept_answers.h"
#include "api/outbox.h"
#include "auth/user_state.h"
#include "controls/clock_time_picker.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/phone_input.h"
#include "controls/snackbar.h"
#include "controls/table_area.h"
#include "desk/cart_page.h"
#include "desk/catalogue_page.h"
#include "desk/client_intake.h"
#include "desk/waiting_orders_page.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "utils/theme.h"
#include "widgets/outbox_status.h"
#include "widgets/receipt_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

using namespace uitest;

Q_DECLARE_METATYPE(FakeServer::Reply)

namespace {

const QString orderPath = QStringLiteral("trevanda/complete_order.php");
const QString verifyPath = QStringLiteral("pellarund/verify_payment.php");
const QString savedToast =
    QStringLiteral("The server cannot be reached: the order is saved and will be sent when the server is back");

// The answers the intake needs before its order: one store, one agent. The catalogue gets no
// answer, so that only the requests a test makes wake the queue.
void scriptIntake(FakeServer& server)
{
    // Paths without a script of their own answer 404. That is still an answer, and any answer
    // wakes the queue, which is why the catalogue path is given a reset instead.
    server.setDefaultReply(FakeServer::Reply::text("404"));
    server.script("trevanda/fetch_services.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    server.script("trevanda/fetch_shops.php",
                  FakeServer::Reply::json(R"({"shops":[{"id":"3","n":1,"name":"Westlands","date":"2024-01-01",)"
                                          R"("location":"Nairobi","lat":"-1.2","lng":"36.8"}]})"));
    // "Jane Wanjiru" is matched by both texts the tests type, "Ja" and "wAnJ".
    server.script("trevanda/search_employees.php",
                  FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                                          R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})"));
}

const QByteArray twoServices =
    R"({"services":[{"id":"1","name":"Haircut","date":"2024-05-01","shop":"7","hours":"1","minutes":"0",)"
    R"("amount":"1500","image":null,"isChecked":false,"commision":"10"},)"
    R"({"id":"2","name":"Shave","date":"2024-05-01","shop":"7","hours":"0","minutes":"30",)"
    R"("amount":"250","image":null,"isChecked":false,"commision":"5"}]})";

// Of the home page on top.
CataloguePage* catalogue(AppHarness& harness)
{
    return harness.top()->findChild<CataloguePage*>();
}

OutboxStatus* homeStatus(AppHarness& harness)
{
    return harness.top()->findChild<OutboxStatus*>();
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void serverAwayQueuesTheOrder();
    void nextClientServedWhileTheServerIsAway();
    void serverBackSendsItAndTheBadgeClears();
    void anyAnswerSendsAtOnce();
    void intakeClosedWhileItsOrderIsOut();
    void refusalNeedsAttention();
    void restartResumesTheQueue();
    void anotherShopNeverSendsIt();
    void codeIsVerifiedBehindItsOrder();
    void cashWaitsWithItsOrder_data();
    void cashWaitsWithItsOrder();
    void waitingPageSendsAndDiscards();
    void logOutSaysHowManyWait();
    void keptCatalogueShownOffline();
    void retryWithoutAKeptCatalogue();
    void idleDeskNoticesTheServerIsBack();
    void recordedOrdersAreNamedWithTheirReceipts();
    void waitingOrderHasAProvisionalReceipt();
    void sendNowSaysWhatCameOfIt();
    void wholeAgentListKeptForTheOfflineSearch();

private:
    void start(const QString& shop = QStringLiteral("7"));
    // A fresh cart of one service with its intake filled in; null when a step did not come.
    ClientIntake* fillIntake(const QString& phone, const QString& agentText);
    // Fills the intake of a fresh cart and presses "Complete Order".
    void pressCompleteOrder(const QString& code = QString());
    // Presses "Complete Order" while the server is away: the order is queued.
    QString queueOneOrder(const QString& code = QString());
    // Opens Waiting Orders and waits for the first order's buttons; null when they do not come.
    WaitingOrdersPage* openWaitingOrders();
    Outbox& outbox() { return m_harness->window()->context().outbox; }

    // Declared before the harness so that, should cleanup() not run, the server is still destroyed
    // last.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
};

void TestOutbox::init()
{
    // Test mode moves the standard paths to separate test locations. It has to be set before the
    // harness is built, or files under those paths could be looked for among the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    m_server = std::make_unique<FakeServer>();
    scriptIntake(*m_server);
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
}

void TestOutbox::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

void TestOutbox::start(const QString& shop)
{
    // The session is saved before the window starts, so that the application opens on home as a
    // signed-in user. A failed check leaves only this helper, and the calling test runs on.
    m_harness->saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), shop);
    m_harness->start();
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
}

ClientIntake* TestOutbox::fillIntake(const QString& phone, const QString& agentText)
{
    m_harness->appState.addToCart(haircutService(QStringLiteral("1500")));
    auto* home = qobject_cast<HomePage*>(m_harness->top());
    if (!home)
        return nullptr;
    auto* cart = new CartPage(m_harness->window()->context(), home->user());
    m_harness->window()->pages().push(cart);
    ClientIntake* form = cart->form();
    QTest::keyClicks(form->phoneInput()->lineEdit(), phone);
    form->setArrivalTime(QTime(13, 7));
    if (!QTest::qWaitFor([form] { return form->findChild<QPushButton*>(QStringLiteral("storeLine")) != nullptr; }))
        return nullptr;
    form->findChild<QPushButton*>(QStringLiteral("storeChooserTitle"))->click();
    form->findChild<QPushButton*>(QStringLiteral("storeLine"))->click();
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("agentSearchField")), agentText);
    if (!QTest::qWaitFor([form] { return form->findChild<QWidget*>(QStringLiteral("agentMatch")) != nullptr; }))
        return nullptr;
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("agentMatch")), Qt::LeftButton, {}, QPoint(20, 20));
    return form;
}

void TestOutbox::pressCompleteOrder(const QString& code)
{
    ClientIntake* form = fillIntake(QStringLiteral("712345678"), QStringLiteral("Ja"));
    QVERIFY(form);
    if (!code.isEmpty())
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField")), code);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
}

// Scripts a reset for the order path, presses the button and returns the ref of the request sent.
// The reset script stays in force afterwards, so retries also fail until the test scripts
// something else.
QString TestOutbox::queueOneOrder(const QString& code)
{
    m_server->script(orderPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    // waitForRequest() is given a total, not a number of new requests. With 0 orders sent so far
    // it waits for the first, with 2 for the third, so an older request cannot satisfy it.
    const int before = int(m_server->requestsTo(orderPath).size());
    pressCompleteOrder(code);
    // The Qt Test macros leave the function with a plain return on failure, which does not compile
    // in one that returns a QString. The lambdas give them a void function to leave.
    [&] { QVERIFY(m_server->waitForRequest(orderPath, 3000, before + 1)); }();
    [&] { QTRY_COMPARE(toastText(m_harness->window()), savedToast); }();
    return m_server->requestsTo(orderPath).last().field(QStringLiteral("ref"));
}

WaitingOrdersPage* TestOutbox::openWaitingOrders()
{
    m_harness->window()->context().navigator.waitingOrders();
    if (!QTest::qWaitFor([this] { return m_harness->topName() == u"waitingOrdersPage"; }))
        return nullptr;
    auto* page = qobject_cast<WaitingOrdersPage*>(m_harness->top());
    if (!page ||
        !QTest::qWaitFor([page] { return tableCellWidget(page->table(), 0, WaitingOrderRows::Actions) != nullptr; }))
        return nullptr;
    return page;
}

// No answer: the order is kept, the desk is ready for the next client, and the bar says so.
void TestOutbox::serverAwayQueuesTheOrder()
{
    start();
    const QString ref = queueOneOrder();
    // Blue marks a notice: the order is kept, unlike the red toast of a refusal.
    QCOMPARE(toastColour(m_harness->window()), argb(palette::blue));
    QVERIFY(m_harness->appState.cart().isEmpty());
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    const QList<QueuedOrder> kept = outbox().orders();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().ref, ref);
    // Compared as int, so that a mismatch can be reported as two numbers.
    QCOMPARE(int(kept.first().state), int(QueuedOrder::State::Queued));
    QCOMPARE(kept.first().field(u"phone"), QStringLiteral("+254712345678"));
    OutboxStatus* status = homeStatus(*m_harness);
    QTRY_VERIFY(status->badge()->isVisible());
    QCOMPARE(status->badge()->text(), QStringLiteral("1 order waiting"));
    QVERIFY(status->indicator()->isVisible());
    QCOMPARE(status->indicatorText()->text(), QStringLiteral("Server not answering"));
}

// With the server away the intake still has its stores and agents, those the server named last,
// and the press queues the order at once: nothing waits on a send that cannot be answered.
void TestOutbox::nextClientServedWhileTheServerIsAway()
{
    start();
    queueOneOrder();
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    m_server->script("trevanda/fetch_shops.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    m_server->script("trevanda/search_employees.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    const int searchesBefore = int(m_server->requestsTo(QStringLiteral("trevanda/search_employees.php")).size());

    // Matched as the server matches: any case, anywhere in the name.
    ClientIntake* form = fillIntake(QStringLiteral("798765432"), QStringLiteral("wAnJ"));
    QVERIFY(form);
    QCOMPARE(form->chosenStoreName(), QStringLiteral("Westlands"));
    QCOMPARE(form->chosenAgentId(), QStringLiteral("9"));
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/search_employees.php"), 3000, searchesBefore + 4));
    QTRY_VERIFY(m_harness->appState.serverAway());

    const int sendsBefore = int(m_server->requestsTo(orderPath).size());
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    // Done within the press: no loading dialog, the cart already empty.
    QVERIFY(m_harness->appState.cart().isEmpty());
    QVERIFY(!loadingDialogOpen(m_harness->window()));
    QCOMPARE(toastText(m_harness->window()), savedToast);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    const QList<QueuedOrder> kept = outbox().orders();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.last().field(u"phone"), QStringLiteral("+254798765432"));
    QCOMPARE(kept.last().field(u"id"), QStringLiteral("9"));
    QCOMPARE(kept.last().field(u"store"), QStringLiteral("Westlands"));

    // The server back: both go, once each.
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    outbox().retryDue();
    QTRY_VERIFY(outbox().orders().isEmpty());
    QSet<QString> refs;
    for (const auto& request : m_server->requestsTo(orderPath).mid(sendsBefore))
        refs.insert(request.field(QStringLiteral("ref")));
    QVERIFY(refs.contains(kept.first().ref) && refs.contains(kept.last().ref));
}

// Retried after 1 s, 2 s, 4 s...; once the server records it the journal lets it go.
void TestOutbox::serverBackSendsItAndTheBadgeClears()
{
    start();
    const QString ref = queueOneOrder();
    const QList<QPair<QString, QString>> firstFields = m_server->requestsTo(orderPath).last().fields;
    QTRY_COMPARE(outbox().nextRetryMs(), 1000);
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, 2));
    QTRY_COMPARE(outbox().nextRetryMs(), 2000);
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, 3));
    QTRY_COMPARE(outbox().nextRetryMs(), 4000);
    QCOMPARE(outbox().orders().first().attempts, 3);
    for (int pause : {8000, 16000, 32000, 60000, 60000}) {
        outbox().retryDue();
        QTRY_COMPARE(outbox().nextRetryMs(), pause);
    }

    m_server->script(orderPath, FakeServer::Reply::text("201"));
    // The catalogue, asked again once the server is back, answers too.
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    const int before = int(m_server->requestsTo(orderPath).size());
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, before + 1));
    // The same order, field for field: the server records it once.
    QCOMPARE(m_server->requestsTo(orderPath).last().fields, firstFields);
    QCOMPARE(m_server->requestsTo(orderPath).last().field(QStringLiteral("ref")), ref);
    QTRY_VERIFY(outbox().orders().isEmpty());
    OutboxStatus* status = homeStatus(*m_harness);
    // What stays is the way to its receipt, until it is dismissed.
    QTRY_COMPARE(status->badge()->text(), QStringLiteral("1 order recorded"));
    QTRY_VERIFY(!status->indicator()->isVisible());
    QCOMPARE(outbox().nextRetryMs(), 0);
    outbox().dismissRecorded(ref);
    QTRY_VERIFY(!status->badge()->isVisible());
}

// An answer to any request says the server is back: the queue goes at once, not after its pause.
void TestOutbox::anyAnswerSendsAtOnce()
{
    start();
    queueOneOrder();
    QTRY_COMPARE(outbox().nextRetryMs(), 1000);
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, 2));
    // The pause has to be longer than the wait further down. With 2000 ms to go and only 1500 ms
    // allowed for the third send, the retry timer cannot be what sends it; after the first
    // failure, with 1000 ms, it could.
    QTRY_COMPARE(outbox().nextRetryMs(), 2000);
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    // The shop list has a proper answer from scriptIntake(). The callback does nothing, because
    // the answer's arrival is all that matters.
    m_harness->api->send(endpoints::fetchShops(QStringLiteral("7")), nullptr, [](const Answer&) {});
    QVERIFY(m_server->waitForRequest(orderPath, 1500, 3));
    QTRY_VERIFY(outbox().orders().isEmpty());
}

// The cart page goes while its order is on the way: the loading dialog goes with it, and the
// order is still recorded, once.
void TestOutbox::intakeClosedWhileItsOrderIsOut()
{
    start();
    FakeServer::Reply late = FakeServer::Reply::text("201");
    // One second in which the order is out and unanswered, long enough to close the page under it.
    late.delayMs = 1000;
    m_server->script(orderPath, late);
    pressCompleteOrder();
    QWidget* window = m_harness->window();
    QVERIFY(loadingDialogOpen(window));
    QVERIFY(m_server->waitForRequest(orderPath));
    // The order is in the outbox before any answer has come, so closing the page cannot lose it.
    QCOMPARE(outbox().orders().size(), 1);
    auto* cart = qobject_cast<CartPage*>(m_harness->top());
    QVERIFY(cart);
    m_harness->window()->pages().popPage(cart);
    // The window is asked, not the cart page, which may be gone by now.
    QTRY_VERIFY(!loadingDialogOpen(window));
    QTRY_VERIFY(outbox().orders().isEmpty());
    QCOMPARE(m_server->requestsTo(orderPath).size(), 1);
}

// A refusal is kept for a person to decide, shown on the waiting-orders page with its reason.
void TestOutbox::refusalNeedsAttention()
{
    start();
    queueOneOrder();
    m_server->script(orderPath, FakeServer::Reply::text("403"));
    QTRY_COMPARE(outbox().nextRetryMs(), 1000);
    outbox().retryDue();
    QTRY_COMPARE(
        toastText(m_harness->window()),
        QStringLiteral("A waiting order was refused: Customer already exists. It is kept under Waiting Orders."));
    QCOMPARE(toastColour(m_harness->window()), argb(palette::red));
    QCOMPARE(outbox().orders().size(), 1);
    QCOMPARE(int(outbox().orders().first().state), int(QueuedOrder::State::NeedsAttention));
    QCOMPARE(outbox().nextRetryMs(), 0);

    QTest::mouseClick(homeStatus(*m_harness)->badge(), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("waitingOrdersPage"));
    auto* page = qobject_cast<WaitingOrdersPage*>(m_harness->top());
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    PagedTable* table = page->table();
    QCOMPARE(tableCellText(table, 0, WaitingOrderRows::Phone), QStringLiteral("+254712345678"));
    QCOMPARE(tableCellText(table, 0, WaitingOrderRows::Services), QStringLiteral("Haircut"));
    QCOMPARE(tableCellText(table, 0, WaitingOrderRows::Total), QStringLiteral("Ksh. 1,500"));
    QCOMPARE(tableCellText(table, 0, WaitingOrderRows::State), QStringLiteral("Needs attention"));
    QCOMPARE(tableCellText(table, 0, WaitingOrderRows::LastError), QStringLiteral("Customer already exists"));
}

// Orders survive the application: the next start with the same session sends them.
void TestOutbox::restartResumesTheQueue()
{
    start();
    const QString ref = queueOneOrder();
    // The window goes before the API client it uses. The session stays saved in the harness, so
    // the start below needs no new sign-in.
    m_harness->app.reset();
    m_harness->api.reset();

    // Scripted before the start, because the resumed queue sends by itself: no retryDue() is
    // called here.
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    const int before = int(m_server->requestsTo(orderPath).size());
    m_harness->start();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, before + 1));
    QCOMPARE(m_server->requestsTo(orderPath).last().field(QStringLiteral("ref")), ref);
    QTRY_VERIFY(outbox().orders().isEmpty());
    QTRY_COMPARE(m_harness->appState.waitingOrders(), 0);
}

// An order is the shop's that took it: another shop's session neither sends nor shows it.
void TestOutbox::anotherShopNeverSendsIt()
{
    start();
    const QString ref = queueOneOrder();
    m_harness->app.reset();
    m_harness->api.reset();

    m_server->script(orderPath, FakeServer::Reply::text("201"));
    // Forgets the first send made for shop 7, so that any order request seen from here on was made
    // by a later session.
    m_server->clearRequests();
    m_harness->saveSession(QStringLiteral("Baraka"), QStringLiteral("FrontOffice"), QStringLiteral("8"));
    m_harness->start();
    // The catalogue request shows that shop 8's session is up and talking to the server. Only then
    // does the absence of an order request say something.
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/fetch_services.php")));
    outbox().retryDue();
    QVERIFY(!m_server->waitForRequest(orderPath, 1500));
    QCOMPARE(m_harness->appState.waitingOrders(), 0);
    QVERIFY(outbox().orders().isEmpty());
    // orders() gives those of the signed-in shop alone, while waitingFor() counts for the shop it
    // is given. Here the first is empty and the second is 1: the order is hidden from shop 8, not
    // lost.
    QCOMPARE(outbox().waitingFor(QStringLiteral("7")), 1);
    QVERIFY(!homeStatus(*m_harness)->badge()->isVisible());
    // Its own shop's session sends it.
    m_harness->app.reset();
    m_harness->api.reset();
    m_harness->saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), QStringLiteral("7"));
    m_harness->start();
    QVERIFY(m_server->waitForRequest(orderPath));
    QCOMPARE(m_server->requestsTo(orderPath).first().field(QStringLiteral("shop")), QStringLiteral("7"));
    QCOMPARE(m_server->requestsTo(orderPath).first().field(QStringLiteral("ref")), ref);
}

// Cash typed at the intake stays with its order in the outbox, whichever way it came to wait
// there: the order got no answer (the cash is not sent ahead of it), the order was answered but
// the desk's own recording of the cash got none, or the screen recording it went before the server
// decided. Through a restart of the desk the cash is still with its order, and it is recorded once
// the order is, sent again after no answer with the same key so that the server records it once;
// the order itself is not sent again for its cash.
void TestOutbox::cashWaitsWithItsOrder_data()
{
    QTest::addColumn<FakeServer::Reply>("orderAnswer");
    QTest::addColumn<FakeServer::Reply>("cashAnswer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("screenGoes");
    QTest::newRow("order unanswered")
        << FakeServer::Reply::failing(FakeServer::Fault::Reset) << FakeServer::Reply::failing(FakeServer::Fault::Reset)
        << QStringLiteral("The server cannot be reached: the order is saved with its cash of KES 2,000, and both "
                          "are recorded when the server is back")
        << false;
    QTest::newRow("cash unanswered") << FakeServer::Reply::text("201")
                                     << FakeServer::Reply::failing(FakeServer::Fault::Reset)
                                     << QStringLiteral("The order is recorded; its cash is recorded as soon as the "
                                                       "server answers (the payment server did not answer)")
                                     << false;
    QTest::newRow("screen gone while the cash is out")
        << FakeServer::Reply::text("201") << FakeServer::Reply::failing(FakeServer::Fault::Hang) << QString() << true;
}

void TestOutbox::cashWaitsWithItsOrder()
{
    QFETCH(FakeServer::Reply, orderAnswer);
    QFETCH(FakeServer::Reply, cashAnswer);
    QFETCH(QString, toast);
    QFETCH(bool, screenGoes);
    const bool orderAnswered = orderAnswer.fault == FakeServer::Fault::None;
    const QString cashPath = QStringLiteral("pellarund/record_cash.php");
    start();
    m_server->script(orderPath, orderAnswer);
    m_server->script(cashPath, cashAnswer);
    ClientIntake* form = fillIntake(QStringLiteral("712345678"), QStringLiteral("Ja"));
    QVERIFY(form);
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("orderCashField")), QStringLiteral("2000"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(orderAnswered ? cashPath : orderPath));
    const QString ref = m_server->requestsTo(orderPath).last().field(QStringLiteral("ref"));
    if (screenGoes) {
        QVERIFY(outbox().orders().isEmpty());
        auto* cart = qobject_cast<CartPage*>(m_harness->top());
        QVERIFY(cart);
        m_harness->window()->pages().popPage(cart);
    } else {
        QTRY_COMPARE(toastText(m_harness->window()), toast);
    }
    QTRY_COMPARE(outbox().orders().size(), 1);
    const QueuedOrder kept = outbox().orders().first();
    QCOMPARE(int(kept.step), int(orderAnswered ? QueuedOrder::Step::Cash : QueuedOrder::Step::Order));
    QCOMPARE(kept.cash, std::optional<QString>(QStringLiteral("2000.0")));
    QVERIFY(!QUuid::fromString(kept.cashKey).isNull());
    if (!orderAnswered)
        QCOMPARE(m_server->requestsTo(cashPath).size(), 0);

    // The desk closes and opens again: the cash is still with its order.
    m_harness->app.reset();
    m_harness->api.reset();
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    m_server->script(cashPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    const int cashTries = int(m_server->requestsTo(cashPath).size());
    m_harness->start();
    QVERIFY(m_server->waitForRequest(cashPath, 3000, cashTries + 1));
    QTRY_COMPARE(int(outbox().orders().value(0).step), int(QueuedOrder::Step::Cash));
    QTRY_VERIFY(outbox().nextRetryMs() > 0);
    const qsizetype ordersSent = m_server->requestsTo(orderPath).size();
    m_server->script(cashPath,
                     FakeServer::Reply::json(R"({"amount":"2000.00","change":"500.00","code":201,"due":"0.00",)"
                                             R"("paid":"1500.00","ref":"r","state":"paid","total":"1500.00"})"));
    const int cashRetries = int(m_server->requestsTo(cashPath).size());
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(cashPath, 3000, cashRetries + 1));
    QTRY_VERIFY(outbox().orders().isEmpty());
    QVERIFY(!outbox().journal().find(ref));
    // The order itself was not sent again for its cash.
    QCOMPARE(m_server->requestsTo(orderPath).size(), ordersSent);
    if (orderAnswered)
        QCOMPARE(m_server->requestsTo(orderPath).size(), 1);
    for (const auto& sent : m_server->requestsTo(cashPath)) {
        QCOMPARE(sent.fields,
                 (QList<QPair<QString, QString>>{
                     {"shop", "7"}, {"ref", ref}, {"received", "2000.0"}, {"agent", "42"}, {"key", kept.cashKey}}));
    }
}

// A code given with a queued order is verified once the order is recorded, with its reference.
void TestOutbox::codeIsVerifiedBehindItsOrder()
{
    start();
    // Scripted before the order is taken, so that the code cannot be verified by accident on the
    // first try.
    m_server->script(verifyPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    const QString ref = queueOneOrder(QStringLiteral("QWE123RTY9"));
    QCOMPARE(m_server->requestsTo(verifyPath).size(), 0);
    QCOMPARE(outbox().orders().first().mpesaCode, std::optional<QString>(QStringLiteral("QWE123RTY9")));

    // Recorded, but the payment server does not answer: the code waits, the order is not sent again.
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(verifyPath));
    // The entry stays in the outbox but has moved on to its second step, so later retries send the
    // code and leave the recorded order alone.
    QTRY_COMPARE(int(outbox().orders().first().step), int(QueuedOrder::Step::Verify));
    QTRY_VERIFY(outbox().nextRetryMs() > 0);
    m_server->script(verifyPath, FakeServer::Reply::text("201"));
    outbox().retryDue();
    QVERIFY(m_server->waitForRequest(verifyPath, 3000, 2));
    QTRY_VERIFY(outbox().orders().isEmpty());
    // However often the network layer sent it again after a reset, it is the one order.
    for (const auto& sent : m_server->requestsTo(orderPath))
        QCOMPARE(sent.field(QStringLiteral("ref")), ref);
    const auto verification = m_server->requestsTo(verifyPath).last();
    // The ref is the order's own, which ties the payment to it. The list comparison also fixes the
    // order of the fields.
    QCOMPARE(verification.fields, (QList<QPair<QString, QString>>{
                                      {"shop", "7"}, {"mpesa_rid", "QWE123RTY9"}, {"agent", "42"}, {"ref", ref}}));
    const auto all = m_server->requests();
    // Walks all requests in the order they arrived, keeping the last order send and the first
    // verification. With orders at 5 and 6 and verifications at 7 and 8 this compares 6 with 7; a
    // single order sent after a verification would fail it.
    qsizetype lastOrder = -1;
    qsizetype firstVerify = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i).path == orderPath)
            lastOrder = i;
        if (all.at(i).path == verifyPath && firstVerify < 0)
            firstVerify = i;
    }
    QVERIFY(lastOrder < firstVerify);
}

// "Send now" sends at once; "Discard" asks first, then offers to undo it for a few seconds, keeping
// the order back meanwhile, and forgets the order when the notice goes.
void TestOutbox::waitingPageSendsAndDiscards()
{
    start();
    queueOneOrder();
    WaitingOrdersPage* page = openWaitingOrders();
    QVERIFY(page);
    QTRY_COMPARE(tableCellText(page->table(), 0, WaitingOrderRows::State), QStringLiteral("Queued"));
    QTRY_VERIFY(tableCellText(page->table(), 0, WaitingOrderRows::LastError).startsWith("No answer from the server"));

    auto* send = qobject_cast<QPushButton*>(
        tableCellWidget(page->table(), 0, WaitingOrderRows::Actions)->findChild<QPushButton*>("sendNowButton"));
    send->click();
    QVERIFY(m_server->waitForRequest(orderPath, 3000, 2));

    const QString ref = outbox().orders().first().ref;
    const auto discard = [&] {
        QTRY_VERIFY(tableCellWidget(page->table(), 0, WaitingOrderRows::Actions));
        tableCellWidget(page->table(), 0, WaitingOrderRows::Actions)
            ->findChild<QPushButton*>("discardOrderButton")
            ->click();
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_harness->window()->findChild<ConfirmDialog*>("discardOrderDialog")) != nullptr);
        QTRY_VERIFY(!dialog->isEntering());
        QCOMPARE(outbox().orders().size(), 1);
        Q_EMIT dialog->confirmed();
        QTRY_COMPARE(uitest::snackbarText(m_harness->window()), QStringLiteral("Order discarded"));
    };
    // Undone: the order stays, and is sent again as before.
    discard();
    QCOMPARE(outbox().orders().size(), 1);
    QVERIFY(outbox().isHeld(ref));
    auto* undo = m_harness->window()->findChild<QPushButton*>("snackbarAction");
    QVERIFY(undo);
    QCOMPARE(undo->text(), QStringLiteral("UNDO"));
    undo->click();
    QTRY_VERIFY(!m_harness->window()->findChild<QWidget*>("snackbar"));
    QVERIFY(!outbox().isHeld(ref));
    QCOMPARE(outbox().orders().size(), 1);
    // Not undone: the order goes with the notice (here another notice takes its place).
    discard();
    QVERIFY(outbox().isHeld(ref));
    showSnackbar(page, QStringLiteral("Something else"), u"blue");
    QTRY_VERIFY(outbox().orders().isEmpty());
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
}

// Logging out says how many orders wait, and keeps them.
void TestOutbox::logOutSaysHowManyWait()
{
    start();
    queueOneOrder();
    auto* home = qobject_cast<HomePage*>(m_harness->top());
    QVERIFY(home);
    // Raised on the drawer directly, which spares the test from opening it and finding the entry.
    Q_EMIT home->drawer()->logOutRequested();
    ConfirmDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_harness->window()->findChild<ConfirmDialog*>("logOutWaitingDialog")) != nullptr);
    QCOMPARE(dialog->findChild<QLabel*>("logOutWaitingNote")->text(),
             QStringLiteral("They stay on this computer and are sent once you sign in again."));
    QVERIFY(dialog->findChildren<QLabel*>().size() > 0);
    bool titled = false;
    // The title is looked for among all labels by its text. The wording is also checked for one
    // order: "1 order is", not a plural.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("1 order is still waiting to be sent");
    QVERIFY(titled);
    QTRY_VERIFY(!dialog->isEntering());
    Q_EMIT dialog->confirmed();
    QTRY_VERIFY(m_harness->topName() != QStringLiteral("homePage"));
    QVERIFY(!UserState(*m_harness->preferences).getUser());
    // No user is signed in any more, yet the count for shop 7 can still be read and the order is
    // still there.
    QCOMPARE(outbox().waitingFor(QStringLiteral("7")), 1);
}

// The last catalogue the server gave is shown when it does not answer, saying so and since when.
void TestOutbox::keptCatalogueShownOffline()
{
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    start();
    QTRY_COMPARE(catalogue(*m_harness)->showing(), CataloguePage::Showing::Grid);
    QVERIFY(!catalogue(*m_harness)->offline());
    m_harness->app.reset();
    m_harness->api.reset();

    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    start();
    CataloguePage* view = catalogue(*m_harness);
    QTRY_VERIFY(view->offline());
    QCOMPARE(view->showing(), CataloguePage::Showing::Grid);
    QCOMPARE(view->shownServices().size(), 2);
    QCOMPARE(view->shownServices().first()->name, std::optional<QString>(QStringLiteral("Haircut")));
    QVERIFY(view->offlineNotice()->isVisible());
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Offline: the server cannot be reached\\. This is the catalogue saved on "
                                          "\\d{1,2} \\w{3} \\d{4} at \\d{2}:\\d{2}\\.$"))
            .match(view->offlineNotice()->text())
            .hasMatch(),
        qPrintable(view->offlineNotice()->text()));
    QVERIFY(homeStatus(*m_harness)->indicator()->isVisible());

    // Back: the server's own catalogue replaces the kept one.
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    view->findChild<QPushButton*>("catalogueOfflineRetry")->click();
    QTRY_VERIFY(!view->offline());
    QVERIFY(!view->offlineNotice()->isVisible());
    QCOMPARE(view->shownServices().size(), 2);
    QTRY_VERIFY(!homeStatus(*m_harness)->indicator()->isVisible());
}

// Without a kept catalogue the page says the server cannot be reached, and "Retry" asks again.
void TestOutbox::retryWithoutAKeptCatalogue()
{
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    start();
    CataloguePage* view = catalogue(*m_harness);
    QTRY_COMPARE(view->showing(), CataloguePage::Showing::Unreachable);
    auto* retry = view->findChild<QPushButton*>("catalogueRetryButton");
    QVERIFY(retry->isVisible());
    bool said = false;
    for (EmptyNotice* notice : view->findChildren<EmptyNotice*>())
        said = said || (notice->isVisible() && notice->text() == QStringLiteral("The server cannot be reached"));
    QVERIFY(said);

    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    retry->click();
    QTRY_COMPARE(view->showing(), CataloguePage::Showing::Grid);
    QCOMPARE(view->shownServices().size(), 2);
}

// Nothing waits to be sent, yet the desk finds out the server is back: it asks now and then,
// less and less often, and the catalogue's own list replaces the kept one.
void TestOutbox::idleDeskNoticesTheServerIsBack()
{
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    start();
    QTRY_COMPARE(catalogue(*m_harness)->showing(), CataloguePage::Showing::Grid);
    m_harness->app.reset();
    m_harness->api.reset();

    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    m_server->script("trevanda/fetch_shops.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    start();
    CataloguePage* view = catalogue(*m_harness);
    QTRY_VERIFY(view->offline());
    QTRY_COMPARE(outbox().nextProbeMs(), 5000);
    for (int pause : {10000, 20000, 40000, 60000, 60000}) {
        const int asked = int(m_server->requestsTo(QStringLiteral("trevanda/fetch_shops.php")).size());
        outbox().probeDue();
        QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/fetch_shops.php"), 3000, asked + 1));
        QTRY_COMPARE(outbox().nextProbeMs(), pause);
    }
    QVERIFY(homeStatus(*m_harness)->indicator()->isVisible());
    QVERIFY(view->offlineNotice()->isVisible());

    m_server->script("trevanda/fetch_shops.php", FakeServer::Reply::json(R"({"shops":[]})"));
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    outbox().probeDue();
    QTRY_VERIFY(!m_harness->appState.serverAway());
    QTRY_VERIFY(!homeStatus(*m_harness)->indicator()->isVisible());
    QTRY_VERIFY(!view->offline());
    QVERIFY(!view->offlineNotice()->isVisible());
    QCOMPARE(view->shownServices().size(), 2);
    QCOMPARE(outbox().nextProbeMs(), 0);
}

// Orders of the queue that the server records are named in one toast, by the numbers the server
// gave them, and their receipts wait under Waiting Orders until dismissed.
void TestOutbox::recordedOrdersAreNamedWithTheirReceipts()
{
    start();
    const QString first = queueOneOrder();
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    const QString second = queueOneOrder();
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    QCOMPARE(outbox().orders().size(), 2);

    const QString byRef = QStringLiteral("trevanda/order_by_ref.php");
    m_server->scriptOnce(byRef, FakeServer::Reply::json(R"({"order":{"id":"29","order":"ORD00029","phone":)"
                                                        R"("+254712345678","amount":"1500","jobs":[]}})"));
    m_server->scriptOnce(byRef, FakeServer::Reply::json(R"({"order":{"id":"30","order":"ORD00030","phone":)"
                                                        R"("+254712345678","amount":"1500","jobs":[]}})"));
    m_server->script(orderPath, FakeServer::Reply::text("201"));
    outbox().retryDue();
    QTRY_COMPARE(toastText(m_harness->window()), QStringLiteral("2 waiting orders were recorded: ORD00029, ORD00030"));
    QCOMPARE(toastColour(m_harness->window()), argb(palette::green));
    QCOMPARE(m_server->requestsTo(byRef).first().field(QStringLiteral("ref")), first);
    QCOMPARE(m_server->requestsTo(byRef).last().field(QStringLiteral("ref")), second);
    QTRY_COMPARE(homeStatus(*m_harness)->badge()->text(), QStringLiteral("2 orders recorded"));

    QTest::mouseClick(homeStatus(*m_harness)->badge(), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("waitingOrdersPage"));
    auto* page = qobject_cast<WaitingOrdersPage*>(m_harness->top());
    QTRY_VERIFY(page->recordedPanel()->isVisible());
    QList<QWidget*> lines = page->recordedPanel()->findChildren<QWidget*>("recordedOrderLine");
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first()->findChild<QLabel*>("recordedOrderText")->text().startsWith("ORD00029 · +254712345678"));
    // Its buttons are drawn as the table's: white words on the primary colour.
    for (const char* name : {"recordedReceiptButton", "dismissRecordedButton"}) {
        auto* button = lines.first()->findChild<QPushButton*>(name);
        const QImage drawn = button->grab().toImage();
        QCOMPARE(QColor(drawn.pixel(4, drawn.height() / 2)).name(), QColor::fromRgba(theme::primary).name());
    }

    m_server->script(byRef, FakeServer::Reply::json(R"({"order":{"id":"29","order":"ORD00029","phone":)"
                                                    R"("+254712345678","amount":"1500","jobs":[]}})"));
    lines.first()->findChild<QPushButton*>("recordedReceiptButton")->click();
    ReceiptDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_harness->window()->findChild<ReceiptDialog*>()) != nullptr);
    QTRY_VERIFY(dialog->receipt().has_value());
    QVERIFY(dialog->receipt()->textLines().join('\n').contains("ORD00029"));
    dialog->reject();

    lines.first()->findChild<QPushButton*>("dismissRecordedButton")->click();
    QTRY_COMPARE(page->recordedPanel()->findChildren<QWidget*>("recordedOrderLine").size(), 1);
    QCOMPARE(outbox().recorded().size(), 1);
    QCOMPARE(outbox().recorded().first().order.ref, second);
}

// A waiting order has a receipt already: provisional, marked as not yet recorded, with the
// reference the server will record it under. Its last error is in words, not the network's.
void TestOutbox::waitingOrderHasAProvisionalReceipt()
{
    start();
    const QString ref = queueOneOrder();
    WaitingOrdersPage* page = openWaitingOrders();
    QVERIFY(page);
    const QString error = tableCellText(page->table(), 0, WaitingOrderRows::LastError);
    QVERIFY2(QRegularExpression(QStringLiteral("^No answer from the server at \\d{2}:\\d{2}: it may be stopped, or "
                                               "the network may be down$"))
                 .match(error)
                 .hasMatch(),
             qPrintable(error));
    QVERIFY(!page->recordedPanel()->isVisible());

    tableCellWidget(page->table(), 0, WaitingOrderRows::Actions)
        ->findChild<QPushButton*>("waitingReceiptButton")
        ->click();
    ReceiptDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_harness->window()->findChild<ReceiptDialog*>()) != nullptr);
    QVERIFY(dialog->receipt().has_value());
    const QStringList lines = dialog->receipt()->textLines();
    QVERIFY2(lines.join('\n').contains("Not yet recorded"), qPrintable(lines.join('\n')));
    QVERIFY(lines.join('\n').contains(ref));
    QVERIFY(lines.join('\n').contains("Haircut"));
    QVERIFY(dialog->note().contains(ref));
    QVERIFY(dialog->note().startsWith("The server has not recorded this order yet."));
}

// "Send now" shows it is sending and says what came of it.
void TestOutbox::sendNowSaysWhatCameOfIt()
{
    start();
    const QString ref = queueOneOrder();
    WaitingOrdersPage* page = openWaitingOrders();
    QVERIFY(page);

    FakeServer::Reply late = FakeServer::Reply::failing(FakeServer::Fault::Reset);
    late.delayMs = 300;
    m_server->script(orderPath, late);
    auto* send = tableCellWidget(page->table(), 0, WaitingOrderRows::Actions)->findChild<QPushButton*>("sendNowButton");
    send->click();
    QCOMPARE(send->text(), QStringLiteral("Sending…"));
    QVERIFY(!send->isEnabled());
    QTRY_COMPARE(
        toastText(m_harness->window()),
        QStringLiteral("Still no answer from the server: the order stays queued and is tried again by itself"));
    QCOMPARE(toastColour(m_harness->window()), argb(palette::red));
    QTRY_VERIFY(tableCellWidget(page->table(), 0, WaitingOrderRows::Actions));
    send = tableCellWidget(page->table(), 0, WaitingOrderRows::Actions)->findChild<QPushButton*>("sendNowButton");
    QTRY_COMPARE(send->text(), QStringLiteral("Send now"));

    m_server->script(orderPath, FakeServer::Reply::text("201"));
    send->click();
    // Named by the window, as every order of the queue; the server did not tell its number here.
    QTRY_COMPARE(toastText(m_harness->window()),
                 QStringLiteral("1 waiting order was recorded: reference %1").arg(ref.left(8)));
    QCOMPARE(toastColour(m_harness->window()), argb(palette::green));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
}

// Online, the desk keeps every agent who can take an order: offline, a name typed for the first
// time still finds its agent.
void TestOutbox::wholeAgentListKeptForTheOfflineSearch()
{
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(twoServices));
    m_server->script("trevanda/search_employees.php",
                     FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                                             R"("phone":"0722000000","date":"2024-01-01","shop":"7"},)"
                                             R"({"id":"11","name":"Kiprono Kirui","email":"k@x.ke",)"
                                             R"("phone":"0722000001","date":"2024-01-01","shop":"7"}]})"));
    start();
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/search_employees.php")));
    const auto asked = m_server->requestsTo(QStringLiteral("trevanda/search_employees.php")).first();
    QCOMPARE(asked.fields, (QList<QPair<QString, QString>>{{"shop", "7"}, {"name", ""}}));
    const KeptAnswers kept(m_harness->window()->context().settings.dataDir);
    std::optional<KeptAnswers::Saved> found;
    QTRY_VERIFY((found = kept.agentMatches(QStringLiteral("7"), QStringLiteral("ki"))).has_value());
    QVERIFY(found->body.contains("Kiprono Kirui"));
    QVERIFY(!found->body.contains("Jane"));
}

// The moc include that follows is needed because the class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_MAIN(TestOutbox)
#include "tst_outbox.moc"
