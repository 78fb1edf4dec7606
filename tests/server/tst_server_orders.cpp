// Orders and the money around them on the bundled server: several desks recording at once, the
// reference a desk makes for each order, and which M-Pesa code pays which order.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "ledger.h"
#include "models/agent.h"
#include "models/cash_sale.h"
#include "models/day_takings.h"
#include "models/east_africa_time.h"
#include "models/order.h"
#include "models/order_figures.h"
#include "models/payment.h"
#include "models/payment_answer.h"
#include "models/sales_data.h"
#include "models/service.h"
#include "models/user.h"
#include "server_fixture.h"
#include "utils/daily_takings.h"

#include <QScopeGuard>
#include <QUuid>

namespace {

template <typename T> using Records = QList<std::shared_ptr<const T>>;

constexpr int desks = 8;
constexpr int ordersPerDesk = 50;

QString newRef()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The request with the order reference added at its end, as a desk that sends one does.
Request withRef(Request request, const std::optional<QString>& ref)
{
    if (ref)
        request.fields.append(FormField{u"ref"_s, *ref});
    return request;
}

// One company with a store, two services and an agent, as the desks see it.
struct Company
{
    QString shop;
    QString owner;
    QString agent;
    std::shared_ptr<const Service> cut;
    std::shared_ptr<const Service> wash;
};

} // namespace

