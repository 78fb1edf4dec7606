/*
 * Pins down what the endpoint functions produce: which base a request uses, its path, the names
 * and order of its form fields, and how values are written as text. The tests build Request
 * objects and inspect them directly, so nothing is sent over the network. A catalogue table covers
 * the shape of the requests, a second table covers single values, and separate tests cover the
 * cart JSON, absent values and the joining of URLs. The expected strings form the contract with
 * the server, so a failure here means that the data on the wire has changed.
 */
#include "api/api_client.h"
#include "api/endpoints.h"
#include "models/service.h"

#include <QNetworkAccessManager>
#include <QtTest>

// Lets a whole Request be a column of the data tables.
Q_DECLARE_METATYPE(Request)

namespace {

using Base = Request::Base;
const std::optional<QString> t = u"t"_qs; // any present text

// Keeps the order of the fields, so comparing with an expected list also checks their sequence.
QStringList names(const Request& request)
{
    QStringList list;
    for (const FormField& field : request.fields)
        list.append(field.name);
    return list;
}

// Returns the value of the first field with that name. No value comes back both when the field is
// missing and when it is there without a value.
std::optional<QString> valueOf(const Request& request, const QString& name)
{
    for (const FormField& field : request.fields) {
        if (field.name == name)
            return field.value;
    }
    return std::nullopt;
}

// Fields that are not set here stay absent, and the cart payload test expects them as null in the
// JSON. The name contains an ampersand to show that it reaches the JSON unescaped.
std::shared_ptr<const Service> service(const QString& id, const QString& amount)
{
    Service model;
    model.id = id;
    model.name = u"Cut & wash"_qs;
    model.amount = amount;
    model.isChecked = false;
    return std::make_shared<const Service>(model);
}

} // namespace

class TestEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogue_data();
    void catalogue();
    void values_data();
    void values();
    void cartPayloadIsTheServicesInCartOrder();
    void absentFormValueStaysAbsent();
    void urlsJoinBaseAndPath_data();
    void urlsJoinBaseAndPath();
    void placesUrls_data();
    void placesUrls();
};

