/*
 * Receipts are checked from the order's data to the text of the finished PDF. One known order
 * reaches the receipt dialog by the orders table, by the desk's own record or directly, while the
 * fake server, the file chooser and the print dialog answer from scripts. The dialog's text lines
 * are compared as they stand, and a saved or printed PDF is turned back into text by pdftotext,
 * which must be installed, and compared line by line. Server answers and choosers have to be in
 * place before the click that uses them.
 */
#include "models/east_africa_time.h"
#include "reports/orders_page.h"
#include "ui_test_support.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString ordersPath = u"trevanda/android/fetch_orders_desktop.php"_s;
const QString orderByRefPath = u"trevanda/order_by_ref.php"_s;

// The figures agree with each other: 1500 + 1250 is the amount of 2750, and 60 + 30 is the time of
// 90. A job's price covers all its items, so 1500 for 2 items prints as "2 × 750", and the
// brackets around the first name must not reach the receipt.
const QByteArray knownOrder = R"({"agent":"Wanjiku Njeri","amount":"2750","approve":0,"date":"2024-06-11 14:30:00",
    "id":"41","jobs":[
      {"client":9,"commission":150,"date":"2024-06-11 14:30:00","id":"3","items":2,"name":"[Haircut]","price":1500,"time":60},
      {"client":9,"commission":125,"date":"2024-06-11 14:30:00","id":"5","items":1,"name":"Manicure","price":1250,"time":30}],
    "mode":"After","order":"ORD00017","phone":"+254712345678","status":"Served","store":"Amani Kilimani","time":90})";

// Sent to the server as "ref"; it stands in the receipt's lines and in the PDF's name while no
// order number is known.
const QString ref = u"5b7a8f0e-3c1d-4e2a-9f6b-0d1c2e3f4a5b"_s;

std::shared_ptr<const Service> service(const QString& id, const QString& name, const QString& amount)
{
    Service model;
    model.id = id;
    model.name = name;
    model.amount = amount;
    return std::make_shared<const Service>(model);
}

// The same sale as knownOrder, seen from the desk: one cart entry for each item instead of a
// count, 750 + 1250 + 750 = 2750, with a reference and no order number set.
DeskOrder deskOrder()
{
    DeskOrder order;
    // The manicure stands between the two haircuts, so a receipt that merged only neighbouring
    // entries would not print "2 × 750".
    order.cart = {service(u"3"_s, u"Haircut"_s, u"750"_s), service(u"5"_s, u"Manicure"_s, u"1250"_s),
                  service(u"3"_s, u"Haircut"_s, u"750"_s)};
    order.phone = u"+254712345678"_s;
    order.agent = u"Wanjiku Njeri"_s;
    order.store = u"Amani Kilimani"_s;
    order.payMode = u"After"_s;
    // Given without seconds, and the desk's own receipt prints it as "2024-06-11 14:30"; the
    // server's record of the same sale prints 14:30:00.
    order.recordedAt = east_africa::wallClock(QDate(2024, 6, 11), QTime(14, 30));
    order.ref = ref;
    return order;
}

// The PDF's text as pdftotext lays it out, one entry per printed line, spaces collapsed.
QStringList pdfLines(const QString& path)
{
    QProcess process;
    // -layout keeps a label and its value on one line, and the last "-" sends the text to standard
    // output instead of a file.
    process.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    // A failure, or a run of over 20 seconds, comes back as a single line of text, so the caller's
    // comparison fails and shows that line instead of an empty list.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {u"pdftotext failed: "_s + QString::fromUtf8(process.readAllStandardError())};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        // simplified() also strips the form feed that pdftotext puts at a page's end, so a page
        // break leaves no entry of its own.
        const QString text = line.simplified();
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

// The print dialog, answered by the test: accepted dialogs print into a PDF file.
struct ScriptedPrinterChooser : PrinterChooser
{
    // An empty outputPath plays the user who cancels. The count and the page size are taken before
    // that answer, so a cancelled dialog can be checked as well.
    bool choosePrinter(QWidget*, QPrinter& printer) override
    {
        ++asked;
        pageSizeMm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        if (outputPath.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputPath);
        return true;
    }

    QString outputPath;
    int asked = 0;
    QSizeF pageSizeMm;
};

// Label and value are joined by one space. The phone keeps its first six and last three
// characters, "+254712345678" becoming "+25471****678", and amounts get a thousands separator.
const QStringList orderLines = {
    u"Amani Beauty & Spa"_s,
    u"Amani Kilimani"_s,
    u"Order No. ORD00017"_s,
    u"Date 2024-06-11 14:30:00"_s,
    u"Client +25471****678"_s,
    u"Agent Wanjiku Njeri"_s,
    u"Haircut"_s,
    u"2 × 750 1,500"_s,
    u"Manicure"_s,
    u"1 × 1,250 1,250"_s,
    u"Total KES 2,750"_s,
    u"Payment After"_s,
    u"Thank you"_s,
};

} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfReadsBack_data();
    void pdfReadsBack();
    void printGoesThroughThePrintDialog();
    void ordersRowOffersTheReceipt_data();
    void ordersRowOffersTheReceipt();
    void reprintSaysHowItWasPaid();

