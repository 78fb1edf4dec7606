// "Send payment request" in the payment sheet against the fake server: the request for the cart's
// order, the wait, and every way it ends.

#include "app_harness.h"
#include "controls/bottom_sheet.h"
#include "controls/phone_input.h"
#include "desk/cart_page.h"
#include "desk/client_intake.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_request_panel.h"
#include "desk/payment_sheet.h"
#include "fake_server.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace uitest;

namespace {

// Asked when a sheet opens and again while a request is waiting, so a test scripts it for both
// moments. Both paths are relative to the base URL that the harness is given.
const QString statusPath = QStringLiteral("pellarund/payment_request_status.php");
const QString requestPath = QStringLiteral("pellarund/request_payment.php");

// The amount stays text, so "60.80" reaches the catalogue with its cents as written. The id and
// name are the same on every call; wholeTotalOfLinesWithCents() adds three of these and expects
// their amounts to be summed, not merged into one line.
std::shared_ptr<const Service> service(const QString& amount)
{
    return uitest::catalogueService(QStringLiteral("1"), QStringLiteral("Massage"), amount);
}

} // namespace

// Drives the real sheet through the app harness and checks both sides: the fields that reach the
// fake server, and the text, buttons and confirmed code that its answers lead to. Qt Test runs
// init() and cleanup() around every test function and every data row, so no server script or cart
// carries over. A test opens the sheet, scripts the answers it needs, then types and sends; the
// script must be in place before the send, or the default reply is what the app gets.
class TestPaymentRequest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    // Built on the address of m_server, so it must be destroyed first. Being declared after it
    // gives that order even without cleanup().
    std::unique_ptr<AppHarness> m_harness;

    // Signs in, puts one service in the cart and opens the sheet over a cart page. A QVERIFY
    // cannot be used here, since it returns without a value, so failure is a null pointer and
    // callers must check the result before using it.
    PaymentSheet* openSheet(const QString& amount)
    {
        // Saved before the start, so that the app comes up signed in and lands on the home page
        // that the next step waits for.
        m_harness->saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), QStringLiteral("7"));
        m_harness->start();
        if (!QTest::qWaitFor([&] { return m_harness->topName() == u"homePage"; }, 2000))
            return nullptr;
        auto* home = qobject_cast<HomePage*>(m_harness->top());
        m_harness->appState.addToCart(service(amount));
        auto* cart = new CartPage(m_harness->app->context(), home->user());
        m_harness->app->pages().push(cart);
        // Opened directly, not through the cart's receipt button, so the company name is the one
        // given here. A sheet opened by the button names the session's user instead, which is why
        // escapeKeepsTheRequest() expects "Amina" the second time.
        BottomSheet* sheet = PaymentSheet::open(m_harness->app->context(), cart, QStringLiteral("7"),
                                                QStringLiteral("Amani Beauty & Spa"));
        return qobject_cast<PaymentSheet*>(sheet->content());
    }

