/*
 * Drives the desk's checkout through its real widgets against a scripted HTTP server, from the
 * cart's lines and total through the client intake to payment and receipt. Tests open a cart over
 * a signed-in home page, script what the server will answer, press buttons by object name, and
 * then compare toasts, dialogs, the page stack and the exact fields sent. The order, its payment
 * and the cart's confirmed code are followed as separate requests tied together by the order's
 * reference. Server and application are rebuilt around each test and each data row, so scripts and
 * request counts do not carry over. Scripts have to be in place before the press or keystroke that
 * causes the request.
 */
#include "app/page_navigator.h"
#include "app_harness.h"
#include "controls/bottom_sheet.h"
#include "controls/clock_time_picker.h"
#include "controls/confirm_dialog.h"
#include "controls/lazy_grid.h"
#include "controls/phone_input.h"
#include "controls/toast.h"
#include "desk/cart_lines.h"
#include "desk/cart_page.h"
#include "desk/catalogue_page.h"
#include "desk/client_intake.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_sheet.h"
#include "desk/recorded_order_payment.h"
#include "desk/returning_client_note.h"
#include "desk/service_checkout_card.h"
#include "fake_server.h"
#include "shell/cart_button.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "widgets/receipt_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

// Lets a scripted reply travel through addColumn and QFETCH, which store values as meta types. It
// has to stand at global scope, before the first use in a data table.
Q_DECLARE_METATYPE(FakeServer::Reply)

namespace {

using uitest::argb;
using uitest::sentNothingMore;
using uitest::snackbarText;
using uitest::toastColour;
using uitest::toastText;
using Fields = QList<QPair<QString, QString>>;

// The id is the first letter of the name, so "Haircut" becomes service "H", the id expected in the
// order's JSON below. Names in one cart should start with different letters to keep their ids
// apart. The amount is text, which lets tests pass prices such as "abc" or "nan".
std::shared_ptr<const Service> service(const QString& name, const QString& amount)
{
    return uitest::catalogueService(name.left(1), name, amount);
}

// A reference as the desk makes it: a UUID without braces.
bool isOrderRef(const QString& ref)
{
    // QUuid parses the text with or without braces, so a successful parse alone would accept
    // "{...}". The second condition rules that form out.
    return !QUuid::fromString(ref).isNull() && !ref.startsWith(u'{');
}

// Flattens the cards to "name | price" in the order they are shown, so one comparison covers the
// number of lines, their order and both texts.
QStringList cardTexts(CartLines* orders)
{
    QStringList texts;
    // Walks the cards on the page and not the cart in the application state, so a card left
    // showing the wrong line is noticed.
    for (ServiceCheckoutCard* card : orders->cards())
        texts << card->nameText() + QStringLiteral(" | ") + card->priceText();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test. A slot named like a test with "_data" added fills the
// table for it, and the test then runs once per row.
class TestDeskCheckout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Called by Qt Test before each test, and before each row of a data-driven one.
    void init();
    // Called after each test or row, also when a check in it failed.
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
    void codeGivenVerifiesAfterTheOrder();
    void nextOrderStartsAfresh();
    void nextOrderScreenshots_data();
    void nextOrderScreenshots();
    void recordedOrderOffersItsReceipt_data();
    void recordedOrderOffersItsReceipt();
    void sameCartSentAgainKeepsItsRef();
    void refusedCodeAfterTheOrder_data();
    void refusedCodeAfterTheOrder();
    void tryAnotherCodeOnlyVerifies();
    void receiptNamesTheCodeThatPaid();
    void escapeDoesNotLeaveTheOrderUnpaid();
    void partPaymentsAfterTheOrder_data();
    void partPaymentsAfterTheOrder();
    void intakeChecksTheCodeAsTyped();
    void cashAtTheIntake();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void invalidPhoneIsNotSent();
    void clearingAgentSearchKeepsTheAgent();
    // M-Pesa confirmation
    void codeFieldCapitalsAndChecks();
    void codeCheckAnswers_data();
    void codeCheckAnswers();
    void confirmAnswers_data();
    void confirmAnswers();
    void confirmChecksTheAmountFirst_data();
    void confirmChecksTheAmountFirst();
    void confirmedCodePaysTheOrder();
    void confirmedCodeBelongsToTheCart();
    void orderedCodeIsNotReleased();
    void confirmWithoutCodeIsInvalid();
    void reopenedSheetForgetsTheCode();

private:
    // Signs in with the given account type, fills the cart with the given lines and leaves the
    // cart page on top of the home page.
    CartPage* openCart(const QString& type, const QList<std::shared_ptr<const Service>>& lines);
    // Fills in the phone, time, store and agent, plus the M-Pesa code when one is given. The
    // payment choice is left alone, so an account offered two ways still has to choose one before
    // an order can go out.
    ClientIntake* fillForm(CartPage* cart, const QString& code = QString());
    // Presses the cart's receipt button and returns the payment sheet it opens, or null when there
    // is none.
    PaymentSheet* openSheet(CartPage* cart);
    // Confirms code in the payment sheet, both the amount check and the confirmation answering 201.
    void confirmInSheet(CartPage* cart, const QString& code, const QByteArray& confirmation = "201");
    // The "order recorded, code not accepted" dialog once it has entered.
    ConfirmDialog* refusalDialog();

    // Declared before the harness, which is built with this server's address. Reverse destruction
    // order therefore also takes the application down first.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
    // Set by openCart. A QPointer turns null if the page is destroyed, so comparing the top page
    // with it also proves that the original home page survived the order.
    QPointer<HomePage> m_home;
};

void TestDeskCheckout::init()
{
    // Sends the standard locations to Qt's test directories before the application is built, so a
    // run does not touch the settings or data of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
    m_server = std::make_unique<FakeServer>();
    // Paths without a script answer with the body "404". These endpoints put their answer code in
    // the body; an HTTP failure status is scripted separately, through the second argument, as in
    // text("gone", 404).
    m_server->setDefaultReply(FakeServer::Reply::text("404"));
    // One shop is enough to give the store chooser a single line, which fillForm picks. Its name,
    // "Westlands", is what the order carries as its store.
    m_server->script("trevanda/fetch_shops.php",
                     FakeServer::Reply::json(R"({"shops":[{"id":"3","n":1,"name":"Westlands","date":"2024-01-01",)"
                                             R"("location":"Nairobi","lat":"-1.2","lng":"36.8"}]})"));
    // The agent fillForm chooses. Id 9 and the name "Jane Wanjiru" come back as the order's "id"
    // and "agent" fields.
    m_server->script("trevanda/search_employees.php",
                     FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                                             R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})"));
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
    // Shown in the payment sheet's instruction, so it is fixed before any page is opened.
    m_harness->settings.mpesaTillNumber = QStringLiteral("556677");
    // The typed code lives outside the harness, so rebuilding the application would not clear it.
    // Without this reset a code typed in one test could still be there in the next.
    mpesaCode::setCode(std::nullopt);
}

void TestDeskCheckout::cleanup()
{
    // The application goes before the server, so that nothing in it is left talking to a server
    // that has already gone.
    m_harness.reset();
    m_server.reset();
}

// The shop is "7" in every session opened here, which is why requests throughout these tests carry
// shop 7. The type decides which ways of paying the intake offers.
CartPage* TestDeskCheckout::openCart(const QString& type, const QList<std::shared_ptr<const Service>>& lines)
{
    // The session has to be saved before the start, because the application is expected to go
    // straight to the home page.
    m_harness->saveSession(QStringLiteral("Amina"), type, QStringLiteral("7"));
    m_harness->start();
    // The QTRY macros leave the enclosing function with a plain return when they fail, which does
    // not compile in a function returning a pointer. The lambda takes that return; a failure is
    // still recorded, but the code after the lambda goes on.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(m_harness->topName(), QStringLiteral("homePage"), 2000); }();
    m_home = qobject_cast<HomePage*>(m_harness->top());
    for (const auto& line : lines)
        m_harness->appState.addToCart(line);
    // Pushed directly instead of through the home page's cart button. The home page stays beneath,
    // which gives the tests a page to come back to and a stack depth of 1 afterwards.
    auto* cart = new CartPage(m_harness->app->context(), m_home->user());
    m_harness->app->pages().push(cart);
    return cart;
}