private:
    // Null when the row's cell widget or the button in it is not there.
    static QPushButton* receiptButton(OrdersPage* page, int row);
    // The receipt dialog once it has entered.
    static ReceiptDialog* receiptDialog(QWidget* window);
};

QPushButton* TestReceipts::receiptButton(OrdersPage* page, int row)
{
    QWidget* cell = uitest::tableCellWidget(page->table(), row, OrderRows::ReceiptButton);
    return cell ? cell->findChild<QPushButton*>(u"orderReceiptButton"_s) : nullptr;
}

ReceiptDialog* TestReceipts::receiptDialog(QWidget* window)
{
    ReceiptDialog* dialog = nullptr;
    // QTRY_VERIFY leaves its function with a plain return, which a function that returns a pointer
    // cannot hold, so the checks sit in a lambda. A failed check ends the lambda alone, and the
    // function still returns what was found, null if nothing was.
    [&] {
        QTRY_VERIFY((dialog = window->findChild<ReceiptDialog*>(u"receiptDialog"_s)) != nullptr);
        // The entrance is waited out before the dialog is handed over, so callers do not click its
        // buttons while it is still moving.
        QTRY_VERIFY(!dialog->isEntering());
    }();
    return dialog;
}

// The expected lines are the same for all three papers: a narrower roll must not cut or wrap a
// line of this order.
void TestReceipts::pdfReadsBack_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("source");
    // What the dialog holds as text, before it is laid out on paper.
    QTest::addColumn<QStringList>("lines");
    // As printed, where a value too long for its label's line has a line of its own.
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("80mm roll, orders row") << u"80mm"_s << u"row"_s << orderLines << orderLines;
    QTest::newRow("58mm roll, orders row") << u"58mm"_s << u"row"_s << orderLines << orderLines;
    QTest::newRow("A4, orders row") << u"a4"_s << u"row"_s << orderLines << orderLines;
    // The server's record of the order, found by its reference.
    QTest::newRow("80mm roll, desk, server gives the number") << u"80mm"_s << u"desk"_s << orderLines << orderLines;
    // The desk's own record: the reference stands where the number would be, and its date.
    const QStringList withReference = {
        u"Amani Beauty & Spa"_s,
        u"Amani Kilimani"_s,
        u"Reference "_s + ref,
        u"Date 2024-06-11 14:30"_s,
        u"Client +25471****678"_s,
        u"Agent Wanjiku Njeri"_s,
        u"Haircut"_s,
        u"2 × 750 1,500"_s,
        u"Manicure"_s,
        u"1 × 1,250 1,250"_s,
        u"Total KES 2,750"_s,
        u"Payment After"_s,
        u"Thank you"_s,
    };
    QStringList printed = withReference;
    // Index 2 held the label and the reference together. The reference alone takes its place, then
    // the label is inserted before it, so 13 entries become 14.
    printed.replace(2, ref);
    printed.insert(2, u"Reference"_s);
    QTest::newRow("80mm roll, desk, server without order_by_ref")
        << u"80mm"_s << u"desk without endpoint"_s << withReference << printed;
}