private Q_SLOTS:
    void init()
    {
        // Sends QStandardPaths to its test locations, so that what the tests save stays apart from
        // the user's own files. It has to come before the harness is built.
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<FakeServer>();
        // Answers any path that a test has not scripted. "404" is the body here; an HTTP status is
        // a separate second argument, as with the 502 in ends().
        m_server->setDefaultReply(FakeServer::Reply::text("404"));
        // Used up by the question the sheet asks on opening: requests are offered and none is open
        // yet. Later questions get whatever the test sets with script(), which lasts until it is
        // replaced.
        m_server->scriptOnce(statusPath, FakeServer::Reply::json(R"({"offered":true,"state":"none"})"));
        m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
        // The code is cleared through a free function, not through the harness, so rebuilding the
        // harness is not relied on for it. Several tests end with a code confirmed, while others
        // check that there is none.
        mpesaCode::setCode(std::nullopt);
    }

    void cleanup()
    {
        // The app goes before the server it talks to; the other way round, a status question still
        // under way could find its server gone.
        m_harness.reset();
        m_server.reset();
    }

    // Every end of a request: what the sheet says, and whether it offers to send again. With
    // "quiet", a status question first finds the server away: the sheet says so in words, the
    // wait goes on, and the next answer takes over.
    void ends_data()
    {
        // "status" is the server's answer to the status question, "text" the whole text the panel
        // must then show, and "again" covers both the send-again and the type-the-code buttons,
        // which appear together.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("again");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("cancelled") << QByteArray(R"({"offered":true,"state":"cancelled","amount":1200})")
                                   << "The client cancelled the payment on the phone." << true << false;
        QTest::newRow("wrong PIN") << QByteArray(R"({"offered":true,"state":"wrong_pin","amount":1200})")
                                   << "The M-Pesa PIN was wrong, so nothing was paid." << true << false;
        QTest::newRow("unreachable") << QByteArray(R"({"offered":true,"state":"unreachable","amount":1200})")
                                     << "The client's phone could not be reached. Is it on, with signal?" << true
                                     << false;
        QTest::newRow("expired") << QByteArray(R"({"offered":true,"state":"expired","amount":1200})")
                                 << "The request expired before the client entered the PIN." << true << false;
        QTest::newRow("insufficient funds")
            << QByteArray(R"({"offered":true,"state":"insufficient_funds","amount":1200})")
            << "The client's M-Pesa balance is too low for this payment." << true << false;
        QTest::newRow("busy") << QByteArray(R"({"offered":true,"state":"busy","amount":1200})")
                              << "The client's M-Pesa is busy with another payment. Try again in a minute." << true
                              << false;
        // The text is put together from a fixed sentence and the server's "reason", so the reason
        // has to come through word for word.
        QTest::newRow("could not be sent")
            << QByteArray(R"({"offered":true,"state":"not_sent","amount":1200,)"
                          R"("reason":"The provider is busy. Try again in a minute."})")
            << "The payment request could not be sent, nothing was charged. The provider is busy. Try again in a "
               "minute."
            << true << false;
        // Paid 1000 of 1200, with a receipt. The receipt is shown but must not be confirmed as the
        // cart's code, as the last check in ends() makes sure.
        QTest::newRow("part paid")
            << QByteArray(R"({"offered":true,"state":"partly_paid","amount":1200,"paid_amount":1000,)"
                          R"("receipt":"TK00000009"})")
            << "The client paid KES 1,000 of KES 1,200 (M-Pesa code TK00000009). Ask for the rest, or type the "
               "code instead."
            << true << false;
        // The full 1200 is paid and only the receipt is missing. This is the one row without the
        // buttons: sending again would ask for money already paid.
        QTest::newRow("receipt to follow")
            << QByteArray(R"({"offered":true,"state":"receipt_to_follow","amount":1200,"paid_amount":1200})")
            << "Paid KES 1,200, receipt to follow: the M-Pesa code shows here as soon as it arrives." << false << false;
        // The same answer as the first row. Only the failed question before it differs, so the end
        // must read the same after an interruption.
        QTest::newRow("cancelled after a quiet server")
            << QByteArray(R"({"offered":true,"state":"cancelled","amount":1200})")
            << "The client cancelled the payment on the phone." << true << true;
    }

    // Sends a request from the keyboard, checks its fields, then follows the panel from the
    // waiting text to the row's end.
    void ends()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, text);
        QFETCH(bool, again);
        QFETCH(bool, quiet);
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        // Each row starts out waiting, so the end can reach the panel only through the status
        // question.
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"waiting",)"
                                                              R"("amount":1200,"phone":"254712345678"})"));
        // The quiet rows get an HTML error page with status 502, which is neither a success nor
        // JSON. It is scripted before the send, so that the first question after it already meets
        // it.
        m_server->script(statusPath, quiet ? FakeServer::Reply::text("<html>502 Bad Gateway</html>", 502)
                                           : FakeServer::Reply::json(status));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        QTest::keyClick(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), Qt::Key_Return);
        QVERIFY(m_server->waitForRequest(requestPath));
        const auto sent = m_server->requestsTo(requestPath).first();
        QCOMPARE(sent.field(QStringLiteral("shop")), QStringLiteral("7"));
        // The ref ties the request to the cart's order; a reopened sheet finds the request again
        // by it.
        QCOMPARE(sent.field(QStringLiteral("ref")), m_harness->appState.orderRef());
        // The number goes out as typed. The form starting with 254 appears only in the server's
        // replies.
        QCOMPARE(sent.field(QStringLiteral("phone")), QStringLiteral("0712345678"));
        // The amount is sent with a decimal even when it is whole.
        QCOMPARE(sent.field(QStringLiteral("amount")), QStringLiteral("1200.0"));
        // The reply carries no waited_seconds, so the count starts at 0:00. This text lasts only
        // until a status answer changes it, so it is checked right after the send.
        QTRY_COMPARE(panel->statusText(),
                     QStringLiteral("Check your phone: enter your M-Pesa PIN to pay KES 1,200 to Amani Beauty & "
                                    "Spa\nWaiting 0:00"));
        // The notice is a further line at the end of the text, hence endsWith. The script is then
        // replaced and nothing is clicked: the panel has to ask again by itself to reach the end.
        if (quiet) {
            QTRY_VERIFY_WITH_TIMEOUT(panel->statusText().endsWith(u"\nThe server is not answering just now. The "
                                                                  u"request stays open on it, and this sheet asks "
                                                                  u"again."),
                                     5000);
            m_server->script(statusPath, FakeServer::Reply::json(status));
        }
        QTRY_COMPARE_WITH_TIMEOUT(panel->statusText(), text, 5000);
        QCOMPARE(child<QPushButton>(panel, QStringLiteral("sendAgainButton"))->isVisible(), again);
        QCOMPARE(child<QPushButton>(panel, QStringLiteral("typeCodeInsteadButton"))->isVisible(), again);
        // Holds for the part-paid row too, where the answer does carry a receipt.
        QVERIFY(!m_harness->appState.confirmedCode());
    }

    // Paid: the receipt is confirmed the way a typed code is, and becomes the cart's.
    void paid()
    {
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        // The reply to the send is already "paid", so this path needs no status question.
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"paid",)"
                                                              R"("amount":1200,"paid_amount":1200,)"
                                                              R"("receipt":"TK00000001"})"));
        // The receipt is confirmed through this call. Without a script it would get the default
        // "404".
        m_server->script(QStringLiteral("pellarund/stopit.php"), FakeServer::Reply::text("201"));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        child<QPushButton>(panel, QStringLiteral("sendPaymentRequestButton"))->click();
        QVERIFY(m_server->waitForRequest(QStringLiteral("pellarund/stopit.php")));
        QCOMPARE(m_server->requestsTo(QStringLiteral("pellarund/stopit.php")).first().field(QStringLiteral("code")),
                 QStringLiteral("TK00000001"));
        // Tried repeatedly, because the code is set only after the server's answer comes back.
        // Both sides of the comparison must have the same type, hence the explicit optional.
        QTRY_COMPARE(m_harness->appState.confirmedCode(), std::optional<QString>(QStringLiteral("TK00000001")));
    }

    // A company whose server offers no requests sees only the code.
    void notOffered()
    {
        // A fresh server, without the "none" answer that init() queued.
        m_harness.reset();
        // The assignment destroys the server from init(), so the harness using it had to be reset
        // first.
        m_server = std::make_unique<FakeServer>();
        m_server->setDefaultReply(FakeServer::Reply::text("404"));
        m_server->script(statusPath, FakeServer::Reply::json(R"({"offered":false,"state":"not_offered"})"));
        m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        QVERIFY(m_server->waitForRequest(statusPath));
        // One question in all: a sheet told "not_offered" must not go on asking.
        QTRY_VERIFY(sentNothingMore(*m_server, *m_harness, statusPath, 1));
        // Checked last, since a panel that is hidden only because the answer has not arrived yet
        // would pass as well.
        QVERIFY(!pay->requestPanel()->isVisible());
    }

    // The phone typed at the intake is where the prompt goes: it is in the panel when the sheet
    // opens, the focus with it, so that Enter sends.
    void phoneFromTheIntake()
    {
        PaymentSheet* first = openSheet(QStringLiteral("1200"));
        QVERIFY(first);
        auto* cart = qobject_cast<CartPage*>(m_harness->top());
        QVERIFY(cart);
        // The sheet openSheet() opened knew no intake: close it, type the phone, open it again.
        BottomSheet::openOver(cart)->dismiss();
        // Closing takes a moment, and until it is done openOver() would still return the old
        // sheet.
        QTRY_VERIFY(!BottomSheet::openOver(cart));
        // Typed without the leading zero; the panel must show it with one, so 712345678 becomes
        // 0712345678.
        QTest::keyClicks(cart->form()->phoneInput()->lineEdit(), QStringLiteral("712345678"));
        // The first sheet used up the "none" from init(). The second sheet needs its own, or its
        // opening question would get the lasting "waiting" scripted below and there would be
        // nothing to send.
        m_server->scriptOnce(statusPath, FakeServer::Reply::json(R"({"offered":true,"state":"none"})"));
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"waiting",)"
                                                              R"("amount":1200,"phone":"254712345678"})"));
        m_server->script(statusPath, FakeServer::Reply::json(R"({"offered":true,"state":"waiting","amount":1200,)"
                                                             R"("phone":"254712345678"})"));
        // The cart's own button is used so that the sheet gets the number from the intake, which
        // openSheet() does not pass on.
        QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
        auto* pay = qobject_cast<PaymentSheet*>(BottomSheet::openOver(cart)->content());
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        auto* phone = child<QLineEdit>(panel, QStringLiteral("requestPhoneField"));
        QCOMPARE(phone->text(), QStringLiteral("0712345678"));
        QTRY_VERIFY(phone->hasFocus());
        // The key goes to whatever has the focus, not to the field by name, so this also proves
        // that Enter works without a click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(m_server->waitForRequest(requestPath));
        QCOMPARE(m_server->requestsTo(requestPath).first().field(QStringLiteral("phone")),
                 QStringLiteral("0712345678"));
        QTRY_VERIFY(panel->statusText().startsWith(u"Check your phone"));
    }

    // Escape closes the sheet; the request lives on the server by the cart's ref, so the sheet
    // opened again shows it waiting, with the time counted from when it was sent, and then paid.
    void escapeKeepsTheRequest()
    {
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        auto* cart = qobject_cast<CartPage*>(m_harness->top());
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"waiting",)"
                                                              R"("amount":1200,"phone":"254712345678"})"));
        // With waited_seconds at 42 the reopened sheet starts near 0:42. The check further down
        // matches only "0:4", so any reading from 0:40 to 0:49 passes while the clock runs on.
        m_server->script(statusPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"waiting",)"
                                                             R"("amount":1200,"phone":"254712345678",)"
                                                             R"("waited_seconds":42})"));
        auto* phone = child<QLineEdit>(panel, QStringLiteral("requestPhoneField"));
        QTest::keyClicks(phone, QStringLiteral("0712345678"));
        QTest::keyClick(phone, Qt::Key_Return);
        QTRY_VERIFY(panel->statusText().startsWith(u"Check your phone"));
        QTest::keyClick(phone, Qt::Key_Escape);
        QTRY_VERIFY(!BottomSheet::openOver(cart));
        QVERIFY(!m_harness->appState.confirmedCode());

        const QString ref = m_harness->appState.orderRef();
        // The first sheet has already asked some questions. If it asked 2, the wait below is for
        // the third, so an old question cannot pass for the new sheet's.
        const qsizetype asked = m_server->requestsTo(statusPath).size();
        QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
        auto* again = qobject_cast<PaymentSheet*>(BottomSheet::openOver(cart)->content());
        QVERIFY(m_server->waitForRequest(statusPath, 5000, int(asked) + 1));
        QCOMPARE(m_server->requestsTo(statusPath).last().field(QStringLiteral("ref")), ref);
        // The cart page names the signed-in company, here the test session's "Amina".
        QTRY_VERIFY(again->requestPanel()->statusText().startsWith(
            u"Check your phone: enter your M-Pesa PIN to pay KES 1,200 to Amina\nWaiting 0:4"));
        // The new sheet was typed into by nobody: the number is back in its local form, while the
        // server's answer has it as 254712345678.
        QCOMPARE(child<QLineEdit>(again->requestPanel(), QStringLiteral("requestPhoneField"))->text(),
                 QStringLiteral("0712345678"));
        // Nothing was sent twice: the reopened sheet only asked.
        QCOMPARE(m_server->requestsTo(requestPath).size(), 1);

        // Scripted before the "paid" answer, because the open sheet may ask at any moment and then
        // confirms the receipt through this call.
        m_server->script(QStringLiteral("pellarund/stopit.php"), FakeServer::Reply::text("201"));
        m_server->script(statusPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"paid",)"
                                                             R"("amount":1200,"paid_amount":1200,)"
                                                             R"("receipt":"TK00000001"})"));
        QTRY_COMPARE_WITH_TIMEOUT(m_harness->appState.confirmedCode(),
                                  std::optional<QString>(QStringLiteral("TK00000001")), 5000);
    }

    // Not a check: with TALLOWICK_SHOTS_DIR set, pictures of the sheet in each state, in both
    // themes at 1366x768, to be looked at.
    void screenshots_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("dark");
        // The names become part of the file names. Each answer carries the phone and amount, as it
        // serves both as the reply to the send and as the status.
        const QList<QPair<const char*, QByteArray>> states = {
            {"waiting", R"({"offered":true,"state":"waiting","amount":1200,"phone":"254712345678",)"
                        R"("waited_seconds":17})"},
            {"paid", R"({"offered":true,"state":"paid","amount":1200,"paid_amount":1200,"phone":"254712345678",)"
                     R"("receipt":"TK00000001"})"},
            {"cancelled", R"({"offered":true,"state":"cancelled","amount":1200,"phone":"254712345678"})"},
            {"not-sent", R"({"offered":true,"state":"not_sent","amount":1200,"phone":"254712345678",)"
                         R"("reason":"The provider is busy. Try again in a minute."})"}};
        // Four states in two themes make eight rows, with tags such as "not-sent-dark".
        for (const auto& state : states)
            for (const bool dark : {false, true})
                QTest::addRow("%s-%s", state.first, dark ? "dark" : "light") << state.second << dark;
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
        // Skipped before the sheet is opened, so an ordinary run does next to nothing here.
        if (dir.isEmpty())
            QSKIP("TALLOWICK_SHOTS_DIR is not set");
        QFETCH(QByteArray, status);
        QFETCH(bool, dark);
        PaymentSheet* pay = openSheet(QStringLiteral("1200"));
        QVERIFY(pay);
        // After the start, which applies the saved choice of theme.
        m_harness->appState.setDarkMode(dark);
        // The same code as the receipt in the "paid" row. It is set by hand because this test does
        // not script the call that confirms a receipt.
        m_harness->appState.setConfirmedCode(QStringLiteral("TK00000001"));
        m_harness->app->resize(1366, 768);
        m_harness->app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_harness->app.get()));
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        // Both paths give the same answer, so a status question between the send and the picture
        // does not change the state.
        m_server->script(requestPath, FakeServer::Reply::json(status));
        m_server->script(statusPath, FakeServer::Reply::json(status));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        QTest::keyClick(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), Qt::Key_Return);
        // Waits past the empty text and the passing "Sending" one, so that the picture shows the
        // scripted state.
        QTRY_VERIFY(!panel->statusText().isEmpty() && !panel->statusText().startsWith(u"Sending"));
        // Relies on the content sitting exactly two parents below the BottomSheet. If that nesting
        // changes, the cast gives null and the next check fails.
        auto* sheet = qobject_cast<BottomSheet*>(pay->parentWidget()->parentWidget());
        QVERIFY(sheet);
        // Waits until the sheet has come to rest at the bottom edge. QRect::bottom() is the last
        // row inside the rectangle, so in a height of 768 it is 767.
        QTRY_COMPARE(sheet->sheet()->geometry().bottom(), sheet->height() - 1);
        // The folder must already exist: save() does not create it, and returns false, which fails
        // the row.
        QVERIFY(m_harness->app->grab().save(dir + u'/' + QString::fromLatin1(QTest::currentDataTag()) +
                                            QStringLiteral(".png")));
    }

    // Lines in shillings and cents that add up to whole shillings are asked for as such.
    void wholeTotalOfLinesWithCents()
    {
        // 60.80 + 147.80 + 40.40 = 249.00. None of these amounts is exact in binary floating
        // point, so a plain sum may miss 249 by a hair, and that must not be taken for cents.
        PaymentSheet* pay = openSheet(QStringLiteral("60.80"));
        QVERIFY(pay);
        // Added while the sheet is already open, so the amount asked for has to be the cart's
        // total at the time of sending, not the 60.80 it was opened with.
        m_harness->appState.addToCart(service(QStringLiteral("147.80")));
        m_harness->appState.addToCart(service(QStringLiteral("40.40")));
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        // Ends the request at once, since only the amount sent matters here.
        m_server->script(requestPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1","state":"cancelled",)"
                                                              R"("amount":249,"phone":"254712345678"})"));
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        child<QPushButton>(panel, QStringLiteral("sendPaymentRequestButton"))->click();
        QVERIFY(m_server->waitForRequest(requestPath));
        QCOMPARE(m_server->requestsTo(requestPath).first().field(QStringLiteral("amount")), QStringLiteral("249.0"));
    }

    // A total with cents cannot be asked for.
    void centsRefused()
    {
        // Half a shilling over, so unlike the 249 above this total really has cents.
        PaymentSheet* pay = openSheet(QStringLiteral("1200.5"));
        QVERIFY(pay);
        PaymentRequestPanel* panel = pay->requestPanel();
        QTRY_VERIFY(panel->isVisible());
        QTest::keyClicks(child<QLineEdit>(panel, QStringLiteral("requestPhoneField")), QStringLiteral("0712345678"));
        child<QPushButton>(panel, QStringLiteral("sendPaymentRequestButton"))->click();
        // Compared without waiting: the refusal has to come from the click itself, before any
        // answer from the server.
        QCOMPARE(panel->statusText(),
                 QStringLiteral("M-Pesa takes whole shillings, and the total has cents. Type the code instead."));
        // The text alone would not show that the request was held back, so the server is checked
        // for it as well.
        QVERIFY(sentNothingMore(*m_server, *m_harness, requestPath));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include follows because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPaymentRequest)
#include "tst_payment_request.moc"