// Waits for the server's shops and agents where they are needed, so the returned form is complete
// and ready for the order button. The fixed values reappear in the expected requests: phone
// +254712345678, time 01:07 PM, store Westlands, agent Jane Wanjiru.
ClientIntake* TestDeskCheckout::fillForm(CartPage* cart, const QString& code)
{
    ClientIntake* form = cart->form();
    // Typed without the country code; the form reports and sends the number as +254712345678.
    QTest::keyClicks(form->phoneInput()->lineEdit(), QStringLiteral("712345678"));

    form->selectTime();
    // The picker opens over the window and not inside the form, so it is looked up from the
    // window.
    auto* picker = cart->window()->findChild<ClockTimePicker*>();
    // An afternoon time with a one-digit minute exercises both the twelve-hour conversion and the
    // zero padding: 13:07 is sent as "01:07 PM".
    picker->setTime(QTime(13, 7));
    picker->findChild<QPushButton*>(QStringLiteral("timePickerOk"))->click();

    // The store lines exist once the shops have been answered, so they are waited for before the
    // chooser is opened.
    [&] { QTRY_VERIFY(form->findChild<QPushButton*>(QStringLiteral("storeLine"))); }();
    form->findChild<QPushButton*>(QStringLiteral("storeChooserTitle"))->click();
    form->findChild<QPushButton*>(QStringLiteral("storeLine"))->click();

    // Typing starts the server search; the matches appear after its answer.
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("agentSearchField")), QStringLiteral("Ja"));
    [&] { QTRY_VERIFY(form->findChild<QWidget*>(QStringLiteral("agentMatch"))); }();
    QWidget* match = form->findChild<QWidget*>(QStringLiteral("agentMatch"));
    // The match is a plain widget without a click() of its own, so it gets a real mouse press at a
    // point inside it.
    QTest::mouseClick(match, Qt::LeftButton, {}, QPoint(20, 20));
    // An empty code leaves the field untouched. Tests that confirmed a code in the payment sheet
    // depend on this, since the field is then read-only and already holds that code.
    if (!code.isEmpty())
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField")), code);
    return form;
}

// Prices and the total are grouped by thousands: 1500 and 250 show as "1,500" and "250" and add up
// to "1,750". With lines in the cart the receipt button is enabled and the intake form exists.
void TestDeskCheckout::linesAndTotal()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "250")});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Haircut | Ksh. 1,500", "Shave | Ksh. 250"}));
    QCOMPARE(cart->totalText(), QStringLiteral("1,750"));
    QVERIFY(cart->receiptButton()->isEnabled());
    QVERIFY(cart->form());
}

// Removes the first line and then the last of those left, so that cards have to follow their lines
// when positions shift.
void TestDeskCheckout::removingALineKeepsEachCardOnItsLine()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Beta"), "200"),
                               service(QStringLiteral("Gamma"), "300")});
    // The button belongs to the Alpha card. The toast has to name Alpha, and the total drops from
    // 600 to 500.
    QTest::mouseClick(cart->orders()->cards().first()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Beta | Ksh. 200", "Gamma | Ksh. 300"}));
    QCOMPARE(cart->orders()->lineCount(), 2);
    QCOMPARE(toastText(cart), QStringLiteral("Alpha removed from cart"));
    QCOMPARE(toastColour(cart), argb(palette::green));
    QCOMPARE(cart->totalText(), QStringLiteral("500"));

    // Gamma began at position 2 and is now at position 1. A card still using its old position
    // would point past the two remaining lines, so the toast naming Gamma shows that the positions
    // were brought up to date.
    QTest::mouseClick(cart->orders()->cards().last()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Beta | Ksh. 200"}));
    QCOMPARE(toastText(cart), QStringLiteral("Gamma removed from cart"));
}

// With no line left the page drops both the order list and the intake: their accessors return
// null, and the empty-cart text takes their place. Code using orders() or form() has to allow for
// that null.
void TestDeskCheckout::removingTheOnlyLineEmptiesBothPanels()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Alpha"), "100")});
    QTest::mouseClick(cart->orders()->cards().first()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QVERIFY(!cart->orders());
    QVERIFY(!cart->form());
    QVERIFY(!cart->receiptButton()->isEnabled());
    // Polled, since the text need not be visible at the moment of the click.
    QTRY_VERIFY(cart->findChild<QLabel*>(QStringLiteral("cartEmptyText"))->isVisible());
}

// The bin clears the shared application state and not just this page. The home page's counter
// therefore has to fall from 2 to 0 although it lies under the cart page while this happens.
void TestDeskCheckout::binEmptiesTheCart()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Beta"), "200")});
    QCOMPARE(m_home->findChild<CartButton*>()->count(), 2);
    QTest::mouseClick(cart->orders()->findChild<QToolButton*>(QStringLiteral("clearCartButton")), Qt::LeftButton);
    QVERIFY(m_harness->appState.cart().isEmpty());
    QVERIFY(!cart->orders());
    QTest::mouseClick(cart->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
    // Going back reveals the same home page that was there before, not a new one.
    QCOMPARE(m_harness->top(), m_home.data());
    QCOMPARE(m_home->findChild<CartButton*>()->count(), 0);
}

// A price that is not a number is shown as it stands, and the total says "unavailable" instead of
// quietly adding up the rest to 100. Removing the odd line brings the total back.
void TestDeskCheckout::amountThatIsNotANumber()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Alpha"), "100"), service(QStringLiteral("Odd"), "abc")});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Alpha | Ksh. 100", "Odd | Ksh. abc"}));
    QCOMPARE(cart->totalText(), QStringLiteral("unavailable"));
    QTest::mouseClick(cart->orders()->cards().last()->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                      Qt::LeftButton);
    QCOMPARE(cart->totalText(), QStringLiteral("100"));
}

// Pins the whole order request, field by field and in order. A change to a field's name, place or
// format fails here.
void TestDeskCheckout::orderRequestAsTheServerExpects()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    QVERIFY(m_server->waitForRequest("trevanda/fetch_shops.php"));
    // The shops are asked for as soon as the cart is open, with the shop of the session.
    QCOMPARE(m_server->requestsTo("trevanda/fetch_shops.php").first().fields, (Fields{{"shop", "7"}}));
    ClientIntake* form = fillForm(cart);
    // Only the last search is compared, because shorter text may have been searched for while
    // typing.
    QCOMPARE(m_server->requestsTo("trevanda/search_employees.php").last().fields,
             (Fields{{"shop", "7"}, {"name", "Ja"}}));
    QCOMPARE(form->storeTitle(), QStringLiteral("Westlands"));
    // Choosing an agent clears the list of matches.
    QVERIFY(form->agentMatches().isEmpty());

    // A refusal keeps the desk on the cart, so this test deals with the request alone and not with
    // what follows a recorded order.
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("403"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    // Everything but the last two fields, whose values differ on each run. The list comparison
    // also checks the order. The total goes out as "1500.0", while the service inside the JSON
    // keeps its own text "1500".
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
                          // The one way offered to the desk is the one chosen.
                          {"pay_mode", "PaymentMethod.After"}};
    Fields sent = m_server->requestsTo("trevanda/complete_order.php").first().fields;
    // The two extra fields are "ref" and "pressed_at", in that order. They are taken from the end
    // one by one, which leaves the fixed fields for a single comparison.
    QCOMPARE(sent.size(), expected.size() + 2);
    // The time of the press, with the desk's offset, so that an order sent late keeps its day.
    const auto pressed = sent.takeLast();
    QCOMPARE(pressed.first, QStringLiteral("pressed_at"));
    const QDateTime pressedAt = QDateTime::fromString(pressed.second, Qt::ISODate);
    // The half minute allows for the time between the press and this check. The difference is
    // taken between instants, so the offset in the text does not distort it.
    QVERIFY2(pressedAt.isValid() && qAbs(pressedAt.secsTo(QDateTime::currentDateTime())) < 30,
             qPrintable(pressed.second));
    // Looks for a zone mark: "+", a final "Z", or a minus sign. The hyphens of the date stand at
    // positions 4 and 7, so one beyond position 10 belongs to the offset, as in
    // 2024-05-01T13:07:00-03:00, where it is at 19.
    QVERIFY2(pressed.second.contains(u'+') || pressed.second.endsWith(u'Z') || pressed.second.lastIndexOf(u'-') > 10,
             qPrintable(pressed.second));
    const auto ref = sent.takeLast();
    QCOMPARE(sent, expected);
    QCOMPARE(ref.first, QStringLiteral("ref"));
    QVERIFY2(isOrderRef(ref.second), qPrintable(ref.second));
}

// The rows cover the edges of the twelve-hour clock. Hours 0 and 12 both read as 12 and differ in
// AM or PM, and one-digit hours keep their leading zero.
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
    // The leading colons are needed: inside the class the plain name finds this test slot, which
    // hides the free function under test.
    QCOMPARE(::arrivalTimeText(time), text);
}

// With several required fields empty, one toast names all of them and no order goes out.
void TestDeskCheckout::missingFieldsSendNothing()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = cart->form();
    // A cancelled picker leaves the time unset.
    form->selectTime();
    // Cancelling has to leave arrivalTime() empty, not set to the time the picker happened to
    // show.
    cart->window()->findChild<ClockTimePicker*>()->findChild<QPushButton*>(QStringLiteral("timePickerCancel"))->click();
    QVERIFY(!form->arrivalTime());
    QTest::keyClicks(form->phoneInput()->lineEdit(), QStringLiteral("712345678"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    // Named as the form reads: the phone is given, the rest is not.
    QCOMPARE(toastText(cart), QStringLiteral("Fill in the required fields: Arrival Time, Store, Agent"));
    QCOMPARE(toastColour(cart), argb(palette::redAccent));
    // The toast appears at once, but a request would reach the server later, so its absence is
    // checked with a helper and not by reading the request list straight away.
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/complete_order.php")));
}

// The "redo" column says whether the account type is offered the second way of paying. That also
// decides whether a way is chosen from the start.
void TestDeskCheckout::paymentChoicesByRole_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("redo");
    QTest::newRow("FrontOffice") << "FrontOffice" << false;
    QTest::newRow("Admin") << "Admin" << true;
    QTest::newRow("SuperAdmin") << "SuperAdmin" << true;
}

