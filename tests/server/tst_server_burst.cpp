// A burst of malformed requests: random fields and values, SQL metacharacters, broken base64,
// bodies over the cap, garbage bytes and wrong methods, all naming one shop. The server must
// answer every one that fits the cap, keep serving, and leave the other shop exactly as it was.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "ledger.h"
#include "models/agent.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "models/user.h"
#include "server_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// The burst draws its target from here with equal odds, for good forms, garbage and wrong methods
// alike. A path whose handler finds a record by id alone also needs an entry in unscoped, because
// the general pool of values holds numbers that were not taken from shop A's records.
const QStringList postPaths{
    u"trevanda/login.php"_s,
    u"trevanda/create_shop.php"_s,
    u"trevanda/update_pass.php"_s,
    u"trevanda/fetch_services.php"_s,
    u"trevanda/search_service.php"_s,
    u"trevanda/delete_service.php"_s,
    u"trevanda/create_services.php"_s,
    u"trevanda/update_services.php"_s,
    u"trevanda/update.php"_s,
    u"trevanda/fetch_employees.php"_s,
    u"trevanda/search_employees.php"_s,
    u"trevanda/add_employee.php"_s,
    u"trevanda/update_user_service.php"_s,
    u"trevanda/update_archive.php"_s,
    u"trevanda/add_staff.php"_s,
    u"trevanda/fetch_staffs.php"_s,
    u"trevanda/update_user.php"_s,
    u"trevanda/fetch_shops.php"_s,
    u"trevanda/add_shop.php"_s,
    u"trevanda/update_shop.php"_s,
    u"trevanda/delete_store.php"_s,
    u"trevanda/complete_order.php"_s,
    u"pellarund/verify_payment.php"_s,
    u"pellarund/stopit.php"_s,
    u"pellarund/swallet_codes.php"_s,
    u"trevanda/android/fetch_orders_desktop.php"_s,
    u"trevanda/update_redo.php"_s,
    u"trevanda/android/fetch_agent_queue.php"_s,
    u"trevanda/android/fetch_sales.php"_s,
    u"trevanda/android/summary.php"_s,
    u"android/sales_overview.php"_s,
    u"pellarund/fetch_verified.php"_s,
    u"trevanda/fetch_clients.php"_s,
};

// Endpoints that name a record without its shop: they get only the attacking shop's own ids.
const QHash<QString, QString> unscoped{
    {u"trevanda/update_shop.php"_s, u"store"_s},
    {u"trevanda/delete_store.php"_s, u"store"_s},
    {u"trevanda/update.php"_s, u"service"_s},
    {u"trevanda/update_pass.php"_s, u"user"_s},
};

// Used for forms built from nothing. Names are drawn independently, so one form can hold the same
// field twice. The odd entries test parsing: "shop[]" and "SHOP" are near misses of a real field,
// and the empty name produces a pair that starts with the equals sign.
const QStringList fieldNames{
    u"shop"_s,      u"id"_s,    u"name"_s,     u"email"_s,      u"phone"_s,  u"password"_s, u"confirm"_s,
    u"json"_s,      u"image"_s, u"amount"_s,   u"commission"_s, u"hour"_s,   u"minutes"_s,  u"location"_s,
    u"lat"_s,       u"lng"_s,   u"latitude"_s, u"longitude"_s,  u"type"_s,   u"archive"_s,  u"code"_s,
    u"mpesa_rid"_s, u"agent"_s, u"time"_s,     u"store"_s,      u"mode"_s,   u"pay_mode"_s, u"search"_s,
    u"today"_s,     u"order"_s, u"service"_s,  u"x"_s,          u"shop[]"_s, u"SHOP"_s,     u""_s,
};

} // namespace

