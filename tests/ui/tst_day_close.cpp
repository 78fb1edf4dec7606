// "Close the Day" against the fake server: the day's figures, the difference as the cash counted
// is typed, the close with its confirmation and its refusals, the server away, the report as
// PDF, and the closed day marked on the sales overview.

#include "controls/table_area.h"
#include "models/east_africa_time.h"
#include "reports/day_close_page.h"
#include "reports/sales_overview_page.h"
#include "scripted_file_chooser.h"
#include "ui_test_support.h"
#include "widgets/receipt_dialog.h"
#include "widgets/receipt_document.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString shopsPath = u"trevanda/fetch_shops.php"_s;
const QString dayPath = u"trevanda/android/day_close.php"_s;
const QString closePath = u"trevanda/android/close_day.php"_s;
const QString closesPath = u"trevanda/android/day_closes.php"_s;

// Two stores, so that switching between them can be tested. The page opens on the first, id 3, and
// chooseStore(1) means the second, id 4.
const QByteArray shops = R"({"shops":[{"id":"3","name":"Main","location":"Kilimani","lat":"-1.29","lng":"36.78"},
{"id":"4","name":"Annex","location":"Westlands","lat":"-1.26","lng":"36.80"}]})";

// A day of Main: a paid order, an unpaid one, a split one, one paid in cash with change, a redo,
// a code that paid no order.
QByteArray openDay(const QByteArray& extra = {})
{
    // The totals agree with the five orders: charged 1200 + 800 + 1200 + 1200 + 0 = 4400, M-Pesa
    // 1200 + 500 = 1700, cash 700 + 1200 = 1900. Cash received 2700 less change 800 gives the 1900
    // expected, and M-Pesa received 2000 less 1700 linked leaves the 300 of the unlinked code. If
    // one order changes, these totals and the texts expected in the tests must follow. A non-empty
    // extra has to begin with a comma, as it goes in just before the last brace.
    return R"({"day":"2024-06-11","store":"3","store_name":"Main","orders":[
{"id":"1","order":"11","date":"2024-06-11 09:10:00","agent":"Jane Doe","phone":"+254722500001","mode":"After",
 "total":"1200","mpesa":"1200","cash":"0","due":"0","state":"paid","codes":["QDC0000001"]},
{"id":"2","order":"12","date":"2024-06-11 09:40:00","agent":"Jane Doe","phone":"+254722500002","mode":"After",
 "total":"800","mpesa":"0","cash":"0","due":"800","state":"unpaid","codes":[]},
{"id":"3","order":"13","date":"2024-06-11 10:05:00","agent":"Tom","phone":"+254722500003","mode":"After",
 "total":"1200","mpesa":"500","cash":"700","due":"0","state":"paid","codes":["QDC0000002"]},
{"id":"4","order":"14","date":"2024-06-11 10:20:00","agent":"Tom","phone":"+254722500004","mode":"After",
 "total":"1200","mpesa":"0","cash":"1200","due":"0","state":"paid","codes":[]},
{"id":"5","order":"15","date":"2024-06-11 10:25:00","agent":"Tom","phone":"+254722500005","mode":"Redo",
 "total":"0","mpesa":"0","cash":"0","due":"0","state":"no_charge","codes":[]}],
"charged":"4400","paid_mpesa":"1700","paid_cash":"1900","unpaid":"800","redo":1,"cash_received":"2700",
"cash_change":"800","mpesa_change":"0","cash_expected":"1900","mpesa_received":"2000","mpesa_linked":"1700",
"unlinked":[{"code":"QDC0000003","amount":"300","paid":"2024-06-11 10:15:00","name":"AMINA"}])" +
           extra + "}";
}

// The same day after its close, with the answer code beside it: 201 for a close just made, 403 for
// a day closed earlier. The cash counted is 1950 against 1900 expected, so the difference is over
// by 50. The 800 for order 12 came after closing, while the day's own figures still list that
// order as unpaid.
QByteArray closedDay(int code)
{
    return openDay(R"(,"code":)" + QByteArray::number(code) +
                   R"(,"closed":{"by":"Amina","at":"2024-06-11 19:05:00","counted":"1950","cash_expected":"1900",
"mpesa_received":"2000","mpesa_linked":"1700","unpaid":"800","note":"Float left in"},
"after_closing":[{"kind":"cash","order":"12","code":"","amount":"800","at":"2024-06-12 09:00:00"}])");
}

