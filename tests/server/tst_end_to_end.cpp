// One order from sign-in to the agent's queue, through the application's own screens (offscreen)
// against the bundled server on a temporary database holding the demo company.

#include "admin/service_form_page.h"
#include "admin/view_photo.h"
#include "api/endpoints.h"
#include "app_harness.h"
#include "controls/bar_chart.h"
#include "controls/bottom_sheet.h"
#include "controls/clock_time_picker.h"
#include "controls/confirm_dialog.h"
#include "controls/lazy_grid.h"
#include "controls/network_image.h"
#include "controls/toast.h"
#include "desk/cart_page.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "desk/client_intake.h"
#include "end_to_end_support.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/order_figures.h"
#include "reports/orders_page.h"
#include "reports/queue_page.h"
#include "reports/sales_overview_page.h"
#include "scripted_file_chooser.h"
#include "server_fixture.h"
#include "shell/cart_button.h"
#include "shell/home_page.h"
#include "tallowick_server.h"
#include "ui_test_support.h"
#include "utils/daily_takings.h"
#include "widgets/navigator.h"
#include "widgets/receipt_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtMath>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace uitest;
using namespace endtoend;

namespace {

// A number the demo's clients do not use, typed as a desk clerk would (national digits).
const QString typedPhone = u"798765432"_s;
const QString clientPhone = u"+254798765432"_s;

// Clicks a tool button whose menu pops up at once and then the item with that text. The menu runs
// its own event loop while it is open, so the item is clicked from a timer inside that loop; a menu
// that never shows, or lacks the item, is closed so that the test goes on to fail on what follows.
void chooseFromMenu(QToolButton* button, const QString& text)
{
    auto* poll = new QTimer(button);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 100)
            return;
        poll->deleteLater();
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                const QPoint at = menu->actionGeometry(action).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                break;
            }
        }
        if (menu->isVisible())
            menu->close();
    });
    poll->start(20);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The row of the page shown whose cell in a source column reads text; -1 when there is none.
int shownRow(PagedTable* table, int sourceColumn, const QString& text)
{
    const QAbstractItemModel* model = table->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, sourceColumn + 1).data().toString() == text)
            return row;
    return -1;
}

// The card of a service further down the catalogue: the grid builds the cards it shows.
CatalogueCard* scrolledCard(CataloguePage* catalogue, const QString& name)
{
    QScrollBar* bar = catalogue->grid()->verticalScrollBar();
    bar->setValue(bar->maximum());
    return serviceCard(catalogue, name);
}

