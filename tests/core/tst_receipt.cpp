/*
 * Checks the text of receipts made in two ways: from an order read from JSON and from an order
 * still at the desk. Both give a result that holds either a receipt or the reason there is none,
 * and a receipt is compared as plain lines, with its columns joined by a space. The order tests
 * start from one JSON text and swap pieces of it by exact match, while the context adds what the
 * order lacks: company, footer, code and payment figures.
 */
#include "models/east_africa_time.h"
#include "utils/receipt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

Order order(const QByteArray& json)
{
    const std::optional<Order> read = Order::fromJson(QJsonDocument::fromJson(json).object());
    Q_ASSERT(read);
    return *read;
}

// Takes the amount as text, since a test passes "nan": such a service must still be read, and it
// is the receipt that refuses it.
std::shared_ptr<const Service> service(const char* id, const char* name, const char* amount)
{
    const QJsonObject object{{QStringLiteral("id"), QString::fromLatin1(id)},
                             {QStringLiteral("name"), QString::fromLatin1(name)},
                             {QStringLiteral("amount"), QString::fromLatin1(amount)}};
    return std::make_shared<const Service>(*Service::fromJson(object));
}

// A job's price covers all its items: two haircuts at 1500 are 750 each, and 1500 + 1250 gives the
// amount of 2750. Tests replace the amount and mode by searching for their exact text, so a space
// added after a colon would leave the order unchanged with no error.
const QByteArray knownOrder = R"({"id":"41","phone":"+254712345678","order":"17","agent":"Wanjiku Njeri",
    "date":"2024-06-11 14:30:00","status":"Served","time":90,"amount":"2750","store":"Amani Kilimani",
    "mode":"After","approve":0,"jobs":[
      {"id":"3","items":2,"name":"[Haircut]","price":1500,"date":"2024-06-11 14:30:00","time":60,"commission":150,"client":9},
      {"id":"5","items":1,"name":"Manicure","price":1250,"date":"2024-06-11 14:30:00","time":30,"commission":125,"client":9}]})";

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maskedPhone_data();
    void maskedPhone();
    void orderReceiptLines();
    void paymentStates_data();
    void paymentStates();
    void unreadableTotal_data();
    void unreadableTotal();
    void deskReceiptGroupsRepeats();
    void paper_data();
    void paper();
};

// In these rows a number of seven characters or more shows its last three and hides the four
// before them: +254712345678 has 13 characters, so 6 stay, 4 are starred and 3 stay. A shorter one
// shows only its last two, as 12345 gives ***45. Outer spaces are removed first, otherwise they
// would count as characters.
void TestReceipt::maskedPhone_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("masked");
    QTest::newRow("international") << "+254712345678"
                                   << "+25471****678";
    QTest::newRow("national") << "0712345678"
                              << "071****678";
    QTest::newRow("seven digits") << "1234567"
                                  << "****567";
    QTest::newRow("short") << "12345"
                           << "***45";
    QTest::newRow("spaces around") << " +254712345678 "
                                   << "+25471****678";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReceipt::maskedPhone()
{
    QFETCH(QString, phone);
    QFETCH(QString, masked);
    // The :: reaches the function, which the slot of the same name hides.
    QCOMPARE(::maskedPhone(phone), masked);
}

void TestReceipt::orderReceiptLines()
{
    ReceiptContext context;
    context.company = QStringLiteral("Amani Beauty & Spa");
    const ReceiptResult result = orderReceipt(order(knownOrder), context);
    QVERIFY(result.receipt);
    // Brackets around a job name are dropped, and the row below it gives the count, the unit price
    // and then the job's total, here 1500 / 2 = 750 for one haircut. With no footer set, the last
    // line is "Thank you".
    QCOMPARE(result.receipt->textLines(), QStringList({
                                              "Amani Beauty & Spa",
                                              "Amani Kilimani",
                                              "Order No. 17",
                                              "Date 2024-06-11 14:30:00",
                                              "Client +25471****678",
                                              "Agent Wanjiku Njeri",
                                              "Haircut",
                                              "2 \u00d7 750 1,500",
                                              "Manicure",
                                              "1 \u00d7 1,250 1,250",
                                              "Total KES 2,750",
                                              "Payment After",
                                              "Thank you",
                                          }));

    // A verified code says how the order was paid.
    context.mpesaCode = QStringLiteral("TJK4M7QW2P");
    context.footer = QStringLiteral("Karibu tena");
    const QStringList lines = orderReceipt(order(knownOrder), context).receipt->textLines();
    // Ten lines come before the total, so index 10 is where the payment part starts. The code
    // changes "Payment After" to M-Pesa and adds its own line.
    QCOMPARE(lines.mid(10),
             QStringList({"Total KES 2,750", "Payment M-Pesa", "M-Pesa code TJK4M7QW2P", "Karibu tena"}));
}

