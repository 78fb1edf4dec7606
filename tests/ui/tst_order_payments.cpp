// The orders list and the money of each order: how it was paid, the orders still owing, and the
// payment of an order that still owes taken from its row.

#include "app_harness.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/table_area.h"
#include "desk/payment_request_panel.h"
#include "fake_server.h"
#include "reports/orders_page.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using uitest::Session;
using uitest::toastText;

// These strings key both the scripted replies and the recorded requests, so each must match the
// path the desk calls exactly; otherwise the wait for that request runs out.
const QString ordersPath = u"trevanda/android/fetch_orders_desktop.php"_s;
const QString cashPath = u"pellarund/record_cash.php"_s;
const QString verifyPath = u"pellarund/verify_payment.php"_s;
const QString requestStatusPath = u"pellarund/payment_request_status.php"_s;
const QString requestPath = u"pellarund/request_payment.php"_s;

// The default ref of paid(): orders built without a ref of their own all share it, so a test with
// two owing orders in one list has to give one of them another.
const QByteArray refOne = "0b6f3a52-5c1e-4d55-9a4e-2f7c1d9e8a01";

// An order of the orders list; payment: the members that say what paid it, none for a server
// that predates them.
QByteArray order(int id, const QByteArray& mode, const QByteArray& amount, const QByteArray& payment)
{
    // The arguments are spliced into the JSON unescaped, so they must hold no quotes or
    // backslashes. The id also makes the order number: id 30 is listed as ORD-30.
    QByteArray body = R"({"id":")" + QByteArray::number(id) + R"(","phone":"0712000000","order":"ORD-)" +
                      QByteArray::number(id) +
                      R"(","agent":"Wanjiru","date":"2024-03-18 10:00","status":"Done",)"
                      R"("time":30,"amount":")" +
                      amount + R"(","store":"Westlands","approve":0,"mode":")" + mode +
                      R"(","jobs":[{"id":"3","items":1,"name":"[Haircut]","price":800,"date":"2024-03-18",)"
                      R"("time":30,"commission":50,"client":1}])";
    // The payment text is a bare run of members without a leading comma, which is added here; an
    // empty one leaves the order with no payment member at all.
    if (!payment.isEmpty())
        body += "," + payment;
    return body + "}";
}

// Builds members for order() to splice in, not an object of its own. The figures are not checked
// against each other: paid is what counts towards the order, while mpesa and cash are what came
// in, so an 800 order can have 800.00 paid from 900.00 M-Pesa. An empty ref is still written, as
// an empty string.
QByteArray paid(const QByteArray& state, const QByteArray& paidAmount, const QByteArray& due, const QByteArray& mpesa,
                const QByteArray& cash, const QByteArray& codes, const QByteArray& ref = refOne)
{
    return R"("ref":")" + ref + R"(","payment":")" + state + R"(","paid":")" + paidAmount + R"(","due":")" + due +
           R"(","mpesa":")" + mpesa + R"(","cash":")" + cash + R"(","codes":")" + codes + "\"";
}

// The total is given apart from the rows so that a reply can be one page of a longer list, such as
// 10 rows of 25.
QByteArray page(const QList<QByteArray>& orders, int total)
{
    return "{\"orders\":[" + orders.join(',') + "],\"total\":" + QByteArray::number(total) + "}";
}

QString cell(PagedTable* table, int row, int sourceColumn)
{
    // The model's columns run one ahead of the OrderRows numbers, hence the shift;
    // takePaymentButton() needs the same one.
    return table->model()->index(row, sourceColumn + 1).data().toString();
}

