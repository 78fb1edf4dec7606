#include "models/agent.h"
#include "models/agent_match.h"
#include "models/cash_sale.h"
#include "models/client.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/queue_line.h"
#include "models/record_list.h"
#include "models/sales_data.h"
#include "models/sales_group.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "models/user.h"

#include <QJsonDocument>
#include <QTest>
#include <type_traits>

// Records that share a short name must stay separate types, since their reading rules differ: a
// price of 1500 as a number is accepted in an order_record::Job, while a number is refused in an
// agent_record::Job. Turning one into an alias of the other stops the build here.
static_assert(!std::is_same_v<agent_record::Job, order_record::Job>);
static_assert(!std::is_same_v<agent_record::Job, client_record::Job>);
static_assert(!std::is_same_v<queue_line::Cart, sales_group::Cart>);
static_assert(!std::is_same_v<queue_line::Cart, order_record::Job>);
static_assert(!std::is_same_v<sales_overview::CartSummary, sales_group::Cart>);
static_assert(!std::is_same_v<queue_line::Order, sales_group::Summary>);

using namespace Qt::StringLiterals;

namespace {

// Answer bodies as the list endpoints send them, each holding one element.
QByteArray answer(const char* key, const QByteArray& element)
{
    // The element is pasted in as it stands, so malformed text reaches the reader unchanged. For
    // example, key "shops" with element {"n":3} gives {"shops":[{"n":3}]}.
    return "{\"" + QByteArray(key) + "\":[" + element + "]}";
}

// Other rows edit this text by searching for "price":1500 and for :150, with its comma. If those
// pieces change here, the replacements silently do nothing, and rows that expect success would
// pass without testing their value.
const QByteArray kLine = R"({"id":"3","items":2,"name":"[Cut]","price":1500,"date":"2024-01-02","time":30,)"
                         R"("commission":150,"client":9})";

// The arguments are raw JSON, so the caller picks the kind through the quotes: 7 becomes a number
// and "7" with its own quotes becomes a text. The shop defaults to the number 4.
QByteArray order(const QByteArray& id, const QByteArray& commission, const QByteArray& shop = "4")
{
    return R"({"id":)" + id + R"(,"n":1,"order":"ORD1","amount":"1500","shop":)" + shop +
           R"(,"time":30,"commission":)" + commission + R"(,"given":true,"cart":[)" + kLine + "]}";
}

QByteArray queueAnswer(const QByteArray& order)
{
    // The queue line's own id is a text while the id of the order inside it is a number. The
    // parameter hides the function order() here, so callers build the order first and pass it in.
    return answer("queue", R"({"id":"5","n":1,"name":"Wanjiru","status":"busy","orders":[)" + order + "]}");
}

// The id is raw JSON as in order(), but here the text form is the one that reads. The line can be
// swapped to test one field of a job.
QByteArray ordersAnswer(const QByteArray& id, const QByteArray& line = kLine)
{
    return answer("orders", R"({"id":)" + id + R"(,"order":"ORD1","time":30,"approve":0,"jobs":[)" + line + "]}");
}

QByteArray lineWithPrice(const QByteArray& price)
{
    // Works on a copy because replace() changes the array in place and kLine is shared by the
    // other rows.
    QByteArray line = kLine;
    return line.replace("\"price\":1500", "\"price\":" + price);
}

// Maps an endpoint name from a test row to a record type, which must be known at compile time. The
// same name is also the list key looked up in the body. Only success or failure is reported; the
// values are checked in other tests.
bool readable(const QString& endpoint, const QByteArray& body)
{
    if (endpoint == u"services")
        return readRecordList<Service>(body, u"services").has_value();
    if (endpoint == u"shops")
        return readRecordList<Store>(body, u"shops").has_value();
    if (endpoint == u"employees")
        return readRecordList<Agent>(body, u"employees").has_value();
    if (endpoint == u"search")
        return readRecordList<AgentMatch>(body, u"search").has_value();
    if (endpoint == u"orders")
        return readRecordList<Order>(body, u"orders").has_value();
    if (endpoint == u"queue")
        return readRecordList<QueueLine>(body, u"queue").has_value();
    if (endpoint == u"analysis")
        return readRecordList<SalesGroup>(body, u"analysis").has_value();
    if (endpoint == u"overview")
        return readRecordList<CashSale>(body, u"overview").has_value();
    if (endpoint == u"users")
        return readRecordList<StaffUser>(body, u"users").has_value();
    if (endpoint == u"clients")
        return readRecordList<Client>(body, u"clients").has_value();
    if (endpoint == u"payments")
        return readRecordList<Payment>(body, u"payments").has_value();
    // Ends the process instead of returning false, because a mistyped endpoint would otherwise
    // satisfy the rows that expect a refusal.
    qFatal("unknown endpoint");
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test itself but is called before its partner, so the two need not
// stand side by side.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerStrictness_data();
    void readerStrictness();
    void queueCommissionReadsAsDecimal();
    void orderIdKeepsItsKindPerModule();
    void serviceCommissionKeySpelling_data();
    void serviceCommissionKeySpelling();
    void nullAndMissingLeaveFieldsAbsent();
    void agentWithEmptyJobs();
    void userAnswer();

    void recordList_data();
    void recordList();
    void recordListKeepsArrayOrder();
    void equalTextsShareOneString();
    void textMatchesParsedDocument_data();
    void serviceNameReadsBackAsWritten_data();
    void serviceNameReadsBackAsWritten();
    void textMatchesParsedDocument();

    void serviceWriterKeyOrderAndNull();
    void cartPayloadWritesServicesInOrder();
    void orderLineWriter();
    void salesDataReadNestedWrittenFlat();
    void userWriterIsFlat();
    void nestedRecordsRoundTrip();
};

void TestRecords::readerStrictness_data()
{
    // The type streamed into a row must match its column's type exactly, or Qt Test stops the run.
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");

    // The commission of a queue order is required and must be a JSON number. A whole 12 is fine
    // for this decimal field, but a text, a null or a missing key fails the entire answer.
    QTest::newRow("queue commission 12") << "queue" << queueAnswer(order("7", "12")) << true;
    QTest::newRow("queue commission \"12\"") << "queue" << queueAnswer(order("7", "\"12\"")) << false;
    // The cart is present here so that the missing commission is the only reason for the refusal.
    // The row without a cart does the reverse and supplies a commission.
    QTest::newRow("queue commission missing") << "queue" << queueAnswer(R"({"id":7,"cart":[]})") << false;
    QTest::newRow("queue commission null") << "queue" << queueAnswer(order("7", "null")) << false;
    QTest::newRow("queue order id number") << "queue" << queueAnswer(order("7", "12")) << true;
    QTest::newRow("queue order id text") << "queue" << queueAnswer(order("\"7\"", "12")) << false;
    QTest::newRow("queue order shop text") << "queue" << queueAnswer(order("7", "12", "\"4\"")) << false;
    QTest::newRow("queue order without cart") << "queue" << queueAnswer(R"({"id":7,"commission":1.5})") << false;
    QTest::newRow("queue line without orders") << "queue" << answer("queue", R"({"id":"5"})") << false;
    // The word true occurs once in the order text, as the value of given, so the replacement
    // touches nothing else. A 1 does not count as a boolean.
    QTest::newRow("queue given as 1") << "queue" << queueAnswer(order("7", "12").replace("true", "1")) << false;

    // A whole-number field is judged by how it is written, not by its value: 1500.0 and 15e2 both
    // equal 1500 and are still refused. Null is accepted because a line's price may be absent.
    QTest::newRow("line price 1500") << "orders" << ordersAnswer("\"7\"", lineWithPrice("1500")) << true;
    QTest::newRow("line price 1500.0") << "orders" << ordersAnswer("\"7\"", lineWithPrice("1500.0")) << false;
    QTest::newRow("line price 15e2") << "orders" << ordersAnswer("\"7\"", lineWithPrice("15e2")) << false;
    QTest::newRow("line price \"1500\"") << "orders" << ordersAnswer("\"7\"", lineWithPrice("\"1500\"")) << false;
    QTest::newRow("line price null") << "orders" << ordersAnswer("\"7\"", lineWithPrice("null")) << true;
    // Here the order id must be a text, the opposite of the queue rows above.
    QTest::newRow("orders id text") << "orders" << ordersAnswer("\"7\"") << true;
    QTest::newRow("orders id number") << "orders" << ordersAnswer("7") << false;
    QTest::newRow("orders jobs element not an object")
        << "orders" << answer("orders", R"({"id":"7","jobs":[1]})") << false;

    // The jobs list is required: neither a missing key nor null stands in for an empty list, only
    // [] does.
    QTest::newRow("agent without jobs") << "employees" << answer("employees", R"({"id":"1","name":"Amina"})") << false;
    QTest::newRow("agent jobs null") << "employees" << answer("employees", R"({"id":"1","jobs":null})") << false;
    QTest::newRow("agent jobs []") << "employees" << answer("employees", R"({"id":"1","jobs":[]})") << true;
    QTest::newRow("agent job price number")
        << "employees" << answer("employees", R"({"id":"1","jobs":[{"id":"3","price":500}]})") << false;
    QTest::newRow("agent archived \"true\"")
        << "employees" << answer("employees", R"({"id":"1","archived":"true","jobs":[]})") << false;

    // The key has a single s in the middle, and its value must be a text.
    QTest::newRow("service commision text") << "services" << answer("services", R"({"commision":"10"})") << true;
    QTest::newRow("service commision number") << "services" << answer("services", R"({"commision":10})") << false;
    // An unknown key is skipped together with its value, even when that value is an array.
    QTest::newRow("service unknown key") << "services" << answer("services", R"({"id":"1","colour":[1,2]})") << true;
    QTest::newRow("service isChecked 0") << "services" << answer("services", R"({"isChecked":0})") << false;
    QTest::newRow("service id number") << "services" << answer("services", R"({"id":1})") << false;

    QTest::newRow("shop lat number") << "shops" << answer("shops", R"({"id":"1","lat":-1.28})") << false;
    QTest::newRow("shop n 3") << "shops" << answer("shops", R"({"id":"1","n":3})") << true;
    QTest::newRow("shop n 3.0") << "shops" << answer("shops", R"({"id":"1","n":3.0})") << false;
    // Rows for n cover the edges of a signed 64-bit integer: 9223372036854775807 is the largest
    // that fits, and one more is refused instead of wrapping round or being rounded. A negative
    // zero is a valid integer.
    QTest::newRow("shop n -0") << "shops" << answer("shops", R"({"n":-0})") << true;
    QTest::newRow("shop n 2^63-1") << "shops" << answer("shops", R"({"n":9223372036854775807})") << true;
    QTest::newRow("shop n 2^63") << "shops" << answer("shops", R"({"n":9223372036854775808})") << false;
    // The search text ends in a comma so that it matches the commission 150 but not the price
    // 1500. Decimal fields take a sign and an exponent, unlike the whole-number fields.
    QTest::newRow("line commission -1.5e-3")
        << "orders" << ordersAnswer("\"7\"", QByteArray(kLine).replace(":150,", ":-1.5e-3,")) << true;
    // 1e400 is beyond the largest double, about 1.8e308, and must fail instead of becoming
    // infinity.
    QTest::newRow("line commission 1e400")
        << "orders" << ordersAnswer("\"7\"", QByteArray(kLine).replace(":150,", ":1e400,")) << false;

    QTest::newRow("search agent") << "search" << answer("search", R"({"id":"1","shop":"2"})") << true;
    QTest::newRow("search agent shop number") << "search" << answer("search", R"({"shop":2})") << false;

    QTest::newRow("staff isArchived") << "users" << answer("users", R"({"id":"1","isArchived":false})") << true;
    QTest::newRow("staff n text") << "users" << answer("users", R"({"n":"1"})") << false;

    // The summary entries reuse the order text with its numeric id and shop. The list named
    // summary is required inside the group, as the next row shows.
    QTest::newRow("summary shop number") << "analysis"
                                         << answer("analysis", R"({"id":1,"summary":[)" + order("7", "2.5") + "]}")
                                         << true;
    QTest::newRow("summary without summary") << "analysis" << answer("analysis", R"({"id":1})") << false;

    QTest::newRow("cash sale") << "overview" << answer("overview", R"({"id":1,"cart_summary":[)" + kLine + "]}")
                               << true;
    // Only the commission is needed for a cart line to read: this line has a price without it and
    // fails the whole answer.
    QTest::newRow("cash sale line without commission")
        << "overview" << answer("overview", R"({"id":1,"cart_summary":[{"price":100}]})") << false;

    // A client's id is a number, and its order may be left out.
    QTest::newRow("client order absent") << "clients" << answer("clients", R"({"id":1,"jobs":[]})") << true;
    QTest::newRow("client id text") << "clients" << answer("clients", R"({"id":"1","jobs":[]})") << false;

    // One payment mixes kinds: the id and the amount are numbers while the shop is a text. The
    // details list must be there.
    QTest::newRow("payment") << "payments"
                             << answer("payments", R"({"id":1,"shop":"2","details":[{"amount":1500,"TransID":"QK1"}]})")
                             << true;
    QTest::newRow("payment amount text") << "payments"
                                         << answer("payments", R"({"id":1,"details":[{"amount":"1500"}]})") << false;
    QTest::newRow("payment without details") << "payments" << answer("payments", R"({"id":1})") << false;
}

void TestRecords::readerStrictness()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    // QFETCH declares a local variable named readable, which hides the function, so the leading ::
    // is needed to call it.
    QCOMPARE(::readable(endpoint, body), readable);
}

