#include "app/page_routes.h"
#include "app_harness.h"
#include "fake_server.h"
#include "pages/home_page.h"
#include "pages/my_cart.h"
#include "ui_test_support.h"
#include "widgets/add_clients.h"
#include "widgets/bottom_sheet.h"
#include "widgets/cart_button.h"
#include "widgets/cart_lines.h"
#include "widgets/clock_time_picker.h"
#include "widgets/mpesa_code_field.h"
#include "widgets/payment_sheet.h"
#include "widgets/phone_input.h"
#include "widgets/service_checkoutcard.h"
#include "widgets/toast.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(FakeServer::Reply)

namespace {

using uitest::argb;
using uitest::snackbarText;
using uitest::toastColour;
using uitest::toastText;
using Fields = QList<QPair<QString, QString>>;

std::shared_ptr<const ServiceModel> service(const QString& name, const QString& amount)
{
    ServiceModel model;
    model.id = name.left(1);
    model.name = name;
    model.date = QStringLiteral("2024-05-01");
    model.shop = QStringLiteral("7");
    model.hours = QStringLiteral("1");
    model.minutes = QStringLiteral("0");
    model.amount = amount;
    model.image = QString();
    model.isChecked = false;
    model.commision = QStringLiteral("10");
    return std::make_shared<const ServiceModel>(model);
}

QStringList cardTexts(CartLines* orders)
{
    QStringList texts;
    for (ServiceCheckoutCard* card : orders->cards())
        texts << card->nameText() + QStringLiteral(" | ") + card->priceText();
    return texts;
}

} // namespace

class TestDeskCheckout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // Cart page
    void linesAndTotal();
    void removingALineKeepsEachCardOnItsLine();
    void removingTheOnlyLineEmptiesBothPanels();
    void binEmptiesTheCart();
    void amountThatIsNotANumber();
    // Client intake
    void orderRequestAsTheServerExpects();
    void arrivalTimeText_data();
    void arrivalTimeText();
    void missingFieldsSendNothing();
    void paymentChoicesByRole_data();
    void paymentChoicesByRole();
    void orderAnswers_data();
    void orderAnswers();
    void codeGivenVerifiesAfterTheOrder_data();
    void codeGivenVerifiesAfterTheOrder();
    void retryAfterFailedVerificationOnlyVerifies();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void clearingAgentSearchKeepsTheAgent();
    // M-Pesa confirmation
    void codeFieldCapitalsAndChecks();
    void codeCheckAnswers_data();
    void codeCheckAnswers();
    void confirmAnswers_data();
    void confirmAnswers();
    void confirmWithoutCodeIsInvalid();
    void reopenedSheetForgetsTheCode();

private:
    MyCart* openCart(const QString& type, const QList<std::shared_ptr<const ServiceModel>>& lines);
    AddClients* fillForm(MyCart* cart, const QString& code = QString());
    PaymentSheet* openSheet(MyCart* cart);

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
    QPointer<HomePage> m_home;
};

void TestDeskCheckout::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_server = std::make_unique<FakeServer>();
    m_server->setDefaultReply(FakeServer::Reply::text("404"));
    m_server->script("trevanda/fetch_shops.php",
                     FakeServer::Reply::json(R"({"shops":[{"id":"3","n":1,"name":"Westlands","date":"2024-01-01",)"
                                             R"("location":"Nairobi","lat":"-1.2","lng":"36.8"}]})"));
    m_server->script("trevanda/search_employees.php",
                     FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                                             R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})"));
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
    m_harness->settings.mpesaTillNumber = QStringLiteral("556677");
    mpesaCode::setCode(std::nullopt);
}

void TestDeskCheckout::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