// With one way offered it is chosen and shows so; with two, the order waits until one is chosen,
// and never records a way nobody picked.
void TestDeskCheckout::paymentChoicesByRole()
{
    QFETCH(QString, type);
    QFETCH(bool, redo);
    CartPage* cart = openCart(type, {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    auto* after = form->findChild<QRadioButton*>(QStringLiteral("payAfterRadio"));
    auto* redoButton = form->findChild<QRadioButton*>(QStringLiteral("payRedoRadio"));
    QVERIFY(after);
    // Checked from the start just when it is the one way offered.
    QCOMPARE(after->isChecked(), !redo);
    QCOMPARE(bool(redoButton), redo);
    // While nothing is chosen the form reports Before, which has no radio button checked here.
    // That value must not reach the server, which is why the press below is refused.
    QCOMPARE(form->payMode(), redo ? PaymentMethod::Before : PaymentMethod::After);
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("403"));
    auto* complete = form->findChild<QPushButton*>(QStringLiteral("completeOrderButton"));
    // The press is refused before anything is sent; after that, choosing Redo has to change the
    // reported mode.
    if (redo) {
        QTest::mouseClick(complete, Qt::LeftButton);
        QCOMPARE(toastText(cart), QStringLiteral("Please choose how the order will be paid for."));
        QCOMPARE(toastColour(cart), argb(palette::redAccent));
        QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/complete_order.php")));
        QTest::mouseClick(redoButton, Qt::LeftButton);
        QCOMPARE(paymentMethodText(form->payMode()), QStringLiteral("PaymentMethod.Redo"));
    }
    // Rows with two ways move from Redo back to After. For the front office this clicks a button
    // that is already checked, which must not uncheck it.
    QTest::mouseClick(after, Qt::LeftButton);
    QCOMPARE(form->payMode(), PaymentMethod::After);
    QTest::mouseClick(complete, Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").first().field("pay_mode"),
             QStringLiteral("PaymentMethod.After"));
}

// "recorded" means that the desk is done with the order: the cart is emptied and the home page
// returns. That covers an order accepted with 201 and one kept in the outbox, but not a refusal,
// which leaves the form for another try.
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
    QTest::newRow("500") << FakeServer::Reply::text("500")
                         << "The order was not recorded: the server could not record it" << argb(palette::redAccent)
                         << none << false;
    // An answer the desk does not know brings no toast of its own, so "Pay After", shown at the
    // press, stays. The same holds for a body that is not a number.
    QTest::newRow("other code") << FakeServer::Reply::text("202") << "Pay After" << white << none << false;
    QTest::newRow("not a number") << FakeServer::Reply::text("done") << "Pay After" << white << none << false;
    // Here the failure is the HTTP status, not a code in the body. The order counts as not
    // recorded, unlike with a 503, which puts it in the outbox.
    QTest::newRow("status 404") << FakeServer::Reply::text("gone", 404) << "ERROR: 404 occurred" << argb(palette::green)
                                << none << false;
    // No answer, or a failing server: the order waits in the outbox and the desk moves on.
    const QString saved =
        QStringLiteral("The server cannot be reached: the order is saved and will be sent when the server is back");
    QTest::newRow("status 503") << FakeServer::Reply::text("busy", 503) << saved << argb(palette::blue) << none << true;
    // The connection breaks without an answer, and the order is treated like one that met a 503.
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << saved << argb(palette::blue)
                               << none << true;
}

void TestDeskCheckout::orderAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(QString, snackbar);
    QFETCH(bool, recorded);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    m_server->script("trevanda/complete_order.php", reply);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    // Shown by the press itself, before the server has answered.
    QCOMPARE(toastText(cart), QStringLiteral("Pay After"));
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    // Looked up from the window, because a recorded order takes the cart page away while its toast
    // remains.
    QWidget* window = m_harness->app.get();
    if (!snackbar.isEmpty())
        QTRY_COMPARE(snackbarText(window).contains(snackbar), true);
    QTRY_COMPARE(toastText(window), toast);
    // Rows that expect "Pay After" pass the check above before the answer has come. Waiting for
    // the answer and comparing again proves that the answer did not replace the toast.
    QVERIFY(uitest::answered(*m_harness, QStringLiteral("trevanda/complete_order.php")));
    QCOMPARE(toastText(window), toast);
    QCOMPARE(toastColour(window), colour);
    QCOMPARE(m_harness->appState.cart().isEmpty(), recorded);
    if (recorded) {
        // The home page beneath comes back, alone: no home page more with each order.
        QCOMPARE(m_harness->top(), m_home.data());
        QCOMPARE(m_harness->app->pages().depth(), 1);
    } else {
        // Not recorded: the same cart page is still on top, and the form keeps what was typed.
        QCOMPARE(m_harness->top(), cart);
        QCOMPARE(form->clientPhone(), QStringLiteral("+254712345678"));
    }
}

// Shared by the tests in which a payment falls short. It waits for the dialog to appear and then
// for its entrance to end, so that clicks and visibility checks meet a settled dialog.
ConfirmDialog* TestDeskCheckout::refusalDialog()
{
    ConfirmDialog* dialog = nullptr;
    // As in openCart, the lambda keeps the macros' bare return out of a function that returns a
    // pointer.
    [&] {
        QTRY_VERIFY((dialog = m_harness->app->findChild<ConfirmDialog*>(QStringLiteral("paymentRefusedDialog"))) !=
                    nullptr);
        QTRY_VERIFY(!dialog->isEntering());
    }();
    return dialog;
}

// The order is recorded first, then its code is linked to it with the order's reference.
void TestDeskCheckout::codeGivenVerifiesAfterTheOrder()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    // Typed in small letters; the field turns them into capitals, and the capitals are what is
    // sent.
    ClientIntake* form = fillForm(cart, QStringLiteral("qwe123rty9"));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"))->text(), QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php"));
    // The order is expected directly before the verification. Its reference is read from the
    // request itself, since the desk makes a new one for each order.
    const auto all = m_server->requests();
    QCOMPARE(all.at(all.size() - 2).path, QStringLiteral("trevanda/complete_order.php"));
    const QString ref = all.at(all.size() - 2).field("ref");
    QVERIFY(isOrderRef(ref));
    // The "agent" sent with the payment is 42, not the id 9 of the agent chosen in the form. The
    // reference is the one that ties the code to the order.
    QCOMPARE(all.last().fields,
             (Fields{{"shop", "7"}, {"mpesa_rid", "QWE123RTY9"}, {"agent", "42"}, {"ref", ref}, {"amounts", "1"}}));
    QWidget* window = m_harness->app.get();
    QTRY_COMPARE(toastText(window), QStringLiteral("Payment verified"));
    QCOMPARE(toastColour(window), argb(palette::green));
    QVERIFY(m_harness->appState.cart().isEmpty());
    QTRY_COMPARE(m_harness->top(), m_home.data());
    // A depth of 1 means that the cart page is gone and that no second home page was added.
    QCOMPARE(m_harness->app->pages().depth(), 1);
}