// A known order's receipt, saved through the save dialog, reads back line by line.
void TestReceipts::pdfReadsBack()
{
    QFETCH(QString, paper);
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, printed);
    uitest::Session session(u"FrontOffice"_s);
    session.user.name = u"Amani Beauty & Spa"_s;
    // The result is an optional read straight away, so a row's paper must be a name that
    // receiptPaperFromText knows.
    session.context().settings.receiptPaper = *receiptPaperFromText(paper);
    ScriptedFileChooser chooser;
    session.context().fileChooser = &chooser;
    QTemporaryDir dir;
    // Without the suffix: the receipt is saved as a PDF all the same.
    chooser.answers.append(dir.filePath(u"receipt"_s));

    ReceiptDialog* dialog = nullptr;
    if (source == u"row") {
        session.server.script(ordersPath, FakeServer::Reply::json("{\"orders\":[" + knownOrder + "]}"));
        auto* page = session.open(new OrdersPage(session.context(), session.user));
        // The order has to be in the model before its row's button can be looked for.
        QTRY_COMPARE(page->table()->model()->rowCount(), 1);
        auto* button = receiptButton(page, 0);
        QVERIFY(button);
        QCOMPARE(button->text(), u"Receipt"_s);
        button->click();
        dialog = receiptDialog(session.window());
    } else {
        if (source == u"desk")
            session.server.script(orderByRefPath, FakeServer::Reply::json("{\"order\":" + knownOrder + "}"));
        else
            session.server.script(orderByRefPath, FakeServer::Reply::text("Not Found", 404));
        ReceiptDialog::showDeskOrder(session.context(), session.window(), session.user, deskOrder(), std::nullopt);
        dialog = receiptDialog(session.window());
        QVERIFY(session.server.waitForRequest(orderByRefPath));
        // The whole list is compared, so the request may carry the shop and the reference and
        // nothing else.
        QCOMPARE(session.server.requestsTo(orderByRefPath).first().fields,
                 (QList<QPair<QString, QString>>{{u"shop"_s, u"7"_s}, {u"ref"_s, ref}}));
        // The receipt may come only after the lookup has ended, with the server's record or, after
        // the 404, with the desk's own, so it is waited for.
        QTRY_VERIFY(dialog->receipt().has_value());
        // A server that predates the request is no fault of the desk's: nothing to report.
        QCOMPARE(dialog->note(), QString());
    }
    QCOMPARE(dialog->receipt()->textLines(), lines);
    auto* save = dialog->findChild<QPushButton*>(u"saveReceiptButton"_s);
    QVERIFY(save && save->isEnabled());
    save->click();
    QCOMPARE(chooser.suggestedPaths.size(), 1);
    // The suggested name carries the order number when the server gave one, and the reference
    // otherwise.
    QCOMPARE(QFileInfo(chooser.suggestedPaths.first()).fileName(),
             source == u"desk without endpoint" ? u"receipt-"_s + ref + u".pdf"_s : u"receipt-ORD00017.pdf"_s);
    QCOMPARE(chooser.requests.first().filters, QStringList{u"PDF files (*.pdf)"_s});
    const QString saved = dir.filePath(u"receipt.pdf"_s);
    // The toast tells that saving is over, so it is waited for before the file is read.
    QTRY_COMPARE(uitest::toastText(session.window()), u"Saved receipt.pdf"_s);
    QCOMPARE(pdfLines(saved), printed);
}

void TestReceipts::printGoesThroughThePrintDialog()
{
    uitest::Session session(u"FrontOffice"_s);
    session.user.name = u"Amani Beauty & Spa"_s;
    session.context().settings.receiptFooter = u"Karibu tena"_s;
    ScriptedPrinterChooser printers;
    session.context().printerChooser = &printers;
    const Order order = *Order::fromJson(QJsonDocument::fromJson(knownOrder).object());
    ReceiptDialog* dialog = ReceiptDialog::showOrder(session.context(), session.window(), session.user, order);
    QTRY_VERIFY(!dialog->isEntering());
    auto* print = dialog->findChild<QPushButton*>(u"printReceiptButton"_s);
    QVERIFY(print);
    QCOMPARE(print->text(), u"Print receipt"_s);

    // Cancelled: nothing printed, nothing said.
    print->click();
    // Read with no wait, as the chooser is asked within the click itself.
    QCOMPARE(printers.asked, 1);
    QCOMPARE(uitest::toastText(session.window()), QString());
    // The dialog is shown the receipt's page: the roll's width, as long as the receipt.
    QCOMPARE(printers.pageSizeMm.width(), 80.0);
    // The length depends on the content, so it is held between bounds; a sheet of A4, 297 mm long,
    // would fall outside them.
    QVERIFY(printers.pageSizeMm.height() > 60 && printers.pageSizeMm.height() < 200);

    QTemporaryDir dir;
    printers.outputPath = dir.filePath(u"printed.pdf"_s);
    print->click();
    QCOMPARE(printers.asked, 2);
    QTRY_COMPARE(uitest::toastText(session.window()), u"Receipt sent to the printer"_s);
    QStringList lines = orderLines;
    // The footer from the settings takes the place of "Thank you", and the other twelve lines stay
    // as they are.
    lines.last() = u"Karibu tena"_s;
    QCOMPARE(pdfLines(printers.outputPath), lines);
}