void TestRecords::queueCommissionReadsAsDecimal()
{
    const auto queue = readRecordList<QueueLine>(queueAnswer(order("7", "12")), u"queue");
    QVERIFY(queue);
    // The order and the line in its cart carry separate commissions, 12 and 150, so a mix-up
    // between the two levels would show. The reference is valid as long as queue lives.
    const queue_line::Order& read = queue->at(0)->orders.at(0);
    // Commission is compared directly, without value(), because a required field is a plain
    // double. The optional fields below it need value().
    QCOMPARE(read.commission, 12.0);
    QCOMPARE(read.cart.at(0).commission, 150.0);
    QCOMPARE(read.cart.at(0).price.value(), 1500);
    QCOMPARE(read.shop.value(), 4);
    QCOMPARE(read.given.value(), true);
}

// Both bodies use the key id with the value 7, yet an order keeps it as text and a queue order as
// an integer. Code that matches the two has to convert one of them.
void TestRecords::orderIdKeepsItsKindPerModule()
{
    const auto orders = readRecordList<Order>(ordersAnswer("\"7\""), u"orders");
    QVERIFY(orders);
    QCOMPARE(orders->at(0)->id.value(), u"7"_s);

    const auto queue = readRecordList<QueueLine>(queueAnswer(order("7", "12")), u"queue");
    QVERIFY(queue);
    QCOMPARE(queue->at(0)->orders.at(0).id.value(), 7);
}

