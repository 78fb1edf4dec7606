// The bundled server against the wire contract: every endpoint with good and bad input, code
// answers compared byte for byte, list and record answers read back by the application's own
// readers, which refuse any field of the wrong kind.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "ledger.h"
#include "models/agent.h"
#include "models/agent_match.h"
#include "models/cash_sale.h"
#include "models/client.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/queue_line.h"
#include "models/sales_data.h"
#include "models/sales_group.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "models/user.h"
#include "server_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>

// Request is a column type in codeAnswers_data and lists_data, and Qt Test hands column values
// around through the meta-type system. The macro has to stand at global scope, outside the
// namespace below, and ahead of the first addColumn<Request>.
Q_DECLARE_METATYPE(Request)

namespace {

// The records are shared and read-only, so the lists kept as members of the test class are
// snapshots: a change made on the server later does not show in them until they are fetched again.
template <typename T> using Records = QList<std::shared_ptr<const T>>;

// -1 for the empty answer "404", -2 for an unusable one, else the number of records.
template <typename T> int readCount(const Answer& answer, QStringView key)
{
    // A Records answer of length zero would come out as 0 and not as -1, so a row that expects -1
    // also proves that the server used the agreed empty answer and not an empty array.
    const ListAnswer<T> list = readList<T>(answer, key);
    switch (list.kind) {
    case ListAnswer<T>::Kind::Records:
        return int(list.records.size());
    case ListAnswer<T>::Kind::Empty:
        return -1;
    // No row of lists_data expects -2, so an answer that the application's reader cannot use fails
    // its row whatever the row is about.
    default:
        return -2;
    }
}

// The match is exact, case included, and the first hit wins; without one the result is null. Once
// codeAnswers has renamed "Wash" to "Wash & Dry", a fresh list no longer yields "Wash", though the
// snapshot in m_servicesA still does.
template <typename T> std::shared_ptr<const T> named(const Records<T>& records, const QString& name)
{
    for (const auto& record : records)
        if (record->name == name)
            return record;
    return nullptr;
}

// Pictures travel as base64 text in a form field. Base64 is plain ASCII, so fromLatin1 turns it
// into a QString without changing a character.
QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Two companies, A and B, share one server, and the slots below work on it as one long story. Qt
// Test runs initTestCase first and then the slots in the order they are declared, with each _data
// function just before its test. What one test leaves behind is the start of the next: codeAnswers
// adds an agent and deletes a store, and lists then expects 3 agents and 2 stores. Moving a slot,
// or running it alone, can therefore fail expectations further down.
class ServerContract : public QObject
{
    Q_OBJECT

private:
    // One server serves almost the whole class. callbackGuard and placesKey start their own,
    // because they need other server options and must not leave their data here.
    std::unique_ptr<ServerFixture> m_fixture;
    // Company B is there to be kept apart from A: the "another shop" rows take an id or a payment
    // code that is valid for B and offer it with shop A, where it must be refused.
    User m_ownerA;
    User m_ownerB;
    QString m_shopA;
    QString m_shopB;
    // These lists are read once in initTestCase and used mostly for their ids, which stay right
    // when a record is renamed. Tests that depend on current names, prices or services fetch the
    // list again.
    Records<Service> m_servicesA;
    Records<Service> m_servicesB;
    Records<Agent> m_agentsA;
    Records<Agent> m_agentsB;
    Records<Store> m_storesA;
    // The desk user is a second active account in shop A. The test orders() needs it, since the
    // owner who records a redo may not approve it.
    QString m_deskA;
    // The desk user's invitation code, shown once by the staff list.
    QString m_deskCodeA;

    // This is the route for ordinary requests. passwordChange names the shop itself with callFor,
    // and orders() uses callAsIs around a token it has set by hand.
    Answer call(const Request& request) { return m_fixture->call(request); }

    // The kind of the answer is dropped here, so a caller has to check the size or look for a name
    // before it relies on the content. readCount is the helper that tells an empty answer from an
    // unusable one.
    template <typename T> Records<T> records(const Request& request, QStringView key)
    {
        return readList<T>(call(request), key).records;
    }

    // This plays the payment provider, not the application: the result is the raw status and a
    // JSON body with a ResultCode, not one of the bare codes.
    RawAnswer c2b(const QJsonObject& payment) { return m_fixture->confirmPayment(payment); }

    // The shop's id goes into BillRefNumber because this short code is registered for both
    // companies. TransTime reads 2024-06-11 10:15:00, and the amount is text with decimals, as in
    // "1000.00". callbackGuard passes an empty shop and then overwrites the short code.
    static QJsonObject payment(const QString& code, const QString& amount, const QString& shop)
    {
        return QJsonObject{{u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, code},
                           {u"TransTime"_s, u"20240611101500"_s},  {u"TransAmount"_s, amount},
                           {u"BusinessShortCode"_s, u"174379"_s},  {u"BillRefNumber"_s, shop},
                           {u"MSISDN"_s, u"254722000111"_s},       {u"FirstName"_s, u"AMINA"_s}};
    }

    // The result is empty unless the answer reads back as a user record. The password and
    // coordinates are the same for both companies, and later tests count on them: "secret-pass"
    // for signing in, -1.2906 and 36.7829 for the first store. createShop takes the latitude
    // first.
    std::optional<User> registerCompany(const QString& name, const QString& email, const QString& phone)
    {
        const auto answer = readRecord<User>(
            call(endpoints::createShop(name, email, phone, u"Kilimani"_s, u"secret-pass"_s, -1.2906, 36.7829)),
            userFromJson);
        return answer.record;
    }

    // QCOMPARE leaves the function it stands in, so this helper has to return void, and a failed
    // check here does not stop initTestCase at once. The test is still marked as failed, and the
    // list sizes compared afterwards end the setup.
    void addService(const QString& shop, const QString& name, double amount, int hour, int minutes,
                    const QString& commission)
    {
        const Answer answer =
            call(endpoints::createServices(name, shop, hour, minutes, amount, base64(pngBytes()), commission));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, u"201"_s);
    }

    // An unknown name gives an empty string and not a crash. Where initTestCase converts the
    // result with toLongLong(), that would become 0.
    QString serviceId(const Records<Service>& services, const QString& name)
    {
        const auto service = named(services, name);
        return service ? service->id.value_or(QString()) : QString();
    }

    QString agentId(const Records<Agent>& agents, const QString& name)
    {
        const auto agent = named(agents, name);
        return agent ? agent->id.value_or(QString()) : QString();
    }

private Q_SLOTS:
    // If a check in here fails, Qt Test runs none of the other tests, so they may take the two
    // companies, their lists and the four payments for granted. The order matters inside as well:
    // stores, services and agents need the shop ids, and agents need the ids of the services they
    // offer.
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>();
        const auto a = registerCompany(u"Acme Salon"_s, u"a@acme.test"_s, u"+254700000001"_s);
        const auto b = registerCompany(u"Bravo Spa"_s, u"b@bravo.test"_s, u"+254700000002"_s);
        QVERIFY(a && b);
        m_ownerA = *a;
        m_ownerB = *b;
        m_shopA = m_ownerA.shop.value_or(QString());
        m_shopB = m_ownerB.shop.value_or(QString());
        // Two distinct shop ids are the ground for every later check that one company cannot reach
        // the other's data. If they were equal, those rows would test nothing.
        QVERIFY(!m_shopA.isEmpty() && m_shopA != m_shopB);

        // addShop takes the longitude before the latitude, the reverse of createShop: 36.78 is the
        // longitude here and -1.29 the latitude.
        for (const QString& store : {u"Main"_s, u"Annex"_s})
            QCOMPARE(call(endpoints::addShop(store, u"Kilimani"_s, 36.78, -1.29, m_shopA)).body, u"201"_s);
        QCOMPARE(call(endpoints::addShop(u"Bravo Main"_s, u"Westlands"_s, 36.81, -1.26, m_shopB)).body, u"201"_s);
        // Price, duration and commission come back as sums in orders(): two cuts and a wash make 2
        // x 800 + 400 = 2000 and 45 + 45 + 30 = 120 minutes, with a commission of 160 + 20 = 180.
        // A change to these numbers has to be carried through there.
        addService(m_shopA, u"Cut"_s, 800, 0, 45, u"10"_s);
        addService(m_shopA, u"Wash"_s, 400, 0, 30, u"5"_s);
        addService(m_shopB, u"Massage"_s, 3000, 1, 0, u"20"_s);
        // The services are read back because "201" does not tell the new ids, and the agents below
        // are created with them.
        m_servicesA = records<Service>(endpoints::fetchServices(m_shopA), endpoints::keys::services);
        m_servicesB = records<Service>(endpoints::fetchServices(m_shopB), endpoints::keys::services);
        QCOMPARE(m_servicesA.size(), 2);
        QCOMPARE(m_servicesB.size(), 1);

