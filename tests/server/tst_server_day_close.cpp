// Closing a store's day on the bundled server: the day's figures from every way an order is paid,
// the close itself, and what is recorded after it. Days are East Africa Time days.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "ledger.h"
#include "models/agent.h"
#include "models/day_close.h"
#include "models/order.h"
#include "models/service.h"
#include "models/store.h"
#include "models/user.h"
#include "server_fixture.h"

#include <QTimeZone>
#include <QUuid>

namespace {

template <typename T> using Records = QList<std::shared_ptr<const T>>;

const QDate testDay = testNow.date();

QString money(qint64 cents)
{
    return QString::number(double(cents) / 100, 'f', 2);
}

} // namespace

class ServerDayClose : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerFixture> m_fixture;
    QString m_shop;
    QString m_owner;
    QString m_agent;
    QString m_main;
    QString m_annex;
    std::shared_ptr<const Service> m_cut;
    std::shared_ptr<const Service> m_wash;
    int m_codes = 0;
    int m_clients = 0;
    // The orders of the test day by what they stand for.
    QHash<QString, QString> m_refs;

    Answer call(const Request& request) { return m_fixture->call(request); }

    // An order at the store (by its name), pressed at the given moment (the server's time without one).
    QString order(const QString& store, const Records<Service>& cart, const QString& payMode = u"After"_s,
                  const std::optional<QDateTime>& pressedAt = std::nullopt)
    {
        double total = 0;
        for (const auto& service : cart)
            total += service->amount.value_or(QString()).toDouble();
        const QString ref = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString phone = u"+2547225%1"_s.arg(++m_clients, 5, 10, QLatin1Char('0'));
        const Answer answer =
            call(endpoints::completeOrder(m_shop, u"10:00 AM"_s, u"Jane Doe"_s, phone, cart, m_agent, store, total,
                                          u"PaymentMethod."_s + payMode, ref, pressedAt));
        if (answer.body != u"201"_s)
            qWarning() << "order not recorded:" << answer.status << answer.body;
        return answer.body == u"201"_s ? ref : QString();
    }

    // A payment to the company's till of this many shillings, at 10:15 East Africa Time.
    QString paid(const QString& amount)
    {
        const QString code = u"QDC%1"_s.arg(++m_codes, 7, 10, QLatin1Char('0'));
        const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, code},
                                  {u"TransTime"_s, u"20240611101500"_s},  {u"TransAmount"_s, amount},
                                  {u"BusinessShortCode"_s, u"174379"_s},  {u"BillRefNumber"_s, m_shop},
                                  {u"MSISDN"_s, u"254722000111"_s},       {u"FirstName"_s, u"AMINA"_s}};
        return m_fixture->confirmPayment(payment).status == 200 ? code : QString();
    }

    bool payByCode(const QString& ref, const QString& amount)
    {
        const QString code = paid(amount);
        const Answer answer = call(endpoints::verifyPayment(m_shop, code, m_owner, ref, endpoints::Amounts::Asked));
        return !code.isEmpty() && answer.body.contains(u"\"code\":201"_s);
    }

    bool payCash(const QString& ref, double received)
    {
        return call(endpoints::recordCash(m_shop, ref, received, m_owner)).body.contains(u"\"code\":201"_s);
    }

    std::optional<DayClose> day(const QString& store, QDate date = testDay)
    {
        const Answer answer = call(endpoints::dayClose(m_shop, store, date));
        if (answer.status != 200)
            return std::nullopt;
        return DayClose::fromJson(answer.body.toUtf8());
    }

    // The day's figures in the order the page shows them.
    static QStringList figures(const DayClose& day)
    {
        return {money(day.chargedCents),       money(day.paidMpesaCents),   money(day.paidCashCents),
                money(day.unpaidCents),        QString::number(day.redos),  money(day.cashReceivedCents),
                money(day.cashChangeCents),    money(day.mpesaChangeCents), money(day.cashExpectedCents),
                money(day.mpesaReceivedCents), money(day.mpesaLinkedCents), money(day.unlinkedCents())};
    }

    void setClock(const QDateTime& moment)
    {
        m_fixture->server->context().clock = [moment] { return moment; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>();
        const auto owner =
            readRecord<User>(call(endpoints::createShop(u"Acme Day"_s, u"owner@acme-day.test"_s, u"+254700000001"_s,
                                                        u"Kilimani"_s, u"secret-pass"_s, -1.2906, 36.7829)),
                             userFromJson);
        QVERIFY(owner.record);
        m_shop = owner.record->shop.value_or(QString());
        m_owner = owner.record->id.value_or(QString());
        QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, m_shop.toLongLong()));
        const QString photo = QString::fromLatin1(pngBytes().toBase64());
        QCOMPARE(call(endpoints::addShop(u"Main"_s, u"Kilimani"_s, 36.78, -1.29, m_shop)).body, u"201"_s);
        QCOMPARE(call(endpoints::addShop(u"Annex"_s, u"Westlands"_s, 36.80, -1.26, m_shop)).body, u"201"_s);
        QCOMPARE(call(endpoints::createServices(u"Cut"_s, m_shop, 0, 45, 800, photo, u"10"_s)).body, u"201"_s);
        QCOMPARE(call(endpoints::createServices(u"Wash"_s, m_shop, 0, 30, 400, photo, u"5"_s)).body, u"201"_s);
        for (const auto& store : readList<Store>(call(endpoints::fetchShops(m_shop)), endpoints::keys::shops).records)
            (store->name == u"Main"_s ? m_main : m_annex) = store->id.value_or(QString());
        for (const auto& service :
             readList<Service>(call(endpoints::fetchServices(m_shop)), endpoints::keys::services).records)
            (service->name == u"Cut"_s ? m_cut : m_wash) = service;
        QVERIFY(!m_main.isEmpty() && !m_annex.isEmpty() && m_cut && m_wash);
        QCOMPARE(call(endpoints::addAgent(u"Jane Doe"_s, u"jane@acme-day.test"_s, u"+254711000001"_s, {u"Cut"_s},
                                          m_shop, u"Kilimani"_s, {m_cut->id.value_or(QString()).toLongLong()}))
                     .body,
                 u"201"_s);
        const auto agents = readList<Agent>(call(endpoints::fetchAgents(m_shop)), endpoints::keys::agents);
        QCOMPARE(agents.records.size(), 1);
        m_agent = agents.records[0]->id.value_or(QString());

        const QTimeZone utc = QTimeZone::utc();
        // 00:30 in East Africa Time is still the day before in UTC: it belongs to the test day; 23:30
        // the evening before does not.
        m_refs[u"after midnight"_s] =
            order(u"Main"_s, {m_wash}, u"After"_s, QDateTime(testDay.addDays(-1), QTime(21, 30), utc));
        m_refs[u"evening before"_s] =
            order(u"Main"_s, {m_cut}, u"After"_s, QDateTime(testDay.addDays(-1), QTime(20, 30), utc));
        m_refs[u"code"_s] = order(u"Main"_s, {m_cut, m_wash});
        m_refs[u"unpaid"_s] = order(u"Main"_s, {m_cut});
        m_refs[u"split"_s] = order(u"Main"_s, {m_cut, m_wash});
        m_refs[u"cash with change"_s] = order(u"Main"_s, {m_cut, m_wash});
        m_refs[u"redo"_s] = order(u"Main"_s, {m_cut}, u"Redo"_s);
        m_refs[u"code with change"_s] = order(u"Main"_s, {m_cut});
        m_refs[u"other store"_s] = order(u"Annex"_s, {m_cut});
        for (const QString& ref : std::as_const(m_refs))
            QVERIFY(!ref.isEmpty());
        QVERIFY(payByCode(m_refs[u"code"_s], u"1200.00"_s));
        QVERIFY(payByCode(m_refs[u"split"_s], u"500.00"_s));
        QVERIFY(payCash(m_refs[u"split"_s], 700));
        QVERIFY(payCash(m_refs[u"cash with change"_s], 2000));
        QVERIFY(payByCode(m_refs[u"code with change"_s], u"1000.00"_s));
        QVERIFY(payCash(m_refs[u"other store"_s], 800));
        // A code the till received that paid no order.
        QVERIFY(!paid(u"300.00"_s).isEmpty());
    }

    // Every shilling of the day: what the orders charged and kept by each kind, the drawer (cash
    // less the change given for cash and for an M-Pesa over-payment) and the till against what
    // paid orders.
    void figuresOfADay()
    {
        const auto main = day(m_main);
        QVERIFY(main);
        QCOMPARE(main->storeName, u"Main"_s);
        QVERIFY(!main->closed);
        QCOMPARE(figures(*main),
                 (QStringList{u"5600.00"_s, u"2500.00"_s, u"1900.00"_s, u"1200.00"_s, u"1"_s, u"2700.00"_s, u"800.00"_s,
                              u"200.00"_s, u"1700.00"_s, u"3000.00"_s, u"2700.00"_s, u"300.00"_s}));
        QCOMPARE(main->orders.size(), 7);
        QStringList states;
        for (const DayClose::Order& order : main->orders)
            states << order.state + u' ' + money(order.dueCents);
        QCOMPARE(states, (QStringList{u"unpaid 400.00"_s, u"paid 0.00"_s, u"unpaid 800.00"_s, u"paid 0.00"_s,
                                      u"paid 0.00"_s, u"no_charge 0.00"_s, u"paid 0.00"_s}));
        QCOMPARE(main->unpaidOrders().size(), 2);
        QCOMPARE(main->unlinked.size(), 1);
        QCOMPARE(money(main->unlinked[0].amountCents), u"300.00"_s);
        QCOMPARE(main->unlinked[0].payer, u"AMINA"_s);

        // The other store: its own order, and the company till's code that paid no order.
        const auto annex = day(m_annex);
        QVERIFY(annex);
        QCOMPARE(figures(*annex),
                 (QStringList{u"800.00"_s, u"0.00"_s, u"800.00"_s, u"0.00"_s, u"0"_s, u"800.00"_s, u"0.00"_s, u"0.00"_s,
                              u"800.00"_s, u"300.00"_s, u"0.00"_s, u"300.00"_s}));
        // The evening before is a day of its own.
        const auto before = day(m_main, testDay.addDays(-1));
        QVERIFY(before);
        QCOMPARE(before->orders.size(), 1);
        QCOMPARE(money(before->unpaidCents), u"800.00"_s);
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("dayText");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unknown store") << u"999999"_s << u"2024-06-11"_s << u"405"_s;
        QTest::newRow("not an id") << u"Main"_s << u"2024-06-11"_s << u"500"_s;
        QTest::newRow("not a day") << u"MAIN"_s << u"20240611"_s << u"500"_s;
    }

    void badRequests()
    {
        QFETCH(QString, store);
        QFETCH(QString, dayText);
        QFETCH(QString, answer);
        Request request = endpoints::dayClose(m_shop, store == u"MAIN"_s ? m_main : store, testDay);
        request.fields[2].value = dayText;
        QCOMPARE(call(request).body, answer);
    }

    // The close keeps who, when, the count, the note and the figures as they stood; a second close
    // changes nothing; a day that has not begun cannot be closed.
    void closingTheDay()
    {
        QCOMPARE(call(endpoints::closeDay(m_shop, m_main, testDay.addDays(1), u"0"_s, QString(), m_owner)).body,
                 u"500"_s);
        QCOMPARE(call(endpoints::closeDay(m_shop, m_main, testDay, u"a lot"_s, QString(), m_owner)).body, u"500"_s);
        QCOMPARE(call(endpoints::closeDay(m_shop, u"999999"_s, testDay, u"1650"_s, QString(), m_owner)).body, u"405"_s);
        const auto closed = DayClose::fromJson(
            call(endpoints::closeDay(m_shop, m_main, testDay, u"1650"_s, u"Short 50:\nchange float"_s, m_owner))
                .body.toUtf8());
        QVERIFY(closed);
        QCOMPARE(closed->code, 201);
        QVERIFY(closed->closed);
        // The owner who registered the company has no name of their own: their address stands for them.
        QCOMPARE(closed->closed->by, u"owner@acme-day.test"_s);
        QCOMPARE(closed->closed->at, u"2024-06-11 10:30:00"_s);
        QCOMPARE(closed->closed->note, u"Short 50:\nchange float"_s);
        QCOMPARE(money(closed->closed->countedCents), u"1650.00"_s);
        QCOMPARE(money(closed->closed->cashExpectedCents), u"1700.00"_s);
        QCOMPARE(money(closed->closed->differenceCents()), u"-50.00"_s);
        QCOMPARE(money(closed->closed->unpaidCents), u"1200.00"_s);
        QVERIFY(closed->afterClosing.isEmpty());

        const auto again = DayClose::fromJson(
            call(endpoints::closeDay(m_shop, m_main, testDay, u"1700"_s, u"recount"_s, m_owner)).body.toUtf8());
        QVERIFY(again && again->closed);
        QCOMPARE(again->code, 403);
        QCOMPARE(money(again->closed->countedCents), u"1650.00"_s);
        QCOMPARE(again->closed->note, u"Short 50:\nchange float"_s);
        // The other store's day is still open.
        QVERIFY(!day(m_annex)->closed);

        const auto closes =
            readList<DayCloseMark>(call(endpoints::dayCloses(m_shop, testDay)), endpoints::keys::closes);
        QCOMPARE(closes.records.size(), 1);
        QCOMPARE(closes.records[0]->day, u"2024-06-11"_s);
        QCOMPARE(closes.records[0]->storeName, u"Main"_s);
        QCOMPARE(closes.records[0]->counted, u"1650"_s);
        QCOMPARE(call(endpoints::dayCloses(m_shop, testDay.addMonths(1))).body, u"404"_s);
    }

    // What is recorded for a closed day is listed as a change after closing; the close keeps the
    // figures it was made with.
    void paymentAfterClosing()
    {
        // In the very second of the close, then an hour later.
        QVERIFY(payCash(m_refs[u"after midnight"_s], 400));
        setClock(testNow.addSecs(3600));
        QVERIFY(payCash(m_refs[u"unpaid"_s], 1000));
        const QString late = order(u"Main"_s, {m_wash});
        QVERIFY(!late.isEmpty());
        QVERIFY(payByCode(late, u"400.00"_s));
        setClock(testNow);
        const auto main = day(m_main);
        QVERIFY(main && main->closed);
        QStringList changes;
        for (const DayClose::Late& entry : main->afterClosing)
            changes << entry.kind + u' ' + money(entry.amountCents) + u' ' + entry.at;
        QCOMPARE(changes, (QStringList{u"cash 400.00 2024-06-11 10:30:00"_s, u"order 400.00 2024-06-11 11:30:00"_s,
                                       u"cash 800.00 2024-06-11 11:30:00"_s, u"mpesa 400.00 2024-06-11 11:30:00"_s}));
        QCOMPARE(money(main->closed->cashExpectedCents), u"1700.00"_s);
        QCOMPARE(money(main->closed->unpaidCents), u"1200.00"_s);
        QCOMPARE(money(main->cashExpectedCents), u"2900.00"_s);
        QCOMPARE(money(main->unpaidCents), u"0.00"_s);
    }

    // A store keeps its days when it is renamed, and a store that takes its old name does not
    // take them: its orders, figures and close stay with it, and the orders list finds them under
    // the new name.
    void renamedStoreKeepsItsDays()
    {
        const auto mainBefore = day(m_main);
        const auto annexBefore = day(m_annex);
        QVERIFY(mainBefore && annexBefore);
        const auto ordersAt = [this](const QString& store) {
            endpoints::OrdersPage page;
            page.rows = 100;
            page.store = store;
            QStringList ids;
            for (const auto& order :
                 readList<Order>(call(endpoints::fetchOrdersDesktop(m_shop, page)), endpoints::keys::orders).records)
                ids << order->id.value_or(QString()) + u' ' + order->store.value_or(QString());
            ids.sort();
            return ids;
        };
        const QStringList mainOrders = ordersAt(u"Main"_s);
        QVERIFY(mainOrders.size() >= 8);

        QCOMPARE(call(endpoints::updateShop(u"Main Street"_s, u"Kilimani"_s, u"36.78"_s, u"-1.29"_s, m_main)).body,
                 u"201"_s);
        QCOMPARE(call(endpoints::updateShop(u"Main"_s, u"Westlands"_s, u"36.80"_s, u"-1.26"_s, m_annex)).body,
                 u"201"_s);

        const auto main = day(m_main);
        QVERIFY(main);
        QCOMPARE(main->storeName, u"Main Street"_s);
        QCOMPARE(figures(*main), figures(*mainBefore));
        QCOMPARE(main->orders.size(), mainBefore->orders.size());
        QCOMPARE(main->afterClosing.size(), mainBefore->afterClosing.size());
        QCOMPARE(bool(main->closed), bool(mainBefore->closed));
        const auto annex = day(m_annex);
        QVERIFY(annex);
        QCOMPARE(annex->storeName, u"Main"_s);
        QCOMPARE(figures(*annex), figures(*annexBefore));
        QCOMPARE(annex->orders.size(), 1);

        QStringList renamed = mainOrders;
        renamed.replaceInStrings(u" Main"_s, u" Main Street"_s);
        QCOMPARE(ordersAt(u"Main Street"_s), renamed);
        QCOMPARE(ordersAt(u"Main"_s).size(), 1);
        const auto closes =
            readList<DayCloseMark>(call(endpoints::dayCloses(m_shop, testDay)), endpoints::keys::closes);
        QCOMPARE(closes.records.size(), mainBefore->closed ? 1 : 0);
        for (const auto& close : closes.records)
            QCOMPARE(close->storeName, u"Main Street"_s);

        // An order for the store under its new name is one of its day's.
        QVERIFY(!order(u"Main Street"_s, {m_wash}).isEmpty());
        QCOMPARE(day(m_main)->orders.size(), mainBefore->orders.size() + 1);
        QCOMPARE(day(m_annex)->orders.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ServerDayClose)
#include "tst_server_day_close.moc"