// Order after order the desk comes back to the one home page, its catalogue kept and its Dashboard
// shown, and the next cart's intake starts as empty as the first one did.
void TestDeskCheckout::nextOrderStartsAfresh()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    // Held as a QPointer, so the later comparison fails if the page was destroyed and built anew.
    QPointer<QWidget> catalogue = m_home->hostedPage();
    // The home page's own catalogue came, empty; meanwhile another desk adds a service: the
    // catalogue the order returns to shows it.
    QVERIFY(m_server->waitForRequest("trevanda/fetch_services.php"));
    // The first answer has to be taken in before the script changes. Otherwise the new list could
    // answer the first request, and the count of 0 below would not hold.
    QTRY_VERIFY(!uitest::requestUnderWay(*m_harness, QStringLiteral("fetch_services.php")));
    // Nothing is scripted for the services yet, so the default answer leaves the grid empty.
    QCOMPARE(qobject_cast<CataloguePage*>(catalogue.data())->grid()->count(), 0);
    m_server->script("trevanda/fetch_services.php",
                     FakeServer::Reply::json(R"({"services":[{"id":"4","name":"Braids","date":"2024-05-01",)"
                                             R"("shop":"7","hours":"2","minutes":"0","amount":"3000","image":null,)"
                                             R"("isChecked":false,"commision":"10"}]})"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(fillForm(cart)->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QCOMPARE(m_harness->app->pages().depth(), 1);
    QCOMPARE(m_home->hostedPage(), catalogue.data());
    // One service now: the same catalogue page asked the server again when the order was done.
    QTRY_COMPARE(qobject_cast<CataloguePage*>(catalogue.data())->grid()->count(), 1);
    QTRY_VERIFY(m_harness->app->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog")));
    // The receipt lies over the home page. It is removed directly, without using its buttons,
    // before the next client's steps begin.
    delete m_harness->app->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog"));

    // The next client, with the Orders page hosted meanwhile.
    QTest::mouseClick(m_home->findChild<QWidget*>(QStringLiteral("drawerItem_Orders")), Qt::LeftButton);
    QCOMPARE(m_home->current(), HomePage::Hosted::Orders);
    m_harness->appState.addToCart(service(QStringLiteral("Shave"), "250"));
    QTest::mouseClick(m_home->findChild<CartButton*>(), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("myCart"));
    // This is a new page; the pointer to the first client's cart page must not be used any longer.
    cart = qobject_cast<CartPage*>(m_harness->top());
    ClientIntake* form = cart->form();
    QVERIFY(form);
    // Both the stored value and the text on screen are checked for the phone, the time, the store
    // and the agent, because either could be left over from the first client.
    QCOMPARE(form->clientPhone(), std::nullopt);
    QCOMPARE(form->phoneInput()->lineEdit()->text(), QString());
    QCOMPARE(form->arrivalTime(), std::nullopt);
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("arrivalTimeText"))->text(), QString());
    QCOMPARE(form->chosenStoreName(), std::nullopt);
    QCOMPARE(form->storeTitle(), QStringLiteral("Select Store"));
    QCOMPARE(form->chosenAgentName(), std::nullopt);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("agentSearchField"))->text(), QString());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"))->text(), QString());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("orderCashField"))->text(), QString());
    QVERIFY(form->returningClient()->isHidden());
    QCOMPARE(cardTexts(cart->orders()), QStringList{"Shave | Ksh. 250"});

    QTest::mouseClick(fillForm(cart)->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QCOMPARE(m_harness->app->pages().depth(), 1);
    QCOMPARE(m_home->current(), HomePage::Hosted::Dashboard);
    QVERIFY(m_home->hostedPage() != nullptr);
    QCOMPARE(m_home->findChild<CartButton*>()->count(), 0);
    const auto orders = m_server->requestsTo("trevanda/complete_order.php");
    QCOMPARE(orders.size(), 2);
    // Each order has a reference of its own, even from the same desk in the same session.
    QVERIFY(orders.first().field("ref") != orders.last().field("ref"));
    // The amount is that of the second cart alone: 250, with nothing left over from the 1500
    // before it.
    QCOMPARE(orders.last().field("amount"), QStringLiteral("250.0"));
}

// Not a check: with TALLOWICK_SHOTS_DIR set, the first client's intake, the home page the order
// returns to with its receipt, and the next client's intake, at 1366x768 in both themes.
void TestDeskCheckout::nextOrderScreenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestDeskCheckout::nextOrderScreenshots()
{
    const QString dir = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("TALLOWICK_SHOTS_DIR is not set");
    QFETCH(bool, dark);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    // Set before the window is shown, so the first picture is already in the row's theme.
    m_harness->appState.setDarkMode(dark);
    QWidget* window = m_harness->app.get();
    window->resize(1366, 768);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Waits a fixed time so that animations can settle, then saves the window as name and row, for
    // example "first-intake-dark.png". It returns false when the file cannot be written, which
    // fails the row.
    const auto shot = [&](const QString& name) {
        QTest::qWait(1300);
        return window->grab().save(dir + u'/' + name + u'-' + QString::fromLatin1(QTest::currentDataTag()) +
                                   QStringLiteral(".png"));
    };
    QVERIFY(shot(QStringLiteral("first-intake")));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(fillForm(cart)->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QVERIFY(shot(QStringLiteral("home-after-order")));
    // The receipt and the toast of the first order would cover the next picture. Deleting a null
    // pointer does nothing, so it does not matter if one of them has already gone.
    delete m_harness->app->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog"));
    delete Toast::current(window);
    m_harness->appState.addToCart(service(QStringLiteral("Haircut"), "1500"));
    QTest::mouseClick(m_home->findChild<CartButton*>(), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("myCart"));
    QVERIFY(shot(QStringLiteral("second-intake")));
}

// "orderByRef" is the answer to the request that looks the order up by its reference. A
// "numberLine" ending in a space is just the beginning of the line: the test adds the reference,
// which is not known until the order is sent.
void TestDeskCheckout::recordedOrderOffersItsReceipt_data()
{
    QTest::addColumn<FakeServer::Reply>("orderByRef");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("numberLine");
    QTest::addColumn<QStringList>("paymentLines");
    QTest::addColumn<QString>("note");
    // Matches the cart of the test: jobs of 1500 and 250 add up to the 1750 of the order. Its mode
    // is "Before" although the desk sends After, so the first row shows that the receipt follows
    // the server's version when there is one.
    const QByteArray order =
        R"({"order":{"agent":"Jane Wanjiru","amount":"1750","approve":0,"date":"2024-06-11 13:07:00",)"
        R"("id":"12","jobs":[{"client":4,"commission":150,"date":"2024-06-11 13:07:00","id":"H",)"
        R"("items":1,"name":"Haircut","price":1500,"time":60},{"client":4,"commission":25,)"
        R"("date":"2024-06-11 13:07:00","id":"S","items":1,"name":"Shave","price":250,"time":15}],)"
        R"("mode":"Before","order":"ORD00012","phone":"+254712345678","status":"Waiting",)"
        R"("store":"Westlands","time":75}})";
    QTest::newRow("the server gives the number") << FakeServer::Reply::json(order) << QString() << "Order No. ORD00012"
                                                 << QStringList{"Payment Before"} << QString();
    // With a verified code the receipt names M-Pesa and the code, not the mode found in the
    // server's order.
    QTest::newRow("verified code") << FakeServer::Reply::json(order) << "QWE123RTY9"
                                   << "Order No. ORD00012" << QStringList{"Payment M-Pesa", "M-Pesa code QWE123RTY9"}
                                   << QString();
    // An HTTP status of 404 falls back to the reference without a note. The next row has the body
    // "404", which is an answer about this very order, and there the dialog explains why the
    // number is absent.
    QTest::newRow("server without the request") << FakeServer::Reply::text("Not Found", 404) << QString()
                                                << "Reference " << QStringList{"Payment After"} << QString();
    QTest::newRow("order unknown to the server")
        << FakeServer::Reply::text("404") << QString() << "Reference " << QStringList{"Payment After"}
        << "The server does not know this order by its reference: the receipt shows the reference.";
    // Without an answer the receipt is still offered, with the reference as its number and the
    // reason in the note.
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << QString() << "Reference "
                               << QStringList{"Payment After"}
                               << "The order number could not be fetched (no answer came): the receipt shows the "
                                  "order's reference.";
}

// Once the order is recorded (and its code verified), its receipt is offered over the home page, with the number the
// server gave it or else the reference it was recorded with.
void TestDeskCheckout::recordedOrderOffersItsReceipt()
{
    QFETCH(FakeServer::Reply, orderByRef);
    QFETCH(QString, code);
    QFETCH(QString, numberLine);
    QFETCH(QStringList, paymentLines);
    QFETCH(QString, note);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "250")});
    // Rows without a code send no verification, and the receipt is expected as soon as the order
    // is recorded.
    ClientIntake* form = fillForm(cart, code);
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    m_server->script("trevanda/order_by_ref.php", orderByRef);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("trevanda/order_by_ref.php"));
    const QString ref = m_server->requestsTo("trevanda/complete_order.php").first().field("ref");
    // The lookup uses the reference that was sent with the order, which is how the desk learns the
    // server's number for it.
    QCOMPARE(m_server->requestsTo("trevanda/order_by_ref.php").first().fields, (Fields{{"shop", "7"}, {"ref", ref}}));
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
    ReceiptDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = m_harness->app->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog"))) != nullptr);
    QTRY_VERIFY(!dialog->isEntering());
    // The dialog can be open before it holds a receipt, so the content is waited for separately.
    QTRY_VERIFY(dialog->receipt().has_value());
    QVERIFY(dialog->isVisible());
    auto* print = dialog->findChild<QPushButton*>(QStringLiteral("printReceiptButton"));
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveReceiptButton"));
    QVERIFY(print && print->isVisible() && print->isEnabled());
    QVERIFY(save && save->isVisible() && save->isEnabled());
    QCOMPARE(print->text(), QStringLiteral("Print receipt"));
    QCOMPARE(save->text(), QStringLiteral("Save as PDF"));
    const QStringList lines = dialog->receipt()->textLines();
    // "Reference " ends in a space and gets the reference added; "Order No. ORD00012" is complete
    // and is compared as it is.
    QCOMPARE(lines.at(2), numberLine.endsWith(u' ') ? numberLine + ref : numberLine);
    // The middle of the phone number is masked: +254712345678 keeps its first six characters and
    // its last three, with four asterisks between them.
    QCOMPARE(lines.at(4), QStringLiteral("Client +25471****678"));
    QCOMPARE(lines.mid(lines.size() - 1 - paymentLines.size(), paymentLines.size()), paymentLines);
    QVERIFY(lines.contains(QStringLiteral("Total KES 1,750")));
    QCOMPARE(dialog->note(), note);
}