// A receipt says how the order was paid, from what the server holds: by M-Pesa, in cash with the
// change, partly with what is still due, not at all; a redo says it charges nothing.
void TestReceipt::paymentStates_data()
{
    QTest::addColumn<QByteArray>("figures");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("M-Pesa") << QByteArray(R"({"code":201,"state":"paid","total":"2750","paid":"2750","due":"0",
        "change":"0","mpesa":"2750","cash":"0","codes":["TJK4M7QW2P"]})")
                            << "After"
                            << QStringList{"Total KES 2,750", "Paid M-Pesa", "M-Pesa code TJK4M7QW2P",
                                           "M-Pesa amount KES 2,750"};
    // The cash received is what was handed over, not what was kept: 3000 - 250 = 2750, the total.
    QTest::newRow("cash with change") << QByteArray(R"({"code":201,"state":"paid","total":"2750","paid":"2750",
        "due":"0","change":"250","mpesa":"0","cash":"3000","codes":[]})")
                                      << "After"
                                      << QStringList{"Total KES 2,750", "Paid Cash", "Cash received KES 3,000",
                                                     "Change KES 250"};
    // 1500 by M-Pesa and 1250 in cash make up 2750; each part gets its line, and no change is
    // shown as there is none.
    QTest::newRow("split") << QByteArray(R"({"code":201,"state":"paid","total":"2750","paid":"2750","due":"0",
        "change":"0","mpesa":"1500","cash":"1250","codes":["TWB1000002"]})")
                           << "After"
                           << QStringList{"Total KES 2,750", "Paid M-Pesa and cash", "M-Pesa code TWB1000002",
                                          "M-Pesa amount KES 1,500", "Cash received KES 1,250"};
    QTest::newRow("partly paid") << QByteArray(R"({"code":201,"state":"partly_paid","total":"2750","paid":"1500",
        "due":"1250","change":"0","mpesa":"1500","cash":"0","codes":["TWB1000001"]})")
                                 << "After"
                                 << QStringList{"Total KES 2,750", "Partly paid KES 1,500", "M-Pesa code TWB1000001",
                                                "M-Pesa amount KES 1,500", "Still due KES 1,250"};
    QTest::newRow("not paid") << QByteArray(R"({"code":201,"state":"unpaid","total":"2750","paid":"0","due":"2750",
        "change":"0","mpesa":"0","cash":"0","codes":[]})")
                              << "After" << QStringList{"Total KES 2,750", "Not paid KES 2,750 due"};
    QTest::newRow("redo") << QByteArray(R"({"code":201,"state":"no_charge","total":"0","paid":"0","due":"0",
        "change":"0","mpesa":"0","cash":"0","codes":[]})")
                          << "Redo" << QStringList{"Total KES 0", "Redo no charge"};
    // No figures at all leaves the mode to decide: the order still says 2750, yet a redo is
    // written with a total of 0.
    QTest::newRow("redo, server without figures")
        << QByteArray() << "Redo" << QStringList{"Total KES 0", "Redo no charge"};
}

void TestReceipt::paymentStates()
{
    QFETCH(QByteArray, figures);
    QFETCH(QString, mode);
    QFETCH(QStringList, lines);
    QByteArray json = knownOrder;
    json.replace(R"("mode":"After")", R"("mode":")" + mode.toUtf8() + '"');
    ReceiptContext context;
    // Empty figures leave the payment unset, as with a server that sends none.
    if (!figures.isEmpty()) {
        context.payment = PaymentAnswer::fromJson(figures);
        QVERIFY(context.payment);
    }
    const QStringList all = orderReceipt(order(json), context).receipt->textLines();
    // Finds the total line and compares only as many lines from there as the row lists, so the
    // heading and jobs before it and the footer after it are left out.
    const qsizetype total = all.indexOf(all.filter(QStringLiteral("Total ")).value(0));
    QCOMPARE(all.mid(total, lines.size()), lines);
    // A redo also changes the job rows: the price gives way to a note, and the unit price must not
    // turn up anywhere in raw decimal form.
    if (mode == u"Redo") {
        QCOMPARE(all.at(all.indexOf(QStringLiteral("Haircut")) + 1), QStringLiteral("2 \u00d7 redo no charge"));
        QVERIFY(!all.join(u'|').contains(QStringLiteral("750.0")));
    }
}