MyCart* TestDeskCheckout::openCart(const QString& type, const QList<std::shared_ptr<const ServiceModel>>& lines)
{
    m_harness->saveSession(QStringLiteral("Amina"), type, QStringLiteral("7"));
    m_harness->start();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(m_harness->topName(), QStringLiteral("homePage"), 2000); }();
    m_home = qobject_cast<HomePage*>(m_harness->top());
    for (const auto& line : lines)
        m_harness->appState.addToCart(line);
    auto* cart = qobject_cast<MyCart*>(routes::myCart(m_harness->app->context(), m_home->user()));
    m_harness->app->pages().push(cart);
    return cart;
}

AddClients* TestDeskCheckout::fillForm(MyCart* cart, const QString& code)
{
    AddClients* form = cart->form();
    QTest::keyClicks(form->phoneInput()->lineEdit(), QStringLiteral("712345678"));

    form->selectTime();
    auto* picker = cart->window()->findChild<ClockTimePicker*>();
    picker->setTime(QTime(13, 7));
    picker->findChild<QPushButton*>(QStringLiteral("timePickerOk"))->click();

    [&] { QTRY_VERIFY(form->findChild<QPushButton*>(QStringLiteral("storeLine"))); }();
    form->findChild<QPushButton*>(QStringLiteral("storeChooserTitle"))->click();
    form->findChild<QPushButton*>(QStringLiteral("storeLine"))->click();

    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("agentSearchField")), QStringLiteral("Ja"));
    [&] { QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("agentMatch"))); }();
    QWidget* match = form->findChild<QWidget*>(QStringLiteral("agentMatch"));
    QTest::mouseClick(match, Qt::LeftButton, {}, QPoint(20, 20));
    if (!code.isEmpty())
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField")), code);
    return form;
}

void TestDeskCheckout::linesAndTotal()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "250")});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Haircut | Ksh. 1,500.0", "Shave | Ksh. 250.0"}));
    QCOMPARE(cart->totalText(), QStringLiteral("1,750.0"));
    QVERIFY(cart->receiptButton()->isEnabled());
    QVERIFY(cart->form());
}

void TestDeskCheckout::removingALineKeepsEachCardOnItsLine()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Beta"), "200"),
                             service(QStringLiteral("Gamma"), "300")});
    QTest::mouseClick(cart->orders()->cards().first()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Beta | Ksh. 200.0", "Gamma | Ksh. 300.0"}));
    QCOMPARE(cart->orders()->lineCount(), 2);
    QCOMPARE(toastText(cart), QStringLiteral("Alpha remove from cart"));
    QCOMPARE(toastColour(cart), argb(palette::green));
    QCOMPARE(cart->totalText(), QStringLiteral("500.0"));

    QTest::mouseClick(cart->orders()->cards().last()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Beta | Ksh. 200.0"}));
    QCOMPARE(toastText(cart), QStringLiteral("Gamma remove from cart"));
}

void TestDeskCheckout::removingTheOnlyLineEmptiesBothPanels()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Alpha"), "100")});
    QTest::mouseClick(cart->orders()->cards().first()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QVERIFY(!cart->orders());
    QVERIFY(!cart->form());
    QVERIFY(!cart->receiptButton()->isEnabled());
    QTRY_VERIFY(cart->findChild<QLabel*>(QStringLiteral("cartEmptyText"))->isVisible());
}

void TestDeskCheckout::binEmptiesTheCart()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Beta"), "200")});
    QCOMPARE(m_home->findChild<CartButton*>()->count(), 2);
    QTest::mouseClick(cart->orders()->findChild<QToolButton*>(QStringLiteral("clearCartButton")), Qt::LeftButton);
    QVERIFY(m_harness->appState.cart().isEmpty());
    QVERIFY(!cart->orders());
    QTest::mouseClick(cart->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
    QCOMPARE(m_harness->top(), m_home.data());
    QCOMPARE(m_home->findChild<CartButton*>()->count(), 0);
}

void TestDeskCheckout::amountThatIsNotANumber()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Odd"), "abc")});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Alpha | Ksh. 100.0", "Odd | Ksh. abc"}));
    QCOMPARE(cart->totalText(), QStringLiteral("unavailable"));
    QTest::mouseClick(cart->orders()->cards().last()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cart->totalText(), QStringLiteral("100.0"));
}