// An order that was not recorded goes again with the reference of its first attempt; another cart
// is another order.
void TestDeskCheckout::sameCartSentAgainKeepsItsRef()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    auto* button = form->findChild<QPushButton*>(QStringLiteral("completeOrderButton"));
    const char* path = "trevanda/complete_order.php";
    // A refusal keeps the form (no answer hands the order to the outbox, which sends it again
    // itself). Answers are counted by the button coming back, not by requests.
    m_server->script(path, FakeServer::Reply::text("500"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(path));
    // The button is enabled again once the answer has been dealt with. Pressing earlier could meet
    // a disabled button and send nothing.
    QTRY_VERIFY(button->isEnabled());
    m_server->script(path, FakeServer::Reply::text("500"));
    const qsizetype beforeRetry = m_server->requestsTo(path).size();
    QTest::mouseClick(button, Qt::LeftButton);
    // The last argument is the total number of requests to wait for on this path, not the number
    // of new ones, so it is built from the count taken just before the press.
    QVERIFY(m_server->waitForRequest(path, 3000, int(beforeRetry) + 1));
    QTRY_VERIFY(button->isEnabled());
    // Changing the cart makes it another order, although the form itself stays as it was.
    m_harness->appState.addToCart(service(QStringLiteral("Shave"), "250"));
    const qsizetype beforeNewCart = m_server->requestsTo(path).size();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(path, 3000, int(beforeNewCart) + 1));
    const auto sent = m_server->requestsTo(path);
    const QString first = sent.first().field("ref");
    QVERIFY(isOrderRef(first));
    // All the requests made before the cart changed carry the reference of the first, however many
    // there were.
    for (qsizetype i = 0; i < beforeNewCart; ++i)
        QCOMPARE(sent.at(i).field("ref"), first);
    // 1500 and 250: this confirms that the last request is the one for the changed cart, so the
    // comparison of references is about the right pair.
    QCOMPARE(sent.last().field("amount"), QStringLiteral("1750.0"));
    QVERIFY(isOrderRef(sent.last().field("ref")));
    QVERIFY(sent.last().field("ref") != first);
}

// Once the order is recorded the cart and the form are gone, whatever the code's fate; a code that
// is not accepted is explained in words, over the empty cart.
void TestDeskCheckout::refusedCodeAfterTheOrder_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<FakeServer::Reply>("check");
    QTest::addColumn<QString>("message");
    const FakeServer::Reply none = FakeServer::Reply::text("404");
    // Two beginnings for two situations: "was refused" when the server gave a verdict on the code,
    // "could not be verified" when the answer was absent, failed or not understood.
    const QString refused = QStringLiteral("The order is recorded, but the M-Pesa code QWE123RTY9 was refused: ");
    const QString failed =
        QStringLiteral("The order is recorded, but the M-Pesa code QWE123RTY9 could not be verified: ");
    QTest::newRow("202: below the total")
        << FakeServer::Reply::text("202") << none << refused + "the amount paid is below the total due of KES 1,800.";
    QTest::newRow("500, unknown code") << FakeServer::Reply::text("500") << FakeServer::Reply::text("500")
                                       << refused + "the payment server does not know it.";
    // The verification gives the same 500 as in the row before; the different answer to the check
    // is what turns the message into "already been used".
    QTest::newRow("500, code used") << FakeServer::Reply::text("500") << FakeServer::Reply::text("403")
                                    << refused + "it has already been used.";
    QTest::newRow("500, paid less") << FakeServer::Reply::text("500") << FakeServer::Reply::text("202")
                                    << refused + "the amount paid is below the total due of KES 1,800.";
    // When the check brings no answer either, the message names both possible reasons instead of
    // choosing one.
    QTest::newRow("500, check unanswered")
        << FakeServer::Reply::text("500") << FakeServer::Reply::failing(FakeServer::Fault::Reset)
        << refused + "it is unknown or already used.";
    QTest::newRow("unknown code 299") << FakeServer::Reply::text("299") << none
                                      << failed + "the payment server answered 299, which this desk does not know.";
    QTest::newRow("status 502") << FakeServer::Reply::text("x", 502) << none
                                << failed + "the payment server failed (HTTP status 502).";
    QTest::newRow("not a number") << FakeServer::Reply::text("done") << none
                                  << failed + "the payment server's answer was not understood.";
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << none
                               << failed + "the payment server did not answer.";
}

void TestDeskCheckout::refusedCodeAfterTheOrder()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(FakeServer::Reply, check);
    QFETCH(QString, message);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "300")});
    ClientIntake* form = fillForm(cart, QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", reply);
    // Scripted along with the verification because the desk may turn to it without a further
    // press, as soon as the verification has answered 500.
    m_server->script("pellarund/swallet_codes.php", check);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("trevanda/complete_order.php"));
    // The cart is emptied because the order was recorded; the fate of the code has no part in it.
    QTRY_VERIFY(m_harness->appState.cart().isEmpty());
    QTRY_VERIFY(!cart->form());

    ConfirmDialog* dialog = refusalDialog();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmDialogTitle"))->text(),
             QStringLiteral("Order recorded, payment not verified"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("paymentRefusedMessage"))->text(), message);
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk"))->text(),
             QStringLiteral("Try another code"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel"))->text(),
             QStringLiteral("Leave unpaid"));
    // The cart page, now empty, stays beneath the dialog until the desk decides what to do about
    // the payment.
    QCOMPARE(m_harness->top(), cart);
    QVERIFY(!uitest::loadingDialogOpen(m_harness->app.get()));

    // Left unpaid: the desk moves on, and nothing more is sent.
    const qsizetype sent = m_server->requests().size();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QCOMPARE(m_server->requests().size(), sent);
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").size(), 1);
}

// "Try another code" verifies the new code for the same order; it never records the order again.
void TestDeskCheckout::tryAnotherCodeOnlyVerifies()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart, QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("202"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    ConfirmDialog* dialog = refusalDialog();
    auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("anotherCodeField"));
    // The refused code is offered for correction, so a single mistyped character need not mean
    // typing it all again.
    QCOMPARE(code->text(), QStringLiteral("QWE123RTY9"));

    // A partial code is refused before sending.
    code->clear();
    QTest::keyClicks(code, QStringLiteral("qwe12"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk")), Qt::LeftButton);
    QCOMPARE(toastText(m_harness->app.get()), QStringLiteral("INVALID"));
    // Still the one verification from the order itself: the partial code caused no second one.
    QCOMPARE(m_server->requestsTo("pellarund/verify_payment.php").size(), 1);

    code->clear();
    QTest::keyClicks(code, QStringLiteral("qwe123rty8"));
    // Replaces the 202 scripted earlier. It has to happen before the press, or the second code
    // would be refused as well.
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php", 3000, 2));
    QTRY_COMPARE(m_harness->top(), m_home.data());
    const auto verifications = m_server->requestsTo("pellarund/verify_payment.php");
    QCOMPARE(verifications.last().field("mpesa_rid"), QStringLiteral("QWE123RTY8"));
    // The same reference on both verifications, equal to the one sent with the order, is what
    // makes the second code pay for the first order.
    QCOMPARE(verifications.last().field("ref"), verifications.first().field("ref"));
    QCOMPARE(verifications.first().field("ref"),
             m_server->requestsTo("trevanda/complete_order.php").first().field("ref"));
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").size(), 1);
}

// The receipt names the code that paid the order, not a code that was refused before it.
void TestDeskCheckout::receiptNamesTheCodeThatPaid()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Massage"), "1800")});
    ClientIntake* form = fillForm(cart, QStringLiteral("TWB1000001"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("202"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    ConfirmDialog* dialog = refusalDialog();
    auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("anotherCodeField"));
    code->clear();
    QTest::keyClicks(code, QStringLiteral("TWB1000002"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk")), Qt::LeftButton);
    QTRY_COMPARE(toastText(m_harness->app.get()), QStringLiteral("Payment verified"));
    ReceiptDialog* receipt = nullptr;
    QTRY_VERIFY((receipt = m_harness->app->findChild<ReceiptDialog*>(QStringLiteral("receiptDialog"))) != nullptr);
    QTRY_VERIFY(receipt->receipt().has_value());
    const QStringList lines = receipt->receipt()->textLines();
    // The second code stands on the receipt and the first, refused one appears nowhere in it, not
    // even in another line.
    QVERIFY2(lines.contains(QStringLiteral("M-Pesa code TWB1000002")), qPrintable(lines.join(u'|')));
    QVERIFY(!lines.join(u'|').contains(QStringLiteral("TWB1000001")));
}

// Escape on the "order recorded, payment not verified" dialog does not leave the order unpaid:
// only its buttons decide.
void TestDeskCheckout::escapeDoesNotLeaveTheOrderUnpaid()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart, QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("202"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    ConfirmDialog* dialog = refusalDialog();
    // The dialog's close button is hidden here, since it would be one more way out besides the two
    // choices.
    QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("confirmDialogClose"))->isVisible());
    // The key is sent to the field and then to the dialog itself, because either may have the
    // focus when Escape is pressed.
    QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("anotherCodeField")), Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_harness->top(), cart);
    // The same dialog does go away through its button, so the checks above were not passed by a
    // dialog that is simply stuck.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->top(), m_home.data());
}

