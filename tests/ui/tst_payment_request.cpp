// "Send payment request" in the payment sheet against the fake server: the request for the cart's
// order, the wait, and every way it ends.

#include "app_harness.h"
#include "controls/bottom_sheet.h"
#include "desk/cart_page.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_request_panel.h"
#include "desk/payment_sheet.h"
#include "fake_server.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace uitest;

namespace {

const QString statusPath = QStringLiteral("pellarund/payment_request_status.php");
const QString requestPath = QStringLiteral("pellarund/request_payment.php");

std::shared_ptr<const Service> service(const QString& amount)
{
    Service model;
    model.id = QStringLiteral("1");
    model.name = QStringLiteral("Massage");
    model.date = QStringLiteral("2024-05-01");
    model.shop = QStringLiteral("7");
    model.hours = QStringLiteral("1");
    model.minutes = QStringLiteral("0");
    model.amount = amount;
    model.image = QString();
    model.isChecked = false;
    model.commision = QStringLiteral("10");
    return std::make_shared<const Service>(model);
}

} // namespace

class TestPaymentRequest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;

    PaymentSheet* openSheet(const QString& amount)
    {
        m_harness->saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), QStringLiteral("7"));
        m_harness->start();
        if (!QTest::qWaitFor([&] { return m_harness->topName() == u"homePage"; }, 2000))
            return nullptr;
        auto* home = qobject_cast<HomePage*>(m_harness->top());
        m_harness->appState.addToCart(service(amount));
        auto* cart = new CartPage(m_harness->app->context(), home->user());
        m_harness->app->pages().push(cart);
        BottomSheet* sheet = PaymentSheet::open(m_harness->app->context(), cart, QStringLiteral("7"),
                                                QStringLiteral("Amani Beauty & Spa"));
        return qobject_cast<PaymentSheet*>(sheet->content());
    }