void TestDeskCheckout::orderRequestAsTheServerExpects()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    QVERIFY(m_server->waitForRequest("trevanda/fetch_shops.php"));
    QCOMPARE(m_server->requestsTo("trevanda/fetch_shops.php").first().fields, (Fields{{"shop", "7"}}));
    AddClients* form = fillForm(cart);
    QCOMPARE(m_server->requestsTo("trevanda/search_employees.php").last().fields,
             (Fields{{"shop", "7"}, {"name", "Ja"}}));
    QCOMPARE(form->storeTitle(), QStringLiteral("Westlands"));
    QVERIFY(form->agentMatches().isEmpty());

    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("403"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    const Fields expected{{"shop", "7"},
                          {"time", "01:07 PM"},
                          {"agent", "Jane Wanjiru"},
                          {"phone", "+254712345678"},
                          {"json", R"([{"id":"H","name":"Haircut","date":"2024-05-01","shop":"7","hours":"1",)"
                                   R"("minutes":"0","amount":"1500","image":"","isChecked":false,"commision":"10"}])"},
                          {"mode", "mpesa"},
                          {"id", "9"},
                          {"store", "Westlands"},
                          {"amount", "1500.0"},
                          {"pay_mode", "PaymentMethod.Before"}};
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").first().fields, expected);
}

void TestDeskCheckout::arrivalTimeText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("13:07") << QTime(13, 7) << "01:07 PM";
    QTest::newRow("00:00") << QTime(0, 0) << "12:00 AM";
    QTest::newRow("00:30") << QTime(0, 30) << "12:30 AM";
    QTest::newRow("09:05") << QTime(9, 5) << "09:05 AM";
    QTest::newRow("12:00") << QTime(12, 0) << "12:00 PM";
    QTest::newRow("23:59") << QTime(23, 59) << "11:59 PM";
}

void TestDeskCheckout::arrivalTimeText()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(::arrivalTimeText(time), text);
}

void TestDeskCheckout::missingFieldsSendNothing()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = cart->form();
    // A cancelled picker leaves the time unset.
    form->selectTime();
    cart->window()->findChild<ClockTimePicker*>()->findChild<QPushButton*>(QStringLiteral("timePickerCancel"))->click();
    QVERIFY(!form->arrivalTime());
    QTest::keyClicks(form->phoneInput()->lineEdit(), QStringLiteral("712345678"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QCOMPARE(toastText(cart), QStringLiteral("Please fill in all the required fields"));
    QCOMPARE(toastColour(cart), argb(palette::redAccent));
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo("trevanda/complete_order.php").isEmpty());
}

void TestDeskCheckout::paymentChoicesByRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("redo");
    QTest::newRow("FrontOffice") << "FrontOffice" << false;
    QTest::newRow("Admin") << "Admin" << true;
    QTest::newRow("SuperAdmin") << "SuperAdmin" << true;
}