// A code that pays part of the order leaves the rest due and says how much; the rest is taken with
// another code or in cash, and over-payment is change to give, said in amounts.
void TestDeskCheckout::partPaymentsAfterTheOrder_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("toast");
    // Cash of 2000 against 1300 due gives 700 change. The answer caps "paid" at the total of 2800,
    // so the 3,500 in the toast is 2800 and 700 together, the same as the 1500 and 2000 handed
    // over.
    const QByteArray rest = R"({"amount":"2000","change":"700","code":201,"due":"0","paid":"2800",)"
                            R"("ref":"r","state":"paid","total":"2800"})";
    QTest::newRow("the rest in cash, with change") << "cash 2000" << rest << "pellarund/record_cash.php"
                                                   << "KES 3,500 paid for KES 2,800: give KES 700 change";
    // Exactly the 1300 that was due: the change is 0, and the toast is the plain one for a
    // verified payment.
    const QByteArray exact = R"({"amount":"1300","change":"0","code":201,"due":"0","paid":"2800",)"
                             R"("ref":"r","state":"paid","total":"2800"})";
    QTest::newRow("the rest with a second code") << "code QWE123RTY8" << exact << "pellarund/verify_payment.php"
                                                 << "Payment verified";
}

void TestDeskCheckout::partPaymentsAfterTheOrder()
{
    QFETCH(QString, second);
    QFETCH(QByteArray, secondAnswer);
    QFETCH(QString, path);
    QFETCH(QString, toast);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Colour"), "1300")});
    ClientIntake* form = fillForm(cart, QStringLiteral("QWE123RTY9"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    // Accepted with code 201, yet the state is "partly_paid" with 1300 due. The dialog therefore
    // has to open on the amount due, although the code itself was good.
    m_server->script("pellarund/verify_payment.php",
                     FakeServer::Reply::json(R"({"amount":"1500","change":"0","code":201,"due":"1300",)"
                                             R"("paid":"1500","ref":"r","state":"partly_paid","total":"2800"})"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    ConfirmDialog* dialog = refusalDialog();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmDialogTitle"))->text(),
             QStringLiteral("Order recorded, partly paid"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("paymentRefusedMessage"))->text(),
             QStringLiteral("KES 1,500 paid of KES 2,800: KES 1,300 still due. Take the rest with another code "
                            "or in cash."));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel"))->text(),
             QStringLiteral("Leave the rest due"));
    const QString ref = m_server->requestsTo("trevanda/complete_order.php").first().field("ref");
    m_server->script(path, FakeServer::Reply::json(secondAnswer));
    // For a second code the path has already been used once, by the code from the intake; for cash
    // it has not been used. Counting first makes the wait correct in both rows.
    const qsizetype before = m_server->requestsTo(path).size();
    if (second.startsWith(u"cash")) {
        // section(' ', 1) gives what follows the first space: "2000" from "cash 2000", or the code
        // from "code QWE123RTY8".
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("cashReceivedField")), second.section(u' ', 1));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("paidInCashButton")), Qt::LeftButton);
        QVERIFY(m_server->waitForRequest(path, 3000, int(before) + 1));
        const auto sent = m_server->requestsTo(path).last();
        // The first four fields are fixed. The key is different on each run, so it is checked
        // separately, for being a valid UUID.
        QCOMPARE(sent.fields.mid(0, 4), (Fields{{"shop", "7"}, {"ref", ref}, {"received", "2000.0"}, {"agent", "42"}}));
        QVERIFY(!QUuid::fromString(sent.field("key")).isNull());
    } else {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("anotherCodeField")), second.section(u' ', 1));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk")), Qt::LeftButton);
        QVERIFY(m_server->waitForRequest(path, 3000, int(before) + 1));
        QCOMPARE(m_server->requestsTo(path).last().field("mpesa_rid"), second.section(u' ', 1));
        QCOMPARE(m_server->requestsTo(path).last().field("ref"), ref);
    }
    QTRY_COMPARE(toastText(m_harness->app.get()), toast);
    QTRY_COMPARE(m_harness->top(), m_home.data());
    // Whichever way the rest was paid, the order itself was sent once.
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").size(), 1);
}

// The intake's code field checks a whole code as it is typed, as the payment sheet's does, so that
// a short payment is known before the order is recorded.
void TestDeskCheckout::intakeChecksTheCodeAsTyped()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    // 202 means that the amount paid is below the one asked about, so the toast names the cart's
    // total of 1,500.
    m_server->script("pellarund/swallet_codes.php", FakeServer::Reply::text("202"));
    auto* field = form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"));
    // Nine of the ten characters: no check is expected yet. The tenth, typed below, starts it.
    QTest::keyClicks(field, QStringLiteral("qwe123rty"));
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("pellarund/swallet_codes.php")));
    QTest::keyClicks(field, QStringLiteral("9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    // The code goes out in capitals, together with the current total, because the question is
    // whether the code covers this cart.
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").last().fields,
             (Fields{{"code", "QWE123RTY9"}, {"shop", "7"}, {"amount", "1500.0"}}));
    QTRY_COMPARE(toastText(cart), QStringLiteral("Amount paid is less than Ksh. 1,500"));
}

// "Cash received" at the intake is recorded against the order once the server has it, and the
// change to give is said in amounts; the receipt follows.
void TestDeskCheckout::cashAtTheIntake()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("orderCashField")), QStringLiteral("2000"));
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    // "paid" is capped at the total. The 2,000 in the toast is the 1500 paid and the 500 change
    // together.
    m_server->script("pellarund/record_cash.php",
                     FakeServer::Reply::json(R"({"amount":"2000","change":"500","code":201,"due":"0","paid":"1500",)"
                                             R"("ref":"r","state":"paid","total":"1500"})"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/record_cash.php"));
    const QString ref = m_server->requestsTo("trevanda/complete_order.php").first().field("ref");
    // With the key the cash was journalled with beside its order, so that it is recorded once.
    const auto sent = m_server->requestsTo("pellarund/record_cash.php").first();
    QCOMPARE(sent.fields.mid(0, 4), (Fields{{"shop", "7"}, {"ref", ref}, {"received", "2000.0"}, {"agent", "42"}}));
    QVERIFY(!QUuid::fromString(sent.field("key")).isNull());
    QTRY_COMPARE(toastText(m_harness->app.get()), QStringLiteral("KES 2,000 paid for KES 1,500: give KES 500 change"));
    QTRY_COMPARE(m_harness->top(), m_home.data());
    // No code was typed, so nothing is sent for verification.
    QVERIFY(m_server->requestsTo("pellarund/verify_payment.php").isEmpty());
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
                                        << "Ksh. 250"
                                        << "1,750" << invalid << red;
    QTest::newRow("nine-character code") << "250"
                                         << "QWE123RTY"
                                         << "Ksh. 250"
                                         << "1,750" << invalid << red;
    // Qt reads "nan" and "inf" as numbers without an error, so a test for "is it a number" would
    // let them through. They have to be refused for not being finite.
    QTest::newRow("nan") << "nan"
                         << ""
                         << "Ksh. nan"
                         << "unavailable" << noPrice << redAccent;
    QTest::newRow("inf") << "inf"
                         << ""
                         << "Ksh. inf"
                         << "unavailable" << noPrice << redAccent;
    // This row has a complete code, so the refusal can come only from the price.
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
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Odd"), amount)});
    QCOMPARE(cardTexts(cart->orders()), (QStringList{"Haircut | Ksh. 1,500", "Odd | " + price}));
    // With an odd line of 250 the total is 1,750; with a price that is not finite it is
    // "unavailable", as it is for text such as "abc".
    QCOMPARE(cart->totalText(), total);
    ClientIntake* form = fillForm(cart, code);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QCOMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/complete_order.php")));
    // A refusal leaves the cart as it was, the odd line included; taking that line out is left to
    // the desk.
    QCOMPARE(m_harness->appState.cart().size(), 2);
}

// A number the phone field marks invalid is refused at the desk; the form keeps what was typed.
void TestDeskCheckout::invalidPhoneIsNotSent()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    QLineEdit* phone = form->phoneInput()->lineEdit();
    // fillForm typed a valid number, which has to go before the short one is entered.
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("12345"));
    QVERIFY(!form->phoneInput()->isValid());
    // An order that slipped through would be accepted and would empty the cart, so the last check
    // of this test would notice it as well.
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QCOMPARE(toastText(cart), QStringLiteral("Invalid Mobile Number"));
    QCOMPARE(toastColour(cart), argb(palette::redAccent));
    QVERIFY(m_server->requestsTo("trevanda/complete_order.php").isEmpty());
    QCOMPARE(phone->text(), QStringLiteral("12345"));
    QCOMPARE(form->chosenAgentName(), QStringLiteral("Jane Wanjiru"));
    QCOMPARE(m_harness->appState.cart().size(), 1);
}

// The search text and the chosen agent are separate. Emptying the field removes the text but
// leaves the choice, and does not start a search for an empty name.
void TestDeskCheckout::clearingAgentSearchKeepsTheAgent()
{
    CartPage* cart = openCart(QStringLiteral("Admin"), {service(QStringLiteral("Haircut"), "1500")});
    ClientIntake* form = fillForm(cart);
    auto* field = form->findChild<QLineEdit*>(QStringLiteral("agentSearchField"));
    // After the choice the field shows the agent's full name in place of the "Ja" that was typed.
    QCOMPARE(field->text(), QStringLiteral("Jane Wanjiru"));
    // fillForm has already searched, so the check at the end compares against this count and not
    // against zero.
    const qsizetype searches = m_server->requestsTo("trevanda/search_employees.php").size();
    // Triggered as an action, because the clear symbol inside a line edit is a QAction and not a
    // button to find by type.
    field->findChild<QAction*>(QStringLiteral("agentSearchClear"))->trigger();
    QCOMPARE(field->text(), QString());
    QCOMPARE(form->chosenAgentName(), QStringLiteral("Jane Wanjiru"));
    QCOMPARE(form->chosenAgentId(), QStringLiteral("9"));
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/search_employees.php"), searches));
}