        const qint64 cut = serviceId(m_servicesA, u"Cut"_s).toLongLong();
        const qint64 wash = serviceId(m_servicesA, u"Wash"_s).toLongLong();
        const qint64 massage = serviceId(m_servicesB, u"Massage"_s).toLongLong();
        // An agent is sent with the names of the services and, separately, with their ids. Both
        // lists have to describe the same services, here "Cut" and "Wash".
        QCOMPARE(call(endpoints::addAgent(u"Jane Doe"_s, u"jane@acme.test"_s, u"+254711000001"_s, {u"Cut"_s, u"Wash"_s},
                                          m_shopA, u"Kilimani"_s, {cut, wash}))
                     .body,
                 u"201"_s);
        QCOMPARE(call(endpoints::addAgent(u"Tom Otieno"_s, u"tom@acme.test"_s, u"+254711000002"_s, {u"Cut"_s}, m_shopA,
                                          u"Kilimani"_s, {cut}))
                     .body,
                 u"201"_s);
        QCOMPARE(call(endpoints::addAgent(u"Ben Kiprop"_s, u"ben@bravo.test"_s, u"+254711000003"_s, {u"Massage"_s},
                                          m_shopB, u"Westlands"_s, {massage}))
                     .body,
                 u"201"_s);
        // Sizes are checked here once, so that later lookups by name in these snapshots can expect
        // a hit.
        m_agentsA = records<Agent>(endpoints::fetchAgents(m_shopA), endpoints::keys::agents);
        m_agentsB = records<Agent>(endpoints::fetchAgents(m_shopB), endpoints::keys::agents);
        m_storesA = records<Store>(endpoints::fetchShops(m_shopA), endpoints::keys::shops);
        QCOMPARE(m_agentsA.size(), 2);
        QCOMPARE(m_agentsB.size(), 1);
        // Registration made the first store; "Main" and "Annex" were added.
        QCOMPARE(m_storesA.size(), 3);

        QCOMPARE(call(endpoints::addStaff(m_shopA, u"Desk User"_s, u"desk@acme.test"_s, u"+254700000010"_s,
                                          Roles::FrontOffice))
                     .body,
                 u"201"_s);
        // The invitation code has to be taken from this first reading of the staff list and kept,
        // since orders() needs it much later for the desk user's first sign-in.
        const auto staff = records<StaffUser>(endpoints::fetchStaffs(m_shopA), endpoints::keys::users);
        const auto desk = named(staff, u"Desk User"_s);
        QVERIFY(desk);
        m_deskA = desk->id.value_or(QString());
        m_deskCodeA = desk->invitation.value_or(QString());