void TestDeskCheckout::paymentChoicesByRole()
{
    QFETCH(QString, type);
    QFETCH(bool, redo);
    MyCart* cart = openCart(type, {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = cart->form();
    auto* after = form->findChild<QRadioButton*>(QStringLiteral("payAfterRadio"));
    auto* redoButton = form->findChild<QRadioButton*>(QStringLiteral("payRedoRadio"));
    QVERIFY(after && !after->isChecked());
    QCOMPARE(bool(redoButton), redo);
    QCOMPARE(form->payMode(), PaymentMethod::Before);
    QTest::mouseClick(after, Qt::LeftButton);
    QCOMPARE(form->payMode(), PaymentMethod::After);
    if (redoButton) {
        QTest::mouseClick(redoButton, Qt::LeftButton);
        QCOMPARE(paymentMethodText(form->payMode()), QStringLiteral("PaymentMethod.Redo"));
    }
}

void TestDeskCheckout::orderAnswers_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<bool>("recorded");
    const QString none;
    const QString white = argb(palette::white);
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Success" << argb(palette::green) << none << true;
    QTest::newRow("403") << FakeServer::Reply::text("403") << "Customer already exists" << argb(palette::blue) << none
                         << false;
    QTest::newRow("500") << FakeServer::Reply::text("500") << "ERROR: 500" << argb(palette::redAccent) << none << false;
    QTest::newRow("other code") << FakeServer::Reply::text("202") << "Pay After" << white << none << false;
    QTest::newRow("not a number") << FakeServer::Reply::text("done") << "Pay After" << white << none << false;
    QTest::newRow("status 503") << FakeServer::Reply::text("busy", 503) << "ERROR: 503 occured" << argb(palette::green)
                                << none << false;
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << "Pay After" << white
                               << "An error has occurred" << false;
}

void TestDeskCheckout::orderAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(QString, snackbar);
    QFETCH(bool, recorded);
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = fillForm(cart);
    m_server->script("trevanda/complete_order.php", reply);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QCOMPARE(toastText(cart), QStringLiteral("Pay After"));
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    QWidget* window = m_harness->app.get();
    if (!snackbar.isEmpty())
        QTRY_COMPARE(snackbarText(window).contains(snackbar), true);
    QTRY_COMPARE(toastText(window), toast);
    QTest::qWait(100);
    QCOMPARE(toastText(window), toast);
    QCOMPARE(toastColour(window), colour);
    QCOMPARE(m_harness->appState.cart().isEmpty(), recorded);
    if (recorded) {
        QCOMPARE(m_harness->topName(), QStringLiteral("homePage"));
        QVERIFY(m_harness->top() != m_home.data());
        // The earlier home page stays beneath the new one.
        QCOMPARE(m_harness->app->pages().depth(), 2);
    } else {
        QCOMPARE(m_harness->top(), cart);
        QCOMPARE(form->clientPhone(), QStringLiteral("+254712345678"));
    }
}

void TestDeskCheckout::codeGivenVerifiesAfterTheOrder_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("done");
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Success" << argb(palette::green) << true;
    QTest::newRow("500") << FakeServer::Reply::text("500") << "ERROR: 500" << argb(palette::redAccent) << false;
    QTest::newRow("status 502") << FakeServer::Reply::text("x", 502) << "ERROR: 502 occured" << argb(0xFFE53935)
                                << false;
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << "AN ERROR OCCURED"
                               << argb(palette::white) << false;
}

void TestDeskCheckout::codeGivenVerifiesAfterTheOrder()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(bool, done);
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = fillForm(cart, QStringLiteral("qwe123rty9"));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"))->text(), QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", reply);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php"));
    const auto all = m_server->requests();
    QCOMPARE(all.at(all.size() - 2).path, QStringLiteral("trevanda/complete_order.php"));
    QCOMPARE(all.last().fields, (Fields{{"shop", "7"}, {"mpesa_rid", "QWE123RTY9"}, {"agent", "42"}}));
    QWidget* window = m_harness->app.get();
    QTRY_COMPARE(toastText(window), toast);
    QCOMPARE(toastColour(window), colour);
    QTRY_COMPARE(m_harness->appState.cart().isEmpty(), done);
    QCOMPARE(m_harness->top() == cart, !done);
}