// Goes through the button like a user would, so it works only while the cart has lines and the
// button is enabled.
PaymentSheet* TestDeskCheckout::openSheet(CartPage* cart)
{
    QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
    BottomSheet* sheet = BottomSheet::openOver(cart);
    // Null also when the open sheet holds something other than the payment content, so a caller
    // that checks the result knows it has the right sheet.
    return sheet ? qobject_cast<PaymentSheet*>(sheet->content()) : nullptr;
}

// Follows the sheet's code field through typing, cutting off and correcting. A check goes out each
// time the tenth character is reached, not just the first time.
void TestDeskCheckout::codeFieldCapitalsAndChecks()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    QVERIFY(pay);
    // Puts together the cart's total, the name from the session and the till number set in init.
    QCOMPARE(pay->payInstruction(), QStringLiteral("Pay KES 1,500 to Amina, M-PESA Till 556677"));
    QLineEdit* field = pay->codeField()->lineEdit();
    QTest::keyClicks(field, QStringLiteral("abc123xyz"));
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("pellarund/swallet_codes.php")));
    // The "9" completes the code and the "k" is one too many: the field stays at ten characters,
    // and the code that is checked ends in 9.
    QTest::keyClicks(field, QStringLiteral("9k"));
    QCOMPARE(field->text(), QStringLiteral("ABC123XYZ9"));
    QCOMPARE(mpesaCode::code(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").first().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}, {"amount", "1500.0"}}));
    QTest::keyClick(field, Qt::Key_Backspace);
    // The shared code follows each edit, so it can hold a partial code. Whoever uses it still has
    // to check that it is complete.
    QCOMPARE(mpesaCode::code(), QStringLiteral("ABC123XYZ"));
    // Completing the field with another character is a new code, so a second check has to go out.
    QTest::keyClicks(field, QStringLiteral("8"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php", 3000, 2));
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").at(1).field("code"), QStringLiteral("ABC123XYZ8"));
}

// Answers to the check made while typing. They are shown as a toast and nothing more. The cart of
// 1500 and 250 explains the 1,750 in the row for 202.
void TestDeskCheckout::codeCheckAnswers_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Code Valid" << argb(palette::green);
    QTest::newRow("403") << FakeServer::Reply::text("403") << "Code Already used" << argb(palette::purple);
    QTest::newRow("500") << FakeServer::Reply::text("500") << "Code not valid" << argb(palette::red);
    QTest::newRow("202") << FakeServer::Reply::text("202") << "Amount paid is less than Ksh. 1,750"
                         << argb(palette::white);
    QTest::newRow("status 500") << FakeServer::Reply::text("oops", 500) << "Server Error" << argb(0xFFD32F2F);
    // An unexpected code shows nothing while typing: empty text and colour stand for no toast at
    // all. On "Confirm Payment" an unknown code does get a message, as tested further down.
    QTest::newRow("other code") << FakeServer::Reply::text("404") << QString() << QString();
}

void TestDeskCheckout::codeCheckAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"),
                              {service(QStringLiteral("Haircut"), "1500"), service(QStringLiteral("Shave"), "250")});
    m_server->script("pellarund/swallet_codes.php", reply);
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    QTRY_COMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
}

// Answers to the confirmation itself, after the code check has passed. Only 201 closes the sheet
// and keeps the code; the other rows leave the sheet open for another try.
void TestDeskCheckout::confirmAnswers_data()
{
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("closes");
    const QString missing = QStringLiteral("TRANSACTION CODE DOES NOT EXIST");
    QTest::newRow("201") << FakeServer::Reply::text("201") << "Payment Confirmed" << argb(palette::green) << true;
    QTest::newRow("403") << FakeServer::Reply::text("403") << "Something went wrong" << argb(palette::purple) << false;
    QTest::newRow("500") << FakeServer::Reply::text("500") << "An error Occurred" << argb(palette::red) << false;
    QTest::newRow("405") << FakeServer::Reply::text("405") << missing << argb(palette::red) << false;
    // Expected to read the same as 405: two codes, one message.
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
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    // Two checks are made, one at the tenth character and one at the button. The single 404 serves
    // the first, so that it shows no toast, and the lasting 201 lets the second pass on to the
    // confirmation.
    m_server->script("pellarund/swallet_codes.php", FakeServer::Reply::text("201"));
    m_server->scriptOnce("pellarund/swallet_codes.php", FakeServer::Reply::text("404"));
    m_server->script("pellarund/stopit.php", reply);
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    // Counted from here on, so that the changes made while the cart was filled do not matter. A
    // confirmed code is announced once, a failed confirmation not at all.
    int notified = 0;
    connect(&m_harness->appState, &AppState::changed, this, [&notified] { ++notified; });
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QVERIFY(m_server->waitForRequest("pellarund/stopit.php"));
    // The button made its own check and did not rely on the one made while typing.
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").size(), 2);
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").last().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}, {"amount", "1500.0"}}));
    QCOMPARE(m_server->requestsTo("pellarund/stopit.php").first().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}, {"amounts", "1"}}));
    QTRY_COMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
    // Confirming a code does not finish the order: the line is still in the cart.
    QCOMPARE(m_harness->appState.cart().size(), 1);
    QCOMPARE(notified, closes ? 1 : 0);
    QCOMPARE(m_harness->appState.confirmedCode(),
             closes ? std::optional<QString>(QStringLiteral("ABC123XYZ9")) : std::nullopt);
    // A sheet that closes may take a moment to go, so that is polled. One that stays open is
    // checked directly, after the toast has shown that the answer was dealt with.
    if (closes)
        QTRY_VERIFY(!BottomSheet::openOver(cart));
    else
        QVERIFY(BottomSheet::openOver(cart));
}

// "Confirm Payment" asks first whether the code covers the cart total, and confirms only a code
// that does; any other answer leaves the code unused.
void TestDeskCheckout::confirmChecksTheAmountFirst_data()
{
    QTest::addColumn<FakeServer::Reply>("check");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::newRow("202: paid less") << FakeServer::Reply::text("202") << "Amount paid is less than Ksh. 1,200"
                                    << argb(palette::white);
    QTest::newRow("403: used") << FakeServer::Reply::text("403") << "Code Already used" << argb(palette::purple);
    QTest::newRow("500: not valid") << FakeServer::Reply::text("500") << "Code not valid" << argb(palette::red);
    QTest::newRow("status 500") << FakeServer::Reply::text("x", 500) << "Server Error" << argb(0xFFD32F2F);
    // An answer the desk cannot read counts as a failed check, so the code is left alone instead
    // of being confirmed on a guess.
    QTest::newRow("unknown code") << FakeServer::Reply::text("299")
                                  << "The code could not be checked, so it was not confirmed" << argb(palette::red);
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << "Something is not right"
                               << argb(palette::pink);
}

void TestDeskCheckout::confirmChecksTheAmountFirst()
{
    QFETCH(FakeServer::Reply, check);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1200")});
    m_server->script("pellarund/swallet_codes.php", check);
    // The check while typing gets an answer that shows nothing; the one of "Confirm Payment" is the row's.
    m_server->scriptOnce("pellarund/swallet_codes.php", FakeServer::Reply::text("404"));
    // The confirmation would succeed if it were asked for. That makes the missing request and the
    // missing confirmed code below depend on the check alone.
    m_server->script("pellarund/stopit.php", FakeServer::Reply::text("201"));
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php"));
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    // Open directly after the click, while the check is still under way; it has to be gone again
    // once the result is shown, whatever the answer was.
    QVERIFY(uitest::loadingDialogOpen(m_harness->app.get()));
    QVERIFY(m_server->waitForRequest("pellarund/swallet_codes.php", 3000, 2));
    QCOMPARE(m_server->requestsTo("pellarund/swallet_codes.php").last().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}, {"amount", "1200.0"}}));
    QTRY_COMPARE(toastText(cart), toast);
    QCOMPARE(toastColour(cart), colour);
    QVERIFY(!uitest::loadingDialogOpen(m_harness->app.get()));
    QVERIFY(m_server->requestsTo("pellarund/stopit.php").isEmpty());
    QVERIFY(!m_harness->appState.confirmedCode());
    QVERIFY(BottomSheet::openOver(cart));
}