QString writePng(const QTemporaryDir& dir, const QString& name, const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

// The colour of the photo a card or page shows, once it has loaded.
QColor shownColour(NetworkImage* photo)
{
    if (!QTest::qWaitFor([photo] { return photo->state() == NetworkImage::State::Loaded; }, 10000))
        return QColor();
    const std::optional<QImage> image = ImageLoader::shared().cached(QUrl(photo->address()));
    return image ? image->pixelColor(image->width() / 2, image->height() / 2) : QColor();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderFromSignInToTheQueue();
    void serviceFromAddToNewPhoto();
    void passwordChangedAtAnotherDesk();
    void aDayOfPaymentsAtTheDesk();

private:
    std::unique_ptr<ServerFixture> m_fixture;
};

void TestEndToEnd::initTestCase()
{
    m_fixture = startServer();
}

void TestEndToEnd::orderFromSignInToTheQueue()
{
    AppHarness harness(m_fixture->server->baseUrl());
    auto* home = startSignedIn(harness);
    MainWindow& app = *harness.app;
    QVERIFY(home);
    QCOMPARE(home->user().type, u"SuperAdmin"_s);
    QVERIFY(toastText(&app).startsWith(u"Welcome "_s));

    // Two services from the catalogue into the cart.
    auto* catalogue = home->findChild<CataloguePage*>();
    QVERIFY(catalogue);
    QTRY_COMPARE(catalogue->showing(), CataloguePage::Showing::Grid);
    QCOMPARE(catalogue->shownServices().size(), 8);
    for (const QString& name : {u"Haircut"_s, u"Braiding"_s}) {
        QTRY_VERIFY(serviceCard(catalogue, name));
        QTest::mouseClick(child<QPushButton>(serviceCard(catalogue, name), u"addToCartButton"_s), Qt::LeftButton);
        QCOMPARE(toastText(&app), name + u" added to cart"_s);
    }
    auto* cartButton = child<CartButton>(home, u"cartButton"_s);
    QCOMPARE(cartButton->count(), 2);

    // The cart page and its "Attach Client" form.
    QTest::mouseClick(cartButton, Qt::LeftButton);
    QTRY_COMPARE(harness.topName(), u"myCart"_s);
    auto* cart = qobject_cast<CartPage*>(harness.top());
    QCOMPARE(cart->totalText(), u"3,300"_s);
    QTRY_VERIFY(cart->form());
    ClientIntake* form = cart->form();

    QTest::keyClicks(child<QLineEdit>(form, u"clientPhoneField"_s), typedPhone);
    QCOMPARE(form->clientPhone(), clientPhone);

    // 3:30 PM on the clock dial: the hour at a quarter turn, the minute at half a turn.
    QTest::mouseClick(child(form, u"arrivalTimeButton"_s), Qt::LeftButton);
    QTRY_VERIFY(app.findChild<ClockTimePicker*>());
    auto* picker = app.findChild<ClockTimePicker*>();
    QWidget* dial = child(picker, u"clockDial"_s);
    clickDial(dial, 0.25);
    QCOMPARE(picker->mode(), ClockTimePicker::Mode::Minute);
    clickDial(dial, 0.5);
    QTest::mouseClick(child<QPushButton>(picker, u"timePickerPm"_s), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(picker, u"timePickerOk"_s), Qt::LeftButton);
    QCOMPARE(child<QLabel>(form, u"arrivalTimeText"_s)->text(), u"03:30 PM"_s);

    QTest::mouseClick(child<QPushButton>(form, u"storeChooserTitle"_s), Qt::LeftButton);
    QTRY_VERIFY(storeLine(form, u"Amani Westlands"_s));
    QTest::mouseClick(storeLine(form, u"Amani Westlands"_s), Qt::LeftButton);
    QCOMPARE(form->storeTitle(), u"Amani Westlands"_s);

    auto* agentField = child<QLineEdit>(form, u"agentSearchField"_s);
    QTest::keyClicks(agentField, u"wanj"_s);
    QTRY_VERIFY(agentMatch(form, u"Wanjiru Kamau"_s));
    QTest::mouseClick(agentMatch(form, u"Wanjiru Kamau"_s), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(agentField->text(), u"Wanjiru Kamau"_s);

    // The owner is offered "After" and "Redo": the order records the one chosen.
    QTest::mouseClick(child<QRadioButton>(form, u"payAfterRadio"_s), Qt::LeftButton);
    // The recorded order empties the cart and brings back the home page, its catalogue kept.
    QTest::mouseClick(child<QPushButton>(form, u"completeOrderButton"_s), Qt::LeftButton);
    QTRY_COMPARE(toastText(&app), u"Success"_s);
    QTRY_COMPARE(harness.top(), home);
    QCOMPARE(app.pages().depth(), 1);
    QVERIFY(harness.appState.cart().isEmpty());
    QCOMPARE(child<CartButton>(home, u"cartButton"_s)->count(), 0);
    QCOMPARE(home->findChild<CataloguePage*>(), catalogue);
    QCOMPARE(catalogue->showing(), CataloguePage::Showing::Grid);

    // The orders page lists it on its first page (newest first); the phone is in the record, not in
    // a column.
    QTest::mouseClick(child(home, u"drawerItem_Orders"_s), Qt::LeftButton);
    QCOMPARE(home->current(), HomePage::Hosted::Orders);
    auto* ordersPage = qobject_cast<OrdersPage*>(home->hostedPage());
    QVERIFY(ordersPage);
    QTRY_VERIFY(!ordersPage->records().isEmpty());
    std::shared_ptr<const Order> order;
    for (const auto& candidate : ordersPage->records())
        if (candidate->phone == clientPhone)
            order = candidate;
    QVERIFY(order);
    QCOMPARE(order->amount, u"3300"_s);
    QStringList services;
    for (const order_record::Job& job : order->jobs)
        services << job.name.value_or(QString());
    QCOMPARE(services, (QStringList{u"Haircut"_s, u"Braiding"_s}));
    PagedTable* ordersTable = ordersPage->table();
    const int row = shownRow(ordersTable, OrderRows::OrderNo, order->order.value_or(QString()));
    QVERIFY2(row >= 0, "the new order is not on the first page");
    QCOMPARE(tableCellText(ordersTable, row, OrderRows::AgentAssigned), u"Wanjiru Kamau"_s);
    QCOMPARE(tableCellText(ordersTable, row, OrderRows::AmountCharged), u"Ksh. 3,300"_s);
    QCOMPARE(tableCellText(ordersTable, row, OrderRows::StoreName), u"Amani Westlands"_s);

    // The agent's queue of today holds it.
    chooseFromMenu(child<QToolButton>(home, u"overflowMenuButton"_s), u"View Queue"_s);
    QTRY_COMPARE(harness.topName(), u"queuePage"_s);
    auto* queuePage = qobject_cast<QueuePage*>(harness.top());
    QTRY_VERIFY(!queuePage->records().isEmpty());
    std::shared_ptr<const QueueLine> agent;
    for (const auto& line : queuePage->records())
        if (line->name == u"Wanjiru Kamau")
            agent = line;
    QVERIFY(agent);
    const auto queued = std::find_if(agent->orders.cbegin(), agent->orders.cend(),
                                     [](const queue_line::Order& o) { return o.customer == clientPhone; });
    QVERIFY(queued != agent->orders.cend());
    QCOMPARE(queued->order, order->order);
    QCOMPARE(queued->amount, u"3300"_s);
    PagedTable* queueTable = queuePage->table();
    const int agentRow = shownRow(queueTable, QueueRows::Agent, u"Wanjiru Kamau"_s);
    QVERIFY(agentRow >= 0);
    QCOMPARE(tableCellText(queueTable, agentRow, QueueRows::Customers), QString::number(agent->orders.size()));
}

void TestEndToEnd::serviceFromAddToNewPhoto()
{
    AppHarness harness(m_fixture->server->baseUrl());
    auto* home = startSignedIn(harness);
    QVERIFY(home);
    MainWindow& app = *harness.app;
    ScriptedFileChooser chooser;
    app.context().fileChooser = &chooser;
    QTemporaryDir photos;
    const QString firstPhoto = writePng(photos, u"first.png"_s, QColor(200, 40, 40));
    const QString secondPhoto = writePng(photos, u"second.png"_s, QColor(30, 90, 200));
    QVERIFY(!firstPhoto.isEmpty() && !secondPhoto.isEmpty());
    const QString name = u"Beard Sculpt"_s;

    // Add the service with its photo.
    QTest::mouseClick(child(home, u"drawerItem_Add Services"_s), Qt::LeftButton);
    QCOMPARE(home->current(), HomePage::Hosted::AddServices);
    QWidget* add = home->hostedPage();
    QTest::keyClicks(child<QLineEdit>(add, u"serviceNameField"_s), name);
    QTest::keyClicks(child<QLineEdit>(add, u"amountField"_s), u"2500"_s);
    QTest::keyClicks(child<QLineEdit>(add, u"commissionField"_s), u"15"_s);
    auto* hours = child<QComboBox>(add, u"hourChooser"_s);
    hours->setCurrentIndex(1);
    Q_EMIT hours->activated(1);
    chooser.answers.append(firstPhoto);
    QTest::mouseClick(child<QToolButton>(add, u"pickImageButton"_s), Qt::LeftButton);
    QTRY_VERIFY(child<QToolButton>(add, u"clearImageButton"_s)->isVisibleTo(add));
    QTest::mouseClick(child<QPushButton>(add, u"addServiceButton"_s), Qt::LeftButton);
    QTRY_VERIFY(child<QLabel>(&app, u"snackbarText"_s) && child<QLabel>(&app, u"snackbarText"_s)->text() == u"Success");

    // The catalogue shows it with its photo.
    QTest::mouseClick(child(home, u"drawerItem_Dashboard"_s), Qt::LeftButton);
    auto* catalogue = qobject_cast<CataloguePage*>(home->hostedPage());
    QVERIFY(catalogue);
    QTRY_VERIFY(scrolledCard(catalogue, name));
    CatalogueCard* card = serviceCard(catalogue, name);
    QCOMPARE(card->service()->amount, u"2500"_s);
    QCOMPARE(card->service()->hours, u"1"_s);
    QCOMPARE(shownColour(card->photo()), QColor(200, 40, 40));

    // Change its price from the card's pencil; a fresh home page follows.
    card->openEditor();
    QTRY_COMPARE(harness.topName(), u"editService"_s);
    QWidget* edit = harness.top();
    QTest::keyClicks(child<QLineEdit>(edit, u"amountField"_s), u"3000"_s);
    QTest::mouseClick(child<QPushButton>(edit, u"updateServiceButton"_s), Qt::LeftButton);
    QTRY_VERIFY(harness.topName() == u"homePage" && harness.top() != home);
    home = qobject_cast<HomePage*>(harness.top());
    catalogue = qobject_cast<CataloguePage*>(home->hostedPage());
    QTRY_VERIFY(scrolledCard(catalogue, name));
    card = serviceCard(catalogue, name);
    QCOMPARE(card->service()->amount, u"3000"_s);
    QCOMPARE(card->service()->commision, u"15"_s);
    const QString firstAddress = card->photo()->address();

    // Replace its photo from the photo page.
    QTest::mouseClick(card->photo(), Qt::LeftButton);
    QTRY_COMPARE(harness.topName(), u"viewPhoto"_s);
    auto* photoPage = qobject_cast<ViewPhoto*>(harness.top());
    QCOMPARE(shownColour(photoPage->photo()), QColor(200, 40, 40));
    QTest::mouseClick(photoPage->editAction(), Qt::LeftButton);
    QWidget* sheet = BottomSheet::openOver(photoPage)->content();
    chooser.answers.append(secondPhoto);
    QTest::mouseClick(child<QToolButton>(sheet, u"pickImageButton"_s), Qt::LeftButton);
    QTRY_VERIFY(child<QToolButton>(sheet, u"clearImageButton"_s)->isVisibleTo(sheet));
    QTest::mouseClick(child<QPushButton>(sheet, u"updatePhotoButton"_s), Qt::LeftButton);
    QTRY_VERIFY(harness.topName() == u"homePage" && harness.top() != home);
    home = qobject_cast<HomePage*>(harness.top());
    catalogue = qobject_cast<CataloguePage*>(home->hostedPage());
    QTRY_VERIFY(scrolledCard(catalogue, name));
    card = serviceCard(catalogue, name);
    QVERIFY(card->photo()->address() != firstAddress);
    QCOMPARE(shownColour(card->photo()), QColor(30, 90, 200));
}

// A day at the desk through the real window: an order paid by M-Pesa, one left unpaid, one paid
// part by code and the rest in cash, one paid in cash with change. Each receipt says how it was
// paid, and the day's takings in the sales overview are the ledger's: cash the orders kept,
// M-Pesa as far as it paid them, the unpaid apart.
void TestEndToEnd::aDayOfPaymentsAtTheDesk()
{
    AppHarness harness(m_fixture->server->baseUrl());
    HomePage* home = startSignedIn(harness);
    MainWindow& app = *harness.app;
    QVERIFY(home);
    const QString shop = home->user().shop.value_or(QString());
    static int paidCodes = 0;
    // The provider confirms a payment to the demo till, as M-Pesa does: East Africa Time.
    const auto providerPays = [this](const QString& amount) {
        const QString code = u"QED%1"_s.arg(++paidCodes, 7, 10, QLatin1Char('0'));
        const QJsonObject payment{
            {u"TransactionType"_s, u"Buy Goods"_s},
            {u"TransID"_s, code},
            {u"TransTime"_s, QDateTime::currentDateTimeUtc().toOffsetFromUtc(3 * 3600).toString(u"yyyyMMddHHmmss"_s)},
            {u"TransAmount"_s, amount},
            {u"BusinessShortCode"_s, u"174379"_s},
            {u"MSISDN"_s, u"254722000111"_s},
            {u"FirstName"_s, u"AMINA"_s}};
        return m_fixture->confirmPayment(payment).status == 200 ? code : QString();
    };
    struct Taken
    {
        QString phone;
        QStringList receipt;
    };
    // One order from the catalogue: the intake filled as the desk does, "After" chosen, a code or
    // cash given; what is left due is taken in the dialog that follows. The receipt, closed after.
    const auto takeOrder = [&](const QString& service, const QString& phone, int minute, const QString& code,
                               const QString& cash, const QString& restInCash) -> std::optional<Taken> {
        auto* current = qobject_cast<HomePage*>(harness.top());
        if (!addToCart(current, service))
            return std::nullopt;
        QTest::mouseClick(child<CartButton>(current, u"cartButton"_s), Qt::LeftButton);
        auto* cart = endtoend::waitForTop<CartPage>(harness, u"myCart"_s);
        if (!cart || !QTest::qWaitFor([cart] { return cart->form() != nullptr; }, 5000))
            return std::nullopt;
        ClientIntake* form = cart->form();
        QTest::keyClicks(child<QLineEdit>(form, u"clientPhoneField"_s), phone.mid(4));
        form->setArrivalTime(QTime(16, minute));
        QTest::mouseClick(child<QPushButton>(form, u"storeChooserTitle"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([form] { return storeLine(form, u"Amani Westlands"_s) != nullptr; }, 5000))
            return std::nullopt;
        QTest::mouseClick(storeLine(form, u"Amani Westlands"_s), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(form, u"agentSearchField"_s), u"wanj"_s);
        if (!QTest::qWaitFor([form] { return agentMatch(form, u"Wanjiru Kamau"_s) != nullptr; }, 5000))
            return std::nullopt;
        QTest::mouseClick(agentMatch(form, u"Wanjiru Kamau"_s), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(child<QRadioButton>(form, u"payAfterRadio"_s), Qt::LeftButton);
        if (!code.isEmpty())
            QTest::keyClicks(child<QLineEdit>(form, u"orderMpesaCodeField"_s), code);
        if (!cash.isEmpty())
            QTest::keyClicks(child<QLineEdit>(form, u"orderCashField"_s), cash);
        QTest::mouseClick(child<QPushButton>(form, u"completeOrderButton"_s), Qt::LeftButton);
        if (!restInCash.isEmpty()) {
            ConfirmDialog* due = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        return (due = app.findChild<ConfirmDialog*>(u"paymentRefusedDialog"_s)) && !due->isEntering();
                    },
                    10000))
                return std::nullopt;
            QTest::keyClicks(child<QLineEdit>(due, u"cashReceivedField"_s), restInCash);
            QTest::mouseClick(child<QPushButton>(due, u"paidInCashButton"_s), Qt::LeftButton);
        }
        ReceiptDialog* receipt = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    receipt = app.findChild<ReceiptDialog*>(u"receiptDialog"_s);
                    return receipt && receipt->receipt() && receipt->note().isEmpty();
                },
                10000))
            return std::nullopt;
        Taken taken{phone, receipt->receipt()->textLines()};
        receipt->reject();
        (void)QTest::qWaitFor([&] { return !app.findChild<ReceiptDialog*>(u"receiptDialog"_s); }, 5000);
        return taken;
    };

    const QString paidByCode = providerPays(u"800.00"_s);
    const QString partCode = providerPays(u"1,500.00"_s);
    QVERIFY(!paidByCode.isEmpty() && !partCode.isEmpty());
    const auto mpesa = takeOrder(u"Haircut"_s, u"+254711200001"_s, 1, paidByCode, {}, {});
    QVERIFY(mpesa);
    const auto unpaid = takeOrder(u"Manicure"_s, u"+254711200002"_s, 2, {}, {}, {});
    QVERIFY(unpaid);
    const auto split = takeOrder(u"Braiding"_s, u"+254711200003"_s, 3, partCode, {}, u"1000"_s);
    QVERIFY(split);
    const auto cash = takeOrder(u"Haircut"_s, u"+254711200004"_s, 4, {}, u"1000"_s, {});
    QVERIFY(cash);
    const auto after = [](const QStringList& lines) {
        const qsizetype total = lines.indexOf(lines.filter(u"Total "_s).value(0));
        return lines.mid(total, lines.size() - total - 1);
    };
    QCOMPARE(after(mpesa->receipt), (QStringList{u"Total KES 800"_s, u"Paid M-Pesa"_s, u"M-Pesa code "_s + paidByCode,
                                                 u"M-Pesa amount KES 800"_s}));
    QCOMPARE(after(unpaid->receipt), (QStringList{u"Total KES 1,000"_s, u"Not paid KES 1,000 due"_s}));
    QCOMPARE(after(split->receipt),
             (QStringList{u"Total KES 2,500"_s, u"Paid M-Pesa and cash"_s, u"M-Pesa code "_s + partCode,
                          u"M-Pesa amount KES 1,500"_s, u"Cash received KES 1,000"_s}));
    QCOMPARE(after(cash->receipt),
             (QStringList{u"Total KES 800"_s, u"Paid Cash"_s, u"Cash received KES 1,000"_s, u"Change KES 200"_s}));

    // The ledger's figures of the day's four orders, and the day as the sales overview draws it.
    const auto orders =
        readList<Order>(m_fixture->callFor(shop, endpoints::fetchOrdersDesktop(shop)), endpoints::keys::orders);
    QStringList mine;
    for (const auto& order : orders.records)
        if (order->phone && order->phone->startsWith(u"+2547112000"_s))
            mine << order->id.value_or(QString());
    QCOMPARE(mine.size(), 4);
    const auto figures =
        readList<OrderFigures>(m_fixture->callFor(shop, endpoints::orderFigures(shop)), endpoints::keys::figures);
    QList<std::shared_ptr<const OrderFigures>> ours;
    for (const auto& figure : figures.records)
        if (mine.contains(figure->id.value_or(QString())))
            ours << figure;
    DailyTakings day;
    day.setFigures(ours);
    const QDate today = east_africa::today();
    const DayTakings takings = day.month(today).at(today.day() - 1);
    QCOMPARE(takings, (DayTakings{1000 + 800, 800 + 1500, 1000, 0}));

    DailyTakings whole;
    whole.setFigures(figures.records);
    const DayTakings shopDay = whole.month(today).at(today.day() - 1);
    auto* overview = openFromMenu<SalesOverviewPage>(harness, qobject_cast<HomePage*>(harness.top()),
                                                     u"Sales Overview"_s, u"salesOverview"_s);
    QVERIFY(overview);
    QTRY_COMPARE(overview->takingsChart()->state(), BarChart::State::Bars);
    const QString tip = overview->takingsChart()->toolTip(today.day() - 1);
    const auto ksh = [](double value) { return formatAmount(decimalText(value), kshPrefix); };
    QVERIFY2(tip.contains(u"Cash: "_s + ksh(shopDay.cash)), qPrintable(tip));
    QVERIFY2(tip.contains(u"M-Pesa: "_s + ksh(shopDay.mpesa)), qPrintable(tip));
    QVERIFY2(tip.contains(u"Unpaid: "_s + ksh(shopDay.unpaid)), qPrintable(tip));
}