class ServerBurst : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase creates it, so no helper that sends a request may run earlier. The
    // same server lives through setup, burst and both snapshots, which is what lets damage show
    // up.
    std::unique_ptr<ServerFixture> m_fixture;
    // Emptiness has a meaning during setup: the first shop created goes here, and the second goes
    // to m_shopB because this one is already filled.
    QString m_shopA;
    QString m_shopB;
    // Shop A's record ids by kind: "user", "service", "agent" and "store". The keys must match the
    // values in unscoped, since a misspelt one gives an empty list and pick would then send "0".
    // Ids of shop B must not be added.
    QHash<QString, QStringList> m_idsA;
    // Image paths as the server reported them for shop B's services. The photos are fetched
    // themselves, because a file could be overwritten while the path in the service list stays the
    // same.
    QStringList m_photosB;

    Answer call(const Request& request) { return m_fixture->call(request); }

    // Everything shop B's pages can see, as the server sends it.
    QByteArray snapshotOfB()
    {
        using namespace endpoints;
        // The answers are joined in a fixed order, so two snapshots can be compared byte for byte.
        // Error answers are joined in as well, which means equal snapshots alone don't prove that
        // the pages worked; the test checks that separately.
        QByteArray all;
        for (const Request& request :
             {fetchServices(m_shopB), fetchAgents(m_shopB), fetchStaffs(m_shopB), fetchShops(m_shopB),
              fetchOrdersDesktop(m_shopB), fetchAgentQueue(m_shopB), summary(m_shopB), fetchSales(m_shopB),
              fetchClients(m_shopB), fetchVerified(m_shopB), salesOverview(testNow.date(), m_shopB),
              swalletCodes(u"QBB0000001"_s, m_shopB, 1)})
            all += call(request).body.toUtf8() + '\n';
        // Without the token, new at each sign-in.
        QJsonObject login =
            QJsonDocument::fromJson(call(endpoints::login(u"b@bravo.test"_s, u"secret-pass"_s)).body.toUtf8()).object();
        login.remove(u"token"_s);
        // QJsonObject keeps its keys sorted, so the compact text is stable between calls. A
        // refused sign-in whose body is not a JSON object would appear here as an empty object.
        all += QJsonDocument(login).toJson(QJsonDocument::Compact) + '\n';
        // Sixty-four hex digits are the first 32 bytes of each answer, enough to keep the snapshot
        // short and still show a photo whose opening bytes changed.
        for (const QString& photo : m_photosB)
            all += m_fixture->raw("GET", photo, QByteArray()).body.toHex().left(64) + '\n';
        return all;
    }

    QString pick(QRandomGenerator& random, const QStringList& values)
    {
        // An empty list must be caught before indexing, as it has no element to return. That path
        // draws nothing from the generator.
        return values.isEmpty() ? u"0"_s : values[random.bounded(int(values.size()))];
    }

    // Values that should bounce off: wrong kinds, SQL metacharacters, broken encodings. A "shop"
    // is only ever shop A or no shop at all, and a record named without its shop is one of A's.
    QString randomValue(QRandomGenerator& random, const QString& name, const QString& path)
    {
        // Here even a spoiled id stays a real one of shop A: for trevanda/update_shop.php it comes
        // from the "store" list. A stray number could match a record of shop B, and the request
        // names no shop that would rule it out. Other fields of these paths use the general pool.
        if (unscoped.contains(path) && name == u"id")
            return pick(random, m_idsA.value(unscoped.value(path)));
        // QBB0000001 is the code of the payment that setup books for shop B, so requests of shop A
        // also try to reach it. The long run of nines does not fit in 64 bits, and one entry
        // starts with a NUL character. Never add shop B's id.
        QStringList pool{u"-1"_s,
                         u"99999999999999999999"_s,
                         u"1e3"_s,
                         u"' OR '1'='1"_s,
                         u"1; DROP TABLE shops; --"_s,
                         u"\" OR \"\"=\""_s,
                         u"%00"_s,
                         u"\u540d\u524d \u00e9\u00e8"_s,
                         QString(QChar(0)) + u"null"_s,
                         u"@@@=="_s,
                         QString::fromLatin1(QByteArray("not an image").toBase64()),
                         u"[1,2"_s,
                         u"\"[1, 2]\""_s,
                         u"[{\"id\":\"1\"}]"_s,
                         u"{}"_s,
                         u"09:05 AM"_s,
                         u"PaymentMethod.After"_s,
                         u"Roles.SuperAdmin"_s,
                         u"1500.0"_s,
                         u"-0.0"_s,
                         u"NaN"_s,
                         u"inf"_s,
                         u"20240611"_s,
                         u"QBB0000001"_s,
                         u"a@acme.test"_s,
                         QString(5000, u'A'),
                         u""_s,
                         m_shopA};
        // Record ids and shop ids are separate numberings that may overlap. If a service of shop A
        // had the same number as shop B, sending it as "shop" would name the other shop, so that
        // field goes without them.
        if (name != u"shop") {
            for (const QStringList& ids : std::as_const(m_idsA))
                pool += ids;
        }
        return pick(random, pool);
    }

    // A valid request of shop A, for the endpoints that change something.
    QList<std::pair<QString, QString>> validFields(const QString& path)
    {
        const QString png = QString::fromLatin1(pngBytes().toBase64());
        const QString service = m_idsA.value(u"service"_s).value(0);
        const QString agent = m_idsA.value(u"agent"_s).value(0);
        const QString cart = u"[{\"id\":\""_s + service + u"\"}]"_s;
        // Built on each call because the ids are known only after setup. Each form is well formed
        // throughout, so that one spoiled field can be tested in an otherwise plausible request.
        const QHash<QString, QList<std::pair<QString, QString>>> templates{
            {u"trevanda/create_shop.php"_s,
             {{u"name"_s, u"New Co"_s},
              {u"email"_s, u"new@co.test"_s},
              {u"phone"_s, u"+254799000000"_s},
              {u"location"_s, u"Karen"_s},
              {u"password"_s, u"secret-pass"_s},
              {u"latitude"_s, u"-1.3"_s},
              {u"longitude"_s, u"36.7"_s}}},
            {u"trevanda/create_services.php"_s,
             {{u"name"_s, u"Nails"_s},
              {u"shop"_s, m_shopA},
              {u"hour"_s, u"1"_s},
              {u"minutes"_s, u"0"_s},
              {u"amount"_s, u"900.0"_s},
              {u"image"_s, png},
              {u"commission"_s, u"10"_s}}},
            {u"trevanda/update_services.php"_s,
             {{u"id"_s, service},
              {u"name"_s, u"Cut"_s},
              {u"shop"_s, m_shopA},
              {u"hour"_s, u"0"_s},
              {u"minutes"_s, u"45"_s},
              {u"amount"_s, u"800"_s},
              {u"commission"_s, u"10"_s}}},
            {u"trevanda/update.php"_s, {{u"id"_s, service}, {u"image"_s, png}}},
            {u"trevanda/add_employee.php"_s,
             {{u"name"_s, u"Kim"_s},
              {u"email"_s, u"kim@acme.test"_s},
              {u"phone"_s, u"+254711000077"_s},
              {u"service"_s, u"Cut"_s},
              {u"shop"_s, m_shopA},
              {u"location"_s, u"K"_s},
              {u"json"_s, u"\"["_s + service + u"]\""_s}}},
            {u"trevanda/update_user_service.php"_s,
             {{u"id"_s, agent}, {u"shop"_s, m_shopA}, {u"json"_s, u"\"["_s + service + u"]\""_s}}},
            {u"trevanda/add_staff.php"_s,
             {{u"shop"_s, m_shopA},
              {u"name"_s, u"Zed"_s},
              {u"email"_s, u"zed@acme.test"_s},
              {u"phone"_s, u"+254700000077"_s},
              {u"type"_s, u"Roles.Admin"_s}}},
            {u"trevanda/add_shop.php"_s,
             {{u"name"_s, u"Annex"_s},
              {u"location"_s, u"Karen"_s},
              {u"lng"_s, u"36.7"_s},
              {u"lat"_s, u"-1.3"_s},
              {u"shop"_s, m_shopA}}},
            {u"trevanda/update_shop.php"_s,
             {{u"name"_s, u"Main"_s},
              {u"location"_s, u"Karen"_s},
              {u"lng"_s, u"36.7"_s},
              {u"lat"_s, u"-1.3"_s},
              {u"id"_s, m_idsA.value(u"store"_s).value(0)}}},
            {u"trevanda/complete_order.php"_s,
             {{u"shop"_s, m_shopA},
              {u"time"_s, u"11:00 AM"_s},
              {u"agent"_s, u"Jane"_s},
              {u"phone"_s, u"+254722000002"_s},
              {u"json"_s, cart},
              {u"mode"_s, u"mpesa"_s},
              {u"id"_s, agent},
              {u"store"_s, u"Main"_s},
              {u"amount"_s, u"800.0"_s},
              {u"pay_mode"_s, u"PaymentMethod.After"_s}}},
            {u"trevanda/update_archive.php"_s, {{u"shop"_s, m_shopA}, {u"id"_s, agent}, {u"archive"_s, u"1"_s}}},
        };
        // A path without a template gives an empty list, which randomForm takes as the sign to
        // make up all the fields.
        return templates.value(path);
    }

    QByteArray randomForm(QRandomGenerator& random, const QString& path)
    {
        QList<std::pair<QString, QString>> fields = validFields(path);
        // Paths with a template use it two times in three; the remaining third, and all other
        // paths, get invented fields.
        if (!fields.isEmpty() && random.bounded(3) != 0) {
            // One or two values spoiled, sometimes a field dropped.
            for (int spoil = 1 + random.bounded(2); spoil > 0; --spoil) {
                // The binding refers into the list, so assigning value changes the form itself.
                // Two rounds may hit the same field, and the drawn value may happen to be valid.
                auto& [name, value] = fields[random.bounded(int(fields.size()))];
                value = randomValue(random, name, path);
            }
            // The dropped field may be the spoiled one, and some templates still work without it.
            // Requests that succeed are fine, as they change only shop A.
            if (random.bounded(4) == 0)
                fields.removeAt(random.bounded(int(fields.size())));
        } else {
            fields.clear();
            // Zero to eight fields, so an empty body is among the cases.
            for (int i = random.bounded(9); i > 0; --i) {
                const QString name = fieldNames[random.bounded(int(fieldNames.size()))];
                fields.append({name, randomValue(random, name, path)});
            }
        }
        QByteArray body;
        for (const auto& [name, value] : fields)
            body += (body.isEmpty() ? "" : "&") + formComponent(name) + '=' + formComponent(value);
        // Half of the sign-in attempts name shop B's owner, the one place where the burst points
        // at that shop. The pool does not contain the real password, so these attempts must fail.
        if (path.endsWith(u"login.php") && random.bounded(2) == 0)
            body = "email=b%40bravo.test&password=" + formComponent(randomValue(random, u"password"_s, path));
        return body;
    }

    QByteArray randomPayment(QRandomGenerator& random)
    {
        // The bill reference is shop A or junk, never shop B, since a payment booked there would
        // rightly change the snapshot. The phone number is sent as a JSON number, whereas setup
        // sends it as a string. The empty path keeps randomValue out of its unscoped branch.
        QJsonObject payment{{u"TransID"_s, randomValue(random, u"code"_s, QString())},
                            {u"TransAmount"_s, randomValue(random, u"amount"_s, QString())},
                            {u"TransTime"_s, random.bounded(2) ? u"20240611101500"_s : u"yesterday"_s},
                            {u"BillRefNumber"_s, random.bounded(2) ? m_shopA : u"' OR 1=1"_s},
                            {u"BusinessShortCode"_s, u"174379"_s},
                            {u"MSISDN"_s, 254700000000.0 + random.bounded(1000)}};
        if (random.bounded(4) == 0)
            payment.remove(u"TransID"_s);
        return QJsonDocument(payment).toJson(QJsonDocument::Compact);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>();
        using namespace endpoints;
        for (const auto& [name, email, phone] : {std::tuple{u"Acme Salon"_s, u"a@acme.test"_s, u"+254700000001"_s},
                                                 std::tuple{u"Bravo Spa"_s, u"b@bravo.test"_s, u"+254700000002"_s}}) {
            const auto user = readRecord<User>(
                call(createShop(name, email, phone, u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)), userFromJson);
            QVERIFY(user.record);
            (m_shopA.isEmpty() ? m_shopA : m_shopB) = user.record->shop.value_or(QString());
            if (m_shopB.isEmpty())
                m_idsA[u"user"_s] << user.record->id.value_or(QString());
        }
        for (const QString& shop : {m_shopA, m_shopB}) {
            QCOMPARE(call(addShop(u"Main"_s, u"Kilimani"_s, 36.78, -1.29, shop)).body, u"201"_s);
            QCOMPARE(
                call(createServices(u"Cut"_s, shop, 0, 45, 800, QString::fromLatin1(pngBytes().toBase64()), u"10"_s))
                    .body,
                u"201"_s);
            const auto services = readList<Service>(call(fetchServices(shop)), keys::services).records;
            QCOMPARE(services.size(), 1);
            QCOMPARE(call(addAgent(u"Jane"_s, u"jane@x.test"_s, u"+254711000001"_s, {u"Cut"_s}, shop, u"K"_s,
                                   {services[0]->id->toLongLong()}))
                         .body,
                     u"201"_s);
            QCOMPARE(
                call(addStaff(shop, u"Desk"_s, u"desk"_s + shop + u"@x.test"_s, u"+254700000010"_s, Roles::FrontOffice))
                    .body,
                u"201"_s);
            const auto agents = readList<Agent>(call(fetchAgents(shop)), keys::agents).records;
            QCOMPARE(call(completeOrder(shop, u"09:05 AM"_s, u"Jane"_s, u"+254722000001"_s, services, agents[0]->id,
                                        u"Main"_s, 800, u"PaymentMethod.After"_s))
                         .body,
                     u"201"_s);
            if (shop == m_shopA) {
                m_idsA[u"service"_s] << *services[0]->id;
                m_idsA[u"agent"_s] << *agents[0]->id;
                for (const auto& store : readList<Store>(call(fetchShops(shop)), keys::shops).records)
                    m_idsA[u"store"_s] << *store->id;
                for (const auto& staff : readList<StaffUser>(call(fetchStaffs(shop)), keys::users).records)
                    m_idsA[u"user"_s] << *staff->id;
            } else {
                m_photosB << *services[0]->image;
            }
        }
        // The administrator's first look at the staff list takes the new users' invitation codes,
        // which the list shows only once.
        QCOMPARE(readList<StaffUser>(call(endpoints::fetchStaffs(m_shopB)), endpoints::keys::users).records.size(), 2);
        const QJsonObject payment{{u"TransID"_s, u"QBB0000001"_s},       {u"TransAmount"_s, u"900"_s},
                                  {u"TransTime"_s, u"20240611090000"_s}, {u"BillRefNumber"_s, m_shopB},
                                  {u"MSISDN"_s, u"254722000001"_s},      {u"FirstName"_s, u"BEA"_s}};
        QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, m_shopA.toLongLong()));
        QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, m_shopB.toLongLong()));
        QCOMPARE(m_fixture->confirmPayment(payment).status, 200);
    }

    void burstLeavesOtherShopAlone()
    {
        const QByteArray before = snapshotOfB();
        QVERIFY(before.contains("Cut"));
        QRandomGenerator random(0x5eed);
        // Shop A's owner, signed in, is the one who tries.
        const QString tokenA = m_fixture->shopTokens.value(m_shopA);
        QVERIFY(!tokenA.isEmpty());
        int unanswered = 0;
        for (int i = 0; i < 700; ++i) {
            const int kind = random.bounded(20);
            const QString path = postPaths[random.bounded(int(postPaths.size()))];
            RawAnswer answer;
            bool mayBeCut = false;
            if (kind == 0) {
                // Over the cap: the server may close the connection before the upload ends.
                answer = m_fixture->raw("POST", path, "shop=" + m_shopA.toUtf8() + "&x=" + QByteArray(3 << 20, 'x'),
                                        "application/x-www-form-urlencoded", tokenA);
                mayBeCut = true;
            } else if (kind == 1) {
                QByteArray garbage(random.bounded(4096), Qt::Uninitialized);
                for (char& c : garbage)
                    c = char(random.bounded(256));
                answer = m_fixture->raw("POST", path, garbage, "application/octet-stream", tokenA);
            } else if (kind == 2) {
                answer = m_fixture->raw(random.bounded(2) ? "GET" : "DELETE", path, randomForm(random, path),
                                        "application/x-www-form-urlencoded", tokenA);
            } else if (kind == 3) {
                answer = m_fixture->raw("POST", u"pellarund/c2b_confirmation.php?token="_s + fixtureCallbackToken,
                                        randomPayment(random), "application/json");
            } else if (kind == 4) {
                answer = m_fixture->raw("GET",
                                        u"maps/api/place/autocomplete/json?input="_s +
                                            QString::fromLatin1(formComponent(randomValue(random, u"x"_s, path))),
                                        QByteArray());
            } else {
                answer =
                    m_fixture->raw("POST", path, randomForm(random, path), "application/x-www-form-urlencoded", tokenA);
            }
            if (answer.failed && !mayBeCut)
                ++unanswered;
        }
        QCOMPARE(unanswered, 0);
        // The burst's wrong passwords hold this address's sign-ins back for a minute.
        m_fixture->server->context().clock = [] { return testNow.addSecs(61); };
        QCOMPARE(snapshotOfB(), before);
        const auto login = readRecord<User>(call(endpoints::login(u"b@bravo.test"_s, u"secret-pass"_s)), userFromJson);
        QCOMPARE(login.record->shop, m_shopB);
    }
};

// The test needs no GUI application object. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ServerBurst)
#include "tst_server_burst.moc"