        // 174379 is a paybill both companies share: the account reference picks the shop.
        for (const QString& shop : {m_shopA, m_shopB})
            QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, shop.toLongLong()));
        // This short code belongs to shop A alone, so a payment to it needs no account reference.
        // providerPayments uses it as the till and the shared one as the paybill.
        QVERIFY(addShortCode(m_fixture->server->context(), u"5123456"_s, m_shopA.toLongLong()));
        // Four payments arrive before any test runs: 1000, 300 and 1200 for A and 5000 for B. They
        // stay unconfirmed until payments(), which is why lists can still expect no verified
        // payment for B.
        for (const auto& [code, amount, shop] :
             {std::tuple{u"QAA1111111"_s, u"1000.00"_s, m_shopA}, std::tuple{u"QAA2222222"_s, u"300.00"_s, m_shopA},
              std::tuple{u"QBB3333333"_s, u"5000.00"_s, m_shopB}, std::tuple{u"QAA4444444"_s, u"1200.00"_s, m_shopA}})
            QCOMPARE(c2b(payment(code, amount, shop)).status, 200);
    }

    void userRecords()
    {
        QCOMPARE(m_ownerA.name, u"Acme Salon"_s);
        QCOMPARE(m_ownerA.type, u"SuperAdmin"_s);
        QCOMPARE(m_ownerA.user, u""_s);
        QCOMPARE(m_ownerA.isArchived, false);
        // The e-mail is typed with spaces around it and capital letters in it, and still has to
        // find the account. The password is compared as given.
        const auto login =
            readRecord<User>(call(endpoints::login(u"  A@Acme.test "_s, u"secret-pass"_s)), userFromJson);
        // The kind is compared first because a failed QCOMPARE returns at once, so the lines below
        // do not reach into a record that is not there.
        QCOMPARE(login.kind, RecordAnswer<User>::Kind::Record);
        QCOMPARE(login.record->id, m_ownerA.id);
        QCOMPARE(login.record->shop, m_shopA);
        // Coordinates are sent as numbers and come back as text, with the four decimals they were
        // registered with.
        QCOMPARE(login.record->lat, u"-1.2906"_s);
    }

    // Each row is one request with the HTTP status and the exact body it must get. The rows run
    // from top to bottom on the shared server, so a row that succeeds changes what later rows and
    // later tests find. The whole table is built before its first row runs, so values computed
    // here describe the state before any of the changes.
    void codeAnswers_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");

        // Ids come from the snapshots, so a row can go on addressing "Wash" by its id after
        // another row has renamed it.
        const QString cut = serviceId(m_servicesA, u"Cut"_s);
        const QString wash = serviceId(m_servicesA, u"Wash"_s);
        const QString massage = serviceId(m_servicesB, u"Massage"_s);
        const QString jane = agentId(m_agentsA, u"Jane Doe"_s);
        const QString tom = agentId(m_agentsA, u"Tom Otieno"_s);
        const QString ben = agentId(m_agentsB, u"Ben Kiprop"_s);
        const QString mainStore = named(m_storesA, u"Main"_s)->id.value_or(QString());
        const QString annex = named(m_storesA, u"Annex"_s)->id.value_or(QString());
        const QString png = base64(pngBytes());
        const QString ownerA = m_ownerA.id.value_or(QString());
        const QString ownerB = m_ownerB.id.value_or(QString());
        // The values are streamed in the order of the three addColumn calls above. Qt Test matches
        // them to the columns by position and checks the type, so a new column has to be added in
        // both places.
        const auto row = [](const char* name, const Request& request, int status, const QString& body) {
            QTest::newRow(name) << request << status << body;
        };
        using namespace endpoints;

        // The code in the body is not the HTTP status: this refusal travels with status 200 and
        // "500" as its text. The create_services rows with invalid input are the ones that expect
        // status 500 as well.
        row("login: wrong password", login(u"a@acme.test"_s, u"nope-nope"_s), 200, u"500"_s);
        // Unknown and wrong are one answer: the sign-in says nothing of who has an account.
        row("login: unknown e-mail", login(u"who@acme.test"_s, u"secret-pass"_s), 200, u"500"_s);
        // form() builds the request by hand, so that a field can be left out, which the regular
        // builder has no way to do. A missing field gets the same answer as a wrong password.
        row("login: missing password", form(u"trevanda/login.php"_s, {field(u"email"_s, u"a@acme.test"_s)}), 200,
            u"500"_s);
        // Without the invitation code, an account not yet claimed is not told apart either.
        row("login: staff without a password yet, a short one chosen", login(u"desk@acme.test"_s, u"abc"_s), 200,
            u"500"_s);
        row("login: staff without a password yet, without the code", login(u"desk@acme.test"_s, u"chosen-pass"_s), 200,
            u"500"_s);
        // "403" stands for something already taken, as in the rows for a taken service name, agent
        // e-mail, staff e-mail and store name. Plain bad input gets "500".
        row("create_shop: e-mail taken",
            createShop(u"Acme Two"_s, u"a@acme.test"_s, u"+254700000009"_s, u"Kilimani"_s, u"secret-pass"_s, -1.2,
                       36.7),
            200, u"403"_s);
        row("create_shop: short password",
            createShop(u"Acme Two"_s, u"new@acme.test"_s, u"+254700000009"_s, u"Kilimani"_s, u"abc"_s, -1.2, 36.7), 200,
            u"500"_s);
        // Every other field is present and valid, so the missing longitude is what the refusal is
        // about.
        row("create_shop: missing longitude",
            form(u"trevanda/create_shop.php"_s,
                 {field(u"name"_s, u"X"_s), field(u"email"_s, u"x@x.test"_s), field(u"phone"_s, u"+254700000099"_s),
                  field(u"location"_s, u"Karen"_s), field(u"password"_s, u"secret-pass"_s),
                  field(u"latitude"_s, u"-1.3"_s)}),
            200, u"500"_s);
        // The two passwords differ in the case of one letter, which must be enough to count as
        // different. The owner's password has to survive these rows.
        row("update_pass: passwords differ", updatePass(ownerA, u"new-secret"_s, u"new-secreT"_s), 200, u"403"_s);
        row("update_pass: unknown user", updatePass(u"999999"_s, u"new-secret"_s, u"new-secret"_s), 200, u"500"_s);
        row("update_pass: missing confirm",
            form(u"trevanda/update_pass.php"_s, {field(u"id"_s, ownerA), field(u"password"_s, u"new-secret"_s)}), 200,
            u"500"_s);

        // Names are unique within a shop without regard to case: "cUT" collides with the "Cut"
        // made in initTestCase.
        row("create_services: same name, any case", createServices(u"cUT"_s, m_shopA, 0, 30, 500, png, u"10"_s), 200,
            u"403"_s);
        // The same name is free in another shop. This row leaves B with two services, "Massage"
        // and "Cut", and lists expects that count.
        row("create_services: same name in another shop", createServices(u"Cut"_s, m_shopB, 0, 30, 500, png, u"10"_s),
            200, u"201"_s);
        row("create_services: unknown shop", createServices(u"Nails"_s, u"999999"_s, 0, 30, 500, png, u"10"_s), 500,
            u"500"_s);
        // The three picture cases differ: this text does not decode, the next one decodes to
        // something that is no image, and the PNG used in the other rows is good. Each needs its
        // own row, as one check would not catch the others.
        row("create_services: broken base64", createServices(u"Nails"_s, m_shopA, 0, 30, 500, u"@@@="_s, u"10"_s), 500,
            u"500"_s);
        row("create_services: not an image",
            createServices(u"Nails"_s, m_shopA, 0, 30, 500, base64("hello, not a picture"), u"10"_s), 500, u"500"_s);
        row("create_services: commission over 100", createServices(u"Nails"_s, m_shopA, 0, 30, 500, png, u"150"_s), 500,
            u"500"_s);
        const QString longName(300, u'n');
        row("create_services: name too long", createServices(longName, m_shopA, 0, 30, 500, png, u"10"_s), 500,
            u"500"_s);
        // The name is not empty as sent, so a check for an empty string alone would let it
        // through; it must be judged without its spaces.
        row("create_services: name of spaces", createServices(u"   "_s, m_shopA, 0, 30, 500, png, u"10"_s), 500,
            u"500"_s);
        // Zero hours with 30 minutes is accepted in the rows above, so neither part may be refused
        // for being zero. Zero in both is refused, as the service would take no time.
        row("create_services: no time", createServices(u"Nails"_s, m_shopA, 0, 0, 500, png, u"10"_s), 500, u"500"_s);
        row("create_services: more hours than the forms offer",
            createServices(u"Nails"_s, m_shopA, 13, 0, 500, png, u"10"_s), 500, u"500"_s);
        row("create_services: price over the limit",
            createServices(u"Nails"_s, m_shopA, 0, 30, 1000000.5, png, u"10"_s), 500, u"500"_s);
        // updateServices sends duration and price as text, unlike createServices, and bad values
        // are answered with status 200 here. The rows repeat the limits because changing a service
        // must not get around those of creating it.
        row("update_services: no time", updateServices(wash, u"Wash"_s, m_shopA, u"0"_s, u"0"_s, u"400.0"_s, u"5"_s),
            200, u"500"_s);
        row("update_services: price far over the limit",
            updateServices(wash, u"Wash"_s, m_shopA, u"0"_s, u"30"_s, u"99999999999999.0"_s, u"5"_s), 200, u"500"_s);
        row("update_services: name too long",
            updateServices(wash, longName, m_shopA, u"0"_s, u"30"_s, u"400.0"_s, u"5"_s), 200, u"500"_s);
        // The id is real but belongs to shop A, so the id alone is not enough: it has to match the
        // shop sent with it.
        row("update_services: wrong shop",
            updateServices(wash, u"Wash"_s, m_shopB, u"0"_s, u"30"_s, u"400.0"_s, u"5"_s), 200, u"500"_s);
        row("update_services: unknown id",
            updateServices(u"999999"_s, u"Wash"_s, m_shopA, u"0"_s, u"30"_s, u"400.0"_s, u"5"_s), 200, u"500"_s);
        // Creating a service under a taken name gives "403", while renaming one to a taken name
        // gives "500". The two endpoints do not share their codes.
        row("update_services: name of another service",
            updateServices(wash, u"Cut"_s, m_shopA, u"0"_s, u"30"_s, u"400.0"_s, u"5"_s), 200, u"500"_s);
        // From here on the service is called "Wash & Dry", with price, time and commission as
        // before. The later tests look for the new name, and the ampersand shows that the form
        // encoding carries it intact.
        row("update_services: changed",
            updateServices(wash, u"Wash & Dry"_s, m_shopA, u"0"_s, u"30"_s, u"400.0"_s, u"5"_s), 200, u"201"_s);
        // Two refusals for changing a picture: a good picture for no service, and a real service
        // with text that merely starts like a GIF. The existing picture of "Cut" has to stay
        // usable.
        row("update.php: unknown service", updateImage(u"999999"_s, png), 200, u"500"_s);
        row("update.php: not an image", updateImage(cut, base64("GIF89a but not really")), 200, u"500"_s);
        // B's service must survive this request; lists counts it afterwards.
        row("delete_service: wrong shop", deleteService(m_shopA, massage), 200, u"500"_s);
        row("delete_service: unknown id", deleteService(m_shopA, u"999999"_s), 200, u"500"_s);

        row("add_employee: e-mail taken",
            addAgent(u"Jane Again"_s, u"jane@acme.test"_s, u"+254711000099"_s, {}, m_shopA, u"Kilimani"_s, {}), 200,
            u"403"_s);
        // The agent data are fine and the service exists, but in the other shop. The whole request
        // is refused, so the same e-mail is still free for the successful row further down.
        row("add_employee: another shop's service",
            addAgent(u"Mary"_s, u"mary@acme.test"_s, u"+254711000098"_s, {u"Massage"_s}, m_shopA, u"Kilimani"_s,
                     {massage.toLongLong()}),
            200, u"500"_s);
        row("add_employee: missing json",
            form(u"trevanda/add_employee.php"_s, {field(u"name"_s, u"Mary"_s), field(u"email"_s, u"mary@acme.test"_s),
                                                  field(u"phone"_s, u"+254711000098"_s), field(u"service"_s, u""_s),
                                                  field(u"shop"_s, m_shopA), field(u"location"_s, u"Kilimani"_s)}),
            200, u"500"_s);
        // An empty choice of services is allowed, while the row above shows that leaving the field
        // out is not. This adds the third agent of shop A, who has no jobs in listFields and no
        // orders in the queue.
        row("add_employee: no services chosen",
            addAgent(u"Mary Wanjiku"_s, u"mary@acme.test"_s, u"+254711000098"_s, {}, m_shopA, u"Kilimani"_s, {}), 200,
            u"201"_s);
        // "404" in this body means that the shop has no such agent. An agent of another shop gets
        // the same answer, so nothing tells the two cases apart.
        row("update_user_service: unknown agent", updateUserService(u"999999"_s, m_shopA, {cut.toLongLong()}), 200,
            u"404"_s);
        row("update_user_service: agent of another shop", updateUserService(ben, m_shopA, {cut.toLongLong()}), 200,
            u"404"_s);
        row("update_user_service: another shop's service", updateUserService(tom, m_shopA, {massage.toLongLong()}), 200,
            u"500"_s);
        // The agent had "Cut" alone and now has both services. listFields expects the two jobs.
        row("update_user_service: changed", updateUserService(tom, m_shopA, {cut.toLongLong(), wash.toLongLong()}), 200,
            u"201"_s);
        row("update_archive: agent of another shop", updateArchive(m_shopA, ben, true), 200, u"500"_s);
        row("update_archive: archive neither 1 nor 0",
            form(u"trevanda/update_archive.php"_s,
                 {field(u"shop"_s, m_shopA), field(u"id"_s, tom), field(u"archive"_s, u"2"_s)}),
            200, u"500"_s);

        row("add_staff: e-mail taken", addStaff(m_shopA, u"Eve"_s, u"b@bravo.test"_s, u"+254700000020"_s, Roles::Admin),
            200, u"403"_s);
        // "402" is kept for a phone number already used in the shop, here the owner's own, so it
        // can be told from a taken e-mail. The e-mail in this row is new, which leaves the phone
        // as the one conflict.
        row("add_staff: phone taken in the shop",
            addStaff(m_shopA, u"Eve"_s, u"eve@acme.test"_s, u"+254700000001"_s, Roles::Admin), 200, u"402"_s);
        row("add_staff: unknown role",
            form(u"trevanda/add_staff.php"_s,
                 {field(u"shop"_s, m_shopA), field(u"name"_s, u"Eve"_s), field(u"email"_s, u"eve@acme.test"_s),
                  field(u"phone"_s, u"+254700000020"_s), field(u"type"_s, u"Roles.King"_s)}),
            200, u"500"_s);
        row("add_staff: unknown shop",
            addStaff(u"999999"_s, u"Eve"_s, u"eve@acme.test"_s, u"+254700000020"_s, Roles::Admin), 200, u"500"_s);
        row("add_staff: name too long",
            addStaff(m_shopA, QString(200, u'e'), u"eve@acme.test"_s, u"+254700000020"_s, Roles::Admin), 200, u"500"_s);
        row("add_staff: name of spaces",
            addStaff(m_shopA, u"  "_s, u"eve@acme.test"_s, u"+254700000020"_s, Roles::Admin), 200, u"500"_s);
        row("create_shop: name too long",
            createShop(QString(200, u'c'), u"new@acme.test"_s, u"+254700000009"_s, u"Kilimani"_s, u"secret-pass"_s,
                       -1.2, 36.7),
            200, u"500"_s);
        // This is the first add_staff row that succeeds, using the e-mail and phone that earlier
        // rows were refused with. It therefore also shows that none of those refusals left a
        // record behind, and it brings the staff of shop A to three.
        row("add_staff: added", addStaff(m_shopA, u"Eve"_s, u"eve@acme.test"_s, u"+254700000020"_s, Roles::Admin), 200,
            u"201"_s);
        // The other staff of shop A are front office and Admin, so archiving the owner would leave
        // the company without a SuperAdmin.
        row("update_user: the last SuperAdmin", updateUser(m_shopA, ownerA, true), 200, u"500"_s);
        row("update_user: user of another shop", updateUser(m_shopA, ownerB, true), 200, u"500"_s);
        // This row and the next belong together: the desk user has to be active again at the end,
        // as orders() signs in with that account.
        row("update_user: archived", updateUser(m_shopA, m_deskA, true), 200, u"201"_s);
        row("update_user: restored", updateUser(m_shopA, m_deskA, false), 200, u"201"_s);

        // Store names are compared without regard to case, like service names: "main" collides
        // with "Main".
        row("add_shop: same name", addShop(u"main"_s, u"Kilimani"_s, 36.7, -1.2, m_shopA), 200, u"403"_s);
        row("add_shop: unknown shop", addShop(u"Third"_s, u"Kilimani"_s, 36.7, -1.2, u"999999"_s), 200, u"500"_s);
        // The longitude comes first, so -123.0 is the latitude, which cannot go beyond 90 degrees
        // either way. It would have been a valid longitude, so the row also catches the two being
        // swapped.
        row("add_shop: latitude out of range", addShop(u"Third"_s, u"Kilimani"_s, 36.7, -123.0, m_shopA), 200,
            u"500"_s);
        row("update_shop: unknown store", updateShop(u"X"_s, u"Karen"_s, u"36.7"_s, u"-1.3"_s, u"999999"_s), 200,
            u"500"_s);
        // This has to come before "Annex" is deleted below, or the name would be free and the
        // request would no longer be refused for it.
        row("update_shop: name of another store", updateShop(u"Annex"_s, u"Karen"_s, u"36.7"_s, u"-1.3"_s, mainStore),
            200, u"500"_s);
        // The store keeps its name, so its own name must not count as taken. The new place and
        // latitude are read back in listFields.
        row("update_shop: changed", updateShop(u"Main"_s, u"Karen"_s, u"36.7"_s, u"-1.3"_s, mainStore), 200, u"201"_s);
        // Deleting "Annex" leaves two stores, the one from registration and "Main". The next row
        // sends the same request again and must be told that there is nothing left to delete.
        row("delete_store: deleted", deleteStore(annex), 200, u"201"_s);
        row("delete_store: already gone", deleteStore(annex), 200, u"500"_s);

        row("update_redo: unknown order", updateRedo(m_shopA, u"999999"_s, u"ORD99999"_s), 200, u"500"_s);
        // Looking up a code and confirming it answer differently to an unknown one: "500" from
        // swallet_codes, "405" from stopit. Another shop's code gets the same answer as one that
        // does not exist.
        row("swallet_codes: unknown code", swalletCodes(u"QZZ0000000"_s, m_shopA, 100), 200, u"500"_s);
        row("swallet_codes: another shop's code", swalletCodes(u"QBB3333333"_s, m_shopA, 100), 200, u"500"_s);
        row("stopit: unknown code", stopit(u"QZZ0000000"_s, m_shopA), 200, u"405"_s);
        row("stopit: another shop's code", stopit(u"QBB3333333"_s, m_shopA), 200, u"405"_s);
        row("verify_payment: unknown code", verifyPayment(m_shopA, u"QZZ0000000"_s, ownerA), 200, u"500"_s);
    }

    void codeAnswers()
    {
        QFETCH(Request, request);
        QFETCH(int, status);
        QFETCH(QString, body);
        const Answer answer = call(request);
        // A transport failure is ruled out before anything is compared. An HTTP status of 500 does
        // not count as one, or the create_services rows could not get past this line.
        QVERIFY2(!answer.failed, qPrintable(answer.error));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, body);
    }

    // Company B is used because its password really changes here. From then on "secret-pass" no
    // longer signs in B's owner, so a later test that needs that sign-in has to use
    // "changed-pass".
    void passwordChange()
    {
        const QString owner = m_ownerB.id.value_or(QString());
        // A stolen token alone does not change the password: the current one must come with it.
        QCOMPARE(m_fixture->callFor(m_shopB, endpoints::updatePass(owner, u"changed-pass"_s, u"changed-pass"_s)).body,
                 u"401"_s);
        QCOMPARE(m_fixture
                     ->callFor(m_shopB,
                               endpoints::updatePass(owner, u"changed-pass"_s, u"changed-pass"_s, u"guessed-pass"_s))
                     .body,
                 u"401"_s);
        QCOMPARE(
            m_fixture
                ->callFor(m_shopB, endpoints::updatePass(owner, u"changed-pass"_s, u"changed-pass"_s, u"secret-pass"_s))
                .body,
            u"201"_s);
        // The old password must stop working and the new one must open the same account, so both
        // sides of the change are tested.
        QCOMPARE(call(endpoints::login(u"b@bravo.test"_s, u"secret-pass"_s)).body, u"500"_s);
        const auto login = readRecord<User>(call(endpoints::login(u"b@bravo.test"_s, u"changed-pass"_s)), userFromJson);
        QCOMPARE(login.kind, RecordAnswer<User>::Kind::Record);
        QCOMPARE(login.record->id, owner);
    }

    // An archived staff user who signs in with the right password, or for the first time, hears
    // that the account is archived; a wrong password says no more than for anyone else.
    void archivedSignIn()
    {
        // The staff user is added to B so that the three staff members that lists expects for A
        // stay as they are.
        const QString shop = m_ownerB.shop.value_or(QString());
        QCOMPARE(call(endpoints::addStaff(shop, u"Night Desk"_s, u"night@bravo.test"_s, u"+254700000044"_s,
                                          Roles::FrontOffice))
                     .body,
                 u"201"_s);
        const auto staff = records<StaffUser>(endpoints::fetchStaffs(shop), endpoints::keys::users);
        const auto night = named(staff, u"Night Desk"_s);
        QVERIFY(night);
        const QString id = night->id.value_or(QString());
        const std::optional<QString> code = night->invitation;
        QVERIFY(code);
        QCOMPARE(call(endpoints::updateUser(shop, id, true)).body, u"201"_s);
        // The first sign-in is refused while the account is archived. The same code works two
        // steps later, after the account is restored, so the refusal must neither use up the code
        // nor store the password.
        QCOMPARE(call(endpoints::login(u"night@bravo.test"_s, u"chosen-pass"_s, code)).body, u"403"_s);
        QCOMPARE(call(endpoints::updateUser(shop, id, false)).body, u"201"_s);
        QCOMPARE(
            readRecord<User>(call(endpoints::login(u"night@bravo.test"_s, u"chosen-pass"_s, code)), userFromJson).kind,
            RecordAnswer<User>::Kind::Record);
        // Now the account has a password, so the sign-in needs no code. "403" is given for the
        // right password; the wrong one in the last line gets the ordinary "500".
        QCOMPARE(call(endpoints::updateUser(shop, id, true)).body, u"201"_s);
        QCOMPARE(call(endpoints::login(u"night@bravo.test"_s, u"chosen-pass"_s)).body, u"403"_s);
        QCOMPARE(call(endpoints::login(u"night@bravo.test"_s, u"wrong-pass"_s)).body, u"500"_s);
    }

    // Bare codes travel without a line break and say what they are.
    void codeBytes()
    {
        // The request is written out by hand and the answer compared as bytes, so an added line
        // break or a different content type fails here even if the application's reader would
        // overlook it.
        const RawAnswer answer = m_fixture->raw("POST", u"trevanda/login.php"_s, "email=who%40acme.test&password=x");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray("500"));
        QCOMPARE(answer.contentType, QByteArray("text/plain; charset=utf-8"));
        const RawAnswer list = m_fixture->raw("POST", u"trevanda/fetch_shops.php"_s, "shop=999999",
                                              "application/x-www-form-urlencoded", m_fixture->api->token());
        // "404" as a body means an empty list. The two lines below are real HTTP 404 statuses, for
        // a wrong method on a known path and for an unknown path.
        QCOMPARE(list.body, QByteArray("404"));
        QCOMPARE(m_fixture->raw("GET", u"trevanda/login.php"_s, QByteArray()).status, 404);
        QCOMPARE(m_fixture->raw("POST", u"trevanda/nothing.php"_s, QByteArray()).status, 404);
    }

    // The counts describe the shared server after codeAnswers and archivedSignIn, not after
    // initTestCase. The type column names the reader that lists() picks, because a data row cannot
    // carry a template argument.
    void lists_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        const auto row = [](const char* name, const Request& request, const QString& type, QStringView key, int count) {
            QTest::newRow(name) << request << type << key.toString() << count;
        };
        using namespace endpoints;
        // A still has two services, since its creations were refused and one service was renamed.
        // B has "Massage" and the "Cut" that codeAnswers added.
        row("services", fetchServices(m_shopA), u"Service"_s, keys::services, 2);
        row("services of another shop", fetchServices(m_shopB), u"Service"_s, keys::services, 2);
        row("services of no shop", fetchServices(u"999999"_s), u"Service"_s, keys::services, -1);
        // The text matches part of a name without regard to case: "wash" finds "Wash & Dry".
        row("service search", searchService(u"wash"_s, m_shopA), u"Service"_s, keys::search, 1);
        // The text has to be looked for as it stands. If its quote ended the string inside a
        // query, the condition would be true for every row and services would come back in place
        // of the empty answer.
        row("service search, SQL in the text", searchService(u"' OR '1'='1"_s, m_shopA), u"Service"_s, keys::search,
            -1);
        row("service search, another shop's name", searchService(u"massage"_s, m_shopA), u"Service"_s, keys::search,
            -1);
        row("agents", fetchAgents(m_shopA), u"Agent"_s, keys::agents, 3);
        row("agents of another shop", fetchAgents(m_shopB), u"Agent"_s, keys::agents, 1);
        row("agent search", searchAgents(m_shopA, u"jAN"_s), u"AgentMatch"_s, keys::search, 1);
        // An empty text finds all three agents of the shop, so the search can also fill a list
        // before anything is typed.
        row("agent search, empty text", searchAgents(m_shopA, u""_s), u"AgentMatch"_s, keys::search, 3);
        row("agent search, another shop's agent", searchAgents(m_shopA, u"Ben"_s), u"AgentMatch"_s, keys::search, -1);
        // The three are the owner, the desk user and the Admin added in codeAnswers. The store
        // count below is 2 because "Annex" was deleted.
        row("staff", fetchStaffs(m_shopA), u"StaffUser"_s, keys::users, 3);
        row("stores", fetchShops(m_shopA), u"Store"_s, keys::shops, 2);
        // A shop id that is not a number is treated as a shop without records, not as an error.
        row("stores of no shop", fetchShops(u"abc"_s), u"Store"_s, keys::shops, -1);
        // B has received a payment of 5000, but nobody has confirmed it, so it must not be listed
        // yet.
        row("verified payments, none yet", fetchVerified(m_shopB), u"Payment"_s, keys::payments, -1);
        row("orders, none yet", fetchOrdersDesktop(m_shopB), u"Order"_s, keys::orders, -1);
        row("queue, none today", fetchAgentQueue(m_shopB), u"QueueLine"_s, keys::queue, -1);
        row("analysis, none today", summary(m_shopB), u"SalesGroup"_s, keys::analysis, -1);
        row("clients, none yet", fetchClients(m_shopB), u"Client"_s, keys::clients, -1);
        row("cash sales, none that day", salesOverview(QDate(2024, 6, 11), m_shopB), u"CashSale"_s, keys::overview, -1);
    }

    void lists()
    {
        QFETCH(Request, request);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(int, count);
        const Answer answer = call(request);
        QCOMPARE(answer.status, 200);
        // Each entry is readCount for one model. Services and agent matches both arrive under
        // keys::search, so the key cannot decide which reader applies; the type column does.
        const QHash<QString, std::function<int(const Answer&, QStringView)>> readers{
            {u"Service"_s, readCount<Service>},       {u"Agent"_s, readCount<Agent>},
            {u"AgentMatch"_s, readCount<AgentMatch>}, {u"StaffUser"_s, readCount<StaffUser>},
            {u"Store"_s, readCount<Store>},           {u"Payment"_s, readCount<Payment>},
            {u"Order"_s, readCount<Order>},           {u"QueueLine"_s, readCount<QueueLine>},
            {u"SalesGroup"_s, readCount<SalesGroup>}, {u"Client"_s, readCount<Client>},
            {u"CashSale"_s, readCount<CashSale>},
        };
        // Without this check a misspelled type would give an empty std::function from value(), and
        // calling that throws.
        QVERIFY(readers.contains(type));
        QCOMPARE(readers.value(type)(answer, key), count);
        if (count == -1)
            QCOMPARE(answer.body, u"404"_s);
    }

    // lists has checked how many records there are; this looks at their content after codeAnswers.
    // Numbers such as price and duration come back as text without decimals: 800 was sent and
    // "800" is read.
    void listFields()
    {
        const auto services = records<Service>(endpoints::fetchServices(m_shopA), endpoints::keys::services);
        const auto cut = named(services, u"Cut"_s);
        QVERIFY(cut);
        QCOMPARE(cut->amount, u"800"_s);
        QCOMPARE(cut->hours, u"0"_s);
        QCOMPARE(cut->minutes, u"45"_s);
        QCOMPARE(cut->commision, u"10"_s);
        QCOMPARE(cut->shop, m_shopA);
        QCOMPARE(cut->isChecked, false);
        // The picture is given as a full address under the server's own base, which photos() then
        // fetches directly.
        QVERIFY(cut->image->startsWith(m_fixture->server->baseUrl().toString() + u"photos/"_s));

        const auto agents = records<Agent>(endpoints::fetchAgents(m_shopA), endpoints::keys::agents);
        const auto tom = named(agents, u"Tom Otieno"_s);
        QVERIFY(tom);
        // Both jobs come from the update_user_service row. "Cut" is first, with its price of 800.
        QCOMPARE(tom->jobs.size(), 2);
        QCOMPARE(tom->jobs[0].price, u"800"_s);
        const auto mary = named(agents, u"Mary Wanjiku"_s);
        QVERIFY(mary);
        QVERIFY(mary->jobs.isEmpty());
        QCOMPARE(agents[0]->n, 1);

        const auto staff = records<StaffUser>(endpoints::fetchStaffs(m_shopA), endpoints::keys::users);
        QCOMPARE(named(staff, u"Eve"_s)->type, u"Admin"_s);
        // The owner who registered has no name of their own: the company's stands in.
        QCOMPARE(named(staff, u"Acme Salon"_s)->type, u"SuperAdmin"_s);

        const auto stores = records<Store>(endpoints::fetchShops(m_shopA), endpoints::keys::shops);
        QCOMPARE(stores.size(), 2);
        // The first store, made at registration: named as the company, where it said it is.
        QCOMPARE(stores[0]->name, u"Acme Salon"_s);
        QCOMPARE(stores[0]->location, u"Kilimani"_s);
        QCOMPARE(stores[0]->lat, u"-1.2906"_s);
        QCOMPARE(stores[0]->lng, u"36.7829"_s);
        QCOMPARE(stores[1]->name, u"Main"_s);
        QCOMPARE(stores[1]->location, u"Karen"_s);
        QCOMPARE(stores[1]->lat, u"-1.3"_s);
    }

    void photos()
    {
        // The two pictures differ in color so that their bytes differ. Otherwise the test could
        // not tell a replaced picture from one left alone.
        const QByteArray first = pngBytes(16, Qt::red);
        QCOMPARE(call(endpoints::createServices(u"Nails"_s, m_shopA, 0, 40, 600, base64(first), u"12.5"_s)).body,
                 u"201"_s);
        auto nails = named(records<Service>(endpoints::fetchServices(m_shopA), endpoints::keys::services), u"Nails"_s);
        QVERIFY(nails);
        // A commission with a fraction keeps it, whereas a whole one reads "10" in listFields.
        QCOMPARE(nails->commision, u"12.5"_s);
        const QString firstUrl = nails->image.value_or(QString());
        RawAnswer photo = m_fixture->raw("GET", firstUrl, QByteArray());
        QCOMPARE(photo.status, 200);
        QCOMPARE(photo.contentType, QByteArray("image/png"));
        QCOMPARE(photo.body, first);

        const QByteArray second = pngBytes(16, Qt::blue);
        QCOMPARE(call(endpoints::updateImage(nails->id, base64(second))).body, u"201"_s);
        nails = named(records<Service>(endpoints::fetchServices(m_shopA), endpoints::keys::services), u"Nails"_s);
        // A new picture gets a new address and the old one stops working, so the list has to be
        // fetched again after updateImage; the address held before leads to a 404.
        QVERIFY(nails->image != firstUrl);
        QCOMPARE(m_fixture->raw("GET", firstUrl, QByteArray()).status, 404);
        QCOMPARE(m_fixture->raw("GET", *nails->image, QByteArray()).body, second);

        // A real picture over the cap: noise does not compress.
        QImage noise(400, 400, QImage::Format_RGB32);
        // The fixed seed gives the same pixels on each run, so the size of the file does not vary
        // from one run to the next.
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate());
        // QBuffer writes straight into the byte array, so the PNG is complete in it once save()
        // returns.
        QByteArray big;
        QBuffer buffer(&big);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        // At three bytes a pixel, 400 x 400 makes 480,000 bytes, well above the 262,144 compared
        // here. The check makes sure the refusals below are about size and not about a picture
        // that came out smaller than intended.
        QVERIFY(big.size() > qsizetype{256} * 1024);
        const Answer tooBig = call(endpoints::createServices(u"Huge"_s, m_shopA, 0, 40, 600, base64(big), u"10"_s));
        // As with other bad input, creating answers with HTTP status 500, while the change below
        // is checked by its code. The picture "Nails" already has must stay in place.
        QCOMPARE(tooBig.status, 500);
        QCOMPARE(call(endpoints::updateImage(nails->id, base64(big))).body, u"500"_s);
        // Neither a path that leads out of photos/ nor a name that no stored picture has may be
        // served.
        QCOMPARE(m_fixture->raw("GET", u"photos/../server.sqlite"_s, QByteArray()).status, 404);
        QCOMPARE(m_fixture->raw("GET", u"photos/0123456789abcdef0123456789abcdef.png"_s, QByteArray()).status, 404);

        // Deleting the service must take its picture along. It also returns shop A to the two
        // services that orders() works with.
        QCOMPARE(call(endpoints::deleteService(m_shopA, nails->id)).body, u"201"_s);
        QCOMPARE(m_fixture->raw("GET", *nails->image, QByteArray()).status, 404);
    }

    // Follows orders from being placed through the order list, approval, queue, analysis, sales,
    // cash sales and clients. Two orders are accepted: a paid one with two cuts and a wash, and a
    // redo. Every later number comes from these two.
    void orders()
    {
        using namespace endpoints;
        // The cart needs the services as they are now, under the new name "Wash & Dry". "Massage"
        // can come from the snapshot, as it has to be refused anyway.
        const auto services = records<Service>(fetchServices(m_shopA), keys::services);
        const auto cut = named(services, u"Cut"_s);
        const auto wash = named(services, u"Wash & Dry"_s);
        const auto massage = named(m_servicesB, u"Massage"_s);
        QVERIFY(cut && wash && massage);
        const QString jane = agentId(m_agentsA, u"Jane Doe"_s);
        const QString tom = agentId(m_agentsA, u"Tom Otieno"_s);
        const QString ben = agentId(m_agentsB, u"Ben Kiprop"_s);
        // Every order sends the same client and an amount of 2000; time, agent, cart, store and
        // mode vary. The mode is sent with the prefix "PaymentMethod.".
        const auto order = [&](const QString& time, const QString& agent, const Records<Service>& cart,
                               const QString& store, const QString& mode) {
            return call(completeOrder(m_shopA, time, u"Jane Doe"_s, u"+254722333444"_s, cart, agent, store, 2000,
                                      u"PaymentMethod."_s + mode))
                .body;
        };
        // Sending exactly the same order a second time gives "403" and must not create another
        // one. Each of the refused orders that follow differs from a good one in a single point:
        // agent, service, store, time, mode or cart.
        QCOMPARE(order(u"09:05 AM"_s, jane, {cut, cut, wash}, u"Main"_s, u"After"_s), u"201"_s);
        QCOMPARE(order(u"09:05 AM"_s, jane, {cut, cut, wash}, u"Main"_s, u"After"_s), u"403"_s);
        QCOMPARE(order(u"09:30 AM"_s, ben, {cut}, u"Main"_s, u"After"_s), u"500"_s);
        QCOMPARE(order(u"09:30 AM"_s, jane, {massage}, u"Main"_s, u"After"_s), u"500"_s);
        QCOMPARE(order(u"09:30 AM"_s, jane, {cut}, u"Nowhere"_s, u"After"_s), u"500"_s);
        QCOMPARE(order(u"25:00 AM"_s, jane, {cut}, u"Main"_s, u"After"_s), u"500"_s);
        QCOMPARE(order(u"09:30 AM"_s, jane, {cut}, u"Main"_s, u"Later"_s), u"500"_s);
        QCOMPARE(order(u"09:30 AM"_s, jane, {}, u"Main"_s, u"After"_s), u"500"_s);
        // The agent is archived just long enough to show that an archived agent gets no orders.
        // After being restored, the same agent takes the redo below.
        QCOMPARE(call(updateArchive(m_shopA, tom, true)).body, u"201"_s);
        QCOMPARE(order(u"09:30 AM"_s, tom, {cut}, u"Main"_s, u"After"_s), u"500"_s);
        QCOMPARE(call(updateArchive(m_shopA, tom, false)).body, u"201"_s);
        QCOMPARE(order(u"10:15 AM"_s, tom, {cut}, u"Main"_s, u"Redo"_s), u"201"_s);

        const auto orders = records<Order>(fetchOrdersDesktop(m_shopA), keys::orders);
        // None of the refused orders was stored. The redo comes first, being both the later entry
        // and the later appointment.
        QCOMPARE(orders.size(), 2);
        const auto redo = orders[0];
        const auto after = orders[1];
        QCOMPARE(redo->mode, u"Redo"_s);
        QCOMPARE(redo->approve, 0);
        // A redo charges nothing, whatever its services cost.
        QCOMPARE(redo->amount, u"0"_s);
        QCOMPARE(after->mode, u"After"_s);
        QCOMPARE(after->amount, u"2000"_s);
        // The duration is added up over the cart: 45 + 45 + 30 = 120 minutes.
        QCOMPARE(after->time, 120);
        QCOMPARE(after->store, u"Main"_s);
        QCOMPARE(after->phone, u"+254722333444"_s);
        QCOMPARE(after->status, u"In Service"_s);
        // Equal services are merged into one line with a count, so three cart entries give two
        // jobs. "Cut" has 2 items at 2 x 800 = 1600 and 10 percent of that, 160; "Wash & Dry" has
        // 400 and 5 percent, 20.
        QCOMPARE(after->jobs.size(), 2);
        QCOMPARE(after->jobs[0].name, u"Cut"_s);
        QCOMPARE(after->jobs[0].items, 2);
        QCOMPARE(after->jobs[0].price, 1600);
        QCOMPARE(after->jobs[0].commission, 160.0);
        QCOMPARE(after->jobs[1].price, 400);
        QCOMPARE(after->jobs[1].commission, 20.0);

        // Three refusals with "500": the order is not a redo, the shop is the wrong one, and the
        // order number does not belong to the id.
        QCOMPARE(call(updateRedo(m_shopA, after->id, after->order)).body, u"500"_s);
        QCOMPARE(call(updateRedo(m_shopB, redo->id, redo->order)).body, u"500"_s);
        QCOMPARE(call(updateRedo(m_shopA, redo->id, u"ORD00000"_s)).body, u"500"_s);
        // Whoever recorded a redo does not approve it; someone else of the shop does.
        QCOMPARE(call(updateRedo(m_shopA, redo->id, redo->order)).body, u"403"_s);
        QCOMPARE(records<Order>(fetchOrdersDesktop(m_shopA), keys::orders)[0]->approve, 0);
        // This is the desk user's first sign-in, with the invitation code from initTestCase, and
        // it sets the password. The attempts in codeAnswers came without the code and must not
        // have claimed the account.
        const QString deskToken =
            ServerFixture::tokenOf(m_fixture->callAsIs(login(u"desk@acme.test"_s, u"desk-chosen-pass"_s, m_deskCodeA)));
        QVERIFY(!deskToken.isEmpty());
        const QString ownerToken = m_fixture->api->token();
        m_fixture->api->setToken(deskToken);
        const Answer approvedByDesk = m_fixture->callAsIs(updateRedo(m_shopA, redo->id, redo->order));
        // The owner's token goes back before the answer is compared. A failed QCOMPARE returns at
        // once, and the desk user's token would then stay in place for the tests that follow.
        m_fixture->api->setToken(ownerToken);
        QCOMPARE(approvedByDesk.body, u"201"_s);
        QCOMPARE(records<Order>(fetchOrdersDesktop(m_shopA), keys::orders)[0]->approve, 1);

        const auto queue = records<QueueLine>(fetchAgentQueue(m_shopA), keys::queue);
        // The queue lists all three agents of the shop, also the one without orders.
        QCOMPARE(queue.size(), 3);
        const auto janeLine = named(queue, u"Jane Doe"_s);
        QVERIFY(janeLine);
        QCOMPARE(janeLine->status, u"Busy"_s);
        QCOMPARE(janeLine->orders.size(), 1);
        const queue_line::Order& queued = janeLine->orders[0];
        // The queue gives the order's id as a number, the order list as text, so one is converted
        // for the comparison.
        QCOMPARE(QString::number(queued.id.value_or(0)), after->id.value_or(QString()));
        QCOMPARE(queued.shop, m_shopA.toLongLong());
        // The commission is that of the whole order, 160 + 20. The end time is the start plus the
        // duration: 09:05 AM and 120 minutes give 11:05 AM.
        QCOMPARE(queued.commission, 180.0);
        QCOMPARE(queued.time, 120);
        QCOMPARE(queued.start, u"09:05 AM"_s);
        QCOMPARE(queued.end, u"11:05 AM"_s);
        QCOMPARE(queued.given, false);
        QCOMPARE(named(queue, u"Mary Wanjiku"_s)->orders.size(), 0);
        const auto tomLine = named(queue, u"Tom Otieno"_s);
        QVERIFY(tomLine);
        QCOMPARE(tomLine->orders.size(), 1);
        QCOMPARE(tomLine->orders[0].amount, u"0"_s);
        QCOMPARE(tomLine->orders[0].sales, u"0"_s);

        // A redo brings no money and owes no commission.
        const auto analysis = records<SalesGroup>(summary(m_shopA), keys::analysis);
        // One group is left: the agent who did nothing but the redo does not appear, although the
        // queue shows that order.
        QCOMPARE(analysis.size(), 1);
        QCOMPARE(analysis[0]->name, u"Jane Doe"_s);
        QCOMPARE(analysis[0]->summary[0].commission, 180.0);
        const auto sales = readRecord<SalesData>(call(fetchSales(m_shopA)), salesDataFromJson);
        QCOMPARE(sales.kind, RecordAnswer<SalesData>::Kind::Record);
        QCOMPARE(sales.record->today, 2000);
        QCOMPARE(sales.record->total, 2000);
        // A shop without sales still gets a record with zeros. An unknown shop gets "404" in the
        // next line.
        QCOMPARE(readRecord<SalesData>(call(fetchSales(m_shopB)), salesDataFromJson).record->total, 0);
        QCOMPARE(call(fetchSales(u"999999"_s)).body, u"404"_s);

        // The orders placed above must be listed under 11 June 2024 and not under the day before.
        // That day was not among the values given to completeOrder, so the test depends on the
        // server taking it as its current date.
        const auto cash = records<CashSale>(salesOverview(QDate(2024, 6, 11), m_shopA), keys::overview);
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash[0]->name, u"Jane Doe"_s);
        QCOMPARE(cash[0]->cart_summary.size(), 2);
        QCOMPARE(call(salesOverview(QDate(2024, 6, 10), m_shopA)).body, u"404"_s);
        // The same day written as 2024-06-11 is refused, so the way salesOverview writes the date
        // is part of the contract.
        QCOMPARE(
            call(form(u"android/sales_overview.php"_s, {field(u"today"_s, u"2024-06-11"_s), field(u"shop"_s, m_shopA)}))
                .body,
            u"500"_s);

        const auto clients = records<Client>(fetchClients(m_shopA), keys::clients);
        // Both orders carry the same phone number and make one client, shown with the later order:
        // the redo, at 10:15 AM, with an amount of 0.
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients[0]->phone, u"+254722333444"_s);
        QCOMPARE(clients[0]->order, redo->order);
        QCOMPARE(clients[0]->amount, u"0"_s);
        QCOMPARE(clients[0]->time, u"10:15 AM"_s);
    }

    // Uses the payments sent in initTestCase. swalletCodes asks whether a code covers an amount,
    // stopit confirms the code, verifyPayment confirms it in the name of a user, and fetchVerified
    // lists what has been confirmed. This test expects exactly two verified payments for A, so it
    // has to run before providerPayments adds more.
    void payments()
    {
        using namespace endpoints;
        const QString owner = m_ownerA.id.value_or(QString());
        // A payment of 1000 covers 1000 and 999.5 but not 1000.5, which gives "202". Asking does
        // not use the code up, and its letters may be typed in lower case.
        QCOMPARE(call(swalletCodes(u"QAA1111111"_s, m_shopA, 1000)).body, u"201"_s);
        QCOMPARE(call(swalletCodes(u"qaa1111111"_s, m_shopA, 999.5)).body, u"201"_s);
        QCOMPARE(call(swalletCodes(u"QAA1111111"_s, m_shopA, 1000.5)).body, u"202"_s);
        // Confirming works once and gives "402" the second time. After that swalletCodes answers
        // "403" for the code, even for an amount it would cover.
        QCOMPARE(call(stopit(u"QAA1111111"_s, m_shopA)).body, u"201"_s);
        QCOMPARE(call(stopit(u"QAA1111111"_s, m_shopA)).body, u"402"_s);
        QCOMPARE(call(swalletCodes(u"QAA1111111"_s, m_shopA, 1000)).body, u"403"_s);

        // The provider repeats itself: a known TransID is acknowledged and changes nothing.
        const RawAnswer repeat = c2b(payment(u"QAA2222222"_s, u"9000.00"_s, m_shopA));
        QCOMPARE(repeat.status, 200);
        // toInt(-1) makes a missing or non-numeric ResultCode come out as -1, so it cannot pass
        // for the 0 that means accepted.
        QCOMPARE(QJsonDocument::fromJson(repeat.body).object().value(u"ResultCode"_s).toInt(-1), 0);
        // The repeat claimed 9000, but the code still covers 300 and not 301, so the first amount
        // was kept.
        QCOMPARE(call(swalletCodes(u"QAA2222222"_s, m_shopA, 300)).body, u"201"_s);
        QCOMPARE(call(swalletCodes(u"QAA2222222"_s, m_shopA, 301)).body, u"202"_s);

        // The user has to belong to the shop: B's owner is refused for A's payment. For the right
        // user the call can be repeated and gives "201" again, unlike stopit.
        QCOMPARE(call(verifyPayment(m_shopA, u"QAA4444444"_s, m_ownerB.id)).body, u"500"_s);
        QCOMPARE(call(verifyPayment(m_shopA, u"QAA4444444"_s, owner)).body, u"201"_s);
        QCOMPARE(call(verifyPayment(m_shopA, u"QAA4444444"_s, owner)).body, u"201"_s);
        // A code confirmed in the payment sheet and linked to no order yet pays the order.
        QCOMPARE(call(verifyPayment(m_shopA, u"QAA1111111"_s, owner)).body, u"201"_s);

        const auto verified = records<Payment>(fetchVerified(m_shopA), keys::payments);
        // The payment verified twice is listed once, and the one of 300 is absent because it was
        // looked up but not confirmed.
        QCOMPARE(verified.size(), 2);
        QStringList codes;
        for (const auto& payment : verified) {
            QCOMPARE(payment->shop, m_shopA);
            QCOMPARE(payment->details.size(), 1);
            codes << payment->details[0].TransID.value_or(QString());
        }
        // The test does not lay down an order for the list, so the codes are sorted and the
        // amounts added up: 1000 + 1200 = 2200.
        codes.sort();
        QCOMPARE(codes, (QStringList{u"QAA1111111"_s, u"QAA4444444"_s}));
        QCOMPARE(verified[0]->details[0].amount.value_or(0) + verified[1]->details[0].amount.value_or(0), 2200);
        QCOMPARE(call(fetchVerified(m_shopB)).body, u"404"_s);

        // The provider does not send a confirmation again: one that cannot be read is acknowledged
        // (and kept for the operator), never refused.
        for (const QByteArray& body : {QByteArray("{not json"), QByteArray("[]"), QByteArray("{\"TransID\":\"X\"}"),
                                       QByteArray("{\"TransID\":\"QCC5555555\",\"TransAmount\":\"-5\","
                                                  "\"TransTime\":\"20240611101500\"}")}) {
            // The four bodies are broken JSON, an array in place of an object, a payment without
            // an amount and one with a negative amount.
            const RawAnswer kept = m_fixture->raw(
                "POST", u"pellarund/c2b_confirmation.php?token="_s + fixtureCallbackToken, body, "application/json");
            QCOMPARE(kept.status, 200);
            QCOMPARE(QJsonDocument::fromJson(kept.body).object().value(u"ResultCode"_s).toInt(-1), 0);
        }
        // Being acknowledged does not make it a payment: the code with the negative amount must
        // stay unknown to the shop.
        QCOMPARE(call(swalletCodes(u"QCC5555555"_s, m_shopA, 1)).body, u"500"_s);
    }

    // Payments as the provider sends them from a till and from a paybill: the till in
    // "BusinessShortCode", an empty "BillRefNumber" at a till, a masked or hashed "MSISDN", the
    // amount with or without decimals and optional fields present but empty.
    void providerPayments_data()
    {
        // Each row has its own code, since a repeated TransID would be acknowledged and ignored.
        // "A" and "B" in billRef stand for the shop ids, which providerPayments puts in; any other
        // text is sent as it is.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shortCode");
        QTest::addColumn<QString>("billRef");
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QString>("amount");
        // "A", "B" or "" for a payment that reaches no shop.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("payer");
        const QString hashed = u"f3b5c7a1e2d4968b0a1c3e5f7092b4d6e8fa1c3e5b7d9f0a2c4e6081a3c5e7f9"_s;
        QTest::newRow("till, hashed payer")
            << u"QTL1000001"_s << u"5123456"_s << u""_s << hashed << u"1000"_s << u"A"_s << u"WANJIKU"_s;
        QTest::newRow("till, masked payer, account typed anyway")
            << u"QTL1000002"_s << u"5123456"_s << u"2"_s << u"2547 ***** 126"_s << u"1000.00"_s << u"A"_s
            << u"WANJIKU"_s;
        QTest::newRow("shared paybill, account names B")
            << u"QTL1000003"_s << u"174379"_s << u"B"_s << hashed << u"750.00"_s << u"B"_s << u"WANJIKU"_s;
        // Both companies share this short code, so without an account there is nothing to pick a
        // shop by. The next row is the reverse: the account names A, but the short code is
        // registered for nobody, and that must not be enough.
        QTest::newRow("shared paybill, no account")
            << u"QTL1000004"_s << u"174379"_s << u""_s << hashed << u"750"_s << u""_s << u"WANJIKU"_s;
        QTest::newRow("unknown till, account names A")
            << u"QTL1000005"_s << u"7654321"_s << u"A"_s << hashed << u"750"_s << u""_s << u"WANJIKU"_s;
        QTest::newRow("till, no payer's name")
            << u"QTL1000006"_s << u"5123456"_s << u""_s << hashed << u"900"_s << u"A"_s << u""_s;
    }

    void providerPayments()
    {
        using namespace endpoints;
        QFETCH(QString, code);
        QFETCH(QString, shortCode);
        QFETCH(QString, billRef);
        QFETCH(QString, msisdn);
        QFETCH(QString, amount);
        QFETCH(QString, owner);
        QFETCH(QString, payer);
        // Any letter but "A" yields shop B, so the line below asks for "A" or "B" first and leaves
        // a typed reference such as "2" alone.
        const auto shopNamed = [this](const QString& letter) { return letter == u"A" ? m_shopA : m_shopB; };
        const QString reference = billRef == u"A" || billRef == u"B" ? shopNamed(billRef) : billRef;
        const QJsonObject confirmation{{u"TransactionType"_s, u"Buy Goods"_s},
                                       {u"TransID"_s, code},
                                       {u"TransTime"_s, u"20240611101500"_s},
                                       {u"TransAmount"_s, amount},
                                       {u"BusinessShortCode"_s, shortCode},
                                       {u"BillRefNumber"_s, reference},
                                       {u"InvoiceNumber"_s, u""_s},
                                       {u"OrgAccountBalance"_s, u""_s},
                                       {u"ThirdPartyTransID"_s, u""_s},
                                       {u"MSISDN"_s, msisdn},
                                       {u"FirstName"_s, payer},
                                       {u"MiddleName"_s, u""_s},
                                       {u"LastName"_s, u""_s}};
        const RawAnswer answer = c2b(confirmation);
        QCOMPARE(answer.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value(u"ResultCode"_s).toInt(-1), 0);

        // Both shops ask for the code, and the owner alone may see it. With an empty owner neither
        // letter matches, so both have to get "500" although the provider was told that all is
        // well.
        const double paid = amount.toDouble();
        for (const QString& letter : {u"A"_s, u"B"_s})
            QCOMPARE(call(swalletCodes(code, shopNamed(letter), paid)).body, letter == owner ? u"201"_s : u"500"_s);
        // A payment without a shop has no one who could confirm it, so the rest does not apply.
        if (owner.isEmpty())
            return;
        QCOMPARE(call(stopit(code, shopNamed(owner))).body, u"201"_s);
        const auto verified = records<Payment>(fetchVerified(shopNamed(owner)), keys::payments);
        // The list already holds payments from earlier rows and tests, so this one is found by its
        // code. value(0) gives an empty entry where details is empty, and the search goes on.
        const auto found = std::find_if(verified.begin(), verified.end(), [&code](const auto& payment) {
            return payment->details.value(0).TransID == code;
        });
        QVERIFY(found != verified.end());
        // Phone and name come back as the provider sent them, masked, hashed or empty, and the
        // empty middle and last names add no spaces. "1000" and "1000.00" both read as 1000.
        QCOMPARE((*found)->details[0].phone, msisdn);
        QCOMPARE((*found)->details[0].name, payer);
        QCOMPARE((*found)->details[0].amount, qint64(paid));
    }

    // A callback is refused unless it carries the configured token, or the operator chose to
    // accept callbacks without one; a refused payment is never recorded.
    void callbackGuard_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("acceptUnauthenticated");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no token configured") << u""_s << false << u""_s << false;
        QTest::newRow("no token configured, one given") << u""_s << false << u"anything"_s << false;
        QTest::newRow("token missing") << u"s3cret"_s << false << u""_s << false;
        QTest::newRow("token wrong") << u"s3cret"_s << false << u"wrong"_s << false;
        QTest::newRow("token given") << u"s3cret"_s << false << u"s3cret"_s << true;
        // Accepting callbacks without a token applies where none is configured. Once there is one,
        // a wrong token is refused even with that option on.
        QTest::newRow("token wrong, open bench") << u"s3cret"_s << true << u"wrong"_s << false;
        QTest::newRow("open bench") << u""_s << true << u""_s << true;
    }

    void callbackGuard()
    {
        using namespace endpoints;
        QFETCH(QString, token);
        QFETCH(bool, acceptUnauthenticated);
        QFETCH(QString, given);
        QFETCH(bool, accepted);
        // Each row gets a server of its own, since the token is a server option. It also lets
        // every row register the same company and use the same payment code.
        ServerFixture guarded(
            [&](ServerOptions& options) {
                options.c2bToken = token;
                options.acceptUnauthenticatedCallbacks = acceptUnauthenticated;
            },
            true);
        const auto owner = readRecord<User>(guarded.call(createShop(u"Till Co"_s, u"t@till.test"_s, u"+254700000050"_s,
                                                                    u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                                            userFromJson);
        QVERIFY(owner.record);
        const QString shop = owner.record->shop.value_or(QString());
        QVERIFY(addShortCode(guarded.server->context(), u"5123456"_s, shop.toLongLong()));
        QJsonObject confirmation = payment(u"QDD6666666"_s, u"100"_s, u""_s);
        confirmation.insert(u"BusinessShortCode"_s, u"5123456"_s);
        // An empty value means that the parameter is left out altogether, not that an empty token
        // is sent.
        const QString query = given.isEmpty() ? QString() : u"?token="_s + given;
        const RawAnswer answer = guarded.raw("POST", u"pellarund/c2b_confirmation.php"_s + query,
                                             QJsonDocument(confirmation).toJson(), "application/json");
        QCOMPARE(answer.status, accepted ? 200 : 403);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value(u"ResultCode"_s).toInt(-1), accepted ? 0 : 1);
        // The refusal has to show in the data as well as in the answer: the code is unknown to
        // swalletCodes and stopit, and the verified list stays empty. An accepted payment passes
        // through all three.
        QCOMPARE(guarded.call(swalletCodes(u"QDD6666666"_s, shop, 100)).body, accepted ? u"201"_s : u"500"_s);
        QCOMPARE(guarded.call(stopit(u"QDD6666666"_s, shop)).body, accepted ? u"201"_s : u"405"_s);
        const Answer verified = guarded.call(fetchVerified(shop));
        QCOMPARE(verified.body.contains(u"QDD6666666"_s), accepted);
        if (!accepted)
            QCOMPARE(verified.body, u"404"_s);
    }

    void placesKey()
    {
        ServerFixture keyed([](ServerOptions& options) { options.placesKey = u"places-key"_s; }, true);
        // A copy of the settings is changed, so one server is asked with a wrong key and then with
        // the right one, and the key is the sole difference between the two answers.
        AppSettings settings = keyed.settings;
        settings.placesApiKey = u"wrong"_s;
        QJsonObject denied =
            QJsonDocument::fromJson(keyed.get(endpoints::placesAutocomplete(settings, u"karen"_s)).body.toUtf8())
                .object();
        QCOMPARE(denied.value(u"status"_s).toString(), u"REQUEST_DENIED"_s);
        settings.placesApiKey = u"places-key"_s;
        const QJsonObject allowed =
            QJsonDocument::fromJson(keyed.get(endpoints::placesAutocomplete(settings, u"karen"_s)).body.toUtf8())
                .object();
        QCOMPARE(allowed.value(u"status"_s).toString(), u"OK"_s);
    }

    void places_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("secondary");
        QTest::newRow("prefix") << u"kasa"_s << u"Kasarani"_s << u"Nairobi, Kenya"_s;
        // The part after the comma is the place looked for, and the area before it must not win:
        // Kasarani has to come ahead of Nairobi.
        QTest::newRow("area, then place") << u"Nairobi, Kasarani"_s << u"Kasarani"_s << u"Nairobi, Kenya"_s;
        QTest::newRow("town") << u"Nakuru"_s << u"Nakuru"_s << u"Nakuru County, Kenya"_s;
        QTest::newRow("capital letters and spaces") << u"  UPPER hill "_s << u"Upper Hill"_s << u"Nairobi, Kenya"_s;
        QTest::newRow("nothing matches") << u"zzzzq"_s << QString() << QString();
        QTest::newRow("empty") << u""_s << QString() << QString();
    }

    void places()
    {
        QFETCH(QString, input);
        QFETCH(QString, first);
        QFETCH(QString, secondary);
        const Answer answer = m_fixture->get(endpoints::placesAutocomplete(m_fixture->settings, input));
        QCOMPARE(answer.status, 200);
        const QJsonObject body = QJsonDocument::fromJson(answer.body.toUtf8()).object();
        const QJsonArray predictions = body.value(u"predictions"_s).toArray();
        // Finding nothing is a normal answer with HTTP status 200, told by the status field. An
        // empty input counts as finding nothing, not as a request for the whole list.
        if (first.isEmpty()) {
            QCOMPARE(body.value(u"status"_s).toString(), u"ZERO_RESULTS"_s);
            QVERIFY(predictions.isEmpty());
            return;
        }
        QCOMPARE(body.value(u"status"_s).toString(), u"OK"_s);
        QVERIFY(predictions.size() <= 5);
        const QJsonObject formatting = predictions.first().toObject().value(u"structured_formatting"_s).toObject();
        QCOMPARE(formatting.value(u"main_text"_s).toString(), first);
        QCOMPARE(formatting.value(u"secondary_text"_s).toString(), secondary);

        // The id from the suggestion is passed on to the details request, as the two endpoints
        // have to agree on it.
        const QString placeId = predictions.first().toObject().value(u"place_id"_s).toString();
        const QJsonObject details =
            QJsonDocument::fromJson(m_fixture->get(endpoints::placeDetails(m_fixture->settings, placeId)).body.toUtf8())
                .object();
        QCOMPARE(details.value(u"status"_s).toString(), u"OK"_s);
        const QJsonObject location =
            details.value(u"result"_s).toObject().value(u"geometry"_s).toObject().value(u"location"_s).toObject();
        QVERIFY(location.value(u"lat"_s).isDouble());
        QVERIFY(qAbs(location.value(u"lat"_s).toDouble()) < 5);
        QVERIFY(location.value(u"lng"_s).toDouble() > 33 && location.value(u"lng"_s).toDouble() < 42);
    }

    void unknownPlace()
    {
        const QJsonObject details =
            QJsonDocument::fromJson(
                m_fixture->get(endpoints::placeDetails(m_fixture->settings, u"ke-atlantis"_s)).body.toUtf8())
                .object();
        QCOMPARE(details.value(u"status"_s).toString(), u"NOT_FOUND"_s);
    }

    void oversizedRequests_data()
    {
        // Each head must be refused on its own, without a body to wait for. The first announces
        // 999,999,999 bytes and sends none; the second gives no length; the third is 40,000
        // characters long and lacks the closing blank line; the last gives two lengths that
        // contradict each other.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("body over the cap")
            << QByteArray("POST /trevanda/login.php HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n")
            << QByteArray("HTTP/1.1 413");
        QTest::newRow("chunked body")
            << QByteArray("POST /trevanda/login.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
            << QByteArray("HTTP/1.1 411");
        QTest::newRow("head over the cap")
            << QByteArray("GET /" + QByteArray(40000, 'a') + " HTTP/1.1\r\n") << QByteArray("HTTP/1.1 431");
        QTest::newRow("two lengths") << QByteArray("POST /trevanda/login.php HTTP/1.1\r\nContent-Length: 3\r\n"
                                                   "Content-Length: 4\r\n\r\n")
                                     << QByteArray("HTTP/1.1 400");
    }

    void oversizedRequests()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, statusLine);
        // A bare socket is used because these requests are malformed or incomplete on purpose, and
        // an HTTP client would not send them in this form.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(head);
        QByteArray answer;
        // The bytes are read before the state is looked at, so an answer that arrives together
        // with the end of the connection is not lost. The wait ends with a complete answer head or
        // a closed connection.
        ServerFixture::wait([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        QVERIFY2(answer.startsWith(statusLine), answer.left(80).constData());
        // The server goes on serving.
        QCOMPARE(call(endpoints::login(u"who@acme.test"_s, u"x"_s)).body, u"500"_s);
    }

    void bodyWithinCapIsServed()
    {
        // The counterpart of the 413 row: a megabyte in a field that sign-in does not use. "500"
        // is the usual sign-in answer for an unknown account, so the body was read and handled and
        // not turned away for its size.
        const QByteArray padding = "&pad=" + QByteArray(qsizetype{1024} * 1024, 'x');
        const RawAnswer answer =
            m_fixture->raw("POST", u"trevanda/login.php"_s, "email=who%40acme.test&password=x" + padding);
        QCOMPARE(answer.body, QByteArray("500"));
    }
};

// This makes the main function with a QCoreApplication, which is enough for the sockets and for
// QImage, so the tests need no display.
QTEST_GUILESS_MAIN(ServerContract)
#include "tst_server_contract.moc"