void TestRecords::serviceCommissionKeySpelling_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("commision");

    QTest::newRow("one s") << QByteArray(R"({"commision":"10"})") << true << u"10"_s;
    // The spelling with two s is treated as an unknown key: the record still reads, but the field
    // stays absent.
    QTest::newRow("two s") << QByteArray(R"({"commission":"10"})") << false << QString();
    QTest::newRow("missing") << QByteArray("{}") << false << QString();
}

void TestRecords::serviceCommissionKeySpelling()
{
    QFETCH(QByteArray, object);
    QFETCH(bool, present);
    QFETCH(QString, commision);
    // Goes through a parsed QJsonObject, a second way into the record beside readRecordList.
    const auto service = Service::fromJson(QJsonDocument::fromJson(object).object());
    QVERIFY(service);
    // Presence is checked separately because value_or() turns an absent field into an empty
    // string, which compares equal to a field that holds an empty text.
    QCOMPARE(service->commision.has_value(), present);
    QCOMPARE(service->commision.value_or(QString()), commision);
}

// A null value and a missing key end the same way for optional fields: name and n are null,
// location is not mentioned, and all three are absent. The id beside them must still be read.
void TestRecords::nullAndMissingLeaveFieldsAbsent()
{
    const auto shop = Store::fromJson(QJsonDocument::fromJson(R"({"id":"1","name":null,"n":null})").object());
    QVERIFY(shop);
    QCOMPARE(shop->id.value(), u"1"_s);
    QVERIFY(!shop->name);
    QVERIFY(!shop->n);
    QVERIFY(!shop->location);

    const auto client = Client::fromJson(QJsonDocument::fromJson(R"({"order":null,"jobs":[]})").object());
    QVERIFY(client);
    QVERIFY(!client->order);
}