// One row per request shape. Nearly all arguments are the same present text, because only the
// names, order and destination matter here; the values are tested separately.
void TestEndpoints::catalogue_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<Base>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("fields");

    // The path serves as the row's name too, so a failure report shows the request concerned.
    auto row = [](const Request& request, Base base, const char* path, const QStringList& fields) {
        QTest::newRow(path) << request << base << QString::fromLatin1(path) << fields;
    };
    using namespace endpoints;
    row(login(t, t), Base::Api, "trevanda/login.php", {"email", "password"});
    // Latitude comes before longitude here, whereas addShop below sends "lng" before "lat". Keep
    // the two orders apart when changing either.
    row(createShop(t, t, t, t, t, 0, 0), Base::Api, "trevanda/create_shop.php",
        {"name", "email", "phone", "location", "password", "latitude", "longitude"});
    row(updatePass(t, t, t), Base::Api, "trevanda/update_pass.php", {"id", "password", "confirm"});

    row(fetchServices(t), Base::Api, "trevanda/fetch_services.php", {"shop"});
    row(searchService(t, t), Base::Api, "trevanda/search_service.php", {"search", "shop"});
    row(deleteService(t, t), Base::Api, "trevanda/delete_service.php", {"shop", "id"});
    // Creating a service takes numbers for time and price and includes the image. Updating takes
    // text and has no image field; updateImage sends that by itself.
    row(createServices(t, t, 1, 30, 1500, t, t), Base::Api, "trevanda/create_services.php",
        {"name", "shop", "hour", "minutes", "amount", "image", "commission"});
    row(updateServices(t, t, t, t, t, t, t), Base::Api, "trevanda/update_services.php",
        {"id", "name", "shop", "hour", "minutes", "amount", "commission"});
    row(updateImage(t, t), Base::Api, "trevanda/update.php", {"id", "image"});

    row(fetchAgents(t), Base::Api, "trevanda/fetch_employees.php", {"shop"});
    row(searchAgents(t, t), Base::Api, "trevanda/search_employees.php", {"shop", "name"});
    // The two lists become two fields: the service names go into "service" and the ids into
    // "json".
    row(addAgent(t, t, t, {}, t, t, {}), Base::Api, "trevanda/add_employee.php",
        {"name", "email", "phone", "service", "shop", "location", "json"});
    row(updateUserService(t, t, {}), Base::Api, "trevanda/update_user_service.php", {"id", "shop", "json"});
    row(updateArchive(t, t, true), Base::Api, "trevanda/update_archive.php", {"shop", "id", "archive"});
    row(addStaff(t, t, t, t, Roles::FrontOffice), Base::Api, "trevanda/add_staff.php",
        {"shop", "name", "email", "phone", "type"});
    row(fetchStaffs(t), Base::Api, "trevanda/fetch_staffs.php", {"shop"});
    row(updateUser(t, t, true), Base::Api, "trevanda/update_user.php", {"shop", "id", "archive"});

    row(fetchShops(t), Base::Api, "trevanda/fetch_shops.php", {"shop"});
    row(addShop(t, t, 0, 0, t), Base::Api, "trevanda/add_shop.php", {"name", "location", "lng", "lat", "shop"});
    row(updateShop(t, t, t, t, t), Base::Api, "trevanda/update_shop.php", {"name", "location", "lng", "lat", "id"});
    row(deleteStore(t), Base::Api, "trevanda/delete_store.php", {"id"});

    // Without a reference the request ends at "pay_mode". The next row passes one and gains
    // exactly one more field, "ref", at the end.
    row(completeOrder(t, t, t, t, {}, t, t, 0, u"PaymentMethod.Before"_qs), Base::Api, "trevanda/complete_order.php",
        {"shop", "time", "agent", "phone", "json", "mode", "id", "store", "amount", "pay_mode"});
    row(completeOrder(t, t, t, t, {}, t, t, 0, u"PaymentMethod.Before"_qs, u"ref"_qs), Base::Api,
        "trevanda/complete_order.php",
        {"shop", "time", "agent", "phone", "json", "mode", "id", "store", "amount", "pay_mode", "ref"});
    // The payment calls use the Payments base, which is configured separately from the Api base.
    // As with completeOrder, "ref" is only sent when given.
    row(verifyPayment(t, t, t), Base::Payments, "pellarund/verify_payment.php", {"shop", "mpesa_rid", "agent"});
    row(verifyPayment(t, t, t, u"ref"_qs), Base::Payments, "pellarund/verify_payment.php",
        {"shop", "mpesa_rid", "agent", "ref"});
    row(stopit(t, t), Base::Payments, "pellarund/stopit.php", {"code", "shop"});
    row(swalletCodes(t, t, 0), Base::Payments, "pellarund/swallet_codes.php", {"code", "shop", "amount"});

    row(fetchOrdersDesktop(t), Base::Api, "trevanda/android/fetch_orders_desktop.php", {"shop"});
    row(updateRedo(t, t, t), Base::Api, "trevanda/update_redo.php", {"shop", "id", "order"});
    row(fetchAgentQueue(t), Base::Api, "trevanda/android/fetch_agent_queue.php", {"shop"});
    row(fetchSales(t), Base::Api, "trevanda/android/fetch_sales.php", {"shop"});
    row(summary(t), Base::Api, "trevanda/android/summary.php", {"shop"});
    // This path lacks the leading folder that the other Api paths share, so a common prefix cannot
    // simply be put in front of all of them.
    row(salesOverview(QDate(2024, 1, 31), t), Base::Api, "android/sales_overview.php", {"today", "shop"});
    row(fetchVerified(t), Base::Payments, "pellarund/fetch_verified.php", {"shop"});
    row(fetchClients(t), Base::Api, "trevanda/fetch_clients.php", {"shop"});
}

void TestEndpoints::catalogue()
{
    QFETCH(Request, request);
    QFETCH(Base, base);
    QFETCH(QString, path);
    QFETCH(QStringList, fields);
    QCOMPARE(request.base, base);
    QCOMPARE(request.path, path);
    QCOMPARE(names(request), fields);
    // A body can be built only if every field has a value, so this also proves that the request
    // adds no absent field of its own.
    QVERIFY(formBody(request.fields).has_value());
}

