// A payment request through the whole application against the bundled server and the provider's
// simulator: the desk sends the prompt, the client's phone pays, the receipt becomes the cart's
// code, and the recorded order holds the payment once.

#include "app_harness.h"
#include "controls/bottom_sheet.h"
#include "controls/clock_time_picker.h"
#include "daraja_simulator.h"
#include "desk/cart_page.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "desk/client_intake.h"
#include "desk/payment_request_panel.h"
#include "desk/payment_sheet.h"
#include "end_to_end_support.h"
#include "mpesa_express_settings.h"
#include "server_fixture.h"
#include "shell/cart_button.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtMath>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;
using namespace endtoend;

namespace {

// The simulator and the account file the server reads are both filled from this one set, so the
// two sides cannot drift apart.
const DarajaSimulator::Account sandbox{u"e2e-key"_s, u"e2e-secret"_s, u"174379"_s, u"e2e-passkey"_s};

} // namespace

class TestPaymentRequestEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the server goes first, then the simulator it
    // talks to, and last the directory with its account file. Keep them declared in this order.
    std::unique_ptr<DarajaSimulator> m_daraja;
    std::unique_ptr<ServerFixture> m_fixture;

private Q_SLOTS:
    // The steps depend on each other: the simulator's address and the server's port go into the
    // account file, and the file must be written before the server starts with its path.
    void initTestCase()
    {
        // Qt then uses separate test locations for its standard paths, which keeps the user's own
        // settings and data out of the run.
        QStandardPaths::setTestModeEnabled(true);
        m_daraja = std::make_unique<DarajaSimulator>(sandbox);
        // The callback address is written before the server exists, so its port has to be chosen
        // beforehand.
        quint16 port = 0;
        {
            // Listening on port 0 makes the system pick a free port. The block ends the probe's
            // life, which closes it and lets the server take that port.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        MpesaExpressAccount account;
        account.baseUrl = m_daraja->baseUrl();
        account.consumerKey = sandbox.consumerKey;
        account.consumerSecret = sandbox.consumerSecret;
        account.passkey = sandbox.passkey;
        account.shortCode = sandbox.shortCode;
        account.number = u"5123456"_s;
        // The simulator runs on the same machine, so a loopback address is enough for its
        // callbacks to reach the server.
        account.callbackBase = QUrl(u"http://127.0.0.1:%1/"_s.arg(port));
        const QString file = m_dir.filePath(u"mpesa-express.json"_s);
        QString error;
        QVERIFY2(saveMpesaExpressAccount(file, 1, account, error), qPrintable(error));
        m_fixture = startServer(true, [&](ServerOptions& options) {
            options.port = port;
            options.mpesaExpressFile = file;
            options.mpesaExpressTimings = {500, 300, 5000, 2000};
        });
    }

    // One run from the cart to the database. Most steps wait with the QTRY macros, because the
    // interface and the server answer through the event loop.
    void requestPinPaidRecorded()
    {
        AppHarness harness(m_fixture->server->baseUrl());
        auto* home = startSignedIn(harness);
        MainWindow& app = *harness.app;
        QVERIFY(home);
        QVERIFY(addToCart(home, u"Haircut"_s));
        QTest::mouseClick(child<CartButton>(home, u"cartButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.topName(), u"myCart"_s);
        auto* cart = qobject_cast<CartPage*>(harness.top());
        // Taken while the cart is open; the database checks at the end find the order by it.
        const QString ref = harness.appState.orderRef();

        // The sheet offers the request; the client's phone pays it.
        BottomSheet* sheet = cart->openPaymentSheet();
        // The cast gives null if the sheet holds anything but the payment sheet, which the next
        // check reports before the panel is used.
        auto* pay = qobject_cast<PaymentSheet*>(sheet->content());
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        auto* phone = child<QLineEdit>(panel, u"requestPhoneField"_s);
        QTest::keyClicks(phone, u"0798765432"_s);
        QTest::keyClick(phone, Qt::Key_Return);
        // The prompt reaches the simulator over the network, so the test waits for it before
        // taking the first of the list, which must not be empty.
        QVERIFY(m_daraja->waitForPrompts(1));
        // The number was typed in its national form: the leading 0 of 0798765432 has become 254 by
        // the time the prompt arrives.
        QCOMPARE(m_daraja->prompts().first().value(u"PartyA"_s).toString(), u"254798765432"_s);
        // The receipt has to travel from the simulator through the server to the application, so
        // this waits up to 10 seconds instead of the usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(harness.appState.confirmedCode().has_value(), 10000);
        const QString receipt = *harness.appState.confirmedCode();
        QCOMPARE(receipt, u"TK00000001"_s);
        QTRY_COMPARE(toastText(&app), u"Payment Confirmed"_s);

        // The order, recorded with the receipt the intake shows read-only.
        QTRY_VERIFY(cart->form());
        ClientIntake* form = cart->form();
        // The same phone as in the panel, typed here without its leading 0.
        QTest::keyClicks(child<QLineEdit>(form, u"clientPhoneField"_s), u"798765432"_s);
        QTest::mouseClick(child(form, u"arrivalTimeButton"_s), Qt::LeftButton);
        // The picker is looked for under the main window, not in the form, and only exists some
        // time after the button is clicked.
        QTRY_VERIFY(app.findChild<ClockTimePicker*>());
        auto* picker = app.findChild<ClockTimePicker*>();
        QWidget* dial = child(picker, u"clockDial"_s);
        clickDial(dial, 0.25);
        clickDial(dial, 0.5);
        QTest::mouseClick(child<QPushButton>(picker, u"timePickerPm"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(picker, u"timePickerOk"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, u"storeChooserTitle"_s), Qt::LeftButton);
        QTRY_VERIFY(storeLine(form, u"Amani Westlands"_s));
        QTest::mouseClick(storeLine(form, u"Amani Westlands"_s), Qt::LeftButton);
        auto* agentField = child<QLineEdit>(form, u"agentSearchField"_s);
        // Part of the name in lower case is enough to bring up the match, which appears after a
        // delay and is therefore waited for.
        QTest::keyClicks(agentField, u"wanj"_s);
        QTRY_VERIFY(agentMatch(form, u"Wanjiru Kamau"_s));
        QTest::mouseClick(agentMatch(form, u"Wanjiru Kamau"_s), Qt::LeftButton, {}, QPoint(20, 20));
        // The owner is offered After and Redo, so one is chosen.
        QTest::mouseClick(child<QRadioButton>(form, u"payAfterRadio"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(form, u"completeOrderButton"_s), Qt::LeftButton);
        // Comparing the pointer as well as the name makes sure the application is back on the very
        // home page it started from.
        QTRY_VERIFY_WITH_TIMEOUT(harness.topName() == u"homePage" && harness.top() == home, 10000);

        // One payment, the receipt's, for the order with the cart's ref and no other.
        Database& db = m_fixture->server->database();
        // A failed query and a missing order both end as a null variant, which the next check
        // turns into a failure.
        const QVariant order =
            db.scalar(u"SELECT id FROM orders WHERE shop_id = 1 AND ref = ?"_s, {ref}).value_or(QVariant());
        QVERIFY(!order.isNull());
        // The payment may be tied to its order a little after the application is back home, so the
        // query is repeated until the ids agree. They are compared as numbers, whatever type the
        // variants hold.
        QTRY_COMPARE(db.scalar(u"SELECT order_id FROM payments WHERE trans_id = ?"_s, {receipt})
                         .value_or(QVariant())
                         .toLongLong(),
                     order.toLongLong());
        // Counted by receipt and then by order: the first finds a payment stored twice, the second
        // another payment attached to the same order.
        QCOMPARE(
            db.scalar(u"SELECT COUNT(*) FROM payments WHERE trans_id = ?"_s, {receipt}).value_or(QVariant()).toInt(),
            1);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM payments WHERE order_id = ?"_s, {order}).value_or(QVariant()).toInt(),
                 1);
        // Recording the order must not have sent the phone a second prompt.
        QCOMPARE(m_daraja->prompts().size(), 1);
    }
};

// The test drives real widgets, so it needs the full application object and a platform to show
// them on.
QTEST_MAIN(TestPaymentRequestEndToEnd)
#include "tst_payment_request_end_to_end.moc"