// An agent without jobs is still counted in the list; its jobs are an empty list, not an absent
// one.
void TestRecords::agentWithEmptyJobs()
{
    const auto agents = readRecordList<Agent>(answer("employees", R"({"id":"1","jobs":[]})"), u"employees");
    QVERIFY(agents);
    QCOMPARE(agents->size(), 1);
    QVERIFY(agents->at(0)->jobs.isEmpty());
}

void TestRecords::userAnswer()
{
    // The user is read from the object under userdata. A body that has it under user is refused,
    // even though the record has a field named user, which stays absent in the next case.
    QVERIFY(!userFromJson(R"({"user":{"id":"1"}})"));
    const auto user = userFromJson(R"({"userdata":{"id":"1","name":"Amina"}})");
    QVERIFY(user);
    QVERIFY(!user->user);
    QCOMPARE(user->name.value(), u"Amina"_s);
}

void TestRecords::recordList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("count");

    // The three bytes 404 on their own stand for an empty list. The match is exact: a line break
    // after them or quotes around them make the body unreadable.
    QTest::newRow("404") << QByteArray("404") << true << 0;
    QTest::newRow("404 with line break") << QByteArray("404\n") << false << 0;
    QTest::newRow("404 as JSON text") << QByteArray("\"404\"") << false << 0;
    QTest::newRow("empty body") << QByteArray() << false << 0;
    QTest::newRow("empty array") << QByteArray(R"({"shops":[]})") << true << 0;
    QTest::newRow("two records") << QByteArray(R"({"shops":[{"id":"1"},{"id":"2"}],"other":1})") << true << 2;
    QTest::newRow("wrong key") << QByteArray(R"({"stores":[{"id":"1"}]})") << false << 0;
    QTest::newRow("value not an array") << QByteArray(R"({"shops":{"id":"1"}})") << false << 0;
    QTest::newRow("top-level array") << QByteArray(R"([{"id":"1"}])") << false << 0;
    QTest::newRow("element not an object") << QByteArray(R"({"shops":[{"id":"1"},"2"]})") << false << 0;
    // The middle record has a numeric id where a text is needed. The answer is refused as a whole,
    // so callers never get a list with the bad record left out.
    QTest::newRow("one bad element fails all")
        << QByteArray(R"({"shops":[{"id":"1"},{"id":2},{"id":"3"}]})") << false << 0;
    QTest::newRow("truncated") << QByteArray(R"({"shops":[{"id":"1"})") << false << 0;
    QTest::newRow("trailing text") << QByteArray(R"({"shops":[]} x)") << false << 0;
    QTest::newRow("trailing line break") << QByteArray("{\"shops\":[]}\r\n") << true << 0;
    // A UTF-8 byte order mark before the object is skipped. The empty object after it counts as
    // one store with no fields set.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"shops\":[{}]}") << true << 1;
    // Skipping an unknown value still has to follow its structure: the text in c holds an escaped
    // quote and closing brackets that must not end anything early.
    QTest::newRow("unknown values skipped")
        << QByteArray(R"({"meta":{"a":[1,-2.5e3,{"b":null}],"c":"x\"]}"},"shops":[{"id":"1","x":[[],{}]}]})") << true
        << 1;
    // Being skipped does not exempt a value from the JSON grammar, so a comma before the closing
    // bracket fails the answer.
    QTest::newRow("malformed unknown value") << QByteArray(R"({"meta":[1,],"shops":[]})") << false << 0;
    QTest::newRow("missing comma") << QByteArray(R"({"shops":[{"id":"1"}{"id":"2"}]})") << false << 0;
    QTest::newRow("trailing comma") << QByteArray(R"({"shops":[{"id":"1",}]})") << false << 0;
    QTest::newRow("leading zero") << QByteArray(R"({"shops":[{"n":01}]})") << false << 0;
    QTest::newRow("raw tab in text") << QByteArray("{\"shops\":[{\"id\":\"a\tb\"}]}") << false << 0;
    QTest::newRow("unknown escape") << QByteArray(R"({"shops":[{"id":"\q"}]})") << false << 0;
    // The byte C3 opens a two-byte character, but the closing quote follows it.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"shops\":[{\"id\":\"\xC3\"}]}") << false << 0;
    QTest::newRow("escaped list key") << QByteArray(R"({"sh\u006fps":[{"id":"1"}]})") << true << 1;
    // The escape stands for the letter i, so the key is id and the number 1 is the wrong kind. If
    // escaped keys were not decoded, the key would be unknown and the row would read.
    QTest::newRow("escaped field key") << QByteArray(R"({"shops":[{"\u0069d":1}]})") << false << 0;
    // The outer object counts as one level: 1 + 1023 arrays make 1024 levels and pass, while 1 +
    // 1024 make 1025 and fail.
    QTest::newRow("nesting at the limit")
        << "{\"x\":" + QByteArray(1023, '[') + QByteArray(1023, ']') + ",\"shops\":[]}" << true << 0;
    QTest::newRow("nesting beyond the limit")
        << "{\"x\":" + QByteArray(1024, '[') + QByteArray(1024, ']') + ",\"shops\":[]}" << false << 0;
}