// Each row names one field of a request and the exact text expected in it.
void TestEndpoints::values_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    using namespace endpoints;
    // Whole doubles keep a decimal part, so 0 is sent as "0.0" and 1500 as "1500.0", while 12.5
    // stays as it is.
    QTest::newRow("latitude whole") << createShop(t, t, t, t, t, 0, 36.8) << "latitude"
                                    << "0.0";
    QTest::newRow("longitude") << createShop(t, t, t, t, t, 0, 36.8) << "longitude"
                               << "36.8";
    // Hours and minutes are integers and are written without a decimal part or a leading zero.
    QTest::newRow("hour in decimal") << createServices(t, t, 2, 5, 1500, t, t) << "minutes"
                                     << "5";
    QTest::newRow("price 1500") << createServices(t, t, 2, 5, 1500, t, t) << "amount"
                                << "1500.0";
    QTest::newRow("price 12.5") << swalletCodes(t, t, 12.5) << "amount"
                                << "12.5";
    // Longitude is the first of the two numbers. The distinct values would expose a swap, and all
    // six decimals must survive.
    QTest::newRow("negative lat") << addShop(t, t, 36.817223, -1.286389, t) << "lat"
                                  << "-1.286389";
    // Booleans are sent as "1" and "0", not as words.
    QTest::newRow("archive") << updateArchive(t, t, true) << "archive"
                             << "1";
    QTest::newRow("restore") << updateArchive(t, t, false) << "archive"
                             << "0";
    QTest::newRow("staff restore") << updateUser(t, t, false) << "archive"
                                   << "0";
    // The role is written with its type name in front, not as a number.
    QTest::newRow("role") << addStaff(t, t, t, t, Roles::SuperAdmin) << "type"
                          << "Roles.SuperAdmin";
    QTest::newRow("service names") << addAgent(t, t, t, {u"Cut"_qs, u"Wash"_qs}, t, t, {3, 5}) << "service"
                                   << "Cut, Wash";
    QTest::newRow("no service names") << addAgent(t, t, t, {}, t, t, {}) << "service"
                                      << "";
    // The outer double quotes are part of the value itself: the list is sent as a quoted string,
    // with a space after each comma. An empty list is quoted in the same way.
    QTest::newRow("ids 3 and 5") << addAgent(t, t, t, {}, t, t, {3, 5}) << "json"
                                 << "\"[3, 5]\"";
    QTest::newRow("one id") << updateUserService(t, t, {12}) << "json"
                            << "\"[12]\"";
    QTest::newRow("no ids") << updateUserService(t, t, {}) << "json"
                            << "\"[]\"";
    // The "mode" field is "mpesa" although the caller asked for another pay mode; that choice
    // travels unchanged in "pay_mode".
    QTest::newRow("mode") << completeOrder(t, t, t, t, {}, t, t, 1500, u"PaymentMethod.Redo"_qs) << "mode"
                          << "mpesa";
    QTest::newRow("order amount") << completeOrder(t, t, t, t, {}, t, t, 1500, u"PaymentMethod.Redo"_qs) << "amount"
                                  << "1500.0";
    // Unlike the id lists above, the cart is sent as a bare JSON array without outer quotes.
    QTest::newRow("empty cart") << completeOrder(t, t, t, t, {}, t, t, 0, u"PaymentMethod.Redo"_qs) << "json"
                                << "[]";
    QTest::newRow("pay mode") << completeOrder(t, t, t, t, {}, t, t, 0, u"PaymentMethod.After"_qs) << "pay_mode"
                              << "PaymentMethod.After";
    // The day is written as year, month and day without separators, padded with zeros: 5 January
    // 2024 becomes "20240105".
    QTest::newRow("day") << salesOverview(QDate(2024, 1, 5), t) << "today"
                         << "20240105";
}

void TestEndpoints::values()
{
    QFETCH(Request, request);
    QFETCH(QString, field);
    QFETCH(QString, value);
    // Wrapping the expected text in an optional makes a missing field fail instead of passing as
    // some text.
    QCOMPARE(valueOf(request, field), std::optional<QString>(value));
}

// The first service is in the cart twice, on both sides of the second, so merging or sorting the
// lines would be noticed. The amount matches: 1500 + 200 + 1500 = 3200.
void TestEndpoints::cartPayloadIsTheServicesInCartOrder()
{
    const auto first = service(u"3"_qs, u"1500"_qs);
    const auto second = service(u"5"_qs, u"200"_qs);
    const Request request =
        endpoints::completeOrder(t, t, t, t, {first, second, first}, t, t, 3200, u"PaymentMethod.After"_qs);
    // The comparison is on text, so the key order, the explicit nulls and the amount as a string
    // are all fixed. The key "commision" must keep this spelling to match.
    const QString three =
        uR"({"id":"3","name":"Cut & wash","date":null,"shop":null,"hours":null,"minutes":null,"amount":"1500",)"
        uR"("image":null,"isChecked":false,"commision":null})"_qs;
    const QString five =
        uR"({"id":"5","name":"Cut & wash","date":null,"shop":null,"hours":null,"minutes":null,"amount":"200",)"
        uR"("image":null,"isChecked":false,"commision":null})"_qs;
    QCOMPARE(valueOf(request, u"json"_qs), std::optional<QString>(u'[' + three + u',' + five + u',' + three + u']'));
}