// A recorded order whose verification failed is never sent again: the button only retries the
// verification, and cannot be pressed while the verification is pending.
void TestDeskCheckout::retryAfterFailedVerificationOnlyVerifies()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = fillForm(cart, QStringLiteral("QWE123RTY9"));
    auto* button = form->findChild<QPushButton*>(QStringLiteral("completeOrderButton"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    FakeServer::Reply failed = FakeServer::Reply::text("500");
    failed.delayMs = 600;
    m_server->script("pellarund/verify_payment.php", failed);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* window = m_harness->app.get();
    QTRY_COMPARE(toastText(window), QStringLiteral("Success"));
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php"));
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE(toastText(window), QStringLiteral("ERROR: 500"));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Retry Verification"));
    QVERIFY(form->orderRecorded());
    QCOMPARE(m_harness->top(), cart);

    // The code was mistyped; the corrected one is verified.
    auto* code = form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"));
    code->clear();
    QTest::keyClicks(code, QStringLiteral("QWE123RTY8"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php", 3000, 2));
    QTRY_VERIFY(m_harness->appState.cart().isEmpty());
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").size(), 1);
    QCOMPARE(m_server->requestsTo("pellarund/verify_payment.php").last().field("mpesa_rid"),
             QStringLiteral("QWE123RTY8"));
}

// A partly typed code and a price that is not a finite number are refused before anything is sent.
void TestDeskCheckout::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    const QString invalid = QStringLiteral("INVALID");
    const QString noPrice = QStringLiteral("A service in the cart has no valid price: remove it first");
    const QString red = argb(palette::red);
    const QString redAccent = argb(palette::redAccent);
    QTest::newRow("one-character code") << "250"
                                        << "Q"
                                        << "Ksh. 250.0"
                                        << "1,750.0" << invalid << red;
    QTest::newRow("nine-character code") << "250"
                                         << "QWE123RTY"
                                         << "Ksh. 250.0"
                                         << "1,750.0" << invalid << red;
    QTest::newRow("nan") << "nan"
                         << ""
                         << "Ksh. nan"
                         << "unavailable" << noPrice << redAccent;
    QTest::newRow("inf") << "inf"
                         << ""
                         << "Ksh. inf"
                         << "unavailable" << noPrice << redAccent;
    QTest::newRow("-inf") << "-inf"
                          << "QWE123RTY9"
                          << "Ksh. -inf"
                          << "unavailable" << noPrice << redAccent;
}

void TestDeskCheckout::refusedBeforeSending()
{
    QFETCH(QString, amount);
    QFETCH(QString, code);
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Odd"), amount)});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Haircut | Ksh. 1,500.0", "Odd | " + price}));
    QCOMPARE(cart->totalText(), total);
    AddClients* form = fillForm(cart, code);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QCOMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo("trevanda/complete_order.php").isEmpty());
    QCOMPARE(m_harness->appState.cart().size(), 2);
}

void TestDeskCheckout::clearingAgentSearchKeepsTheAgent()
{
    MyCart* cart = openCart(QStringLiteral("Admin"), {service(QStringLiteral("Haircut"), "1500")});
    AddClients* form = fillForm(cart);
    auto* field = form->findChild<QLineEdit*>(QStringLiteral("agentSearchField"));
    QCOMPARE(field->text(), QStringLiteral("Jane Wanjiru"));
    const qsizetype searches = m_server->requestsTo("trevanda/search_employees.php").size();
    field->findChild<QAction*>(QStringLiteral("agentSearchClear"))->trigger();
    QCOMPARE(field->text(), QString());
    QCOMPARE(form->chosenAgentName(), QStringLiteral("Jane Wanjiru"));
    QCOMPARE(form->chosenAgentId(), QStringLiteral("9"));
    QTest::qWait(100);
    QCOMPARE(m_server->requestsTo("trevanda/search_employees.php").size(), searches);
}

PaymentSheet* TestDeskCheckout::openSheet(MyCart* cart)
{
    QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
    BottomSheet* sheet = BottomSheet::openOver(cart);
    return sheet ? qobject_cast<PaymentSheet*>(sheet->content()) : nullptr;
}