QTEST_MAIN(TestEndToEnd)
// Signed in and working, the owner's password is changed from another desk: the next request
// brings the sign-in screen with the reason, and signing in again returns to the page with the
// cart as it was.
void TestEndToEnd::passwordChangedAtAnotherDesk()
{
    AppHarness harness(m_fixture->server->baseUrl());
    auto* home = startSignedIn(harness);
    MainWindow& app = *harness.app;
    QVERIFY(home);
    QVERIFY(addToCart(home, u"Haircut"_s));
    QCOMPARE(harness.appState.cart().size(), 1);

    const User owner = home->user();
    m_fixture->signIn(ownerEmail, ownerPassword);
    QCOMPARE(m_fixture->callAsIs(endpoints::updatePass(owner.id, ownerPassword, ownerPassword, ownerPassword)).body,
             u"201"_s);

    app.context().navigator.open(Navigator::Screen::Queue, owner);
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), u"loginPage"_s, 5000);
    QCOMPARE(toastText(&app), u"Your session has ended. Sign in again."_s);
    QCOMPARE(harness.appState.cart().size(), 1);

    QWidget* login = harness.top();
    QTest::keyClicks(child<QLineEdit>(login, u"loginEmailField"_s), ownerEmail);
    QTest::keyClicks(child<QLineEdit>(login, u"loginPasswordField"_s), ownerPassword);
    QTest::mouseClick(child<QPushButton>(login, u"signInButton"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), u"queuePage"_s, 10000);
    QCOMPARE(harness.appState.cart().size(), 1);
    QCOMPARE(harness.appState.cart().first()->name, u"Haircut"_s);
    // Back to the page that was open, over the same home page.
    QCOMPARE(app.pages().depth(), 2);
}

#include "tst_end_to_end.moc"