// Null means the row offers no payment, either because its cell holds no widget or because that
// widget has no such button. Ask again after a refetch instead of keeping the pointer, since the
// row's cell may have changed.
QPushButton* takePaymentButton(PagedTable* table, int row)
{
    QWidget* holder = table->view()->indexWidget(table->model()->index(row, OrderRows::TakePayment + 1));
    return holder ? holder->findChild<QPushButton*>(u"takePaymentButton"_s) : nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows of the one
// it is named after; the helpers sit in the plain private section so that they are not run. Each
// test makes its own Session, so scripted replies and recorded requests do not carry over from one
// test, or one data row, to the next. A reply is scripted before the action that asks for it.
class TestOrderPayments : public QObject
{
    Q_OBJECT

private:
    // Opens the orders list over one page of these orders and waits for its rows.
    OrdersPage* openOrders(Session& session, const QList<QByteArray>& orders)
    {
        session.server.script(ordersPath, FakeServer::Reply::json(page(orders, int(orders.size()))));
        // The dialog asks for this status when it opens; a test that wants the request offered
        // scripts another answer after this helper and before it clicks the row's button.
        session.server.script(requestStatusPath, FakeServer::Reply::json(R"({"offered":false})"));
        auto* orderList = session.open(new OrdersPage(session.context(), session.user));
        // QVERIFY cannot be used in a function that returns a value, so a timeout comes back as
        // null and the caller has to check it before touching the table.
        if (!QTest::qWaitFor([&] { return orderList->table()->model()->rowCount() == orders.size(); }, 3000))
            return nullptr;
        return orderList;
    }

    // Searches again on every poll, since the dialog may not exist yet at the first one; null when
    // none turns up within three seconds.
    ConfirmDialog* paymentDialog(Session& session)
    {
        ConfirmDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = session.window()->findChild<ConfirmDialog*>(u"paymentRefusedDialog"_s);
                return dialog && dialog->isVisible();
            },
            3000);
        return dialog;
    }

    // Pays part of the dialog's order with an M-Pesa code the server answers with verifyAnswer, and
    // returns what the desk sent for it once the dialog says what is still due; a request with no
    // path when a step did not come.
    FakeServer::RecordedRequest payPartByCode(Session& session, ConfirmDialog* dialog, const QString& typed,
                                              const QByteArray& verifyAnswer, const QString& stillDue)
    {
        // The answer has to be in place before the click, because the desk sends the code at once.
        session.server.script(verifyPath, FakeServer::Reply::json(verifyAnswer));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"anotherCodeField"_s), typed);
        dialog->findChild<QPushButton*>(u"confirmDialogOk"_s)->click();
        if (!session.server.waitForRequest(verifyPath))
            return {};
        // A recorded request does not mean its answer has been handled, so the helper goes on to
        // wait for the message label, where the result is shown.
        auto* message = dialog->findChild<QLabel*>(u"paymentRefusedMessage"_s);
        if (!QTest::qWaitFor([&] { return message->text().contains(stillDue); }, 5000))
            return {};
        // Callers compare the returned path with verifyPath, so an empty request from either early
        // return fails their test.
        return session.server.requestsTo(verifyPath).last();
    }