// May be called several times in one test. The confirmation is a bare code such as "201", or JSON
// that also gives the amount paid, which the intake's note can then set against the total.
void TestDeskCheckout::confirmInSheet(CartPage* cart, const QString& code, const QByteArray& confirmation)
{
    m_server->script("pellarund/swallet_codes.php", FakeServer::Reply::text("201"));
    // The first character decides the kind of reply: a text starting with "{" is sent as JSON,
    // anything else as plain text.
    m_server->script("pellarund/stopit.php", confirmation.startsWith('{') ? FakeServer::Reply::json(confirmation)
                                                                          : FakeServer::Reply::text(confirmation));
    // Earlier calls in the same test have already used this path, so the wait below asks for one
    // more than this count.
    const qsizetype confirmed = m_server->requestsTo("pellarund/stopit.php").size();
    PaymentSheet* pay = openSheet(cart);
    QVERIFY(pay);
    QTest::keyClicks(pay->codeField()->lineEdit(), code);
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QVERIFY(m_server->waitForRequest("pellarund/stopit.php", 3000, int(confirmed) + 1));
    // Waits until the sheet is gone, so that a later call opens a fresh one and does not find this
    // one on its way out.
    QTRY_VERIFY(!BottomSheet::openOver(cart));
}

// A code confirmed in the sheet shows at the intake as paid, and the order made from the cart is
// linked to it: one order, paid, without typing the code again.
void TestDeskCheckout::confirmedCodePaysTheOrder()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    confirmInSheet(cart, QStringLiteral("ABC123XYZ9"));
    // No code is passed: the field is already filled from the cart's confirmed code, and being
    // read-only it would not take any typing.
    ClientIntake* form = fillForm(cart);
    auto* code = form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"));
    QCOMPARE(code->text(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(code->isReadOnly());
    QVERIFY(code->findChild<QAction*>(QStringLiteral("removeConfirmedCode"))->isVisible());
    auto* note = form->findChild<QLabel*>(QStringLiteral("confirmedCodeNote"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Paid: this code was confirmed for the cart"));

    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php"));
    const QString ref = m_server->requestsTo("trevanda/complete_order.php").first().field("ref");
    // The confirmed code goes through the same verification as one typed at the intake, and this
    // is what links it to the order.
    QCOMPARE(m_server->requestsTo("pellarund/verify_payment.php").first().fields,
             (Fields{{"shop", "7"}, {"mpesa_rid", "ABC123XYZ9"}, {"agent", "42"}, {"ref", ref}, {"amounts", "1"}}));
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QVERIFY(m_harness->appState.cart().isEmpty());
    // The code went with its order, so the next cart starts without one.
    QVERIFY(!m_harness->appState.confirmedCode());
    QCOMPARE(m_server->requestsTo("trevanda/complete_order.php").size(), 1);
}

// The confirmed code is the cart's: it stays through changes of the cart and is checked again
// against the new total; taken off the cart, or left on a cart that is emptied, it is released on
// the server so that it can pay another order.
void TestDeskCheckout::confirmedCodeBelongsToTheCart()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    m_server->script("pellarund/release_code.php", FakeServer::Reply::text("201"));
    // The amount of 1500 is remembered with the code, so the note can be worked out again when the
    // cart changes.
    confirmInSheet(cart, QStringLiteral("ABC123XYZ9"), R"({"amount":"1500","code":201})");
    ClientIntake* form = cart->form();
    auto* code = form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"));
    auto* note = form->findChild<QLabel*>(QStringLiteral("confirmedCodeNote"));
    QCOMPARE(code->text(), QStringLiteral("ABC123XYZ9"));
    QCOMPARE(note->text(), QStringLiteral("Paid: this code was confirmed for the cart"));

    m_harness->appState.addToCart(service(QStringLiteral("Shave"), "250"));
    QCOMPARE(m_harness->appState.confirmedCode(), QStringLiteral("ABC123XYZ9"));
    QCOMPARE(code->text(), QStringLiteral("ABC123XYZ9"));
    QVERIFY(code->isReadOnly());
    QVERIFY(note->isVisible());
    // The cart is now 1500 and 250, so 1,750, against 1,500 paid. The code stays, and the note
    // changes from "Paid" to the 250 that is still due.
    QCOMPARE(note->text(), QStringLiteral("KES 1,500 paid of KES 1,750: KES 250 still due"));
    // Index 1 goes first, so that the remaining line is still at index 0. The code is released
    // when the second removal empties the cart.
    m_harness->appState.removeFromCart(1);
    m_harness->appState.removeFromCart(0);
    QVERIFY(m_harness->appState.cart().isEmpty());
    QVERIFY(!m_harness->appState.confirmedCode());
    QVERIFY(m_server->waitForRequest("pellarund/release_code.php"));
    QCOMPARE(m_server->requestsTo("pellarund/release_code.php").last().fields,
             (Fields{{"code", "ABC123XYZ9"}, {"shop", "7"}}));
    QTRY_COMPARE(toastText(cart), QStringLiteral("The M-Pesa code ABC123XYZ9 is free again: it can pay another order"));

    m_harness->appState.addToCart(service(QStringLiteral("Haircut"), "1500"));
    // The form was dropped along with the last line and is built again for the new one. The
    // pointers to the old form's widgets are therefore fetched afresh.
    QTRY_VERIFY(cart->form());
    form = cart->form();
    code = form->findChild<QLineEdit*>(QStringLiteral("orderMpesaCodeField"));
    // A code worth more than the cart: 2000 against 1500, so the note tells the desk to give 500
    // back.
    confirmInSheet(cart, QStringLiteral("ABC123XYZ8"), R"({"amount":"2000","code":201})");
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("confirmedCodeNote"))->text(),
             QStringLiteral("KES 2,000 paid for KES 1,500: give KES 500 change"));
    // Taken off the cart: released, and the field is free for another code.
    m_server->script("pellarund/release_code.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    code->findChild<QAction*>(QStringLiteral("removeConfirmedCode"))->trigger();
    QVERIFY(!m_harness->appState.confirmedCode());
    QCOMPARE(code->text(), QString());
    QVERIFY(!code->isReadOnly());
    QVERIFY(!code->findChild<QAction*>(QStringLiteral("removeConfirmedCode"))->isVisible());
    // The second release in this test; the first was for the code ending in 9.
    QVERIFY(m_server->waitForRequest("pellarund/release_code.php", 3000, 2));
    QCOMPARE(m_server->requestsTo("pellarund/release_code.php").last().field("code"), QStringLiteral("ABC123XYZ8"));
    QTRY_COMPARE(toastText(cart),
                 QStringLiteral("The M-Pesa code ABC123XYZ8 could not be released: it stays marked used"));

    m_server->script("pellarund/release_code.php", FakeServer::Reply::text("201"));
    // Confirmed with a bare "201" this time, without an amount: the release does not depend on the
    // amount being known.
    confirmInSheet(cart, QStringLiteral("ABC123XYZ7"));
    // The bin is the third way for a code to leave the cart, after removing the lines one by one
    // and taking off the code itself.
    QTest::mouseClick(cart->orders()->findChild<QToolButton*>(QStringLiteral("clearCartButton")), Qt::LeftButton);
    QVERIFY(!m_harness->appState.confirmedCode());
    QTRY_COMPARE(m_server->requestsTo("pellarund/release_code.php").last().field("code"), QStringLiteral("ABC123XYZ7"));
}

// A code confirmed for the cart and then recorded with its order is the order's: nothing is released.
void TestDeskCheckout::orderedCodeIsNotReleased()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    confirmInSheet(cart, QStringLiteral("ABC123XYZ9"));
    ClientIntake* form = fillForm(cart);
    m_server->script("trevanda/complete_order.php", FakeServer::Reply::text("201"));
    m_server->script("pellarund/verify_payment.php", FakeServer::Reply::text("201"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("completeOrderButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest("pellarund/verify_payment.php"));
    // The cart has been emptied by the time the home page is back, so a release would have been
    // caused by now and the check that follows can notice it.
    QTRY_COMPARE(m_harness->top(), m_home.data());
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("pellarund/release_code.php")));
}

// Tries the button with an empty field and then with five of the ten characters. Both are refused
// at the desk, without a request to confirm.
void TestDeskCheckout::confirmWithoutCodeIsInvalid()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
    QCOMPARE(toastColour(cart), argb(palette::red));
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC12"));
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("pellarund/stopit.php")));
}

// The typed code is kept outside the sheet, so closing has to clear more than the field. The new
// sheet starts empty, and its button finds no code to confirm.
void TestDeskCheckout::reopenedSheetForgetsTheCode()
{
    CartPage* cart = openCart(QStringLiteral("FrontOffice"), {service(QStringLiteral("Haircut"), "1500")});
    PaymentSheet* pay = openSheet(cart);
    QTest::keyClicks(pay->codeField()->lineEdit(), QStringLiteral("ABC123XYZ9"));
    pay->findChild<QToolButton*>(QStringLiteral("mpesaCloseButton"))->click();
    // The old sheet has to be gone first, or the next openSheet could return the one that is
    // closing.
    QTRY_VERIFY(!BottomSheet::openOver(cart));
    pay = openSheet(cart);
    QCOMPARE(pay->codeField()->lineEdit()->text(), QString());
    pay->findChild<QPushButton*>(QStringLiteral("confirmPaymentButton"))->click();
    QCOMPARE(toastText(cart), QStringLiteral("INVALID"));
}

// Supplies a main() that sets up the application and runs the slots above. The .moc include after
// it is needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestDeskCheckout)
#include "tst_desk_checkout.moc"