void TestReceipt::unreadableTotal_data()
{
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nan") << QByteArray(R"("amount":"nan")")
                         << "The order's total (\"nan\") is not a number, so no receipt can be made";
    QTest::newRow("infinity") << QByteArray(R"("amount":"inf")")
                              << "The order's total (\"inf\") is not a number, so no receipt can be made";
    QTest::newRow("words") << QByteArray(R"("amount":"ten")")
                           << "The order's total (\"ten\") is not a number, so no receipt can be made";
    QTest::newRow("missing") << QByteArray(R"("amount":null)")
                             << "The order's total (missing) is not a number, so no receipt can be made";
}

void TestReceipt::unreadableTotal()
{
    QFETCH(QByteArray, amount);
    QFETCH(QString, reason);
    QByteArray json = knownOrder;
    json.replace(R"("amount":"2750")", amount);
    const ReceiptResult result = orderReceipt(order(json), ReceiptContext{});
    QVERIFY(!result.receipt);
    QCOMPARE(result.reason, reason);

    DeskOrder desk;
    // One price that is no number is enough to refuse the whole receipt, as a total without it
    // would be too low.
    desk.cart = {service("3", "Haircut", "750"), service("4", "Massage", "nan")};
    const ReceiptResult fromDesk = deskReceipt(desk, ReceiptContext{});
    QVERIFY(!fromDesk.receipt);
    QCOMPARE(fromDesk.reason, QStringLiteral("A service in the order has no valid price, so no receipt can be made"));
}

void TestReceipt::deskReceiptGroupsRepeats()
{
    DeskOrder desk;
    // The two haircuts are apart in the cart yet become one row at the place of the first: 2 * 750
    // = 1,500, and with 1,250.50 the total is 2,750.50.
    desk.cart = {service("3", "Haircut", "750"), service("5", "Manicure", "1250.50"), service("3", "Haircut", "750")};
    desk.phone = QStringLiteral("+254712345678");
    desk.agent = QStringLiteral("Wanjiku Njeri");
    desk.store = QStringLiteral("Amani Kilimani");
    desk.payMode = QStringLiteral("Before");
    // The 12 seconds are not printed here, while the date of a server order above is written as
    // received, seconds included.
    desk.recordedAt = east_africa::wallClock(QDate(2024, 6, 11), QTime(14, 30, 12));
    desk.ref = QStringLiteral("d2f1c7a0");
    ReceiptContext context;
    context.company = QStringLiteral("Amani Beauty & Spa");
    QCOMPARE(deskReceipt(desk, context).receipt->textLines(), QStringList({
                                                                  "Amani Beauty & Spa",
                                                                  "Amani Kilimani",
                                                                  "Reference d2f1c7a0",
                                                                  "Date 2024-06-11 14:30",
                                                                  "Client +25471****678",
                                                                  "Agent Wanjiku Njeri",
                                                                  "Haircut",
                                                                  "2 \u00d7 750 1,500",
                                                                  "Manicure",
                                                                  "1 \u00d7 1,250.50 1,250.50",
                                                                  "Total KES 2,750.50",
                                                                  "Payment Before",
                                                                  "Thank you",
                                                              }));
    // Once there is an order number it takes the place of the reference, on the same line.
    desk.orderNumber = QStringLiteral("18");
    QCOMPARE(deskReceipt(desk, context).receipt->textLines().at(2), QStringLiteral("Order No. 18"));
}

// -1 stands for an empty optional, as the column is a plain int. It cannot match a paper as long
// as no enumerator has that value.
void TestReceipt::paper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("paper");
    QTest::newRow("80mm") << "80mm" << int(ReceiptPaper::Roll80mm);
    QTest::newRow("58mm") << "58mm" << int(ReceiptPaper::Roll58mm);
    QTest::newRow("a4") << "a4" << int(ReceiptPaper::A4);
    QTest::newRow("A4 capitals") << "A4" << int(ReceiptPaper::A4);
    QTest::newRow("letter") << "letter" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestReceipt::paper()
{
    QFETCH(QString, text);
    QFETCH(int, paper);
    const std::optional<ReceiptPaper> read = receiptPaperFromText(text);
    QCOMPARE(read ? int(*read) : -1, paper);
}

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
