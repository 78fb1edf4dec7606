// A long history on the bundled server: the sales and commissions of a range of days summed by the
// database, and the clients and the verified payments by the page and by a search.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "models/agent.h"
#include "models/client.h"
#include "models/payment.h"
#include "models/sales_range.h"
#include "models/service.h"
#include "models/user.h"
#include "server_fixture.h"

#include <QTimeZone>
#include <QUuid>
#include <ctime>

namespace {

// Drives a server started by ServerFixture through its endpoints and compares the answers with
// figures worked out by hand or by SQL on the same database. initTestCase makes one shop with two
// services, two agents and five orders. The tests after it count on exactly those orders, so
// summariesFollowTheOrders, which adds more, has to come after them. call sends a request; order
// builds one from the shared ids and remembers it for a repeat. Each data function supplies the
// rows of the test with the same name.
template <typename T> using Records = QList<std::shared_ptr<const T>>;

// A moment of the test's week in East Africa Time, as a desk sends the time of the press.
QString pressedAt(QDate day, QTime time)
{
    // The fixed offset of 10800 seconds is written into the text, so Sunday 9 June at 23:59:30
    // becomes 2024-06-09T23:59:30+03:00 and names the same instant whatever zone its reader is in.
    return QDateTime(day, time, QTimeZone(3 * 3600)).toString(Qt::ISODate);
}

// A client without a phone still gives an entry, an empty string, so the list keeps the length and
// order of the records.
QStringList phonesOf(const Records<Client>& clients)
{
    QStringList phones;
    for (const auto& client : clients)
        phones.append(client->phone.value_or(QString()));
    return phones;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration on one object, so the members
// carry the shop from test to test. A failed check in initTestCase skips all the tests.
class ServerRanges : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServerFixture> m_fixture;
    QString m_shop;
    // Ids in a fixed order, Jane Doe at 0 and Kamau Otieno at 1; order takes the same index for
    // the name and the id.
    QStringList m_agents;
    std::shared_ptr<const Service> m_cut;
    // Both services are kept as read at the start: m_wash still holds the old commission after a
    // step has changed the rate on the server.
    std::shared_ptr<const Service> m_wash;
    // The last order sent, to send it again.
    Request m_lastOrder;

    Answer call(const Request& request) { return m_fixture->call(request); }

    // An order of agent (0 or 1) for the client's phone, pressed at that moment in Nairobi.
    bool order(int agent, const QString& phone, const Records<Service>& cart, QDate day, QTime time,
               const QString& payMode = u"PaymentMethod.After"_s)
    {
        // Summed from the price texts of the cart, so a service listed twice counts twice: cut+cut
        // makes 1600. A missing price counts as 0.
        double total = 0;
        for (const auto& service : cart)
            total += service->amount.value_or(QString()).toDouble();
        // Each call makes a new UUID as the order's reference, so two orders with the same client,
        // cart and time are still two different requests.
        Request request = endpoints::completeOrder(
            m_shop, time.toString(u"hh:mm AP"_s), agent == 0 ? u"Jane Doe"_s : u"Kamau Otieno"_s, phone, cart,
            m_agents.value(agent), u"Main"_s, total, payMode, QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The time given above has only hours and minutes. pressed_at adds the day and the
        // seconds, without which 23:59:30 could not be told from 23:59:00.
        request.fields.append(FormField{u"pressed_at"_s, pressedAt(day, time)});
        // Kept whole, so that a repeat carries the same reference and the same pressed_at instead
        // of new ones.
        m_lastOrder = request;
        // The result code is the text of the body, not the HTTP status. It goes back as a bool
        // because a Qt Test check leaves only the function it stands in; the caller has to verify
        // it.
        return call(request).body == u"201"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The shop's server keeps Kenyan time: a day starts at midnight in Nairobi.
        qputenv("TZ", "Africa/Nairobi");
        // tzset makes the C library read TZ again. Both steps come before the fixture, so that the
        // server starts with the zone already in force.
        tzset();
        m_fixture = std::make_unique<ServerFixture>();
        const auto owner =
            readRecord<User>(call(endpoints::createShop(u"Long Salon"_s, u"owner@long.test"_s, u"+254700000001"_s,
                                                        u"Kilimani"_s, u"secret-pass"_s, -1.2906, 36.7829)),
                             userFromJson);
        QVERIFY(owner.record);
        m_shop = owner.record->shop.value_or(QString());
        const QString photo = QString::fromLatin1(pngBytes().toBase64());
        QCOMPARE(call(endpoints::addShop(u"Main"_s, u"Kilimani"_s, 36.78, -1.29, m_shop)).body, u"201"_s);
        // Commissions of 10 % and 12.5 %: a Wash owes 50.125 shillings, rounded once per agent.
        QCOMPARE(call(endpoints::createServices(u"Cut"_s, m_shop, 0, 45, 800, photo, u"10"_s)).body, u"201"_s);
        // Together with a Cut's 80 a Wash makes 130.125. That half cent lets the tests tell a sum
        // of rounded parts from a rounded sum.
        QCOMPARE(call(endpoints::createServices(u"Wash"_s, m_shop, 0, 30, 401, photo, u"12.5"_s)).body, u"201"_s);
        const auto services = readList<Service>(call(endpoints::fetchServices(m_shop)), endpoints::keys::services);
        // Any service not named Cut lands in m_wash, which is right only while the shop has just
        // these two.
        for (const auto& service : services.records)
            (service->name == u"Cut"_s ? m_cut : m_wash) = service;
        QVERIFY(m_cut && m_wash);
        const QList<qint64> both{m_cut->id.value_or(QString()).toLongLong(),
                                 m_wash->id.value_or(QString()).toLongLong()};
        QCOMPARE(call(endpoints::addAgent(u"Jane Doe"_s, u"jane@long.test"_s, u"+254711000001"_s, {u"Cut"_s, u"Wash"_s},
                                          m_shop, u"Kilimani"_s, both))
                     .body,
                 u"201"_s);
        QCOMPARE(call(endpoints::addAgent(u"Kamau Otieno"_s, u"kamau@long.test"_s, u"+254711000002"_s,
                                          {u"Cut"_s, u"Wash"_s}, m_shop, u"Kilimani"_s, both))
                     .body,
                 u"201"_s);
        const auto agents = readList<Agent>(call(endpoints::fetchAgents(m_shop)), endpoints::keys::agents);
        QCOMPARE(agents.records.size(), 2);
        // The outer loop runs over the names, so the ids are appended as m_agents needs them,
        // whatever order the server lists the agents in. The size check below catches a name that
        // was not found.
        for (const QString& name : {u"Jane Doe"_s, u"Kamau Otieno"_s})
            for (const auto& agent : agents.records)
                if (agent->name == name)
                    m_agents.append(agent->id.value_or(QString()));
        QCOMPARE(m_agents.size(), 2);

        // The week before the test's Tuesday (11 June 2024, 10:30 in Nairobi).
        const QDate sunday(2024, 6, 9);
        const QDate monday(2024, 6, 10);
        // Wednesday 5 June: 800 for Jane Doe, with a commission of 80. The same client comes back
        // for Monday's redo, which then is the last visit.
        QVERIFY(order(0, u"+254722000001"_s, {m_cut}, sunday.addDays(-4), QTime(9, 0)));
        // Half a minute before midnight and at midnight itself: Sunday's and Monday's.
        QVERIFY(order(0, u"+254722000002"_s, {m_cut, m_wash}, sunday, QTime(23, 59, 30)));
        // In UTC this moment is still Sunday, 21:00, so a server that cut its days in UTC would
        // put the order on the wrong side of the boundary.
        QVERIFY(order(1, u"+254722000003"_s, {m_wash}, monday, QTime(0, 0)));
        QVERIFY(order(1, u"+254733000004"_s, {m_cut}, monday, QTime(9, 30)));
        // A redo charges nothing and owes no commission.
        QVERIFY(order(0, u"+254722000001"_s, {m_cut}, monday, QTime(11, 0), u"PaymentMethod.Redo"_s));
    }

    // The sums of the days from "from" to "to", both included, with a day starting at midnight in
    // Nairobi; each agent's commission is rounded to the cent once.
    void salesOfARange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("orders");
        QTest::addColumn<qint64>("redo");
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("commission");
        // name:orders:sales:commission, the agent owed most first.
        QTest::addColumn<QStringList>("agents");
        // Sales are 800 + 1201 for Jane Doe and 401 + 800 for Kamau Otieno. Their commissions of
        // 210.125 and 130.125 become 210.13 and 130.13 and are added only then, which gives
        // 340.26; adding first would give 340.25.
        QTest::newRow("the whole week") << u"2024-06-01"_s << u"2024-06-30"_s << qint64(4) << qint64(1) << u"3202"_s
                                        << u"340.26"_s
                                        << QStringList{u"Jane Doe:2:2001:210.13"_s, u"Kamau Otieno:2:1201:130.13"_s};
        QTest::newRow("up to Sunday's last second")
            << u"2024-06-05"_s << u"2024-06-09"_s << qint64(2) << qint64(0) << u"2001"_s << u"210.13"_s
            << QStringList{u"Jane Doe:2:2001:210.13"_s};
        // The order at midnight is in and the one 30 seconds earlier is out. The redo has its own
        // count, and Jane Doe, who did nothing but the redo that day, is not among the agents.
        QTest::newRow("from Monday's midnight")
            << u"2024-06-10"_s << u"2024-06-10"_s << qint64(2) << qint64(1) << u"1201"_s << u"130.13"_s
            << QStringList{u"Kamau Otieno:2:1201:130.13"_s};
        QTest::newRow("Sunday alone") << u"2024-06-09"_s << u"2024-06-09"_s << qint64(1) << qint64(0) << u"1201"_s
                                      << u"130.13"_s << QStringList{u"Jane Doe:1:1201:130.13"_s};
        // A range without orders is an answer and not an error: the sums are the text 0 and the
        // list of agents is empty.
        QTest::newRow("days without orders")
            << u"2024-06-11"_s << u"2024-07-31"_s << qint64(0) << qint64(0) << u"0"_s << u"0"_s << QStringList{};
    }

    void salesOfARange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const Answer answer = call(
            endpoints::salesRange(m_shop, QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)));
        QCOMPARE(answer.status, 200);
        const std::optional<SalesRange> range = salesRangeFromJson(answer.body.toUtf8());
        // On a failure the message is the raw body, which shows what the server sent in place of a
        // readable range.
        QVERIFY2(range, qPrintable(answer.body));
        QCOMPARE(range->from.toString(Qt::ISODate), from);
        QCOMPARE(range->to.toString(Qt::ISODate), to);
        QTEST(range->orders, "orders");
        QTEST(range->redo, "redo");
        QTEST(range->sales, "sales");
        QTEST(range->commission, "commission");
        QStringList agents;
        // The texts keep the order of the answer, so the comparison also checks that the agent
        // owed most comes first.
        for (const SalesRange::Agent& agent : range->agents)
            agents.append(u"%1:%2:%3:%4"_s.arg(agent.name).arg(agent.orders).arg(agent.sales, agent.commission));
        QTEST(agents, "agents");
    }

    // A range the server cannot read is refused before the database is asked; another company's
    // orders are never summed.
    void rangeRefused_data()
    {
        QTest::addColumn<QList<FormField>>("fields");
        QTest::addColumn<QString>("body");
        const auto shop = [this] { return field(u"shop"_s, m_shop); };
        QTest::newRow("no from") << QList<FormField>{shop(), field(u"to"_s, u"2024-06-30"_s)} << u"500"_s;
        QTest::newRow("no to") << QList<FormField>{shop(), field(u"from"_s, u"2024-06-01"_s)} << u"500"_s;
        // Both days can be read; the refusal comes from 30 June lying after 1 June.
        QTest::newRow("ends before it starts")
            << QList<FormField>{shop(), field(u"from"_s, u"2024-06-30"_s), field(u"to"_s, u"2024-06-01"_s)} << u"500"_s;
        // Neither day can be read: 2024-6-1 lacks its leading zeros and June has no 31st. The row
        // passes when either one is caught.
        QTest::newRow("not a day") << QList<FormField>{shop(), field(u"from"_s, u"2024-6-1"_s),
                                                       field(u"to"_s, u"2024-06-31"_s)}
                                   << u"500"_s;
        // The dates are good in both rows answered with 404, so the code comes from the shop:
        // first a text that is no number, then a number that no shop has.
        QTest::newRow("not a shop") << QList<FormField>{field(u"shop"_s, u"x1"_s), field(u"from"_s, u"2024-06-01"_s),
                                                        field(u"to"_s, u"2024-06-30"_s)}
                                    << u"404"_s;
        QTest::newRow("no such shop") << QList<FormField>{field(u"shop"_s, u"999999"_s),
                                                          field(u"from"_s, u"2024-06-01"_s),
                                                          field(u"to"_s, u"2024-06-30"_s)}
                                      << u"404"_s;
    }

    void rangeRefused()
    {
        QFETCH(QList<FormField>, fields);
        QTEST(call(form(u"trevanda/android/sales_range.php"_s, fields)).body, "body");
    }

    // The clients by the page, the last visit first, with the count of those the search finds; a
    // page past the last is empty but counted; a request without the fields gets every client.
    void clientsByThePage()
    {
        // Mind the order: first comes before rows in this lambda but after it in the page
        // argument, which is {rows, first, search}. first is the number of clients to skip, not
        // the number of a page.
        const auto page = [this](int first, int rows, const QString& search = {}) {
            return readList<Client>(call(endpoints::fetchClients(m_shop, {rows, first, search})),
                                    endpoints::keys::clients);
        };
        const auto all = readList<Client>(call(endpoints::fetchClients(m_shop)), endpoints::keys::clients);
        QCOMPARE(all.total, std::nullopt);
        // A redo counts as a visit: the first phone leads through Monday 11:00, followed by Monday
        // 09:30, Monday 00:00 and Sunday 23:59:30.
        const QStringList newestFirst{u"+254722000001"_s, u"+254733000004"_s, u"+254722000003"_s, u"+254722000002"_s};
        QCOMPARE(phonesOf(all.records), newestFirst);

        const auto first = page(0, 3);
        QCOMPARE(first.total, 4);
        QCOMPARE(phonesOf(first.records), newestFirst.mid(0, 3));
        // The page's clients keep their last visit's services.
        QCOMPARE(first.records[1]->order, all.records[1]->order);
        QCOMPARE(first.records[1]->jobs.size(), all.records[1]->jobs.size());
        const auto second = page(3, 3);
        QCOMPARE(second.total, 4);
        QCOMPARE(phonesOf(second.records), newestFirst.mid(3));
        // Skipping 9 of 4 clients leaves a page of kind Records without records. A search that
        // finds nobody gives the kind Empty instead, as clientsSearched checks.
        const auto past = page(9, 3);
        QCOMPARE(past.kind, ListAnswer<Client>::Kind::Records);
        QCOMPARE(past.records.size(), 0);
        QCOMPARE(past.total, 4);
    }

    // A search of digits finds the phones that hold them, however the number is written; any other
    // search finds the clients with an order whose number holds it; a wildcard is a plain character.
    void clientsSearched_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("phones");
        // The phones are kept with the country code, as +254722000001, so the local form with its
        // leading 0 is part of none of them.
        QTest::newRow("digits") << u"0722"_s << QStringList{};
        QTest::newRow("part of the number")
            << u"722000"_s << QStringList{u"+254722000001"_s, u"+254722000003"_s, u"+254722000002"_s};
        QTest::newRow("written with spaces") << u"+254 733"_s << QStringList{u"+254733000004"_s};
        // ORD00002 is the number of the second order sent, the one of Sunday at 23:59:30.
        QTest::newRow("an order number, any case") << u"ord00002"_s << QStringList{u"+254722000002"_s};
        // As a LIKE wildcard the % would match every client, and the underscore of the next row
        // would match ORD00002. Both have to find nobody.
        QTest::newRow("a wildcard") << u"%"_s << QStringList{};
        QTest::newRow("an underscore") << u"ORD0000_"_s << QStringList{};
    }

    void clientsSearched()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, phones);
        const auto found =
            readList<Client>(call(endpoints::fetchClients(m_shop, {10, 0, search})), endpoints::keys::clients);
        if (phones.isEmpty()) {
            QCOMPARE(found.kind, ListAnswer<Client>::Kind::Empty);
            return;
        }
        QCOMPARE(phonesOf(found.records), phones);
        // Ten rows hold all the matches of each search, so the count and the page have the same
        // size here.
        QCOMPARE(found.total, phones.size());
    }

    // The verified payments by the page and by phone, code or payer's name; unverified ones never.
    void paymentsSearched_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("total");
        // The latest payment comes first. The fifth one, confirmed after the others but not
        // verified, would head this page if it were let in.
        QTest::newRow("the first page") << QString() << 0 << QStringList{u"QRA0000004"_s, u"QRA0000003"_s} << 4;
        QTest::newRow("the second page") << QString() << 2 << QStringList{u"QRA0000002"_s, u"QRA0000001"_s} << 4;
        QTest::newRow("a code, any case") << u"qra0000003"_s << 0 << QStringList{u"QRA0000003"_s} << 1;
        QTest::newRow("a name") << u"wanjiru"_s << 0 << QStringList{u"QRA0000004"_s, u"QRA0000002"_s} << 2;
        QTest::newRow("a phone") << u"733 111"_s << 0 << QStringList{u"QRA0000003"_s} << 1;
        QTest::newRow("nothing") << u"QRX"_s << 0 << QStringList{} << 0;
    }

    void paymentsSearched()
    {
        QFETCH(QString, search);
        QFETCH(int, first);
        QFETCH(QStringList, codes);
        Database& db = m_fixture->server->database();
        // This function runs once for each row on the same database, so the five payments are
        // inserted only while the shop has none.
        if (!db.scalar(u"SELECT COUNT(*) FROM payments WHERE shop_id = ?"_s, {m_shop.toLongLong()})->toInt()) {
            const QStringList names{u"AMINA"_s, u"WANJIRU"_s, u"OTIENO"_s, u"WANJIRU"_s, u"HIDDEN"_s};
            const QStringList phones{u"254722000111"_s, u"254722000222"_s, u"254733111000"_s, u"254744000333"_s,
                                     u"254755000444"_s};
            // i + 1 padded to seven digits gives the codes QRA0000001 to QRA0000005. confirmed_at
            // moves on by a minute each time while paid_at stays the same. The first four get used
            // = 1, which makes them verified; the fifth, HIDDEN, gets 0.
            for (int i = 0; i < names.size(); ++i)
                QVERIFY(db.insert(u"INSERT INTO payments (trans_id, trans_type, amount_cents, msisdn, payer_name, "
                                  "paid_at, short_code, bill_ref, shop_id, used, confirmed_at, received_at) "
                                  "VALUES (?, 'Buy Goods', 50000, ?, ?, '2024-06-10 09:00:00', '174379', ?, ?, ?, ?, "
                                  "'2024-06-10 09:00:00') RETURNING id"_s,
                                  {u"QRA%1"_s.arg(i + 1, 7, 10, QLatin1Char('0')), phones[i], names[i], m_shop,
                                   m_shop.toLongLong(), i < 4 ? 1 : 0, u"2024-06-10 09:0%1:00"_s.arg(i)}));
        }
        const auto found =
            readList<Payment>(call(endpoints::fetchVerified(m_shop, {2, first, search})), endpoints::keys::payments);
        QStringList shown;
        for (const auto& payment : found.records)
            for (const Detail& detail : payment->details)
                shown.append(detail.TransID.value_or(QString()));
        QCOMPARE(shown, codes);
        // The total is compared only when payments are expected. A missing one turns into -1,
        // which no row expects, so it cannot pass for a count.
        if (codes.isEmpty())
            QCOMPARE(found.kind, ListAnswer<Payment>::Kind::Empty);
        else
            QTEST(int(found.total.value_or(-1)), "total");
        // Without the fields: every verified payment, no count.
        const auto all = readList<Payment>(call(endpoints::fetchVerified(m_shop)), endpoints::keys::payments);
        QCOMPARE(all.records.size(), 4);
        QCOMPARE(all.total, std::nullopt);
    }

    // Malformed page or search fields are refused.
    void listFieldsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Both lists keep the same limits. Each row sends one bad field beside a good shop, so a
        // refusal can come only from that field.
        for (const QString& path : {u"trevanda/fetch_clients.php"_s, u"pellarund/fetch_verified.php"_s}) {
            const QString short_ = path.section(u'/', -1);
            QTest::addRow("%s rows 0", qPrintable(short_)) << path << u"rows"_s << u"0"_s;
            QTest::addRow("%s rows 1001", qPrintable(short_)) << path << u"rows"_s << u"1001"_s;
            QTest::addRow("%s offset -1", qPrintable(short_)) << path << u"offset"_s << u"-1"_s;
            QTest::addRow("%s long search", qPrintable(short_)) << path << u"search"_s << QString(41, u'a');
            QTest::addRow("%s control", qPrintable(short_)) << path << u"search"_s << u"a\u0001b"_s;
        }
    }

    void listFieldsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The two paths belong to different bases, and the first part of the path decides which
        // one the request goes to.
        const auto base = path.startsWith(u"pellarund"_s) ? Request::Base::Payments : Request::Base::Api;
        QCOMPARE(call(form(path, {field(u"shop"_s, m_shop), field(name, value)}, base)).body, u"500"_s);
    }

    // The clients list and the sums of a range read what is kept with each order written: after
    // each case's orders, both still say what the orders themselves give. A step is "AGENT PHONE
    // SERVICES DAY TIME MODE" (services "cut+wash"), "again" (the last order sent once more, with
    // its reference) or "wash rate PERCENT" (the service's commission changed). Runs last: it adds
    // to the shop's orders.
    void summariesFollowTheOrders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a new client's first visit") << QStringList{u"0 +254766000001 cut 2024-06-06 10:00 After"_s};
        // The rows build on each other: this visit is a later one only because the row before made
        // the client. The expected values are read from the orders themselves, so no row has to
        // know what the earlier ones added.
        QTest::newRow("a later visit of a known client")
            << QStringList{u"1 +254766000001 wash 2024-06-07 09:00 After"_s};
        // 6 June 15:00 lies before the stored visit of 7 June 09:00, so the last visit must stay
        // the one of 7 June although this order gets the higher id.
        QTest::newRow("a visit pressed before the last one, sent later")
            << QStringList{u"0 +254766000001 cut+wash 2024-06-06 15:00 Before"_s};
        // The times are equal and cannot decide, so the order with the higher id, the Wash, is the
        // last visit.
        QTest::newRow("two visits in the same second") << QStringList{u"0 +254766000002 cut 2024-06-08 12:00 After"_s,
                                                                      u"1 +254766000002 wash 2024-06-08 12:00 After"_s};
        QTest::newRow("a redo") << QStringList{u"1 +254766000002 cut 2024-06-08 13:00 Redo"_s};
        QTest::newRow("an order sent twice")
            << QStringList{u"1 +254766000003 cut+cut 2024-06-09 08:00 After"_s, u"again"_s};
        QTest::newRow("a rate changed between two sales of a service")
            << QStringList{u"0 +254766000004 wash 2024-06-08 14:00 After"_s, u"wash rate 7.3"_s,
                           u"0 +254766000004 wash 2024-06-08 16:00 After"_s};
        // 20 May is more than a week before the test's 11 June, so the day of the press is not
        // used and the order falls on 11 June, the last day of the loop below.
        QTest::newRow("a press more than a week back, dated now")
            << QStringList{u"1 +254766000005 cut 2024-05-20 09:00 After"_s};
    }

    void summariesFollowTheOrders()
    {
        QFETCH(QStringList, steps);
        for (const QString& step : steps) {
            const QStringList parts = step.split(u' ');
            if (step == u"again"_s) {
                QCOMPARE(call(m_lastOrder).body, u"201"_s);
            } else if (parts.value(1) == u"rate"_s) {
                // The request carries all the values of the service, so the name, 0, 30 and 401
                // repeat those of initTestCase and only the commission changes.
                QCOMPARE(call(endpoints::updateServices(m_wash->id.value_or(QString()), u"Wash"_s, m_shop, u"0"_s,
                                                        u"30"_s, u"401"_s, parts.value(2)))
                             .body,
                         u"201"_s);
            } else {
                Records<Service> cart;
                // A name given twice puts the same service in the cart twice; any name other than
                // cut stands for the wash.
                for (const QString& name : parts.value(2).split(u'+'))
                    cart.append(name == u"cut"_s ? m_cut : m_wash);
                QVERIFY2(order(parts.value(0).toInt(), parts.value(1), cart,
                               QDate::fromString(parts.value(3), Qt::ISODate),
                               QTime::fromString(parts.value(4), u"hh:mm"_s), u"PaymentMethod."_s + parts.value(5)),
                         qPrintable(step));
            }
        }
        Database& db = m_fixture->server->database();
        const qint64 shop = m_shop.toLongLong();

        // Each client's latest order by its time, then by its id; those without one last, newest first.
        auto last = db.exec(u"SELECT c.phone, v.order_no FROM clients c LEFT JOIN orders v ON v.id = "
                            "(SELECT o.id FROM orders o WHERE o.client_id = c.id ORDER BY o.created_at DESC, o.id DESC "
                            "LIMIT 1) WHERE c.shop_id = ? ORDER BY CASE WHEN v.id IS NULL THEN 1 ELSE 0 END, "
                            "v.created_at DESC, v.id DESC, c.id DESC"_s,
                            {shop});
        // The order numbers and times come from the orders table, not from what is kept with each
        // client. The LEFT JOIN keeps a client without an order, whose number then reads as empty
        // text, just as listed writes it.
        QVERIFY(last);
        QStringList visits;
        while (last->next())
            visits.append(last->value(0).toString() + u' ' + last->value(1).toString());
        const auto listed = [](const Records<Client>& clients) {
            QStringList result;
            for (const auto& client : clients)
                result.append(client->phone.value_or(QString()) + u' ' + client->order.value_or(QString()));
            return result;
        };
        QCOMPARE(listed(readList<Client>(call(endpoints::fetchClients(m_shop)), endpoints::keys::clients).records),
                 visits);
        const auto firstPage =
            readList<Client>(call(endpoints::fetchClients(m_shop, {3, 0, {}})), endpoints::keys::clients);
        QCOMPARE(listed(firstPage.records), visits.mid(0, 3));
        QCOMPARE(firstPage.total, visits.size());

        // The sums of the orders of the range, each agent's commission rounded once: the whole
        // month and each day of the week the orders can be dated in.
        const auto cents = [](const QString& money) { return qRound64(money.toDouble() * 100); };
        QList<std::pair<QString, QString>> ranges{{u"2024-06-01"_s, u"2024-06-30"_s}};
        // A range for each single day shows an order added to the wrong day, which the sum of the
        // month would hide.
        for (QDate day(2024, 6, 4); day <= QDate(2024, 6, 11); day = day.addDays(1))
            ranges.append({day.toString(Qt::ISODate), day.toString(Qt::ISODate)});
        for (const auto& [from, to] : ranges) {
            const QVariantList values{shop, from, to};
            // The commission has a query of its own because a join with order_lines would repeat
            // an order for each of its lines and count amount_cents more than once. MAX is there
            // to pick a name, since only agent_id is grouped.
            auto sums = db.exec(u"SELECT o.agent_id, MAX(o.agent_name), "
                                "SUM(CASE WHEN o.pay_mode <> 'Redo' THEN 1 ELSE 0 END), "
                                "SUM(CASE WHEN o.pay_mode <> 'Redo' THEN o.amount_cents ELSE 0 END), "
                                "SUM(CASE WHEN o.pay_mode = 'Redo' THEN 1 ELSE 0 END) FROM orders o "
                                "WHERE o.shop_id = ? AND o.order_day >= ? AND o.order_day <= ? GROUP BY o.agent_id"_s,
                                values);
            // price_cents times a percentage is in hundredths of a cent, so the sum is divided by
            // 100 before it is rounded. Jane Doe on 8 June, after the change of rate: 80000 x 10 +
            // 40100 x 12.5 + 40100 x 7.3 = 1593980, then 15939.8, then 15940 cents.
            auto owed = db.exec(u"SELECT o.agent_id, SUM(l.price_cents * l.commission) FROM order_lines l "
                                "JOIN orders o ON o.id = l.order_id WHERE o.shop_id = ? AND o.order_day >= ? "
                                "AND o.order_day <= ? AND o.pay_mode <> 'Redo' GROUP BY o.agent_id"_s,
                                values);
            QVERIFY(sums && owed);
            QHash<qint64, qint64> owedCents;
            while (owed->next())
                owedCents.insert(owed->value(0).toLongLong(), qRound64(owed->value(1).toDouble() / 100.0));
            qint64 orders = 0, redo = 0, sales = 0, commission = 0;
            QStringList agents;
            while (sums->next()) {
                const qint64 agent = sums->value(0).toLongLong();
                orders += sums->value(2).toLongLong();
                sales += sums->value(3).toLongLong();
                redo += sums->value(4).toLongLong();
                // An agent with nothing but redos has no entry in owedCents and adds 0. The total
                // is the sum of figures already rounded, so it agrees with the agents' own.
                commission += owedCents.value(agent);
                if (sums->value(2).toLongLong() > 0)
                    agents.append(u"%1:%2:%3:%4"_s.arg(sums->value(1).toString())
                                      .arg(sums->value(2).toLongLong())
                                      .arg(sums->value(3).toLongLong())
                                      .arg(owedCents.value(agent)));
            }
            const Answer answer = call(endpoints::salesRange(m_shop, QDate::fromString(from, Qt::ISODate),
                                                             QDate::fromString(to, Qt::ISODate)));
            const std::optional<SalesRange> range = salesRangeFromJson(answer.body.toUtf8());
            QVERIFY2(range, qPrintable(answer.body));
            QStringList answered;
            // The answer gives money as text in shillings, so cents turns 210.13 into 21013 to
            // match the unit of the database.
            for (const SalesRange::Agent& agent : range->agents)
                answered.append(u"%1:%2:%3:%4"_s.arg(agent.name)
                                    .arg(agent.orders)
                                    .arg(cents(agent.sales))
                                    .arg(cents(agent.commission)));
            // The grouped query promises no order, so both lists are sorted before they are
            // compared. The order of the agents is checked in salesOfARange.
            agents.sort();
            answered.sort();
            const QString label = from + u".."_s + to;
            QVERIFY2(answered == agents,
                     qPrintable(label + u": "_s + answered.join(u", "_s) + u" against "_s + agents.join(u", "_s)));
            QCOMPARE(range->orders, orders);
            QCOMPARE(range->redo, redo);
            QCOMPARE(cents(range->sales), sales);
            QCOMPARE(cents(range->commission), commission);
        }
    }
};

QTEST_GUILESS_MAIN(ServerRanges)
#include "tst_server_ranges.moc"