void TestRecords::recordList()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(int, count);
    const auto shops = readRecordList<Store>(body, u"shops");
    QCOMPARE(shops.has_value(), readable);
    // The count is checked only for readable bodies; the 0 in the failing rows is a filler.
    if (shops)
        QCOMPARE(shops->size(), count);
}

void TestRecords::recordListKeepsArrayOrder()
{
    // The ids are deliberately unsorted, so sorting the records by id would fail the comparison.
    const auto shops = readRecordList<Store>(R"({"shops":[{"id":"b"},{"id":"a"},{"id":"c"}]})", u"shops");
    QVERIFY(shops);
    QStringList ids;
    for (const auto& shop : *shops)
        ids << shop->id.value();
    QCOMPARE(ids, QStringList({u"b"_s, u"a"_s, u"c"_s}));
}

// A large list holds each repeated value once: records read from one answer share equal texts
// (agents, stores, an order's date in its lines) and keep different ones apart.
void TestRecords::equalTextsShareOneString()
{
    // The same line goes into the first order twice, and its date equals that order's date. This
    // lets the test look for sharing between two lines and between an order and its line.
    const QByteArray job = R"({"id":"3","items":1,"name":"Manicure","price":800,"date":"2024-06-11 09:00:00",)"
                           R"("time":45,"commission":80,"client":7})";
    const QByteArray body = R"({"orders":[)"
                            R"({"id":"1","order":"ORD1","agent":"Wanjiru","date":"2024-06-11 09:00:00","store":"",)"
                            R"("jobs":[)" +
                            job + "," + job +
                            R"(]},)"
                            R"({"id":"2","order":"ORD2","agent":"Wanjiru","date":"2024-06-11 09:00:01","store":"",)"
                            R"("jobs":[]}]})";
    const auto orders = readRecordList<Order>(body, u"orders");
    QVERIFY(orders);
    QCOMPARE(orders->size(), 2);
    const Order& first = *orders->at(0);
    const Order& second = *orders->at(1);
    // Equal data pointers mean that both strings use one buffer; equal text alone would also hold
    // for separate copies. Both fields must be present before they are dereferenced.
    const auto shared = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return a && b && *a == *b && a->constData() == b->constData();
    };
    QVERIFY(shared(first.agent, second.agent));
    QVERIFY(shared(first.date, first.jobs.at(0).date));
    QVERIFY(shared(first.jobs.at(0).name, first.jobs.at(1).name));
    // The two dates differ only in their last character, so a lookup that compared just the length
    // or the beginning would wrongly merge them.
    QCOMPARE(*second.date, u"2024-06-11 09:00:01"_s);
    QVERIFY(first.date->constData() != second.date->constData());
    QCOMPARE(*first.id, u"1"_s);
    QCOMPARE(*second.id, u"2"_s);
    // An empty text stays an empty text, not a missing one.
    QVERIFY(first.store && first.store->isEmpty() && !first.store->isNull());
}