// Gives the plain text of a named label. findChild() also finds hidden widgets, so a right text
// does not prove that the label is visible; the tests ask isVisibleTo() for that. A missing label
// comes back as its name, which makes the failed comparison readable.
QString text(QWidget* page, const QString& name)
{
    auto* label = page->findChild<QLabel*>(name);
    if (!label)
        return u"(no "_s + name + u')';
    // QTextDocument drops the markup, and simplified() turns line breaks and runs of spaces into
    // single spaces, so a block of rows can be compared with one string.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText().simplified();
}

QStringList pdfLines(const QString& path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    // waitForFinished() is false when pdftotext cannot be started as well as after 20 seconds.
    // Either way one line comes back that matches no expected text, and the caller's failure
    // message prints it.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {u"pdftotext failed"_s};
    // The -layout option keeps caption and amount apart by a run of spaces. Closing it up lets a
    // row be compared as "Counted KES 1,950" without knowing the column widths.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the test
// of the same name. The class has no members: each test makes its own Session, so scripts,
// requests and typed text do not pass from one to the next.
class TestDayClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figuresAndClose();
    void closeRefused_data();
    void closeRefused();
    void serverAway();
    void reportAsPdf_data();
    void reportAsPdf();
    void salesOverviewMarksClosedDay();
    void screenshots();
};

void TestDayClose::figuresAndClose()
{
    uitest::Session session(u"Admin"_s);
    session.server.script(shopsPath, FakeServer::Reply::json(shops));
    session.server.script(dayPath, FakeServer::Reply::json(openDay()));
    auto* page = session.open(new DayClosePage(session.context(), session.user));
    QVERIFY(session.server.waitForRequest(dayPath));
    // Comparing the whole list pins the names, the values and the order of the fields. The page
    // asks for today in East African time, although the scripted answer is of 11 Jun 2024 whatever
    // day is asked for.
    QCOMPARE(session.server.requestsTo(dayPath).first().fields,
             (QList<QPair<QString, QString>>{
                 {u"shop"_s, u"7"_s}, {u"store"_s, u"3"_s}, {u"day"_s, east_africa::today().toString(Qt::ISODate)}}));
    QTRY_VERIFY(page->figures().has_value());
    QCOMPARE(page->table()->model()->rowCount(), 5);
    QCOMPARE(text(page, u"dayCloseOrders"_s), u"Orders: 5 Charged KES 4,400 Paid by M-Pesa KES 1,700 Paid in cash "
                                              u"KES 1,900 Unpaid KES 800 Redos, no charge 1"_s);
    QCOMPARE(text(page, u"dayCloseCash"_s), u"Cash Received KES 2,700 Change given KES 800 Change for M-Pesa KES 0 "
                                            u"Expected in the drawer KES 1,900"_s);
    QCOMPARE(text(page, u"dayCloseMpesa"_s),
             u"M-Pesa Received at the till KES 2,000 Linked to orders KES 1,700 Paid no order KES 300"_s);
    QCOMPARE(text(page, u"dayCloseLists"_s),
             u"Unpaid: order 12 (Jane Doe): KES 800 due Codes that paid no order: QDC0000003 (KES 300, 11 Jun 2024 "
             u"10:15)"_s);

    // The difference as the count is typed.
    auto* counted = page->findChild<QLineEdit*>(u"dayCloseCounted"_s);
    auto* close = page->findChild<QPushButton*>(u"dayCloseButton"_s);
    QVERIFY(counted && close);
    // Each count with the text it must bring, 1900 being expected. "1,850" may hold a thousands
    // comma and gives 1850 - 1900 = -50, short by 50. "1950.5" is over by 50.50: cents take two
    // digits, whole amounts show none. Words and negative amounts are no count and bring the hint
    // instead of a difference.
    const QList<QPair<QString, QString>> typed{{u"1,850"_s, u"Expected KES 1,900: Short by KES 50"_s},
                                               {u"1900"_s, u"Expected KES 1,900: Balanced"_s},
                                               {u"a lot"_s, u"Type the cash counted, e.g. 1500 or 1500.50"_s},
                                               {u"-5"_s, u"Type the cash counted, e.g. 1500 or 1500.50"_s},
                                               {u"1950.5"_s, u"Expected KES 1,900: Over by KES 50.50"_s}};
    // The difference follows the text at once, so nothing is waited for here. The hint is the one
    // text that starts with "Type", and while it shows, the close button has to be disabled.
    for (const auto& [count, difference] : typed) {
        counted->setText(count);
        QCOMPARE(text(page, u"dayCloseDifference"_s), difference);
        QCOMPARE(close->isEnabled(), !difference.startsWith(u"Type"));
    }
    counted->setText(u"1950"_s);
    page->findChild<QPlainTextEdit*>(u"dayCloseNote"_s)->setPlainText(u"Float left in"_s);

    // The answer is scripted before the click, but the click itself just opens the confirmation.
    // The empty request list checked below shows that nothing is sent until OK is pressed.
    session.server.script(closePath, FakeServer::Reply::json(closedDay(201)));
    close->click();
    auto* confirmation = uitest::child<ConfirmDialog>(session.window(), u"dayCloseConfirmation"_s);
    QVERIFY(confirmation);
    QVERIFY(session.server.requestsTo(closePath).isEmpty());
    QVERIFY(confirmation->findChild<QWidget*>(u"archiveConfirmationText"_s));
    confirmation->findChild<QPushButton*>(u"confirmDialogOk"_s)->click();
    QVERIFY(session.server.waitForRequest(closePath));
    QCOMPARE(session.server.requestsTo(closePath).first().fields,
             (QList<QPair<QString, QString>>{{u"shop"_s, u"7"_s},
                                             {u"store"_s, u"3"_s},
                                             {u"day"_s, east_africa::today().toString(Qt::ISODate)},
                                             {u"counted"_s, u"1950.00"_s},
                                             {u"note"_s, u"Float left in"_s},
                                             {u"agent"_s, u"42"_s}}));
    QTRY_COMPARE(uitest::toastText(session.window()), u"Day closed"_s);
    QTRY_VERIFY(!uitest::loadingDialogOpen(session.window()));
    QCOMPARE(uitest::toastColour(session.window()), uitest::argb(palette::green));
    // The script for the day still answers with an open day, so a close in the figures can come
    // from nothing but the answer to the close request: the page takes that answer as the new day.
    QVERIFY(page->figures()->closed);
    QVERIFY(!page->findChild<QWidget*>(u"dayCloseButton"_s)->isVisibleTo(page));
    QCOMPARE(text(page, u"dayCloseClosed"_s), u"Day closed By Amina At 11 Jun 2024 19:05 Counted KES 1,950 Expected "
                                              u"KES 1,900 Difference Over by KES 50 Float left in"_s);
    QVERIFY(
        text(page, u"dayCloseLists"_s).endsWith(u"After closing: Cash for order 12, KES 800 (12 Jun 2024 09:00)"_s));
    QVERIFY(text(page, u"dayCloseTitle"_s).endsWith(u": closed"_s));

    // Another store's day is fetched for it.
    session.server.script(dayPath, FakeServer::Reply::json(openDay().replace(R"("store":"3")", R"("store":"4")")));
    // The index counts from 0, so 1 is Annex. The two requests expected are the one at opening and
    // this one; the close itself adds no further fetch of the day.
    page->chooseStore(1);
    QTRY_COMPARE(session.server.requestsTo(dayPath).size(), 2);
    QCOMPARE(session.server.requestsTo(dayPath).last().field(u"store"_s), u"4"_s);
}

