// Closing a day through the real window against the bundled server on the demo company: a day of
// a store with a paid, an unpaid, a split and a cash order, closed from "Close the Day", its
// figures and its report checked, then a payment recorded after the close shown as such.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "app_harness.h"
#include "end_to_end_support.h"
#include "models/agent_match.h"
#include "models/east_africa_time.h"
#include "models/service.h"
#include "models/store.h"
#include "models/user.h"
#include "reports/day_close_page.h"
#include "server_fixture.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "widgets/receipt_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUuid>
#include <QtTest>

using namespace uitest;
using namespace endtoend;

namespace {

// Rendering the label's rich text through a document drops the markup, and simplified() turns line
// and cell breaks into single spaces, so a whole figures block compares as one line. A missing
// label gives an empty string, which makes the comparison fail instead of crashing.
QString plain(QWidget* page, const QString& name)
{
    auto* label = page->findChild<QLabel*>(name);
    if (!label)
        return {};
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText().simplified();
}

} // namespace

// Qt Test runs initTestCase first, and its ids and service feed the two helpers. A failed check
// there skips the test itself.
class TestDayCloseEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dayClosedThroughTheWindow();

private:
    QString order(const QString& total, const QString& ref);
    QString paid(const QString& amount);

    std::unique_ptr<ServerFixture> m_fixture;
    // Sent with the order, cash and code requests alike; the new store is told apart only by its
    // name.
    QString m_shop;
    QString m_owner;
    QString m_agent;
    // Shared, so the record outlives the list it was read from.
    std::shared_ptr<const Service> m_haircut;
    // Both counters are raised before use, so no two orders share a client phone and no two
    // payments share a code.
    int m_clients = 0;
    int m_codes = 0;
};

void TestDayCloseEndToEnd::initTestCase()
{
    // The day is today's, as a person closes it.
    m_fixture = startServer();
    const auto owner = readRecord<User>(m_fixture->signIn(ownerEmail, ownerPassword), userFromJson);
    QVERIFY(owner.record);
    m_shop = owner.record->shop.value_or(QString());
    m_owner = owner.record->id.value_or(QString());
    // A store of its own, so that the demo's orders stay out of its day.
    QCOMPARE(m_fixture->call(endpoints::addShop(u"Amani Karen"_s, u"Karen"_s, 36.71, -1.32, m_shop)).body, u"201"_s);
    for (const auto& service :
         readList<Service>(m_fixture->call(endpoints::fetchServices(m_shop)), endpoints::keys::services).records)
        if (service->name == u"Haircut"_s)
            m_haircut = service;
    QVERIFY(m_haircut);
    // Which agent serves the orders is not checked later, so a broad search and its first match
    // will do.
    const auto agents = m_fixture->call(endpoints::searchAgents(m_shop, u"a"_s));
    const auto found = readList<AgentMatch>(agents, endpoints::keys::search);
    QVERIFY(!found.records.isEmpty());
    m_agent = found.records.first()->id.value_or(QString());
}

// Places one Haircut order that starts unpaid and returns the raw answer body. The caller supplies
// ref because later payments name the order by it.
QString TestDayCloseEndToEnd::order(const QString& total, const QString& ref)
{
    // Padded to five digits: the first order gets +254722600001.
    const QString phone = u"+2547226%1"_s.arg(++m_clients, 5, 10, QLatin1Char('0'));
    const Answer answer =
        m_fixture->call(endpoints::completeOrder(m_shop, u"10:00 AM"_s, u"Agent"_s, phone, {m_haircut}, m_agent,
                                                 u"Amani Karen"_s, total.toDouble(), u"PaymentMethod.After"_s, ref));
    return answer.body;
}