void TestReceipts::ordersRowOffersTheReceipt_data()
{
    QTest::addColumn<QByteArray>("amount");
    // An empty note stands for a receipt that can be made; the test derives the expected state of
    // both buttons from it too.
    QTest::addColumn<QString>("note");
    QTest::newRow("readable total") << QByteArray(R"("amount":"2750")") << QString();
    QTest::newRow("total nan") << QByteArray(R"("amount":"nan")")
                               << u"The order's total (\"nan\") is not a number, so no receipt can be made"_s;
}

// Each row of the orders table opens its order's receipt; one whose total cannot be read says why
// and offers neither printing nor saving.
void TestReceipts::ordersRowOffersTheReceipt()
{
    QFETCH(QByteArray, amount);
    QFETCH(QString, note);
    uitest::Session session;
    QByteArray second = knownOrder;
    // The second order gets its own number, so the receipt tells whether the clicked row was
    // opened or the first one.
    second.replace(R"("amount":"2750")", amount).replace(R"("order":"ORD00017")", R"("order":"ORD00018")");
    session.server.script(ordersPath, FakeServer::Reply::json("{\"orders\":[" + knownOrder + "," + second + "]}"));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 2);
    // The model's column 0 is the tick box, so a header lies one beyond its OrderRows value.
    QCOMPARE(page->table()->model()->headerData(OrderRows::ReceiptButton + 1, Qt::Horizontal).toString(), u"Receipt"_s);
    auto* button = receiptButton(page, 1);
    QVERIFY(button);
    button->click();
    ReceiptDialog* dialog = receiptDialog(session.window());
    auto* print = dialog->findChild<QPushButton*>(u"printReceiptButton"_s);
    auto* save = dialog->findChild<QPushButton*>(u"saveReceiptButton"_s);
    QVERIFY(print && save);
    QCOMPARE(save->text(), u"Save as PDF"_s);
    QCOMPARE(print->isEnabled(), note.isEmpty());
    QCOMPARE(save->isEnabled(), note.isEmpty());
    QCOMPARE(dialog->note(), note);
    if (note.isEmpty())
        QCOMPARE(dialog->receipt()->textLines().at(2), u"Order No. ORD00018"_s);
    else
        QVERIFY(!dialog->receipt());
    // The receipt is not part of the table's export.
    QVERIFY(!page->table()->csvText().contains(u"Receipt"_s));
}

// A receipt printed again from the orders table says how the order was paid, as the server holds
// it: the code and its amount.
void TestReceipts::reprintSaysHowItWasPaid()
{
    uitest::Session session;
    session.server.script(ordersPath, FakeServer::Reply::json("{\"orders\":[" + knownOrder + "]}"));
    // The order's own mode says "After", while this answer says it has since been paid in full by
    // M-Pesa: 2750 paid of 2750, 0 due, with one code.
    session.server.script("pellarund/order_payment.php",
                          FakeServer::Reply::json(R"({"amount":"0","cash":"0","change":"0","code":201,)"
                                                  R"("codes":["TJK4M7QW2P"],"due":"0","mpesa":"2750","paid":"2750",)"
                                                  R"("ref":"","state":"paid","total":"2750"})"));
    auto* page = session.open(new OrdersPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    receiptButton(page, 0)->click();
    ReceiptDialog* dialog = receiptDialog(session.window());
    QVERIFY(session.server.waitForRequest("pellarund/order_payment.php"));
    // The payment is asked for by the order's id, 41, and not by its number ORD00017.
    QCOMPARE(session.server.requestsTo("pellarund/order_payment.php").first().fields,
             (QList<QPair<QString, QString>>{{"shop", session.user.shop.value_or(QString())}, {"order", "41"}}));
    // The code's line appears once the payment answer has been worked in, so it is waited for; the
    // remaining lines are then read from one copy of the text.
    QTRY_VERIFY(dialog->receipt()->textLines().contains(u"M-Pesa code TJK4M7QW2P"_s));
    const QStringList lines = dialog->receipt()->textLines();
    QVERIFY(lines.contains(u"Paid M-Pesa"_s));
    QVERIFY(lines.contains(u"M-Pesa amount KES 2,750"_s));
    QVERIFY(!lines.contains(u"Payment After"_s));
}

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file has to be included after it
// or the test would not link.
QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