void TestDayClose::closeRefused_data()
{
    // The reply is what the close request gets, the notice is the text to appear, and closed says
    // whether the figures carry a close afterwards. An empty notice marks the row without an
    // answer, whose message comes in the snackbar rather than the toast.
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("closed");
    // This answer brings the whole day with the earlier close in it, so the page can show that
    // close. The other rows bring bare text or nothing, and the day stays open.
    QTest::newRow("closed already") << FakeServer::Reply::json(closedDay(403))
                                    << u"This day was closed already: nothing was changed"_s << true;
    QTest::newRow("refused") << FakeServer::Reply::text("500")
                             << u"The day could not be closed: check the cash counted and the day"_s << false;
    QTest::newRow("unknown store") << FakeServer::Reply::text("405") << u"The server does not know this store"_s
                                   << false;
    // A reset connection leaves it unknown whether the server closed the day, so the message
    // expected is the one for an unconfirmed change, not a refusal.
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << QString() << false;
}

// A refusal says why and keeps what was typed; a day closed meanwhile shows that close.
void TestDayClose::closeRefused()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, notice);
    QFETCH(bool, closed);
    uitest::Session session(u"SuperAdmin"_s);
    session.server.script(shopsPath, FakeServer::Reply::json(shops));
    session.server.script(dayPath, FakeServer::Reply::json(openDay()));
    auto* page = session.open(new DayClosePage(session.context(), session.user));
    QTRY_VERIFY(page->figures().has_value());
    page->findChild<QLineEdit*>(u"dayCloseCounted"_s)->setText(u"1900"_s);
    page->findChild<QPlainTextEdit*>(u"dayCloseNote"_s)->setPlainText(u"All there"_s);
    session.server.script(closePath, reply);
    page->askToClose();
    uitest::child<ConfirmDialog>(session.window(), u"dayCloseConfirmation"_s)
        ->findChild<QPushButton*>(u"confirmDialogOk"_s)
        ->click();
    QVERIFY(session.server.waitForRequest(closePath));
    QTRY_VERIFY(!uitest::loadingDialogOpen(session.window()));
    if (notice.isEmpty())
        QTRY_COMPARE(uitest::snackbarText(session.window()), uitest::unconfirmedChange());
    else
        QTRY_COMPARE(uitest::toastText(session.window()), notice);
    QCOMPARE(page->figures()->closed.has_value(), closed);
    // This holds for the row that was closed already too: the fields keep their text even when the
    // page turns to the closed day.
    QCOMPARE(page->findChild<QLineEdit*>(u"dayCloseCounted"_s)->text(), u"1900"_s);
    QCOMPARE(page->findChild<QPlainTextEdit*>(u"dayCloseNote"_s)->toPlainText(), u"All there"_s);
}