// Each literal includes its JSON quotes and is pasted into a body as a store's name. The raw
// strings keep the backslashes, so the reader has to decode the escapes.
void TestRecords::textMatchesParsedDocument_data()
{
    QTest::addColumn<QByteArray>("literal");

    QTest::newRow("plain") << QByteArray(R"("Westlands")");
    QTest::newRow("empty") << QByteArray(R"("")");
    QTest::newRow("escapes") << QByteArray(R"("a\"b\\c\/d\b\f\n\r\t")");
    QTest::newRow("unicode escapes") << QByteArray(R"("\u00e9t\u00E9 \u20ac")");
    // Two escapes form one character outside the basic plane, which a QString stores as two units.
    QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00")");
    // Holds characters of two, three and four UTF-8 bytes.
    QTest::newRow("raw UTF-8") << QByteArray("\"Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80\"");
    // Switches from raw bytes to an escape and back within one text, so both ways of decoding have
    // to join up.
    QTest::newRow("UTF-8 beside escapes") << QByteArray("\"\xC3\xA9\\n\xC3\xA9\"");
}

void TestRecords::textMatchesParsedDocument()
{
    QFETCH(QByteArray, literal);
    const QByteArray body = R"({"shops":[{"name":)" + literal + "}]}";
    const auto shops = readRecordList<Store>(body, u"shops");
    QVERIFY(shops);
    // Qt's own parser gives the expected text, so the list reader is held to the same decoding
    // without the results being spelled out here.
    const QString expected = QJsonDocument::fromJson(body).object().value(u"shops").toArray().at(0)[u"name"].toString();
    QCOMPARE(shops->at(0)->name.value(), expected);
}