void TestDeskCheckout::codeFieldCapitalsAndChecks()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    QVERIFY(pay);
    QCOMPARE(pay->payInstruction(), QStringLiteral("Pay KES 1,500.0 to Kelvora M-PESA Till ,556677"));
    QLineEdit* field = pay->codeField()->lineEdit();
    QTest::keyClicks(field, QStringLiteral("abc123xyz"));
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo("pellarund/swallet_codes.php").isEmpty());
    QTest::keyClicks(field, QStringLiteral("9k"));
    QCOMPARE(field->text(), QStringLiteral("ABC123XYZ9"));
    QCOMPARE(mpesaCode::code(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").first().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}, {"amount", "1500.0"}}));
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(mpesaCode::code(), QStringLiteral("ABC123XYZ"));
    QTest::keyClicks(field, QStringLiteral("8"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php", 3000, 2));
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").at(1).field("code"), QStringLiteral("ABC123XYZ8"));
}

void TestDeskCheckout::codeCheckAnswers_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Code Valid" << argb(palette::green);
    QTest::newRow("403") << FakeServer::Reply::text("403") << "Code Already used" << argb(palette::purple);
    QTest::newRow("500") << FakeServer::Reply::text("500") << "Code not valid" << argb(palette::red);
    QTest::newRow("202") << FakeServer::Reply::text("202") << "Amount paid is less than Ksh 1750.0"
                         << argb(palette::white);
    QTest::newRow("status 500") << FakeServer::Reply::text("oops", 500) << "Server Error" << argb(0xFFD32F2F);
    QTest::newRow("other code") << FakeServer::Reply::text("404") << QString() << QString();
}

void TestDeskCheckout::codeCheckAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    MyCart* cart = openCart(QStringLiteral("FrontOffice"),
                            {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "250")});
    m_server->script("pellarund/swallet_codes.php", reply);
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    QTest::qWait(150);
    QTRY_COMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
}

void TestDeskCheckout::confirmAnswers_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("closes");
    const QString missing = QStringLiteral("TRANSACTION CODE DOES NOT EXIST");
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Payment Confirmed" << argb(palette::green) << true;
    QTest::newRow("403") << FakeServer::Reply::text("403") << "Something went wrong" << argb(palette::purple) << false;
    QTest::newRow("500") << FakeServer::Reply::text("500") << "An error Ocurred" << argb(palette::red) << false;
    QTest::newRow("405") << FakeServer::Reply::text("405") << missing << argb(palette::red) << false;
    QTest::newRow("4000") << FakeServer::Reply::text("4000") << missing << argb(palette::red) << false;
    QTest::newRow("402") << FakeServer::Reply::text("402") << "TRANSACTION CODE HAS ALREADY BEEN USED"
                         << argb(palette::red) << false;
    QTest::newRow("status 500") << FakeServer::Reply::text("x", 500) << "ERROR" << argb(palette::red) << false;
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << "Something is not right"
                               << argb(palette::pink) << false;
}

void TestDeskCheckout::confirmAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(bool, closes);
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    m_server->script("pellarund/stopit.php", reply);
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    int notified = 0;
    connect(&m_harness->appState, &AppState::changed, this, [&notified] { ++notified; });
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QVERIFY(m_server->waitForRequest("pellarund/stopit.php"));
    QCOMPARE(m_server->requestsTo("pellarund/stopit.php").first().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}}));
    QTRY_COMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
    QCOMPARE(m_harness->appState.cart().size(), 1);
    QCOMPARE(notified, closes ? 1 : 0);
    if (closes)
        QTRY_VERIFY(!BottomSheet::openOver(cart));
    else
        QVERIFY(BottomSheet::openOver(cart));
}

void TestDeskCheckout::confirmWithoutCodeIsInvalid()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
    QCOMPARE(toastColour(cart), argb(palette::red));
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC12"));
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
    QTest::qWait(100);
    QVERIFY(m_server->requestsTo("pellarund/stopit.php").isEmpty());
}

void TestDeskCheckout::reopenedSheetForgetsTheCode()
{
    MyCart* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    pay->findChild<QToolButton*>(QStringLiteral("mpesaCloseButton"))->click();
    QTRY_VERIFY(!BottomSheet::openOver(cart));
    pay = openSheet(cart);
    QCOMPARE(pay->codeField()->lineEdit()->text(), QString());
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
}

QTEST_MAIN(TestDeskCheckout)
#include "tst_desk_checkout.moc"