// Without an answer the page says so with Retry, as every list page does; Retry fetches again.
void TestDayClose::serverAway()
{
    uitest::Session session(u"Admin"_s);
    session.server.script(shopsPath, FakeServer::Reply::json(shops));
    session.server.script(dayPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    auto* page = session.open(new DayClosePage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
    QCOMPARE(page->area()->failureText(), u"The server cannot be reached"_s);
    QVERIFY(!page->findChild<QWidget*>(u"dayCloseCash"_s)->isVisibleTo(page));
    session.server.script(dayPath, FakeServer::Reply::json(openDay()));
    page->area()->findChild<QPushButton*>(u"tableAreaRetry"_s)->click();
    QTRY_VERIFY(page->figures().has_value());
    QCOMPARE(page->area()->state(), TableArea::State::Content);
    QVERIFY(page->findChild<QWidget*>(u"dayCloseCash"_s)->isVisibleTo(page));

    // An amount that is not money makes the whole day unreadable: no figure is shown rather than a wrong one.
    session.server.script(dayPath,
                          FakeServer::Reply::json(openDay().replace(R"("charged":"4400")", R"("charged":"4,400")")));
    // Choosing another day forces a new fetch, which gets "4,400". The comma that the cash field
    // accepts from a person is not accepted in an amount from the server.
    page->chooseDay(page->day().addDays(-1));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
    QCOMPARE(page->area()->failureText(), u"The server's answer could not be read"_s);
    // The figures read before are dropped as well, not left standing under the newly chosen day.
    QVERIFY(!page->figures());

    // The stores could not be fetched: Retry fetches them first.
    uitest::Session second(u"Admin"_s);
    // An HTML page with status 502 counts as an answer that could not be read, unlike the reset
    // connection above, which counts as a server that cannot be reached.
    second.server.script(shopsPath, FakeServer::Reply::text("<html>", 502));
    auto* other = second.open(new DayClosePage(second.context(), second.user));
    QTRY_COMPARE(other->area()->state(), TableArea::State::Failed);
    QCOMPARE(other->area()->failureText(), u"The server's answer could not be read"_s);
    second.server.script(shopsPath, FakeServer::Reply::json(shops));
    second.server.script(dayPath, FakeServer::Reply::json(openDay()));
    // One press has to bring both fetches, the stores and then the day, because the request for
    // the day needs a store id.
    other->area()->findChild<QPushButton*>(u"tableAreaRetry"_s)->click();
    QTRY_VERIFY(other->figures().has_value());
}

void TestDayClose::reportAsPdf_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<double>("widthMm");
    QTest::newRow("80 mm roll") << u"80mm"_s << 80.0;
    QTest::newRow("58 mm roll") << u"58mm"_s << 58.0;
}

// The report prints and saves as a receipt does, on the paper of the settings, named after the
// store and the day.
void TestDayClose::reportAsPdf()
{
    QFETCH(QString, paper);
    QFETCH(double, widthMm);
    QTemporaryDir dir;
    // Declared before the session because the session's context keeps a pointer to it. Locals are
    // destroyed in reverse order, so the chooser outlives the session that uses it.
    ScriptedFileChooser chooser;
    chooser.answers = {dir.filePath(u"day.pdf"_s)};
    uitest::Session session(u"Admin"_s);
    session.user.name = u"Amani Beauty & Spa"_s;
    session.context().settings.receiptPaper = *receiptPaperFromText(paper);
    session.context().fileChooser = &chooser;
    session.server.script(shopsPath, FakeServer::Reply::json(shops));
    // An answer to the day's fetch has no code, so it is cut out of the closed day. The text to
    // cut must match what closedDay() builds character for character, or the code stays in.
    session.server.script(dayPath, FakeServer::Reply::json(closedDay(201).replace(R"(,"code":201)", "")));
    auto* page = session.open(new DayClosePage(session.context(), session.user));
    QTRY_VERIFY(page->figures().has_value());
    page->findChild<QPushButton*>(u"dayCloseReport"_s)->click();
    auto* dialog = uitest::child<ReceiptDialog>(session.window(), u"dayCloseReportDialog"_s);
    QVERIFY(dialog && dialog->receipt());
    // The footer is the last line and ends with the time of printing, which differs between runs.
    // It is taken off the list here and checked by its beginning further down.
    QStringList lines = dialog->receipt()->textLines();
    QCOMPARE(lines.last(), dialog->receipt()->footer);
    lines.removeLast();
    // Each order takes two lines, one for the time and agent, one for the way it was paid and the
    // amount; order 13 joins 500 by M-Pesa and 700 in cash to 1,200. The day and its close each
    // carry an expected cash of their own, both 1900 in this fixture, hence the two "Expected"
    // lines with equal amounts.
    QCOMPARE(lines, (QStringList{u"Amani Beauty & Spa"_s,
                                 u"Main: close of the day"_s,
                                 u"Day 11 Jun 2024"_s,
                                 u"Closed by Amina"_s,
                                 u"Closed at 11 Jun 2024 19:05"_s,
                                 u"Orders 5"_s,
                                 u"Order 11 · 09:10 · Jane Doe"_s,
                                 u"Paid by M-Pesa KES 1,200"_s,
                                 u"Order 12 · 09:40 · Jane Doe"_s,
                                 u"Not paid: KES 800 due KES 800"_s,
                                 u"Order 13 · 10:05 · Tom"_s,
                                 u"Paid by M-Pesa and cash KES 1,200"_s,
                                 u"Order 14 · 10:20 · Tom"_s,
                                 u"Paid in cash KES 1,200"_s,
                                 u"Order 15 · 10:25 · Tom"_s,
                                 u"Redo, no charge KES 0"_s,
                                 u"Charged KES 4,400"_s,
                                 u"Paid by M-Pesa KES 1,700"_s,
                                 u"Paid in cash KES 1,900"_s,
                                 u"Unpaid KES 800"_s,
                                 u"Redos 1"_s,
                                 u"Cash"_s,
                                 u"Received KES 2,700"_s,
                                 u"Change given KES 800"_s,
                                 u"Change for M-Pesa over-payments KES 0"_s,
                                 u"Expected in the drawer KES 1,900"_s,
                                 u"Expected at closing KES 1,900"_s,
                                 u"Counted KES 1,950"_s,
                                 u"Difference Over by KES 50"_s,
                                 u"M-Pesa"_s,
                                 u"Received at the till KES 2,000"_s,
                                 u"Linked to orders KES 1,700"_s,
                                 u"Paid no order KES 300"_s,
                                 u"Unpaid orders"_s,
                                 u"Order 12 (Jane Doe) KES 800 due"_s,
                                 u"Codes that paid no order"_s,
                                 u"QDC0000003 at 10:15 KES 300"_s,
                                 u"After closing"_s,
                                 u"Cash for order 12 at 12 Jun 2024 09:00 KES 800"_s}));
    QVERIFY(dialog->receipt()->footer.startsWith(u"Note: Float left in\n\nPrinted "_s));
    dialog->findChild<QPushButton*>(u"saveReceiptButton"_s)->click();
    // value(0) gives an empty string if the chooser was not asked, so the comparison fails without
    // reading past the list. The suggested name is made of store and day, while the toast names
    // the file chosen, day.pdf.
    QCOMPARE(QFileInfo(chooser.suggestedPaths.value(0)).fileName(), u"day-close-Main-2024-06-11.pdf"_s);
    QTRY_COMPARE(uitest::toastText(session.window()), u"Saved day.pdf"_s);
    const ReceiptDocument document(*dialog->receipt(), *receiptPaperFromText(paper));
    QCOMPARE(document.pageSizeMm().width(), widthMm);
    const QStringList printed = pdfLines(dir.filePath(u"day.pdf"_s));
    QVERIFY2(printed.contains(u"Main: close of the day"_s), qPrintable(printed.join(u'|')));
    QVERIFY2(printed.contains(u"Counted KES 1,950"_s), qPrintable(printed.join(u'|')));
}

void TestDayClose::salesOverviewMarksClosedDay()
{
    uitest::Session session(u"Admin"_s);
    const QString today = east_africa::today().toString(Qt::ISODate);
    session.server.script(closesPath, FakeServer::Reply::json(R"({"closes":[{"day":")" + today.toLatin1() +
                                                              R"(","store":"3","store_name":"Main","by":"Amina",
"at":"2024-06-11 19:05:00","counted":"1950","cash_expected":"1900"}]})"));
    auto* page = session.open(new SalesOverviewPage(session.context(), session.user));
    QVERIFY(session.server.waitForRequest(closesPath));
    QCOMPARE(session.server.requestsTo(closesPath).first().fields,
             (QList<QPair<QString, QString>>{{u"shop"_s, u"7"_s}, {u"month"_s, today.left(7)}}));
    QTRY_COMPARE(page->closedDayText(), u"Day closed: Main closed by Amina"_s);
    // Closes are fetched by month, and forty days back lies in an earlier month whatever today is,
    // as no month has more than 31 days; so a second fetch is due. It gets the same answer, dated
    // today, and the text must be empty because no close matches the chosen day.
    page->choose(east_africa::today().addDays(-40));
    QTRY_COMPARE(session.server.requestsTo(closesPath).size(), 2);
    QCOMPARE(page->closedDayText(), QString());
}