void TestRecords::serviceNameReadsBackAsWritten_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("escapes and UTF-8") << QByteArray(R"("ca\u00e9 \"x\"\n")");
    QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00")");
    // The doubled backslash means a real backslash followed by the letters u00e9, which must not
    // turn into an accented letter on the way back. The lone surrogate after it has no valid UTF-8
    // form, so a plain conversion in the writer would lose it.
    QTest::newRow("lone low surrogate") << QByteArray(R"("ca\\u00e9\ude00\n")");
    QTest::newRow("lone high surrogate at the end") << QByteArray(R"("a\ud83d")");
    QTest::newRow("high surrogate before a letter") << QByteArray(R"("\ud83dz")");
}

// A record sent back to the server (the cart) carries the texts it was read with.
void TestRecords::serviceNameReadsBackAsWritten()
{
    QFETCH(QByteArray, name);
    const auto first = readRecordList<Service>(R"({"services":[{"id":"x","name":)" + name + "}]}", u"services");
    QVERIFY(first);
    // Reads, writes and reads again, then compares the two records and not the bytes, because one
    // character can be written either raw or as an escape.
    const QByteArray written = first->at(0)->toJson();
    const auto again = readRecordList<Service>("{\"services\":[" + written + "]}", u"services");
    QVERIFY(again);
    QCOMPARE(again->at(0)->name, first->at(0)->name);
}

void TestRecords::serviceWriterKeyOrderAndNull()
{
    Service service;
    service.id = u"1"_s;
    service.name = u"Pedicure \"deluxe\""_s;
    service.amount = u"1500"_s;
    service.isChecked = false;
    service.commision = u"10"_s;
    // Compares bytes because a parsed QJsonObject does not keep the order of the keys. Absent
    // fields are written as null instead of being left out, and false stays distinct from null.
    QCOMPARE(service.toJson(), QByteArray(R"({"id":"1","name":"Pedicure \"deluxe\"","date":null,"shop":null,)"
                                          R"("hours":null,"minutes":null,"amount":"1500","image":null,)"
                                          R"("isChecked":false,"commision":"10"})"));
}