class ServerOrders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerFixture> m_fixture;
    Company m_acme;
    int m_codes = 0;

    Answer call(const Request& request) { return m_fixture->call(request); }

    static std::optional<Company> setUp(ServerFixture& fixture, const QString& name, const QString& email)
    {
        Company company;
        const auto owner =
            readRecord<User>(fixture.call(endpoints::createShop(name, email, u"+254700000001"_s, u"Kilimani"_s,
                                                                u"secret-pass"_s, -1.2906, 36.7829)),
                             userFromJson);
        if (!owner.record)
            return std::nullopt;
        company.shop = owner.record->shop.value_or(QString());
        company.owner = owner.record->id.value_or(QString());
        const QString photo = QString::fromLatin1(pngBytes().toBase64());
        if (fixture.call(endpoints::addShop(u"Main"_s, u"Kilimani"_s, 36.78, -1.29, company.shop)).body != u"201"_s ||
            fixture.call(endpoints::createServices(u"Cut"_s, company.shop, 0, 45, 800, photo, u"10"_s)).body !=
                u"201"_s ||
            fixture.call(endpoints::createServices(u"Wash"_s, company.shop, 0, 30, 400, photo, u"5"_s)).body !=
                u"201"_s)
            return std::nullopt;
        const auto services =
            readList<Service>(fixture.call(endpoints::fetchServices(company.shop)), endpoints::keys::services);
        for (const auto& service : services.records) {
            if (service->name == u"Cut"_s)
                company.cut = service;
            if (service->name == u"Wash"_s)
                company.wash = service;
        }
        if (!company.cut || !company.wash)
            return std::nullopt;
        const qint64 cut = company.cut->id.value_or(QString()).toLongLong();
        if (fixture
                .call(endpoints::addAgent(u"Jane Doe"_s, u"jane@"_s + email.section(u'@', 1), u"+254711000001"_s,
                                          {u"Cut"_s}, company.shop, u"Kilimani"_s, {cut}))
                .body != u"201"_s)
            return std::nullopt;
        const auto agents =
            readList<Agent>(fixture.call(endpoints::fetchAgents(company.shop)), endpoints::keys::agents);
        if (agents.records.size() != 1)
            return std::nullopt;
        company.agent = agents.records[0]->id.value_or(QString());
        return company;
    }

    static Request order(const Company& company, const QString& time, const QString& phone,
                         const Records<Service>& cart, const std::optional<QString>& ref)
    {
        double total = 0;
        for (const auto& service : cart)
            total += service->amount.value_or(QString()).toDouble();
        return withRef(endpoints::completeOrder(company.shop, time, u"Jane Doe"_s, phone, cart, company.agent,
                                                u"Main"_s, total, u"PaymentMethod.After"_s),
                       ref);
    }

    Request verify(const QString& code, const std::optional<QString>& ref)
    {
        return withRef(endpoints::verifyPayment(m_acme.shop, code, m_acme.owner), ref);
    }

    // A payment of this many shillings, as the provider confirms it; its code is new.
    QString paid(const QString& amount)
    {
        const QString code = u"QPA%1"_s.arg(++m_codes, 7, 10, QLatin1Char('0'));
        const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, code},
                                  {u"TransTime"_s, u"20240611101500"_s},  {u"TransAmount"_s, amount},
                                  {u"BusinessShortCode"_s, u"174379"_s},  {u"BillRefNumber"_s, m_acme.shop},
                                  {u"MSISDN"_s, u"254722000111"_s},       {u"FirstName"_s, u"AMINA"_s}};
        if (m_fixture->confirmPayment(payment).status != 200)
            return QString();
        return code;
    }

    QVariant value(const QString& sql, const QVariantList& values)
    {
        return m_fixture->server->database().scalar(sql, values).value_or(QVariant());
    }

    qint64 orderCount(const QString& shop)
    {
        return value(u"SELECT COUNT(*) FROM orders WHERE shop_id = ?"_s, {shop.toLongLong()}).toLongLong();
    }

    QVariant orderWithRef(const QString& ref)
    {
        return value(u"SELECT id FROM orders WHERE shop_id = ? AND ref = ?"_s, {m_acme.shop.toLongLong(), ref});
    }

    // The order a payment is linked to; null while it is linked to none.
    QVariant orderOfCode(const QString& code)
    {
        return value(u"SELECT order_id FROM payments WHERE trans_id = ?"_s, {code});
    }

    // The order's figures as the payment endpoints give them: state, paid, due, change.
    QStringList figures(const Answer& answer)
    {
        const auto read = PaymentAnswer::fromJson(answer.body.toUtf8());
        if (!read)
            return {answer.body};
        const auto text = [](const std::optional<qint64>& cents) {
            return cents ? QString::number(*cents / 100.0, 'f', 2) : u"-"_s;
        };
        return {QString::number(read->code), read->state.value_or(u"-"_s), text(read->paidCents), text(read->dueCents),
                text(read->changeCents)};
    }

    Request verifyWithAmounts(const QString& code, const QString& ref)
    {
        return endpoints::verifyPayment(m_acme.shop, code, m_acme.owner, ref, endpoints::Amounts::Asked);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>();
        const auto acme = setUp(*m_fixture, u"Acme Salon"_s, u"a@acme.test"_s);
        QVERIFY(acme);
        m_acme = *acme;
        QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, m_acme.shop.toLongLong()));
    }

    // A connection with a query not read to its end can still write after another connection
    // has written. Every endpoint reads and writes through this one class.
    void unfinishedReadDoesNotStopWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"shared.sqlite"_s);
        QString error;
        const auto first = Database::open(path, error);
        const auto second = Database::open(path, error);
        QVERIFY2(first && second, qPrintable(error));
        QVERIFY(first->exec(u"CREATE TABLE t (n INTEGER)"_s));
        QVERIFY(first->exec(u"INSERT INTO t (n) VALUES (1), (2), (3)"_s));
        auto read = first->exec(u"SELECT n FROM t WHERE n > ? ORDER BY n"_s, {0});
        QVERIFY(read && read->next());
        QVERIFY(second->exec(u"INSERT INTO t (n) VALUES (?)"_s, {4}));
        {
            Transaction transaction(*first);
            QVERIFY(transaction.isOpen());
            QVERIFY(first->exec(u"INSERT INTO t (n) VALUES (?)"_s, {5}));
            QVERIFY(transaction.commit());
        }
        QVERIFY(first->change(u"UPDATE t SET n = n + 10 WHERE n = ?"_s, {1}));
        // The query still gives the rows it found, in order.
        QVERIFY(read->next());
        QCOMPARE(read->value(0).toInt(), 2);
        QCOMPARE(second->scalar(u"SELECT COUNT(*) FROM t"_s)->toInt(), 5);
    }

    // Eight desks, each on its own connection, record 50 orders one after another, all at once.
    // The i-th order of every desk is for the same client, so new clients are added at the same
    // moment by several desks.
    void eightDesksRecordAtOnce()
    {
        const auto busy = setUp(*m_fixture, u"Busy Salon"_s, u"owner@busy.test"_s);
        QVERIFY(busy);
        struct Desk
        {
            std::unique_ptr<QNetworkAccessManager> network;
            std::unique_ptr<ApiClient> api;
            std::function<void()> next;
            int sent = 0;
        };
        std::vector<Desk> line(desks);
        QStringList refs;
        QList<Answer> answers;
        for (int d = 0; d < desks; ++d) {
            Desk& desk = line[size_t(d)];
            desk.network = std::make_unique<QNetworkAccessManager>();
            desk.api = std::make_unique<ApiClient>(*desk.network, m_fixture->settings);
            desk.api->setToken(m_fixture->shopTokens.value(busy->shop));
            const QString time = u"%1:00 AM"_s.arg(d + 1, 2, 10, QLatin1Char('0'));
            desk.next = [&, time, d] {
                Desk& self = line[size_t(d)];
                const QString phone = u"+2547220%1"_s.arg(self.sent, 5, 10, QLatin1Char('0'));
                const QString ref = newRef();
                refs << ref;
                ++self.sent;
                self.api->send(order(*busy, time, phone, {busy->cut, busy->wash}, ref), nullptr,
                               [&, d](const Answer& answer) {
                                   answers << answer;
                                   Desk& desk = line[size_t(d)];
                                   if (desk.sent < ordersPerDesk)
                                       desk.next();
                               });
            };
        }
        for (Desk& desk : line)
            desk.next();
        ServerFixture::wait([&] { return answers.size() == qsizetype(desks) * ordersPerDesk; }, 90000);
        QCOMPARE(int(answers.size()), desks * ordersPerDesk);
        int recorded = 0;
        for (const Answer& answer : std::as_const(answers))
            if (!answer.failed && answer.status == 200 && answer.body == u"201"_s)
                ++recorded;
        QCOMPARE(recorded, desks * ordersPerDesk);

        const qint64 shop = busy->shop.toLongLong();
        QCOMPARE(orderCount(busy->shop), qint64(desks * ordersPerDesk));
        QCOMPARE(value(u"SELECT COUNT(DISTINCT ref) FROM orders WHERE shop_id = ?"_s, {shop}).toLongLong(),
                 qint64(desks * ordersPerDesk));
        QCOMPARE(value(u"SELECT COUNT(*) FROM clients WHERE shop_id = ?"_s, {shop}).toLongLong(),
                 qint64(ordersPerDesk));
        QCOMPARE(value(u"SELECT COUNT(*) FROM order_lines l JOIN orders o ON o.id = l.order_id "
                       "WHERE o.shop_id = ?"_s,
                       {shop})
                     .toLongLong(),
                 qint64(2 * desks * ordersPerDesk));
        for (const QString& ref : std::as_const(refs))
            QVERIFY2(value(u"SELECT COUNT(*) FROM orders WHERE shop_id = ? AND ref = ?"_s, {shop, ref}).toLongLong() ==
                         1,
                     qPrintable(ref));
    }

    // A desk that got no answer sends the order again with the same reference: the server
    // answers as it did the first time and records nothing new.
    void repeatedReferenceRecordsOnce()
    {
        const QString ref = newRef();
        const qint64 before = orderCount(m_acme.shop);
        const Request first = order(m_acme, u"09:05 AM"_s, u"+254722333444"_s, {m_acme.cut}, ref);
        QCOMPARE(call(first).body, u"201"_s);
        QCOMPARE(call(first).body, u"201"_s);
        // Even when the repeat differs: the reference names the order.
        QCOMPARE(call(order(m_acme, u"09:10 AM"_s, u"+254722333444"_s, {m_acme.cut}, ref)).body, u"201"_s);
        QCOMPARE(orderCount(m_acme.shop), before + 1);
        QVERIFY(!orderWithRef(ref).isNull());

        // Without a reference every order is new, as before.
        QCOMPARE(call(order(m_acme, u"09:15 AM"_s, u"+254722333444"_s, {m_acme.cut}, std::nullopt)).body, u"201"_s);
        QCOMPARE(orderCount(m_acme.shop), before + 2);
    }

    void malformedReference_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::newRow("empty") << u""_s;
        QTest::newRow("not a uuid") << u"order-1"_s;
        QTest::newRow("too long") << newRef() + u"0"_s;
    }

    void malformedReference()
    {
        QFETCH(QString, ref);
        const qint64 before = orderCount(m_acme.shop);
        QCOMPARE(call(order(m_acme, u"07:45 AM"_s, u"+254722333445"_s, {m_acme.cut}, ref)).body, u"500"_s);
        QCOMPARE(orderCount(m_acme.shop), before);
    }

    // Two desks record orders one after the other; the first desk's code goes to the first desk's
    // order, though the second order is the shop's last.
    void codeGoesToItsOwnOrder()
    {
        const QString refA = newRef();
        const QString refB = newRef();
        QCOMPARE(call(order(m_acme, u"11:00 AM"_s, u"+254722000001"_s, {m_acme.cut}, refA)).body, u"201"_s);
        QCOMPARE(call(order(m_acme, u"11:00 AM"_s, u"+254722000002"_s, {m_acme.cut}, refB)).body, u"201"_s);
        const QString codeA = paid(u"800.00"_s);
        const QString codeB = paid(u"800.00"_s);
        QVERIFY(!codeA.isEmpty() && !codeB.isEmpty());
        QCOMPARE(call(verify(codeA, refA)).body, u"201"_s);
        QCOMPARE(orderOfCode(codeA), orderWithRef(refA));
        // Asked again for the same order: still verified, nothing changes.
        QCOMPARE(call(verify(codeA, refA)).body, u"201"_s);
        // The same code for the other order: refused.
        QCOMPARE(call(verify(codeA, refB)).body, u"500"_s);
        QCOMPARE(orderOfCode(codeA), orderWithRef(refA));

        // Without a reference the code goes to the order the shop recorded last, as before.
        QCOMPARE(call(verify(codeB, std::nullopt)).body, u"201"_s);
        QCOMPARE(orderOfCode(codeB), orderWithRef(refB));

        // A reference that names no order of the shop.
        const QString codeC = paid(u"800.00"_s);
        QCOMPARE(call(verify(codeC, newRef())).body, u"500"_s);
        QVERIFY(orderOfCode(codeC).isNull());
    }

    // A code pays an order only when it covers the order's total; a short one stays unused.
    void paymentBelowTheTotal_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("phone");
        QTest::newRow("short by a shilling") << u"1199.00"_s << u"202"_s << false << u"+254722100001"_s;
        QTest::newRow("well short") << u"500"_s << u"202"_s << false << u"+254722100002"_s;
        QTest::newRow("exact") << u"1200.00"_s << u"201"_s << true << u"+254722100003"_s;
        QTest::newRow("more") << u"1500"_s << u"201"_s << true << u"+254722100004"_s;
    }

    void paymentBelowTheTotal()
    {
        QFETCH(QString, amount);
        QFETCH(QString, answer);
        QFETCH(bool, linked);
        QFETCH(QString, phone);
        const QString ref = newRef();
        QCOMPARE(call(order(m_acme, u"02:00 PM"_s, phone, {m_acme.cut, m_acme.wash}, ref)).body, u"201"_s);
        const QString code = paid(amount);
        QVERIFY(!code.isEmpty());
        QCOMPARE(call(verify(code, ref)).body, answer);
        QCOMPARE(!orderOfCode(code).isNull(), linked);
        QCOMPARE(value(u"SELECT used FROM payments WHERE trans_id = ?"_s, {code}).toInt(), linked ? 1 : 0);
        if (!linked) {
            // The code is still there to be checked and used for a smaller order.
            QCOMPARE(call(endpoints::swalletCodes(code, m_acme.shop, 100)).body, u"201"_s);
        }
    }

    // The code is confirmed in the payment sheet first, then given with the order: it pays that
    // order, and only that one.
    void confirmedCodePaysOneOrder()
    {
        const QString code = paid(u"800.00"_s);
        QVERIFY(!code.isEmpty());
        QCOMPARE(call(endpoints::stopit(code, m_acme.shop)).body, u"201"_s);
        const QString ref = newRef();
        QCOMPARE(call(order(m_acme, u"03:00 PM"_s, u"+254722000010"_s, {m_acme.cut}, ref)).body, u"201"_s);
        QCOMPARE(call(verify(code, ref)).body, u"201"_s);
        QCOMPARE(orderOfCode(code), orderWithRef(ref));
        QVERIFY(!value(u"SELECT confirmed_at FROM payments WHERE trans_id = ?"_s, {code}).isNull());
        QCOMPARE(value(u"SELECT confirmed_by FROM payments WHERE trans_id = ?"_s, {code}).toString(), m_acme.owner);

        const QString other = newRef();
        QCOMPARE(call(order(m_acme, u"03:30 PM"_s, u"+254722000011"_s, {m_acme.cut}, other)).body, u"201"_s);
        QCOMPARE(call(verify(code, other)).body, u"500"_s);
        QCOMPARE(call(verify(code, std::nullopt)).body, u"500"_s);
        QCOMPARE(orderOfCode(code), orderWithRef(ref));
        QCOMPARE(call(endpoints::stopit(code, m_acme.shop)).body, u"402"_s);

        // A confirmed code that is short of the order's total is refused as any short code is.
        const QString small = paid(u"100"_s);
        QCOMPARE(call(endpoints::stopit(small, m_acme.shop)).body, u"201"_s);
        QCOMPARE(call(verify(small, other)).body, u"202"_s);
        QVERIFY(orderOfCode(small).isNull());
    }

    // Each payment a desk takes for an order, by code or in cash: an order reads paid only when
    // what it kept covers its total, and what a payment brings beyond the amount due is change
    // given back. Steps: "code AMOUNT" (a new payment, linked), "cash AMOUNT". Expected after the
    // last step: answer code, state, paid, due, change of that step; then the order's own figures.
    void paymentsOfAnOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("last");
        QTest::addColumn<QStringList>("order");
        // The order: Cut (800) and Wash (400), KES 1,200.
        QTest::newRow("exact code") << QStringList{u"code 1200"_s}
                                    << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s}
                                    << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s};
        QTest::newRow("code under the total")
            << QStringList{u"code 500"_s}
            << QStringList{u"201"_s, u"partly_paid"_s, u"500.00"_s, u"700.00"_s, u"0.00"_s}
            << QStringList{u"201"_s, u"partly_paid"_s, u"500.00"_s, u"700.00"_s, u"0.00"_s};
        QTest::newRow("code over the total")
            << QStringList{u"code 1500"_s} << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s};
        QTest::newRow("split: code and cash") << QStringList{u"code 500"_s, u"cash 700"_s}
                                              << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s}
                                              << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s};
        QTest::newRow("split: two codes, change on the second")
            << QStringList{u"code 500"_s, u"code 1000"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s};
        QTest::newRow("cash with change")
            << QStringList{u"cash 2000"_s} << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"800.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"800.00"_s};
        QTest::newRow("cash short, then cash")
            << QStringList{u"cash 1000"_s, u"cash 500"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"300.00"_s};
        // Nothing more is taken from a paid order: the code stays free, the cash goes back.
        QTest::newRow("code after the order is paid")
            << QStringList{u"cash 1200"_s, u"code 800"_s}
            << QStringList{u"403"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s};
        QTest::newRow("cash after the order is paid")
            << QStringList{u"code 1200"_s, u"cash 100"_s}
            << QStringList{u"403"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s}
            << QStringList{u"201"_s, u"paid"_s, u"1200.00"_s, u"0.00"_s, u"0.00"_s};
    }

    void paymentsOfAnOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, last);
        QFETCH(QStringList, order);
        const QString ref = newRef();
        static int client = 0;
        const QString phone = u"+2547223%1"_s.arg(++client, 5, 10, QLatin1Char('0'));
        QCOMPARE(call(this->order(m_acme, u"04:00 PM"_s, phone, {m_acme.cut, m_acme.wash}, ref)).body, u"201"_s);
        QCOMPARE(figures(call(endpoints::orderPayment(m_acme.shop, ref))),
                 (QStringList{u"201"_s, u"unpaid"_s, u"0.00"_s, u"1200.00"_s, u"0.00"_s}));
        Answer answer;
        QStringList codes;
        for (const QString& step : steps) {
            const QString amount = step.section(u' ', 1);
            if (step.startsWith(u"code")) {
                const QString code = paid(amount);
                QVERIFY(!code.isEmpty());
                codes << code;
                answer = call(verifyWithAmounts(code, ref));
            } else {
                answer = call(endpoints::recordCash(m_acme.shop, ref, amount.toDouble(), m_acme.owner));
            }
        }
        QCOMPARE(figures(answer), last);
        const Answer whole = call(endpoints::orderPayment(m_acme.shop, ref));
        QCOMPARE(figures(whole), order);
        // The same figures for the order named by its id, as the orders list knows it.
        QCOMPARE(figures(call(endpoints::orderPaymentOf(m_acme.shop, orderWithRef(ref).toString()))), order);
        // The codes that paid it, each linked to this order alone; one refused stays free.
        const auto read = PaymentAnswer::fromJson(whole.body.toUtf8());
        QVERIFY(read);
        for (const QString& code : codes) {
            QCOMPARE(read->codes.contains(code), !orderOfCode(code).isNull());
            if (orderOfCode(code).isNull())
                QCOMPARE(call(endpoints::swalletCodes(code, m_acme.shop, 100)).body, u"201"_s);
        }
    }

    // A code confirmed for a cart that was then emptied is released, and can pay another order;
    // one that pays an order stays with it.
    void releasedCodePaysAnotherOrder()
    {
        const QString code = paid(u"800.00"_s);
        QVERIFY(!code.isEmpty());
        QCOMPARE(call(endpoints::releaseCode(code, m_acme.shop)).body, u"405"_s);
        QCOMPARE(call(endpoints::stopit(code, m_acme.shop)).body, u"201"_s);
        QCOMPARE(call(endpoints::swalletCodes(code, m_acme.shop, 800)).body, u"403"_s);
        QCOMPARE(call(endpoints::releaseCode(code, m_acme.shop)).body, u"201"_s);
        QCOMPARE(value(u"SELECT used FROM payments WHERE trans_id = ?"_s, {code}).toInt(), 0);
        QVERIFY(value(u"SELECT confirmed_at FROM payments WHERE trans_id = ?"_s, {code}).isNull());
        QCOMPARE(call(endpoints::swalletCodes(code, m_acme.shop, 800)).body, u"201"_s);

        const QString ref = newRef();
        QCOMPARE(call(order(m_acme, u"05:00 PM"_s, u"+254722000020"_s, {m_acme.cut}, ref)).body, u"201"_s);
        QCOMPARE(figures(call(verifyWithAmounts(code, ref))),
                 (QStringList{u"201"_s, u"paid"_s, u"800.00"_s, u"0.00"_s, u"0.00"_s}));
        QCOMPARE(call(endpoints::releaseCode(code, m_acme.shop)).body, u"402"_s);
        QCOMPARE(orderOfCode(code), orderWithRef(ref));
        // The takings read the order as paid by M-Pesa.
        const auto figures =
            readList<OrderFigures>(call(endpoints::orderFigures(m_acme.shop)), endpoints::keys::figures);
        const auto mine = std::find_if(figures.records.begin(), figures.records.end(),
                                       [&](const auto& f) { return f->id == orderWithRef(ref).toString(); });
        QVERIFY(mine != figures.records.end());
        QCOMPARE((*mine)->total, u"800"_s);
        QCOMPARE((*mine)->mpesa, u"800"_s);
        QCOMPARE((*mine)->cash, u"0"_s);
        QCOMPARE((*mine)->change, u"0"_s);
        QCOMPARE((*mine)->mode, u"After"_s);
        QCOMPARE((*mine)->day, testNow.date().toString(Qt::ISODate));
        // Another shop cannot release it, nor a made-up code.
        QCOMPARE(call(endpoints::releaseCode(u"QZZ9999999"_s, m_acme.shop)).body, u"405"_s);

        // A code confirmed for a cart whose release never reached the server is free again after
        // 12 hours without an order; one linked to an order stays with it.
        const QString abandoned = paid(u"500.00"_s);
        QCOMPARE(call(endpoints::stopit(abandoned, m_acme.shop)).body, u"201"_s);
        ServerContext& context = m_fixture->server->context();
        context.clock = [] { return testNow.addSecs(11 * 3600); };
        QCOMPARE(call(endpoints::swalletCodes(abandoned, m_acme.shop, 500)).body, u"403"_s);
        context.clock = [] { return testNow.addSecs(13 * 3600); };
        QCOMPARE(call(endpoints::swalletCodes(abandoned, m_acme.shop, 500)).body, u"201"_s);
        QCOMPARE(call(endpoints::swalletCodes(code, m_acme.shop, 500)).body, u"403"_s);
        context.clock = [] { return testNow; };
    }

    // The provider's clock is East Africa Time (UTC+3, no daylight saving) whatever the server's
    // zone, and the server keeps every time in it too. Run under TZ=UTC and TZ=Europe/London as
    // well: 01:30 on 31 March 2024 is in the hour London skips.
    void providerTimeIsEastAfricaTime_data()
    {
        QTest::addColumn<QString>("transTime");
        QTest::addColumn<QString>("kept");
        QTest::newRow("London's spring-forward hour") << u"20240331013000"_s << u"2024-03-31 01:30:00"_s;
        QTest::newRow("June morning") << u"20240611101500"_s << u"2024-06-11 10:15:00"_s;
        QTest::newRow("just after midnight") << u"20241027000500"_s << u"2024-10-27 00:05:00"_s;
    }

    void providerTimeIsEastAfricaTime()
    {
        QFETCH(QString, transTime);
        QFETCH(QString, kept);
        const QString code = u"QTZ%1"_s.arg(++m_codes, 7, 10, QLatin1Char('0'));
        const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s},
                                  {u"TransID"_s, code},
                                  {u"TransTime"_s, transTime},
                                  {u"TransAmount"_s, u"1,000.00"_s},
                                  {u"BusinessShortCode"_s, u"174379"_s},
                                  {u"BillRefNumber"_s, m_acme.shop},
                                  {u"MSISDN"_s, u"254722000111"_s},
                                  {u"FirstName"_s, u"AMINA"_s}};
        const RawAnswer answer = m_fixture->confirmPayment(payment);
        QCOMPARE(answer.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value(u"ResultCode"_s).toInt(-1), 0);
        QCOMPARE(value(u"SELECT paid_at FROM payments WHERE trans_id = ?"_s, {code}).toString(), kept);
        QCOMPARE(value(u"SELECT amount_cents FROM payments WHERE trans_id = ?"_s, {code}).toLongLong(), 100000);
    }

    // An authenticated confirmation is never refused: one that cannot be read is kept as it came,
    // acknowledged with ResultCode 0, and its TransID logged.
    void unreadableConfirmationIsKept_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("transId");
        QTest::newRow("not JSON") << QByteArray("{not json") << u""_s;
        QTest::newRow("an array") << QByteArray("[]") << u""_s;
        QTest::newRow("negative amount")
            << QByteArray(R"({"TransID":"QUR0000001","TransAmount":"-5","TransTime":"20240611101500"})")
            << u"QUR0000001"_s;
        QTest::newRow("amount in words")
            << QByteArray(R"({"TransID":"QUR0000002","TransAmount":"one thousand","TransTime":"20240611101500"})")
            << u"QUR0000002"_s;
        QTest::newRow("no such time")
            << QByteArray(R"({"TransID":"QUR0000003","TransAmount":"100","TransTime":"20240231101500"})")
            << u"QUR0000003"_s;
    }

    void unreadableConfirmationIsKept()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, transId);
        const qint64 before = value(u"SELECT COUNT(*) FROM unreadable_payments"_s, {}).toLongLong();
        if (!transId.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(u"Kept a payment confirmation that cannot be read, TransID "_s + transId));
        const RawAnswer answer = m_fixture->raw(
            "POST", u"pellarund/c2b_confirmation.php?token="_s + fixtureCallbackToken, body, "application/json");
        QCOMPARE(answer.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value(u"ResultCode"_s).toInt(-1), 0);
        QCOMPARE(value(u"SELECT COUNT(*) FROM unreadable_payments"_s, {}).toLongLong(), before + 1);
        QCOMPARE(value(u"SELECT body FROM unreadable_payments ORDER BY id DESC LIMIT 1"_s, {}).toString(),
                 QString::fromUtf8(body));
        QCOMPARE(value(u"SELECT trans_id FROM unreadable_payments ORDER BY id DESC LIMIT 1"_s, {}).toString(), transId);
    }

    // A payment kept without a shop (to a number registered late) is listed, and once given to
    // the shop it can pay its orders; one that has a shop is never moved.
    void unassignedPaymentCanBeAssigned()
    {
        ServerContext& context = m_fixture->server->context();
        const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, u"QUA0000001"_s},
                                  {u"TransTime"_s, u"20240611101500"_s},  {u"TransAmount"_s, u"650.00"_s},
                                  {u"BusinessShortCode"_s, u"600999"_s},  {u"BillRefNumber"_s, u""_s},
                                  {u"MSISDN"_s, u"254722000111"_s},       {u"FirstName"_s, u"AMINA"_s}};
        QCOMPARE(m_fixture->confirmPayment(payment).status, 200);
        QCOMPARE(call(endpoints::swalletCodes(u"QUA0000001"_s, m_acme.shop, 650)).body, u"500"_s);
        const auto listed = listUnassignedPayments(context);
        QVERIFY(listed);
        QVERIFY(std::any_of(listed->begin(), listed->end(), [](const QString& line) {
            return line.startsWith(u"QUA0000001 KES 650 paid "_s) && line.endsWith(u" to 600999 account (none)"_s);
        }));
        QCOMPARE(assignPayment(context, u"QUA0000001"_s, 999999), Assignment::UnknownShop);
        QCOMPARE(assignPayment(context, u"QUA0000009"_s, m_acme.shop.toLongLong()), Assignment::UnknownPayment);
        QCOMPARE(assignPayment(context, u"QUA0000001"_s, m_acme.shop.toLongLong()), Assignment::Assigned);
        QCOMPARE(assignPayment(context, u"QUA0000001"_s, m_acme.shop.toLongLong()), Assignment::AlreadyAssigned);
        QCOMPARE(call(endpoints::swalletCodes(u"QUA0000001"_s, m_acme.shop, 650)).body, u"201"_s);
        const auto after = listUnassignedPayments(context);
        QVERIFY(after);
        QVERIFY(std::none_of(after->begin(), after->end(),
                             [](const QString& line) { return line.startsWith(u"QUA0000001 KES"_s); }));
    }

    // An order sent late (from the desk's outbox after an outage) is dated by the press at the desk,
    // unless that time is in the future or more than 7 days back: then by the server, with a note.
    void orderIsDatedByThePress_data()
    {
        QTest::addColumn<QString>("pressedAt");
        QTest::addColumn<QString>("createdUtc");
        QTest::addColumn<bool>("noted");
        const QDateTime now = testNow.toUTC();
        const auto eastAfrica = [](const QDateTime& utc) {
            return utc.toOffsetFromUtc(3 * 3600).toString(Qt::ISODate);
        };
        QTest::newRow("two minutes before")
            << eastAfrica(now.addSecs(-120)) << now.addSecs(-120).toString(Qt::ISODate) << false;
        QTest::newRow("six days back") << eastAfrica(now.addDays(-6)) << now.addDays(-6).toString(Qt::ISODate) << false;
        QTest::newRow("London's summer offset") << now.addSecs(-300).toOffsetFromUtc(3600).toString(Qt::ISODate)
                                                << now.addSecs(-300).toString(Qt::ISODate) << false;
        QTest::newRow("no offset: East Africa Time") << u"2024-06-11T10:25:00"_s << u"2024-06-11T07:25:00Z"_s << false;
        QTest::newRow("eight days back") << eastAfrica(now.addDays(-8)) << now.toString(Qt::ISODate) << true;
        QTest::newRow("an hour ahead") << eastAfrica(now.addSecs(3600)) << now.toString(Qt::ISODate) << true;
        QTest::newRow("not a time") << u"yesterday"_s << now.toString(Qt::ISODate) << true;
    }

    void orderIsDatedByThePress()
    {
        QFETCH(QString, pressedAt);
        QFETCH(QString, createdUtc);
        QFETCH(bool, noted);
        const QString ref = newRef();
        static int client = 0;
        Request request =
            order(m_acme, u"08:00 AM"_s, u"+2547224%1"_s.arg(++client, 5, 10, QLatin1Char('0')), {m_acme.cut}, ref);
        request.fields.append(FormField{u"pressed_at"_s, pressedAt});
        QCOMPARE(call(request).body, u"201"_s);
        const QDateTime created = east_africa::at(QDateTime::fromString(createdUtc, Qt::ISODate));
        const QVariantList byRef{m_acme.shop.toLongLong(), ref};
        QCOMPARE(value(u"SELECT created_at FROM orders WHERE shop_id = ? AND ref = ?"_s, byRef).toString(),
                 created.toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QCOMPARE(value(u"SELECT order_day FROM orders WHERE shop_id = ? AND ref = ?"_s, byRef).toString(),
                 created.date().toString(Qt::ISODate));
        QCOMPARE(!value(u"SELECT time_note FROM orders WHERE shop_id = ? AND ref = ?"_s, byRef).isNull(), noted);
    }

    // The shop's day turns at midnight in Nairobi, whatever the zone of the server's host: 21:30 UTC
    // is 00:30 the next day there. Orders are dated, queued, summed and sold on the East African day.
    void dayTurnsAtEastAfricanMidnight()
    {
        ServerContext& context = m_fixture->server->context();
        const auto restore = qScopeGuard([&context] { context.clock = [] { return testNow; }; });
        const auto company = setUp(*m_fixture, u"Midnight Cuts"_s, u"owner@midnight.test"_s);
        QVERIFY(company);
        const QString late = newRef();
        const QString early = newRef();
        context.clock = [] { return QDateTime(QDate(2024, 6, 11), QTime(20, 50), Qt::UTC); };
        QCOMPARE(call(order(*company, u"11:45 PM"_s, u"+254755000001"_s, {company->cut}, late)).body, u"201"_s);
        QCOMPARE(figures(call(endpoints::recordCash(company->shop, late, 500, company->owner))).value(0), u"201"_s);
        context.clock = [] { return QDateTime(QDate(2024, 6, 11), QTime(21, 30), Qt::UTC); };
        QCOMPARE(call(order(*company, u"12:20 AM"_s, u"+254755000002"_s, {company->cut}, early)).body, u"201"_s);
        QCOMPARE(figures(call(endpoints::recordCash(company->shop, early, 1000, company->owner))).value(0), u"201"_s);

        const auto orders =
            readList<Order>(call(endpoints::fetchOrdersDesktop(company->shop)), endpoints::keys::orders).records;
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders[0]->date, u"2024-06-12 00:30:00"_s);
        QCOMPARE(orders[1]->date, u"2024-06-11 23:50:00"_s);

        // Today's queue holds the order of 12 June only, in service since 00:20.
        const QJsonArray queue = QJsonDocument::fromJson(call(endpoints::fetchAgentQueue(company->shop)).body.toUtf8())
                                     .object()
                                     .value(u"queue"_s)
                                     .toArray();
        QCOMPARE(queue.size(), 1);
        const QJsonArray queued = queue[0].toObject().value(u"orders"_s).toArray();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].toObject().value(u"start"_s).toString(), u"12:20 AM"_s);
        QCOMPARE(queued[0].toObject().value(u"status"_s).toString(), u"In Service"_s);
        QCOMPARE(queue[0].toObject().value(u"status"_s).toString(), u"Busy"_s);

        // Each order counts on its own day: 500 of 800 in cash the evening before, 1,000 for 800
        // (200 back) after midnight.
        const auto days = readList<DayTakingsRecord>(call(endpoints::dailyTakings(company->shop, QDate(2024, 6, 1))),
                                                     endpoints::keys::days);
        QCOMPARE(days.records.size(), 2);
        const auto figures = [](const DayTakingsRecord& day) {
            return QStringList{day.day.value_or(QString()), day.takings.value_or(QString()),
                               day.mpesa.value_or(QString()), day.cash.value_or(QString()),
                               day.unpaid.value_or(QString())};
        };
        QCOMPARE(figures(*days.records[0]), (QStringList{u"2024-06-11"_s, u"800"_s, u"0"_s, u"500"_s, u"300"_s}));
        QCOMPARE(figures(*days.records[1]), (QStringList{u"2024-06-12"_s, u"800"_s, u"0"_s, u"800"_s, u"0"_s}));
        for (const QDate day : {QDate(2024, 6, 11), QDate(2024, 6, 12)}) {
            const auto sales =
                readList<CashSale>(call(endpoints::salesOverview(day, company->shop)), endpoints::keys::overview);
            QCOMPARE(sales.records.size(), 1);
        }
        // A minute before midnight in Nairobi it is still 11 June there.
        context.clock = [] { return QDateTime(QDate(2024, 6, 11), QTime(20, 59), Qt::UTC); };
        QCOMPARE(call(endpoints::fetchAgentQueue(company->shop)).body.contains(u"11:45 PM"_s), true);
    }

    // Each company numbers its orders from 1, whatever the other companies have recorded.
    void orderNumbersPerCompany()
    {
        QVERIFY(orderCount(m_acme.shop) > 0);
        const auto fresh = setUp(*m_fixture, u"Fresh Start"_s, u"owner@fresh.test"_s);
        QVERIFY(fresh);
        for (const QString& time : {u"08:00 AM"_s, u"08:30 AM"_s})
            QCOMPARE(call(order(*fresh, time, u"+254744000001"_s, {fresh->cut}, newRef())).body, u"201"_s);
        // Refused orders take no number.
        QCOMPARE(call(order(*fresh, u"08:30 AM"_s, u"+254744000001"_s, {fresh->cut}, newRef())).body, u"403"_s);
        QCOMPARE(call(order(*fresh, u"09:00 AM"_s, u"+254744000001"_s, {fresh->cut}, newRef())).body, u"201"_s);
        const auto orders =
            readList<Order>(call(endpoints::fetchOrdersDesktop(fresh->shop)), endpoints::keys::orders).records;
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders[0]->order, u"ORD00003"_s);
        QCOMPARE(orders[1]->order, u"ORD00002"_s);
        QCOMPARE(orders[2]->order, u"ORD00001"_s);

        // The older company goes on from its own last number.
        const QString last = readList<Order>(call(endpoints::fetchOrdersDesktop(m_acme.shop)), endpoints::keys::orders)
                                 .records.value(0)
                                 ->order.value_or(QString());
        QCOMPARE(call(order(m_acme, u"05:00 PM"_s, u"+254744000002"_s, {m_acme.cut}, newRef())).body, u"201"_s);
        const QString next = readList<Order>(call(endpoints::fetchOrdersDesktop(m_acme.shop)), endpoints::keys::orders)
                                 .records.value(0)
                                 ->order.value_or(QString());
        QCOMPARE(next, u"ORD%1"_s.arg(last.mid(3).toInt() + 1, 5, 10, QLatin1Char('0')));
    }

    // The orders by the page: the page asked for, newest first, with the count of every order that
    // passes the filters; the pages walked by "after" make the whole list; malformed fields are
    // refused; a request without them gets the whole list without a count.
    void ordersByThePage()
    {
        const auto shop = setUp(*m_fixture, u"Paged Salon"_s, u"owner@paged.test"_s);
        QVERIFY(shop);
        const QStringList times{u"08:00 AM"_s, u"08:30 AM"_s, u"09:00 AM"_s, u"09:30 AM"_s, u"10:00 AM"_s};
        for (int i = 0; i < times.size(); ++i)
            QCOMPARE(call(order(*shop, times[i], u"+25474400010%1"_s.arg(i), {shop->cut}, newRef())).body, u"201"_s);
        auto all = readList<Order>(call(endpoints::fetchOrdersDesktop(shop->shop)), endpoints::keys::orders);
        QCOMPARE(all.records.size(), 5);
        QCOMPARE(all.total, std::nullopt);
        const auto numbers = [](const Records<Order>& orders) {
            QStringList out;
            for (const auto& o : orders)
                out.append(o->order.value_or(QString()));
            return out;
        };

        endpoints::OrdersPage page;
        page.rows = 2;
        page.offset = 2;
        const auto second =
            readList<Order>(call(endpoints::fetchOrdersDesktop(shop->shop, page)), endpoints::keys::orders);
        QCOMPARE(second.total, std::optional<qint64>(5));
        QCOMPARE(numbers(second.records), numbers(all.records).mid(2, 2));

        page.offset = 10;
        const Answer past = call(endpoints::fetchOrdersDesktop(shop->shop, page));
        QCOMPARE(past.body, u"{\"orders\":[],\"total\":5}"_s);

        // The count and the sales total follow the orders recorded since they were last taken.
        const auto salesBefore = readRecord<SalesData>(call(endpoints::fetchSales(shop->shop)), salesDataFromJson);
        QCOMPARE(salesBefore.record->total, 5 * 800);
        QCOMPARE(call(order(*shop, u"11:00 AM"_s, u"+254744000199"_s, {shop->cut}, newRef())).body, u"201"_s);
        QCOMPARE(readRecord<SalesData>(call(endpoints::fetchSales(shop->shop)), salesDataFromJson).record->total,
                 6 * 800);
        QCOMPARE(call(endpoints::fetchOrdersDesktop(shop->shop, page)).body, u"{\"orders\":[],\"total\":6}"_s);
        all = readList<Order>(call(endpoints::fetchOrdersDesktop(shop->shop)), endpoints::keys::orders);

        // Walking by "after": every order once, in the order of the whole list.
        QStringList walked;
        endpoints::OrdersPage next;
        next.rows = 2;
        for (int round = 0; round < 5; ++round) {
            const auto got =
                readList<Order>(call(endpoints::fetchOrdersDesktop(shop->shop, next)), endpoints::keys::orders);
            if (got.kind == ListAnswer<Order>::Kind::Empty)
                break;
            QCOMPARE(got.kind, ListAnswer<Order>::Kind::Records);
            QCOMPARE(got.total.has_value(), next.after.isEmpty());
            walked += numbers(got.records);
            next.after = got.records.constLast()->id.value_or(QString());
        }
        QCOMPARE(walked, numbers(all.records));

        endpoints::OrdersPage filtered;
        filtered.rows = 10;
        filtered.phone = u"744000103"_s;
        const auto byPhone =
            readList<Order>(call(endpoints::fetchOrdersDesktop(shop->shop, filtered)), endpoints::keys::orders);
        QCOMPARE(byPhone.total, std::optional<qint64>(1));
        QCOMPARE(byPhone.records.value(0)->phone, u"+254744000103"_s);
        filtered.phone.clear();
        filtered.agent = u"Nobody"_s;
        QCOMPARE(call(endpoints::fetchOrdersDesktop(shop->shop, filtered)).body, u"404"_s);

        // Another company's order is no place to go on from.
        endpoints::OrdersPage foreign;
        foreign.rows = 2;
        foreign.after = readList<Order>(call(endpoints::fetchOrdersDesktop(m_acme.shop)), endpoints::keys::orders)
                            .records.value(0)
                            ->id.value_or(QString());
        QCOMPARE(call(endpoints::fetchOrdersDesktop(shop->shop, foreign)).body, u"404"_s);

        const auto refused = [&](const QString& name, const QString& value) {
            Request request = endpoints::fetchOrdersDesktop(shop->shop);
            request.fields.append({u"rows"_s, name == u"rows"_s ? value : u"2"_s});
            if (name != u"rows"_s)
                request.fields.append({name, value});
            return call(request).body == u"500"_s;
        };
        QVERIFY(refused(u"rows"_s, u"0"_s));
        QVERIFY(refused(u"rows"_s, u"100000"_s));
        QVERIFY(refused(u"offset"_s, u"-1"_s));
        QVERIFY(refused(u"phone"_s, u"07%"_s));
        QVERIFY(refused(u"from"_s, u"2024-13-01"_s));
        QVERIFY(refused(u"after"_s, u"x"_s));
    }

    // A desk finds the order it recorded by its reference: the same record as in the orders list,
    // and only within its own company.
    void orderByReference()
    {
        const QString ref = newRef();
        QCOMPARE(
            call(order(m_acme, u"06:15 PM"_s, u"+254755000001"_s, {m_acme.cut, m_acme.cut, m_acme.wash}, ref)).body,
            u"201"_s);
        const RecordAnswer<Order> found =
            readRecord<Order>(call(endpoints::orderByRef(m_acme.shop, ref.toUpper())),
                              [](const QByteArray& body) -> std::optional<Order> {
                                  const QJsonObject object = QJsonDocument::fromJson(body).object();
                                  return Order::fromJson(object.value(u"order"_s).toObject());
                              });
        QCOMPARE(found.kind, RecordAnswer<Order>::Kind::Record);
        const auto listed = readList<Order>(call(endpoints::fetchOrdersDesktop(m_acme.shop)), endpoints::keys::orders);
        const auto same = std::find_if(listed.records.begin(), listed.records.end(),
                                       [&](const auto& o) { return o->order == found.record->order; });
        QVERIFY(same != listed.records.end());
        QCOMPARE(*found.record, **same);
        QCOMPARE(found.record->phone, u"+254755000001"_s);
        QCOMPARE(found.record->jobs.size(), 2);

        QCOMPARE(call(endpoints::orderByRef(m_acme.shop, newRef())).body, u"404"_s);
        const auto other = setUp(*m_fixture, u"Other Salon"_s, u"owner@other.test"_s);
        QVERIFY(other);
        QCOMPARE(call(endpoints::orderByRef(other->shop, ref)).body, u"404"_s);
        QCOMPARE(call(endpoints::orderByRef(m_acme.shop, u"order-1"_s)).body, u"500"_s);
        QCOMPARE(call(endpoints::orderByRef(u""_s, ref)).body, u"500"_s);
    }

    // An order whose lines cannot be written leaves nothing behind: no order, no new client.
    void interruptedOrderLeavesNothing()
    {
        ServerFixture local({}, true);
        const auto company = setUp(local, u"Cut Short"_s, u"owner@short.test"_s);
        QVERIFY(company);
        Database& db = local.server->database();
        QVERIFY(db.exec(u"CREATE TRIGGER lines_fail BEFORE INSERT ON order_lines "
                        "BEGIN SELECT RAISE(ABORT, 'interrupted'); END"_s));
        const QString ref = newRef();
        const Request request = order(*company, u"10:00 AM"_s, u"+254733000001"_s, {company->cut}, ref);
        QCOMPARE(local.call(request).status, 500);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM orders"_s)->toLongLong(), qint64(0));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM clients"_s)->toLongLong(), qint64(0));

        // Sent again once the fault is gone, with the same reference: recorded, once.
        QVERIFY(db.exec(u"DROP TRIGGER lines_fail"_s));
        QCOMPARE(local.call(request).body, u"201"_s);
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM orders"_s)->toLongLong(), qint64(1));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM order_lines"_s)->toLongLong(), qint64(1));
    }

    // A write the database refuses is a failure of the server, answered with status 500 and the
    // body "500" whichever endpoint meets it; never a code that means something else.
    // The takings by day are what the desk makes of the whole history and the ledger's figures of
    // each order, month by month; a month without orders is the empty list; a month that is not one
    // is refused.
    void takingsByDayMatchTheHistory()
    {
        QCOMPARE(call(order(m_acme, u"07:00 AM"_s, u"+254766000001"_s, {m_acme.cut, m_acme.wash}, newRef())).body,
                 u"201"_s);
        const auto orders = readList<Order>(call(endpoints::fetchOrdersDesktop(m_acme.shop)), endpoints::keys::orders);
        const auto figures =
            readList<OrderFigures>(call(endpoints::orderFigures(m_acme.shop)), endpoints::keys::figures);
        QCOMPARE(orders.kind, ListAnswer<Order>::Kind::Records);
        QCOMPARE(figures.kind, ListAnswer<OrderFigures>::Kind::Records);
        DailyTakings history(orders.records);
        history.setFigures(figures.records);
        const auto byDay = readList<DayTakingsRecord>(call(endpoints::dailyTakings(m_acme.shop, testNow.date())),
                                                      endpoints::keys::days);
        QCOMPARE(byDay.kind, ListAnswer<DayTakingsRecord>::Kind::Records);
        const DailyTakings month = DailyTakings::fromDays(byDay.records);
        QCOMPARE(month.unreadableOrders(), 0);
        QVERIFY(month.hasSales(testNow.date()));
        QCOMPARE(month.month(testNow.date()), history.month(testNow.date()));
        QVERIFY(month.month(testNow.date()).at(testNow.date().day() - 1).mpesa > 0);

        QCOMPARE(call(endpoints::dailyTakings(m_acme.shop, testNow.date().addMonths(-3))).body, u"404"_s);
        Request wrong = endpoints::dailyTakings(m_acme.shop, testNow.date());
        wrong.fields.last().value = u"2024-13"_s;
        QCOMPARE(call(wrong).body, u"500"_s);
    }

    void databaseFaultIsAServerFailure_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("new agent") << u"BEFORE INSERT ON agent_services"_s << u"add_employee"_s;
        QTest::newRow("agent's services") << u"BEFORE INSERT ON agent_services"_s << u"update_user_service"_s;
        QTest::newRow("code confirmed") << u"BEFORE UPDATE ON payments"_s << u"stopit"_s;
    }

    void databaseFaultIsAServerFailure()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, endpoint);
        ServerFixture local({}, true);
        const auto company = setUp(local, u"Fault Line"_s, u"owner@fault.test"_s);
        QVERIFY(company);
        QVERIFY(addShortCode(local.server->context(), u"174379"_s, company->shop.toLongLong()));
        const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s},
                                  {u"TransID"_s, u"QFA0000001"_s},
                                  {u"TransTime"_s, u"20240611101500"_s},
                                  {u"TransAmount"_s, u"800.00"_s},
                                  {u"BusinessShortCode"_s, u"174379"_s},
                                  {u"MSISDN"_s, u"254722000111"_s},
                                  {u"FirstName"_s, u"AMINA"_s}};
        QCOMPARE(local.confirmPayment(payment).status, 200);
        const qint64 cut = company->cut->id.value_or(QString()).toLongLong();
        const QHash<QString, Request> requests{
            {u"add_employee"_s, endpoints::addAgent(u"Tom Otieno"_s, u"tom@fault.test"_s, u"+254711000002"_s,
                                                    {u"Cut"_s}, company->shop, u"Kilimani"_s, {cut})},
            {u"update_user_service"_s, endpoints::updateUserService(company->agent, company->shop, {cut})},
            {u"stopit"_s, endpoints::stopit(u"QFA0000001"_s, company->shop)},
        };
        QVERIFY(local.server->database().exec(u"CREATE TRIGGER refuse_write "_s + trigger +
                                              u" BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        const Answer answer = local.call(requests.value(endpoint));
        QCOMPARE(answer.status, 500);
        QCOMPARE(answer.body, u"500"_s);
    }
};

QTEST_GUILESS_MAIN(ServerOrders)
#include "tst_server_orders.moc"