// Pictures of the page and of its report in both themes, for a person to look at; only when
// TALLOWICK_SHOTS_DIR names a folder to write them to.
void TestDayClose::screenshots()
{
    const QString folder = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("TALLOWICK_SHOTS_DIR is not set");
    for (const bool dark : {false, true}) {
        for (const bool closed : {false, true}) {
            uitest::Session session(u"Admin"_s);
            session.user.name = u"Amani Beauty & Spa"_s;
            session.context().appState.setDarkMode(dark);
            session.server.script(shopsPath, FakeServer::Reply::json(shops));
            session.server.script(dayPath, FakeServer::Reply::json(closed ? closedDay(201) : openDay()));
            auto* page = session.open(new DayClosePage(session.context(), session.user));
            QTRY_VERIFY(page->figures().has_value());
            if (!closed)
                page->findChild<QLineEdit*>(u"dayCloseCounted"_s)->setText(u"1,850"_s);
            const QString theme = dark ? u"dark"_s : u"light"_s;
            // grab() paints the window as it is at that moment, so a fixed wait lets the page
            // settle first.
            QTest::qWait(200);
            session.window()->grab().save(folder + u"/day-close-"_s + (closed ? u"closed-"_s : u"open-"_s) + theme +
                                          u".png"_s);
            if (!closed)
                continue;
            page->openReport();
            QTest::qWait(400);
            session.window()->grab().save(folder + u"/day-close-report-dialog-"_s + theme + u".png"_s);
            // The names of the PDFs carry no theme, so the dark round writes over the files of the
            // light one.
            for (const QString& paper : {u"80mm"_s, u"58mm"_s})
                QVERIFY(ReceiptDocument(*page->report(), *receiptPaperFromText(paper))
                            .savePdf(folder + u"/day-close-"_s + paper + u".pdf"_s));
        }
        uitest::Session session(u"Admin"_s);
        session.context().appState.setDarkMode(dark);
        session.server.script(closesPath,
                              FakeServer::Reply::json(R"({"closes":[{"day":")" +
                                                      east_africa::today().toString(Qt::ISODate).toLatin1() +
                                                      R"(","store":"3","store_name":"Main","by":"Amina"}]})"));
        auto* overview = session.open(new SalesOverviewPage(session.context(), session.user));
        QTRY_VERIFY(!overview->closedDayText().isEmpty());
        QTest::qWait(300);
        session.window()->grab().save(folder + u"/sales-overview-closed-"_s + (dark ? u"dark"_s : u"light"_s) +
                                      u".png"_s);
    }
}

// The class is declared in this .cpp file, so the code moc generates for it has to be included
// after the declaration. Without that include the Q_OBJECT members would be missing at link time.
QTEST_MAIN(TestDayClose)
#include "tst_day_close.moc"