void TestRecords::cartPayloadWritesServicesInOrder()
{
    Service cut;
    cut.id = u"1"_s;
    cut.amount = u"1500"_s;
    Service wash;
    wash.id = u"2"_s;
    wash.amount = u"250.5"_s;
    const QList<std::shared_ptr<const Service>> cart{std::make_shared<const Service>(cut),
                                                     std::make_shared<const Service>(wash)};
    const QByteArray payload = servicesToJson(cart);
    QCOMPARE(payload, "[" + cut.toJson() + "," + wash.toJson() + "]");

    const QJsonDocument document = QJsonDocument::fromJson(payload);
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), 2);
    QVERIFY(Service::fromJson(document.array().at(1).toObject()) == wash);
    QCOMPARE(servicesToJson({}), QByteArray("[]"));
}

void TestRecords::orderLineWriter()
{
    order_record::Job job;
    job.id = u"3"_s;
    job.price = 1500;
    job.commission = 12;
    // The commission is a decimal and is written as 12.0 even when whole, while the price stays
    // 1500. That matters on the way back, since the reader refuses a price of 1500.0.
    QCOMPARE(job.toJson(), QByteArray(R"({"id":"3","items":null,"name":null,"price":1500,"date":null,)"
                                      R"("time":null,"commission":12.0,"client":null})"));
}

// The figures are read from inside a sales object but written without it, so the writer's output
// cannot be fed back to salesDataFromJson, as the first refusal below shows.
void TestRecords::salesDataReadNestedWrittenFlat()
{
    const auto sales = salesDataFromJson(R"({"sales":{"id":1,"today":2500,"total":90000}})");
    QVERIFY(sales);
    QCOMPARE(sales->today.value(), 2500);
    QCOMPARE(sales->toJson(), QByteArray(R"({"id":1,"today":2500,"total":90000})"));

    QVERIFY(!salesDataFromJson(R"({"id":1,"today":2500,"total":90000})"));
    QVERIFY(!salesDataFromJson(R"({"sales":null})"));
    QVERIFY(!salesDataFromJson(R"({"sales":{"today":"2500"}})"));
    // For a single record the body 404 is a failure, unlike in readRecordList, where it means an
    // empty list.
    QVERIFY(!salesDataFromJson("404"));
}

void TestRecords::userWriterIsFlat()
{
    User user;
    user.id = u"1"_s;
    user.shop = u"7"_s;
    user.isArchived = true;
    const QByteArray text = user.toJson();
    QVERIFY(text.startsWith(R"({"id":"1","name":null,)"));
    QVERIFY(!text.contains("userdata"));
    // User::fromJson takes the flat object that toJson writes, whereas userFromJson expects the
    // userdata wrapper around it.
    QVERIFY(User::fromJson(QJsonDocument::fromJson(text).object()) == user);
}

// Compares whole records after a write and a read, so a filled field that the writer drops would
// come back absent and break the equality. The commission 12.25 has an exact binary form, so no
// rounding can disturb the comparison.
void TestRecords::nestedRecordsRoundTrip()
{
    const auto queue = readRecordList<QueueLine>(queueAnswer(order("7", "12.25")), u"queue");
    QVERIFY(queue);
    const QueueLine& line = *queue->at(0);
    QVERIFY(QueueLine::fromJson(QJsonDocument::fromJson(line.toJson()).object()) == line);

    const auto orders = readRecordList<Order>(ordersAnswer("\"7\""), u"orders");
    QVERIFY(orders);
    QVERIFY(Order::fromJson(QJsonDocument::fromJson(orders->at(0)->toJson()).object()) == *orders->at(0));

    // The confirmation date is kept as plain text, so even x is accepted. The key TransID is
    // matched with its capitals.
    const auto payments = readRecordList<Payment>(
        answer("payments", R"({"id":1,"shop":"2","date_confirmed":"x","details":[{"amount":1500,"TransID":"QK1"}]})"),
        u"payments");
    QVERIFY(payments);
    QCOMPARE(payments->at(0)->details.at(0).TransID.value(), u"QK1"_s);
    QVERIFY(Payment::fromJson(QJsonDocument::fromJson(payments->at(0)->toJson()).object()) == *payments->at(0));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