private Q_SLOTS:
    // The payment column says how each order was paid, from the server's own figures; only an
    // "After" order that still owes offers to take its payment there.
    void paymentColumn_data()
    {
        // The column names and types must agree with the QFETCH lines of paymentColumn().
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("payment");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("takes");
        QTest::newRow("unpaid after") << "After"_ba << paid("unpaid", "0.00", "800.00", "0.00", "0.00", "")
                                      << u"Unpaid"_s << true;
        QTest::newRow("partly paid after")
            << "After"_ba << paid("partly_paid", "500.00", "300.00", "500.00", "0.00", "QPA0000001")
            << u"Partly paid: Ksh. 300 due"_s << true;
        // The figures are those of the first row and only the mode differs, so a missing button
        // here can only come from the mode.
        QTest::newRow("unpaid before") << "Before"_ba << paid("unpaid", "0.00", "800.00", "0.00", "0.00", "")
                                       << u"Unpaid"_s << false;
        // 900.00 came in by M-Pesa for an 800.00 order; the surplus does not show in the column.
        QTest::newRow("paid by code") << "Before"_ba << paid("paid", "800.00", "0.00", "900.00", "0.00", "TJK4M7QW2P")
                                      << u"Paid M-Pesa TJK4M7QW2P"_s << false;
        QTest::newRow("paid in cash") << "After"_ba << paid("paid", "800.00", "0.00", "0.00", "1000.00", "")
                                      << u"Paid cash"_s << false;
        // 500.00 by code and 300.00 in cash make up the 800.00, so both ways are named, the code
        // first.
        QTest::newRow("split") << "After"_ba << paid("paid", "800.00", "0.00", "500.00", "300.00", "QPA0000002")
                               << u"Paid M-Pesa QPA0000002 and cash"_s << false;
        QTest::newRow("redo") << "Redo"_ba << paid("no_charge", "0.00", "0.00", "0.00", "0.00", "") << u"No charge"_s
                              << false;
        // The last argument replaces the default ref with an empty one. The state is still shown,
        // but nothing can be taken from the row, since a payment is sent against the order's ref.
        QTest::newRow("an order recorded without a ref")
            << "After"_ba << paid("unpaid", "0.00", "800.00", "0.00", "0.00", "", "") << u"Unpaid"_s << false;
        // With no payment members the cell stays empty instead of claiming that the order is
        // unpaid.
        QTest::newRow("server without payments") << "After"_ba << QByteArray() << QString() << false;
    }

    void paymentColumn()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, payment);
        QFETCH(QString, shown);
        QFETCH(bool, takes);
        Session session;
        OrdersPage* orders = openOrders(session, {order(1, mode, "800", payment)});
        QVERIFY(orders);
        QCOMPARE(cell(orders->table(), 0, OrderRows::PaymentState), shown);
        // The button is compared as present or absent, so a row that wrongly offers payment fails
        // just as one that wrongly lacks it.
        QCOMPARE(takePaymentButton(orders->table(), 0) != nullptr, takes);
        // A server that says nothing of payments is not offered a filter it cannot apply.
        QCOMPARE(orders->findChild<QCheckBox*>(u"owingOnlyBox"_s)->isVisibleTo(orders), !payment.isEmpty());
    }

    // "Only orders with an amount due" asks the server for them from the first page, with their
    // count; unticked, the whole list comes back. None owing says so.
    void owingFilter()
    {
        Session session;
        QList<QByteArray> rows;
        for (int i = 1; i <= 10; ++i)
            rows << order(i, "After", "800", paid("paid", "800.00", "0.00", "0.00", "800.00", ""));
        // Not opened through openOrders(), which makes the total equal to the rows sent: this list
        // needs 25 orders behind its 10 rows so that there is a second page to go to.
        session.server.script(ordersPath, FakeServer::Reply::json(page(rows, 25)));
        session.server.script(requestStatusPath, FakeServer::Reply::json(R"({"offered":false})"));
        auto* orders = session.open(new OrdersPage(session.context(), session.user));
        QTRY_COMPARE(orders->table()->model()->rowCount(), 10);
        // Pages count from 0, so page 1 of 10 rows starts at offset 10. Leaving the first page
        // matters for the later check that ticking the box goes back to offset 0.
        orders->table()->setPage(1);
        // The last argument is the number of requests since the session began: one from opening
        // the page and one from the page change.
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, 2));
        QCOMPARE(session.server.requestsTo(ordersPath).last().field(u"offset"_s), u"10"_s);
        QCOMPARE(session.server.requestsTo(ordersPath).last().field(u"payment"_s), QString());

        session.server.script(
            ordersPath,
            FakeServer::Reply::json(page(
                {order(30, "After", "800", paid("unpaid", "0.00", "800.00", "0.00", "0.00", "")),
                 order(31, "After", "800", paid("partly_paid", "300.00", "500.00", "300.00", "0.00", "QPA0000003"))},
                2)));
        auto* box = orders->findChild<QCheckBox*>(u"owingOnlyBox"_s);
        // The waits below count on from this figure, one more for each of the three clicks on the
        // box.
        const qsizetype before = session.server.requestsTo(ordersPath).size();
        box->click();
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, int(before) + 1));
        const auto asked = session.server.requestsTo(ordersPath).last();
        QCOMPARE(asked.field(u"payment"_s), u"unpaid"_s);
        QCOMPARE(asked.field(u"offset"_s), u"0"_s);
        // The total falls from 25 to 2 only once the filtered answer has been taken in, so this
        // wait has to come before the cells are read.
        QTRY_COMPARE(orders->table()->model()->totalRows(), 2);
        QCOMPARE(orders->table()->model()->firstRow(), 0);
        QCOMPARE(cell(orders->table(), 0, OrderRows::OrderNo), u"ORD-30"_s);
        QCOMPARE(cell(orders->table(), 1, OrderRows::PaymentState), u"Partly paid: Ksh. 500 due"_s);

        // The body is plain text and not JSON; the page takes it as an empty list. The script
        // stays in force for the next click too, so both the whole list and the filtered one come
        // back empty.
        session.server.script(ordersPath, FakeServer::Reply::text("404"));
        box->click();
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, int(before) + 2));
        QCOMPARE(session.server.requestsTo(ordersPath).last().field(u"payment"_s), QString());
        QTRY_COMPARE(orders->area()->state(), TableArea::State::Empty);
        box->click();
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, int(before) + 3));
        QTRY_COMPARE(orders->area()->notice()->text(), u"No order has an amount due"_s);
        // The box has to stay in view over an empty list, or there would be no way to untick it
        // and get the other orders back.
        QVERIFY(box->isVisibleTo(orders));
    }

    // Cash for an unpaid order, taken from its row: the change to give shows as the amount is
    // typed, the cash is recorded against the order's ref with a key of its own, and the row then
    // says the order is paid.
    void cashFromTheRow()
    {
        Session session;
        OrdersPage* orders =
            openOrders(session, {order(1, "After", "800", paid("unpaid", "0.00", "800.00", "0.00", "0.00", ""))});
        QVERIFY(orders);
        QPushButton* take = takePaymentButton(orders->table(), 0);
        QVERIFY(take);
        take->click();
        // The dialog goes once the order is paid.
        QPointer<ConfirmDialog> dialog = paymentDialog(session);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitle"_s)->text(), u"Payment of order ORD-1"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"paymentRefusedMessage"_s)->text(),
                 u"KES 800 due. Take it in cash or with an M-Pesa code."_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogCancel"_s)->text(), u"Leave unpaid"_s);
        auto* cash = dialog->findChild<QLineEdit*>(u"cashReceivedField"_s);
        auto* change = dialog->findChild<QLabel*>(u"cashChangeText"_s);
        // 500 against 800 due leaves 300. The next key is added to the text already there, making
        // 5000, which gives 4,200 in change.
        QTest::keyClicks(cash, u"500"_s);
        QCOMPARE(change->text(), u"KES 300 would still be due"_s);
        QTest::keyClicks(cash, u"0"_s);
        QCOMPARE(change->text(), u"Change to give: KES 4,200"_s);
        cash->clear();
        QTest::keyClicks(cash, u"1000"_s);
        QCOMPARE(change->text(), u"Change to give: KES 200"_s);
        QVERIFY(!change->isHidden());

        // The first send gets no decision; the same cash sent again goes with the same key.
        session.server.scriptOnce(cashPath, FakeServer::Reply::text("busy", 503));
        // 1000.00 was handed over, 800.00 of it counts as paid and 200.00 goes back as change.
        session.server.script(cashPath,
                              FakeServer::Reply::json(R"({"amount":"1000.00","change":"200.00","code":201,)"
                                                      R"("due":"0.00","paid":"800.00","ref":"r","state":"paid",)"
                                                      R"("total":"800.00"})"));
        auto* paidInCash = dialog->findChild<QPushButton*>(u"paidInCashButton"_s);
        paidInCash->click();
        QVERIFY(session.server.waitForRequest(cashPath));
        QTRY_VERIFY(dialog->findChild<QLabel*>(u"paymentRefusedMessage"_s)
                        ->text()
                        .startsWith(u"The order is recorded, but the cash was not"));
        // Counted before the second click, because the payment itself makes the list fetch again;
        // the paid row is scripted ahead of the click for the same reason.
        const qsizetype refetches = session.server.requestsTo(ordersPath).size();
        session.server.script(
            ordersPath, FakeServer::Reply::json(page(
                            {order(1, "After", "800", paid("paid", "800.00", "0.00", "0.00", "1000.00", ""))}, 1)));
        paidInCash->click();
        QVERIFY(session.server.waitForRequest(cashPath, 3000, 2));
        // Index 0 is the send that got the 503 and index 1 the repeat.
        const auto sent = session.server.requestsTo(cashPath);
        QCOMPARE(sent[1].field(u"ref"_s), QString::fromLatin1(refOne));
        QCOMPARE(sent[1].field(u"received"_s), u"1000.0"_s);
        QCOMPARE(sent[1].field(u"agent"_s), u"42"_s);
        // fromString() gives a null id for text that is not a UUID, so this checks the form of the
        // key; the next line checks that the repeat kept it.
        QVERIFY(!QUuid::fromString(sent[1].field(u"key"_s)).isNull());
        QCOMPARE(sent[1].field(u"key"_s), sent[0].field(u"key"_s));
        QTRY_COMPARE(toastText(orders), u"KES 1,000 paid for KES 800: give KES 200 change"_s);
        // The pointer is tested first because the dialog may already be destroyed, in which case
        // QPointer reads as null.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, int(refetches) + 1));
        QTRY_COMPARE(cell(orders->table(), 0, OrderRows::PaymentState), u"Paid cash"_s);
        QVERIFY(!takePaymentButton(orders->table(), 0));
    }

    // A code for a partly paid order goes to that order's ref; what it leaves due is said, and
    // leaving the rest due closes the dialog and shows the row as it stands.
    void codeFromTheRow()
    {
        Session session;
        OrdersPage* orders = openOrders(
            session,
            {order(1, "After", "2800", paid("partly_paid", "1500.00", "1300.00", "1500.00", "0.00", "QPA0000004"))});
        QVERIFY(orders);
        takePaymentButton(orders->table(), 0)->click();
        ConfirmDialog* dialog = paymentDialog(session);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(u"paymentRefusedMessage"_s)->text(),
                 u"KES 1,300 still due of KES 2,800. Take it in cash or with an M-Pesa code."_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogOk"_s)->text(), u"Pay with this code"_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogCancel"_s)->text(), u"Leave the rest due"_s);
        const QString stillDue =
            u"KES 2,500 paid of KES 2,800: KES 300 still due. Take the rest with another code or in cash."_s;
        // The code is typed in small letters and must be sent in capitals. 1,500 already paid and
        // 1,000 from this code make 2,500, which leaves 300 of 2,800.
        const auto sent = payPartByCode(session, dialog, u"qpa0000005"_s,
                                        R"({"amount":"1000.00","change":"0.00","code":201,"due":"300.00",)"
                                        R"("paid":"2500.00","ref":"r","state":"partly_paid","total":"2800.00"})",
                                        stillDue);
        // Checked first: a helper step that did not come shows here as an empty path, before the
        // fields are compared.
        QCOMPARE(sent.path, verifyPath);
        QCOMPARE(sent.field(u"mpesa_rid"_s), u"QPA0000005"_s);
        QCOMPARE(sent.field(u"ref"_s), QString::fromLatin1(refOne));
        QCOMPARE(sent.field(u"amounts"_s), u"1"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"paymentRefusedMessage"_s)->text(), stillDue);
        // The change now counts from what is still due.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"cashReceivedField"_s), u"500"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"cashChangeText"_s)->text(), u"Change to give: KES 200"_s);
        const qsizetype fetched = session.server.requestsTo(ordersPath).size();
        session.server.script(ordersPath,
                              FakeServer::Reply::json(page({order(1, "After", "2800",
                                                                  paid("partly_paid", "2500.00", "300.00", "2500.00",
                                                                       "0.00", "QPA0000004, QPA0000005"))},
                                                           1)));
        dialog->findChild<QPushButton*>(u"confirmDialogCancel"_s)->click();
        QVERIFY(session.server.waitForRequest(ordersPath, 3000, int(fetched) + 1));
        QTRY_COMPARE(cell(orders->table(), 0, OrderRows::PaymentState), u"Partly paid: Ksh. 300 due"_s);
        QVERIFY(takePaymentButton(orders->table(), 0));
        // 500 is still typed in the cash field when the dialog is left, and leaving must not send
        // it.
        QCOMPARE(session.server.requestsTo(cashPath).size(), 0);
    }

    // "Request payment" is offered in the dialog only where the company has M-Pesa Express, and
    // asks for the order's own amount due by the order's own ref.
    void requestFromTheRow_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::newRow("offered") << true;
        QTest::newRow("not set up") << false;
    }

    void requestFromTheRow()
    {
        QFETCH(bool, offered);
        Session session;
        OrdersPage* orders = openOrders(
            session, {order(1, "After", "1200", paid("partly_paid", "400.00", "800.00", "0.00", "400.00", ""))});
        QVERIFY(orders);
        // Replaces the answer openOrders() scripted, and has to do so before the click that opens
        // the dialog.
        session.server.script(requestStatusPath,
                              FakeServer::Reply::json(offered ? R"({"offered":true,"state":"none"})"
                                                              : R"({"offered":false,"state":"not_offered"})"));
        const qsizetype asked = session.server.requestsTo(requestStatusPath).size();
        takePaymentButton(orders->table(), 0)->click();
        ConfirmDialog* dialog = paymentDialog(session);
        QVERIFY(dialog);
        QVERIFY(session.server.waitForRequest(requestStatusPath, 3000, int(asked) + 1));
        QCOMPARE(session.server.requestsTo(requestStatusPath).last().field(u"ref"_s), QString::fromLatin1(refOne));
        auto* panel = dialog->findChild<PaymentRequestPanel*>(u"paymentRequestPanel"_s);
        QVERIFY(panel);
        // The panel exists in both cases; only its visibility tells whether a request is offered.
        QTRY_COMPARE(panel->isVisibleTo(dialog), offered);
        if (!offered)
            return;
        // A code pays part of it first: the request asks for what is left.
        QCOMPARE(payPartByCode(session, dialog, u"QPA0000006"_s,
                               R"({"amount":"500.00","change":"0.00","code":201,"due":"300.00","paid":"900.00",)"
                               R"("ref":"r","state":"partly_paid","total":"1200.00"})",
                               u"KES 300 still due"_s)
                     .path,
                 verifyPath);
        // 400 was paid before and the code added 500, so 300 of the 1,200 is left; the request
        // must carry that and not the 800 due when the dialog opened.
        session.server.script(requestPath,
                              FakeServer::Reply::json(R"({"offered":true,"state":"waiting","amount":300})"));
        QTest::keyClicks(panel->findChild<QLineEdit*>(u"requestPhoneField"_s), u"0712345678"_s);
        panel->findChild<QPushButton*>(u"sendPaymentRequestButton"_s)->click();
        QVERIFY(session.server.waitForRequest(requestPath));
        const auto sent = session.server.requestsTo(requestPath).last();
        QCOMPARE(sent.field(u"ref"_s), QString::fromLatin1(refOne));
        QCOMPARE(sent.field(u"amount"_s), u"300.0"_s);
        QTRY_VERIFY(panel->statusText().startsWith(u"Check your phone: enter your M-Pesa PIN to pay KES 300 to Amina"));
    }

    // With TALLOWICK_SHOTS_DIR set: the orders list's payment column and the row's payment dialog
    // in both themes, saved there as PNG files to be looked at.
    void screens()
    {
        const QString folder = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("TALLOWICK_SHOTS_DIR is not set");
        for (const bool dark : {false, true}) {
            // A new session for each theme, so the payment made in the first round does not show
            // in the second.
            Session session;
            session.window()->resize(1366, 768);
            session.harness.appState.setDarkMode(dark);
            const QString theme = dark ? u"dark"_s : u"light"_s;
            // The first two rows are the ones that owe, and the steps below open them by position.
            // The second gets a ref with another first character, so that the two orders do not
            // share one.
            OrdersPage* orders = openOrders(
                session,
                {order(5, "After", "800", paid("unpaid", "0.00", "800.00", "0.00", "0.00", "")),
                 order(4, "After", "2800",
                       paid("partly_paid", "1500.00", "1300.00", "1500.00", "0.00", "QPA0000004", "1" + refOne.mid(1))),
                 order(3, "Before", "800", paid("paid", "800.00", "0.00", "900.00", "0.00", "TJK4M7QW2P")),
                 order(2, "After", "1200", paid("paid", "1200.00", "0.00", "0.00", "1500.00", "")),
                 order(1, "Redo", "0", paid("no_charge", "0.00", "0.00", "0.00", "0.00", ""))});
            QVERIFY(orders);
            session.server.script(requestStatusPath, FakeServer::Reply::json(R"({"offered":true,"state":"none"})"));
            // Lets the event loop run so that pending layout and painting are finished before the
            // window is grabbed; the longer waits below serve the same end.
            QTest::qWait(300);
            QVERIFY(session.window()->grab().save(folder + u"/orders-"_s + theme + u".png"_s));
            takePaymentButton(orders->table(), 0)->click();
            ConfirmDialog* dialog = paymentDialog(session);
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(u"cashReceivedField"_s), u"1000"_s);
            QTRY_VERIFY(dialog->findChild<PaymentRequestPanel*>()->isVisible());
            QTest::qWait(600);
            QVERIFY(session.window()->grab().save(folder + u"/row-cash-"_s + theme + u".png"_s));
            dialog->findChild<QPushButton*>(u"confirmDialogCancel"_s)->click();
            // Both dialogs carry the same object name, so the first has to be gone or hidden
            // before the second is looked up. Either counts, hence the test for null before the
            // one for visibility.
            QTRY_VERIFY(!session.window()->findChild<ConfirmDialog*>(u"paymentRefusedDialog"_s) ||
                        !session.window()->findChild<ConfirmDialog*>(u"paymentRefusedDialog"_s)->isVisible());
            QTest::qWait(600);
            takePaymentButton(orders->table(), 1)->click();
            dialog = nullptr;
            // The dialog is looked up again on each try, so the pointer ends on the one now on
            // screen and not on the one just closed.
            QTRY_VERIFY((dialog = session.window()->findChild<ConfirmDialog*>(u"paymentRefusedDialog"_s)) &&
                        dialog->isVisible());
            QCOMPARE(payPartByCode(session, dialog, u"QPA0000005"_s,
                                   R"({"amount":"1000.00","change":"0.00","code":201,"due":"300.00",)"
                                   R"("paid":"2500.00","ref":"r","state":"partly_paid","total":"2800.00"})",
                                   u"still due"_s)
                         .path,
                     verifyPath);
            QTest::qWait(600);
            QVERIFY(session.window()->grab().save(folder + u"/row-code-partly-"_s + theme + u".png"_s));
        }
    }
};

// The test class is declared in this source file, so its moc output has to be included here for
// the Q_OBJECT code to be built.
QTEST_MAIN(TestOrderPayments)
#include "tst_order_payments.moc"