private Q_SLOTS:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<FakeServer>();
        m_server->setDefaultReply(FakeServer::Reply::text("404"));
        m_server->scriptOnce(statusPath, FakeServer::Reply::json(R"({"offered":true,"state":"none"})"));
        m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
        mpesaCode::setCode(std::nullopt);
    }

    void cleanup()
    {
        m_harness.reset();
        m_server.reset();
    }

    // Every end of a request: what the sheet says, and whether it offers to send again.
    void ends_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("again");
        QTest::newRow("cancelled") << QByteArray(R"({"offered":true,"state":"cancelled","amount":1200})")
                                   << "The client cancelled the payment on the phone." << true;
        QTest::newRow("wrong PIN") << QByteArray(R"({"offered":true,"state":"wrong_pin","amount":1200})")
                                   << "The M-Pesa PIN was wrong, so nothing was paid." << true;
        QTest::newRow("unreachable") << QByteArray(R"({"offered":true,"state":"unreachable","amount":1200})")
                                     << "The client's phone could not be reached. Is it on, with signal?" << true;
        QTest::newRow("expired") << QByteArray(R"({"offered":true,"state":"expired","amount":1200})")
                                 << "The request expired before the client entered the PIN." << true;
        QTest::newRow("insufficient funds")
            << QByteArray(R"({"offered":true,"state":"insufficient_funds","amount":1200})")
            << "The client's M-Pesa balance is too low for this payment." << true;
        QTest::newRow("busy") << QByteArray(R"({"offered":true,"state":"busy","amount":1200})")
                              << "The client's M-Pesa is busy with another payment. Try again in a minute." << true;
        QTest::newRow("could not be sent")
            << QByteArray(R"({"offered":true,"state":"not_sent","amount":1200,)"
                          R"("reason":"The provider is busy. Try again in a minute."})")
            << "The payment request could not be sent, nothing was charged. The provider is busy. Try again in a "
               "minute."
            << true;
        QTest::newRow("part paid")
            << QByteArray(R"({"offered":true,"state":"partly_paid","amount":1200,"paid_amount":1000,)"
                          R"("receipt":"TK00000009"})")
            << "The client paid KES 1,000 of KES 1,200 (M-Pesa code TK00000009). Ask for the rest, or type the "
               "code instead."
            << true;
        QTest::newRow("receipt to follow")
            << QByteArray(R"({"offered":true,"state":"receipt_to_follow","amount":1200,"paid_amount":1200})")
            << "Paid KES 1,200, receipt to follow: the M-Pesa code shows here as soon as it arrives." << false;
    }

    void ends()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, text);
        QFETCH(bool, again);
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"waiting",)"
                                                              R"("amount":1200,"phone":"254712345678"})"));
        m_server->script(statusPath, FakeServer::Reply::json(status));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        QTest::keyClick(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), Qt::Key_Return);
        QVERIFY(m_server->waitForRequest(requestPath));
        const auto sent = m_server->requestsTo(requestPath).first();
        QCOMPARE(sent.field(QStringLiteral("shop")), QStringLiteral("7"));
        QCOMPARE(sent.field(QStringLiteral("ref")), m_harness->appState.orderRef());
        QCOMPARE(sent.field(QStringLiteral("phone")), QStringLiteral("0712345678"));
        QCOMPARE(sent.field(QStringLiteral("amount")), QStringLiteral("1200.0"));
        QTRY_COMPARE(panel->statusText(),
                     QStringLiteral("Check your phone: enter your M-Pesa PIN to pay KES 1,200 to Amani Beauty & "
                                    "Spa\nWaiting 0:00"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->statusText(), text, 5000);
        QCOMPARE(child<QPushButton>(panel, QStringLiteral("sendAgainButton"))->isVisible(), again);
        QCOMPARE(child<QPushButton>(panel, QStringLiteral("typeCodeInsteadButton"))->isVisible(), again);
        QVERIFY(!m_harness->appState.confirmedCode());
    }

    // Paid: the receipt is confirmed the way a typed code is, and becomes the cart's.
    void paid()
    {
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"paid",)"
                                                              R"("amount":1200,"paid_amount":1200,)"
                                                              R"("receipt":"TK00000001"})"));
        m_server->script(QStringLiteral("pellarund/stopit.php"), FakeServer::Reply::text("201"));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        child<QPushButton>(panel, QStringLiteral("sendPaymentRequestButton"))->click();
        QVERIFY(m_server->waitForRequest(QStringLiteral("pellarund/stopit.php")));
        QCOMPARE(m_server->requestsTo(QStringLiteral("pellarund/stopit.php")).first().field(QStringLiteral("code")),
                 QStringLiteral("TK00000001"));
        QTRY_COMPARE(m_harness->appState.confirmedCode(), std::optional<QString>(QStringLiteral("TK00000001")));
    }

    // A company whose server offers no requests sees only the code.
    void notOffered()
    {
        // A fresh server, without the "none" answer that init() queued.
        m_harness.reset();
        m_server = std::make_unique<FakeServer>();
        m_server->setDefaultReply(FakeServer::Reply::text("404"));
        m_server->script(statusPath, FakeServer::Reply::json(R"({"offered":false,"state":"not_offered"})"));
        m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        QVERIFY(m_server->waitForRequest(statusPath));
        QTRY_VERIFY(sentNothingMore(*m_server, *m_harness, statusPath, 1));
        QVERIFY(!pay->requestPanel()->isVisible());
    }

    // A total with cents cannot be asked for.
    void centsRefused()
    {
        PaymentSheet* pay = openSheet(QStringLiteral("1200.5"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        child<QPushButton>(panel, QStringLiteral("sendPaymentRequestButton"))->click();
        QCOMPARE(panel->statusText(),
                 QStringLiteral("M-Pesa takes whole shillings, and the total has cents. Type the code instead."));
        QVERIFY(sentNothingMore(*m_server, *m_harness, requestPath));
    }
};

QTEST_MAIN(TestPaymentRequest)
#include "tst_payment_request.moc"