// A payment to the demo company's till now, as the provider confirms it.
QString TestDayCloseEndToEnd::paid(const QString& amount)
{
    // Seven padded digits after the prefix: the first code is QEE0000001.
    const QString code = u"QEE%1"_s.arg(++m_codes, 7, 10, QLatin1Char('0'));
    const QString now = east_africa::now().toString(u"yyyyMMddHHmmss"_s);
    const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s},
                              {u"TransID"_s, code},
                              {u"TransTime"_s, now},
                              {u"TransAmount"_s, amount},
                              {u"BusinessShortCode"_s, u"174379"_s},
                              {u"BillRefNumber"_s, u""_s},
                              {u"MSISDN"_s, u"254722000111"_s},
                              {u"FirstName"_s, u"WANJIKU"_s}};
    // The code comes back only when the confirmation was accepted; an empty string marks a
    // refusal.
    return m_fixture->confirmPayment(payment).status == 200 ? code : QString();
}

void TestDayCloseEndToEnd::dayClosedThroughTheWindow()
{
    // The day: Haircut (KES 800) paid by a code, one unpaid, one split between a code and cash,
    // one paid in cash with KES 200 change.
    QStringList refs;
    // The position in refs decides each order's part: 0 is paid by code, 1 stays unpaid, 2 is
    // split, 3 is paid in cash.
    for (int i = 0; i < 4; ++i) {
        refs << QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(order(u"800"_s, refs.last()), u"201"_s);
    }
    // Two steps: the payment first reaches the till, then its code is tied to the order. Success
    // is looked for inside a JSON body here, unlike the bare 201 that answers a new order.
    const auto payByCode = [this](const QString& ref, const QString& amount) {
        const QString code = paid(amount);
        return m_fixture->call(endpoints::verifyPayment(m_shop, code, m_owner, ref, endpoints::Amounts::Asked))
            .body.contains(u"\"code\":201"_s);
    };
    const auto payCash = [this](const QString& ref, double received) {
        return m_fixture->call(endpoints::recordCash(m_shop, ref, received, m_owner)).body.contains(u"\"code\":201"_s);
    };
    QVERIFY(payByCode(refs[0], u"800.00"_s));
    QVERIFY(payByCode(refs[2], u"400.00"_s));
    QVERIFY(payCash(refs[2], 400));
    QVERIFY(payCash(refs[3], 1000));

    AppHarness harness(m_fixture->server->baseUrl());
    HomePage* home = startSignedIn(harness);
    QVERIFY(home);
    auto* page = openFromMenu<DayClosePage>(harness, home, u"Close the Day"_s, u"dayClosePage"_s);
    QVERIFY(page);
    auto* store = page->findChild<QComboBox*>(u"dayCloseStore"_s);
    // The stores and the first figures arrive asynchronously, so both are awaited before switching
    // store.
    QTRY_VERIFY(store->findText(u"Amani Karen"_s) >= 0);
    QTRY_VERIFY(page->figures().has_value());
    store->setCurrentIndex(store->findText(u"Amani Karen"_s));
    // Setting the index from code does not emit the combo box's activated signal, so the choice is
    // passed on directly.
    page->chooseStore(store->currentIndex());
    // Figures are already present from the first load; only the store name shows that the new ones
    // have arrived.
    QTRY_VERIFY(page->figures() && page->figures()->storeName == u"Amani Karen"_s);
    QCOMPARE(page->table()->model()->rowCount(), 4);
    // Four orders at 800 charge 3,200. Codes paid 800 + 400, cash kept is 400 + (1,000 - 200), and
    // one order of 800 is open.
    QCOMPARE(plain(page, u"dayCloseOrders"_s), u"Orders: 4 Charged KES 3,200 Paid by M-Pesa KES 1,200 Paid in cash "
                                               u"KES 1,200 Unpaid KES 800 Redos, no charge 0"_s);
    // The drawer is cash received less change: 400 + 1,000 - 200 = 1,200.
    QCOMPARE(plain(page, u"dayCloseCash"_s), u"Cash Received KES 1,400 Change given KES 200 Change for M-Pesa KES 0 "
                                             u"Expected in the drawer KES 1,200"_s);
    const DayClose& day = *page->figures();
    // Amounts are in cents here, so 120000 is KES 1,200.
    QCOMPARE(day.mpesaLinkedCents, 120000);
    // The till is the company's: beside the codes that paid these orders, those that paid none.
    QCOMPARE(day.mpesaReceivedCents, day.mpesaLinkedCents + day.unlinkedCents());
    QVERIFY(plain(page, u"dayCloseLists"_s).startsWith(u"Unpaid: order "_s));

    // Counting 1,150 against the expected 1,200 leaves the drawer 50 short.
    QTest::keyClicks(page->findChild<QLineEdit*>(u"dayCloseCounted"_s), u"1150"_s);
    QCOMPARE(plain(page, u"dayCloseDifference"_s), u"Expected KES 1,200: Short by KES 50"_s);
    QTest::keyClicks(page->findChild<QPlainTextEdit*>(u"dayCloseNote"_s), u"Change float short"_s);
    QTest::mouseClick(page->findChild<QPushButton*>(u"dayCloseButton"_s), Qt::LeftButton);
    auto* confirmation = child<ConfirmDialog>(harness.app.get(), u"dayCloseConfirmation"_s);
    QVERIFY(confirmation);
    QTest::mouseClick(confirmation->findChild<QPushButton*>(u"confirmDialogOk"_s), Qt::LeftButton);
    QTRY_COMPARE(toastText(harness.app.get()), u"Day closed"_s);
    QTRY_VERIFY(page->figures() && page->figures()->closed);
    // The text after "At" varies with the moment of closing, so it is cut off here and skipped by
    // endsWith below.
    QCOMPARE(plain(page, u"dayCloseClosed"_s).section(u" At "_s, 0, 0), u"Day closed By owner@amani.example"_s);
    QVERIFY(plain(page, u"dayCloseClosed"_s)
                .endsWith(u"Counted KES 1,150 Expected KES 1,200 Difference Short by KES 50 Change float short"_s));

    // The report, as it prints.
    QTest::mouseClick(page->findChild<QPushButton*>(u"dayCloseReport"_s), Qt::LeftButton);
    auto* report = child<ReceiptDialog>(harness.app.get(), u"dayCloseReportDialog"_s);
    QVERIFY(report && report->receipt());
    const QStringList lines = report->receipt()->textLines();
    // Each entry must equal a whole printed line; their order is not checked, and a failure prints
    // the missing one.
    for (const QString& line :
         {u"Amani Karen: close of the day"_s, u"Orders 4"_s, u"Charged KES 3,200"_s, u"Paid by M-Pesa KES 1,200"_s,
          u"Paid in cash KES 1,200"_s, u"Unpaid KES 800"_s, u"Received KES 1,400"_s, u"Change given KES 200"_s,
          u"Expected in the drawer KES 1,200"_s, u"Counted KES 1,150"_s, u"Difference Short by KES 50"_s,
          u"Linked to orders KES 1,200"_s})
        QVERIFY2(lines.contains(line), qPrintable(line));
    report->reject();

    // The unpaid client pays after the close: the day says so.
    QVERIFY(payCash(refs[1], 800));
    // Choosing the same store again reloads the day, since the payment was made outside the
    // window.
    page->chooseStore(store->currentIndex());
    QTRY_VERIFY(page->figures() && page->figures()->afterClosing.size() == 1);
    QVERIFY(plain(page, u"dayCloseLists"_s).contains(u"After closing: Cash for order "_s));
    // The close keeps the 1,200 expected at that time, while the live figure grows by the late 800
    // to 2,000.
    QCOMPARE(page->figures()->closed->cashExpectedCents, 120000);
    QCOMPARE(page->figures()->cashExpectedCents, 200000);
}

QTEST_MAIN(TestDayCloseEndToEnd)
#include "tst_day_close_end_to_end.moc"