// A value that the caller lacks must not be dropped or sent as blank text. The field stays in the
// request, firstAbsentField() names it, and formBody() refuses to build a body.
void TestEndpoints::absentFormValueStaysAbsent()
{
    const Request request = endpoints::createShop(u"Co"_qs, std::nullopt, u"+254"_qs, u"Nairobi"_qs, u"pw"_qs, 0, 0);
    QCOMPARE(firstAbsentField(request.fields), std::optional<QString>(u"email"_qs));
    QVERIFY(!formBody(request.fields));
}

void TestEndpoints::urlsJoinBaseAndPath_data()
{
    QTest::addColumn<QString>("apiBase");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("url");
    QTest::newRow("api") << "https://api.example/v1/" << endpoints::fetchShops(t)
                         << "https://api.example/v1/trevanda/fetch_shops.php";
    // With or without a trailing slash, the base must give the same URL, and its last segment "v1"
    // must not be lost in the join.
    QTest::newRow("base without slash") << "https://api.example/v1" << endpoints::fetchShops(t)
                                        << "https://api.example/v1/trevanda/fetch_shops.php";
    QTest::newRow("overview under the base") << "https://api.example/" << endpoints::salesOverview(QDate(2024, 1, 1), t)
                                             << "https://api.example/android/sales_overview.php";
    // A payment request ignores the apiBase column and uses the fixed payments base set in the
    // test, including its own path.
    QTest::newRow("payments") << "https://api.example/" << endpoints::stopit(t, t)
                              << "https://pay.example/p/pellarund/stopit.php";
}

void TestEndpoints::urlsJoinBaseAndPath()
{
    QFETCH(QString, apiBase);
    QFETCH(Request, request);
    QFETCH(QString, url);
    AppSettings settings;
    settings.apiBaseUrl = QUrl(apiBase);
    settings.paymentsBaseUrl = QUrl(u"https://pay.example/p/"_qs);
    // Declared before the client so that it is destroyed after it. It only serves to construct the
    // client; no request is started.
    QNetworkAccessManager network;
    const ApiClient client(network, settings);
    QCOMPARE(client.urlFor(request).toString(), url);
}

void TestEndpoints::placesUrls_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("encoded");
    AppSettings settings;
    settings.placesBaseUrl = QUrl(u"https://maps.example/"_qs);
    settings.placesApiKey = u"AIza-key_1"_qs;
    // Reserved characters in the input must not break the query: a space becomes "+", "&" becomes
    // "%26" and "=" becomes "%3D". Otherwise "& 1st=x" would read as a second parameter.
    QTest::newRow("autocomplete") << endpoints::placesAutocomplete(settings, u"Moi Ave & 1st=x"_qs)
                                  << QByteArray("https://maps.example/maps/api/place/autocomplete/json"
                                                "?key=AIza-key_1&input=Moi+Ave+%26+1st%3Dx");
    // Other letters are encoded as their UTF-8 bytes, so "é" becomes "%C3%A9".
    QTest::newRow("autocomplete non-ASCII") << endpoints::placesAutocomplete(settings, u"Thika é"_qs)
                                            << QByteArray("https://maps.example/maps/api/place/autocomplete/json"
                                                          "?key=AIza-key_1&input=Thika+%C3%A9");
    QTest::newRow("empty input") << endpoints::placesAutocomplete(settings, QString())
                                 << QByteArray("https://maps.example/maps/api/place/autocomplete/json"
                                               "?key=AIza-key_1&input=");
    // A plus sign in the id has to become "%2B", since a bare "+" in the query stands for a space.
    QTest::newRow("details") << endpoints::placeDetails(settings, u"ChIJ+a/b"_qs)
                             << QByteArray("https://maps.example/maps/api/place/details/json"
                                           "?key=AIza-key_1&placeid=ChIJ%2Ba%2Fb");
}

void TestEndpoints::placesUrls()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, encoded);
    // Compares the encoded bytes, because QUrl's readable form may decode some escapes and hide a
    // difference.
    QCOMPARE(url.toEncoded(), encoded);
}

// The URL tests create a QNetworkAccessManager, so an application object is provided, but no GUI.
QTEST_GUILESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
