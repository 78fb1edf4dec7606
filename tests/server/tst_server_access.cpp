// Who may call what: every endpoint against every kind of sign-in token, sessions ended by a
// password change, the operator and an archiving, and the slowing of password guessing.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "ledger.h"
#include "models/agent.h"
#include "models/order.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "models/user.h"
#include "server_fixture.h"
#include "sessions.h"
#include "staff_accounts.h"

#include <QJsonArray>
#include <QRegularExpression>

// Starts a server through ServerFixture, sends it requests under different tokens and compares the
// HTTP status and the body text that come back. initTestCase fills a company with stores,
// services, staff, agents, payments and orders and collects one token of each kind, and the later
// slots read these from the members. everyEndpoint_data crosses a table of requests with those
// tokens, and everyEndpoint sends one row at a time through callWith. The remaining slots end
// sessions in several ways and count failed sign-ins, moving the server's replaceable clock where
// time matters. The shared server keeps its changes from row to row, so the order of rows and
// slots is part of the test.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(QList<Request>)

namespace {

// The list shape readList returns, so that idNamed serves services, agents, stores and staff
// alike.
template <typename T> using Records = QList<std::shared_ptr<const T>>;

// Takes the first record of that name. A name not found and a record without an id both come back
// as an empty string, so a caller that must tell them apart has to look at the list itself.
template <typename T> QString idNamed(const Records<T>& records, const QString& name)
{
    for (const auto& record : records)
        if (record->name == name)
            return record->id.value_or(QString());
    return {};
}

// An expected answer: the status, and the body exactly, or for a JSON answer the text it starts with.
struct Expect
{
    // The HTTP status. Many refusals still travel with status 200 and carry their code as the body
    // text, so {200, "403"} and {403, "Forbidden"} are different answers here.
    int status;
    // A leading brace makes everyEndpoint compare only the start, so "{" alone accepts whatever
    // JSON object comes back. Text without the brace, such as "201", must match in full.
    QString body;
};

// Expected where no live session stands behind the request: no token, an expired one or a revoked
// one.
const Expect unauthorized{401, u"Unauthorized"_s};
// Expected where the session is live but its role is too low, as for the FrontOffice user on the
// management endpoints.
const Expect forbidden{403, u"Forbidden"_s};

} // namespace

class ServerAccess : public QObject
{
    Q_OBJECT

private:
    // Built in initTestCase and kept for the whole run. signInCooldown is the exception and starts
    // a server of its own.
    std::unique_ptr<ServerFixture> m_fixture;
    // The company whose data the table's requests are about. Bravo Spa is the second company, and
    // of it only the token is kept.
    QString m_shopA;
    QString m_ownerA;
    QString m_tokenA;
    QString m_tokenB;
    // Belongs to the FrontOffice user of shop A, so its rows differ from the owner's by role and
    // not by shop.
    QString m_tokenDesk;
    QString m_tokenExpired;
    QString m_tokenRevoked;
    // The id of the service that orders and agents refer to. It must outlive the table, which is
    // why delete_service is given m_spareService instead.
    QString m_cut;
    // The whole record of the same service, because completeOrder takes service records where
    // other requests take ids.
    std::shared_ptr<const Service> m_cutRecord;
    QString m_spareService;
    QString m_tom;
    QString m_main;
    // Exists to be deleted by the delete_store row, leaving m_main for the day_close, close_day
    // and update_shop rows.
    QString m_spareStore;
    // Archived by the update_user row. Archiving the Desk user instead would end m_tokenDesk and
    // turn the FrontOffice rows after it into 401.
    QString m_spareUser;
    // Id and number of the redo order, both of which the update_redo request needs.
    QString m_order;
    QString m_orderNo;
    // The reference the desk sent with the redo order.
    const QString m_orderRef = u"6f1c2a4e-3b7d-4f0a-9c8e-2d5b7a1e4f90"_s;

    Answer call(const Request& request) { return m_fixture->call(request); }

    // Sends one request under the given token and then puts the previous token back. The token is
    // state of the shared api object, so one left behind would go out with later requests. An
    // empty string stands for a request without a token.
    Answer callWith(const QString& token, const Request& request)
    {
        const QString current = m_fixture->api->token();
        m_fixture->api->setToken(token);
        const Answer answer = m_fixture->callAsIs(request);
        m_fixture->api->setToken(current);
        return answer;
    }

    // Signs in and hands back the new session's token, which callers check for being non-empty
    // where they depend on it. An invitation is passed only for a staff user's first sign-in, when
    // the given password becomes theirs; otherwise the password must already be set.
    QString signIn(const QString& email, const QString& password, const std::optional<QString>& invitation = {})
    {
        return ServerFixture::tokenOf(m_fixture->callAsIs(endpoints::login(email, password, invitation)));
    }

    // The invitation code the staff list shows once for the user of this name.
    template <typename T> static std::optional<QString> invitationOf(const Records<T>& records, const QString& name)
    {
        for (const auto& record : records) {
            if (record->name == name)
                return record->invitation;
        }
        // The same value as signIn's default, so an unknown name leads to a sign-in without an
        // invitation.
        return std::nullopt;
    }

    // The image as Base64 text, the form the service requests carry it in. Base64 is pure ASCII,
    // so the Latin-1 conversion loses nothing.
    static QString png() { return QString::fromLatin1(pngBytes().toBase64()); }

private Q_SLOTS:
    // Qt Test runs this before the other slots and before their _data functions, so the table can
    // build its requests from the ids found here. A failed check here skips the test functions
    // that follow.
    void initTestCase()
    {
        using namespace endpoints;
        m_fixture = std::make_unique<ServerFixture>();
        const auto a = readRecord<User>(call(createShop(u"Acme Salon"_s, u"a@acme.test"_s, u"+254700000001"_s,
                                                        u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                                        userFromJson);
        const auto b = readRecord<User>(call(createShop(u"Bravo Spa"_s, u"b@bravo.test"_s, u"+254700000002"_s,
                                                        u"Westlands"_s, u"secret-pass"_s, -1.26, 36.80)),
                                        userFromJson);
        // Must come before the lines below, which dereference both records.
        QVERIFY(a.record && b.record);
        m_shopA = a.record->shop.value_or(QString());
        m_ownerA = a.record->id.value_or(QString());
        m_tokenA = m_fixture->shopTokens.value(m_shopA);
        m_tokenB = m_fixture->shopTokens.value(b.record->shop.value_or(QString()));
        // The two tokens must differ, or the rows for another shop's token would really be testing
        // the owner's.
        QVERIFY(!m_tokenA.isEmpty() && !m_tokenB.isEmpty() && m_tokenA != m_tokenB);

        // Main stays for the rows that need a store, Spare is there to be deleted. The answer is
        // only the text "201", so the ids are read back from the store list further down.
        for (const QString& store : {u"Main"_s, u"Spare"_s})
            QCOMPARE(call(addShop(store, u"Kilimani"_s, 36.78, -1.29, m_shopA)).body, u"201"_s);
        for (const QString& service : {u"Cut"_s, u"Spare"_s})
            QCOMPARE(call(createServices(service, m_shopA, 0, 45, 800, png(), u"10"_s)).body, u"201"_s);
        // Creating a service does not return its id, so the list is fetched and searched by name.
        // The agents below need the id of Cut, which fixes the order of these steps.
        const auto services = readList<Service>(call(fetchServices(m_shopA)), keys::services).records;
        m_cut = idNamed(services, u"Cut"_s);
        m_spareService = idNamed(services, u"Spare"_s);
        // Jane is the agent on the orders recorded here. Tom takes the table's order and is
        // archived by a later row, so the complete_order row has to stay ahead of update_archive.
        for (const QString& agent : {u"Jane"_s, u"Tom"_s})
            QCOMPARE(call(addAgent(agent, agent.toLower() + u"@acme.test"_s,
                                   agent == u"Jane" ? u"+254711000001"_s : u"+254711000002"_s, {u"Cut"_s}, m_shopA,
                                   u"Kilimani"_s, {m_cut.toLongLong()}))
                         .body,
                     u"201"_s);
        const auto agents = readList<Agent>(call(fetchAgents(m_shopA)), keys::agents).records;
        m_tom = idNamed(agents, u"Tom"_s);
        const auto stores = readList<Store>(call(fetchShops(m_shopA)), keys::shops).records;
        m_main = idNamed(stores, u"Main"_s);
        m_spareStore = idNamed(stores, u"Spare"_s);
        QCOMPARE(call(addStaff(m_shopA, u"Desk"_s, u"desk@acme.test"_s, u"+254700000010"_s, Roles::FrontOffice)).body,
                 u"201"_s);
        QCOMPARE(call(addStaff(m_shopA, u"Spare"_s, u"spare@acme.test"_s, u"+254700000011"_s, Roles::FrontOffice)).body,
                 u"201"_s);
        // Fetched while Desk has not signed in yet, because this list also supplies the invitation
        // code for the sign-in below.
        const auto staff = readList<StaffUser>(call(fetchStaffs(m_shopA)), keys::users).records;
        m_spareUser = idNamed(staff, u"Spare"_s);
        // The desk user's first sign-in, with their invitation code, sets their password.
        m_tokenDesk = signIn(u"desk@acme.test"_s, u"desk-pass"_s, invitationOf(staff, u"Desk"_s));
        QVERIFY(!m_tokenDesk.isEmpty());

        // The payments below name this short code as their BusinessShortCode, so it is tied to
        // shop A before the first of them is confirmed.
        QVERIFY(addShortCode(m_fixture->server->context(), u"174379"_s, m_shopA.toLongLong()));
        // One payment for each use in the table: the first is verified, the second goes to stopit
        // and the third to swallet_codes and release_code. Sharing a code would let one row's
        // change alter another row's answer.
        for (const QString& code : {u"QAA1111111"_s, u"QAA2222222"_s, u"QAA3333333"_s}) {
            const QJsonObject payment{{u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, code},
                                      {u"TransTime"_s, u"20240611101500"_s},  {u"TransAmount"_s, u"1000.00"_s},
                                      {u"BusinessShortCode"_s, u"174379"_s},  {u"BillRefNumber"_s, u""_s},
                                      {u"MSISDN"_s, u"254722000111"_s},       {u"FirstName"_s, u"AMINA"_s}};
            QCOMPARE(m_fixture->confirmPayment(payment).status, 200);
        }
        for (const auto& service : services)
            if (service->name == u"Cut")
                m_cutRecord = service;
        QVERIFY(m_cutRecord);
        // A redo to approve, recorded at the desk, then the order the payment pays (a verification
        // pays the latest).
        for (const auto& [phone, mode] : {std::pair{u"+254722333444"_s, u"Redo"_s}, {u"+254722333446"_s, u"Before"_s}})
            QCOMPARE(callWith(mode == u"Redo" ? m_tokenDesk : m_tokenA,
                              completeOrder(m_shopA, u"09:05 AM"_s, u"Jane"_s, phone, {m_cutRecord},
                                            idNamed(agents, u"Jane"_s), u"Main"_s, 800, u"PaymentMethod."_s + mode,
                                            mode == u"Redo" ? std::optional(m_orderRef) : std::nullopt))
                         .body,
                     u"201"_s);
        // The table's verify_payment rows send this same code again and still expect "201", so
        // they cover a payment that is already verified.
        QCOMPARE(call(verifyPayment(m_shopA, u"QAA1111111"_s, m_ownerA)).body, u"201"_s);
        // Recording an order answers only "201", so the redo order is found in the list by its
        // client's phone: the one ending 444 is the redo, the one ending 446 the paid order.
        for (const auto& order : readList<Order>(call(fetchOrdersDesktop(m_shopA)), keys::orders).records) {
            if (order->phone == u"+254722333444") {
                m_order = order->id.value_or(QString());
                m_orderNo = order->order.value_or(QString());
            }
        }
        QVERIFY(!m_order.isEmpty());

        // Made 31 days ago and never used since.
        m_fixture->server->context().clock = [] { return testNow.addDays(-31); };
        // Signed in while the clock stands 31 days back. Once the clock returns to testNow, the
        // session is 31 days old and the server is expected to refuse it.
        m_tokenExpired = signIn(u"a@acme.test"_s, u"secret-pass"_s);
        // Has to follow the sign-in above and precede the next one, which needs a current session.
        // The table's dates are also counted from testNow, so the server's day and the requests'
        // day agree.
        m_fixture->server->context().clock = [] { return testNow; };
        m_tokenRevoked = signIn(u"a@acme.test"_s, u"secret-pass"_s);
        // The token logs itself out. m_tokenA belongs to the same owner and must survive this,
        // since the table's right-token rows depend on it.
        QCOMPARE(callWith(m_tokenRevoked, logOut()).body, u"201"_s);
        QVERIFY(!m_tokenExpired.isEmpty() && !m_tokenRevoked.isEmpty());
    }

    // Builds six rows for each endpoint, one per kind of token. Rows run in the order they are
    // added, so moving an endpoint in the table can change the answers of those after it. The
    // update_pass row sets the password to what it already was, which keeps later sign-ins with it
    // working.
    void everyEndpoint_data()
    {
        QTest::addColumn<QString>("token");
        // Holding a Request in a test column relies on the metatype declaration at the top of the
        // file.
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");

        using namespace endpoints;
        // Accepts whatever JSON object comes with status 200; the contents are not compared.
        const Expect list{200, u"{"_s};
        // Success as these endpoints report it: the 201 is the body text, while the HTTP status
        // stays 200.
        const Expect done{200, u"201"_s};
        const Expect failed{200, u"500"_s};
        // What the reading endpoints answer to another shop's owner: nothing found, where most
        // changing endpoints answer "500".
        const Expect none{200, u"404"_s};
        struct Endpoint
        {
            // Used in the row's title and also compared with "login" and "create_shop" below, so
            // renaming those two entries would change what their rows expect.
            const char* name;
            Request request;
            // The answer to the right token, to another shop's owner, and to a FrontOffice user
            // of the right shop.
            Expect right;
            // This token is valid, only for the wrong company, so the refusal usually shows in the
            // body and not as a 401.
            Expect otherShop;
            Expect frontOffice;
        };
        // The requests that name a shop name this one, whichever token goes with them. That is
        // what makes the rows with m_tokenB attempts to reach across companies.
        const QString shop = m_shopA;
        // The rows of each endpoint run in this order: a change made by the FrontOffice row is
        // there when the right token's row comes.
        const QList<Endpoint> table{
            {"login", login(u"a@acme.test"_s, u"secret-pass"_s), list, list, list},
            {"create_shop",
             createShop(u"Acme"_s, u"a@acme.test"_s, u"+254700000001"_s, u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78),
             {200, u"403"_s},
             {200, u"403"_s},
             {200, u"403"_s}},
            {"update_pass", updatePass(m_ownerA, u"secret-pass"_s, u"secret-pass"_s, u"secret-pass"_s), done, failed,
             failed},
            {"fetch_services", fetchServices(shop), list, none, list},
            {"search_service", searchService(u"Cut"_s, shop), list, none, list},
            {"search_employees", searchAgents(shop, u"Ja"_s), list, none, list},
            {"fetch_shops", fetchShops(shop), list, none, list},
            {"verify_payment", verifyPayment(shop, u"QAA1111111"_s, m_ownerA), done, failed, done},
            // The right token's row repeats the FrontOffice row's order (same client, agent and time).
            {"complete_order",
             completeOrder(shop, u"10:05 AM"_s, u"Tom"_s, u"+254722333445"_s, {m_cutRecord}, m_tom, u"Main"_s, 800,
                           u"PaymentMethod.After"_s),
             {200, u"403"_s},
             failed,
             done},
            {"stopit", stopit(u"QAA2222222"_s, shop), {200, u"402"_s}, {200, u"405"_s}, done},
            {"swallet_codes", swalletCodes(u"QAA3333333"_s, shop, 500), done, failed, done},
            {"release_code", releaseCode(u"QAA3333333"_s, shop), {200, u"405"_s}, {200, u"405"_s}, {200, u"405"_s}},
            {"order_payment",
             orderPayment(shop, m_orderRef),
             {200, u"{\"amount\":\"0\",\"cash\":\"0\",\"change\":\"0\",\"code\":201"_s},
             {200, u"405"_s},
             {200, u"{\"amount\":\"0\",\"cash\":\"0\",\"change\":\"0\",\"code\":201"_s}},
            // The redo order charges nothing: the cash is not taken.
            {"record_cash",
             recordCash(shop, m_orderRef, 1000, m_ownerA),
             {200, u"{\"amount\":\"1000\",\"change\":\"0\",\"code\":403"_s},
             failed,
             {200, u"{\"amount\":\"1000\",\"change\":\"0\",\"code\":403"_s}},
            // This company has no M-Pesa Express account: it says so, and another company's token
            // reaches no company at all.
            {"request_payment",
             requestPayment(shop, u"6f1c2a9e-0b7d-4c3e-9a51-2d8e4f7b6c10"_s, u"+254712345678"_s, 800),
             {200, u"{\"offered\":false"_s},
             failed,
             {200, u"{\"offered\":false"_s}},
            {"payment_request_status",
             paymentRequestStatus(shop, u"6f1c2a9e-0b7d-4c3e-9a51-2d8e4f7b6c10"_s),
             {200, u"{\"offered\":false"_s},
             failed,
             {200, u"{\"offered\":false"_s}},
            {"fetch_orders_desktop", fetchOrdersDesktop(shop), list, none, list},
            // The desk recorded the redo: it does not approve it itself.
            {"update_redo", updateRedo(shop, m_order, m_orderNo), done, failed, {200, u"403"_s}},
            {"order_by_ref", orderByRef(shop, m_orderRef), {200, u"{\"order\""_s}, none, {200, u"{\"order\""_s}},
            {"find_client",
             findClient(shop, u"+254722333444"_s),
             {200, u"{\"client\""_s},
             none,
             {200, u"{\"client\""_s}},
            {"fetch_agent_queue", fetchAgentQueue(shop), list, none, list},
            {"fetch_employees", fetchAgents(shop), list, none, forbidden},
            {"update_user_service", updateUserService(m_tom, shop, {m_cut.toLongLong()}), done, none, forbidden},
            {"update_archive", updateArchive(shop, m_tom, true), done, failed, forbidden},
            {"fetch_sales", fetchSales(shop), list, none, forbidden},
            {"summary", summary(shop), list, none, forbidden},
            {"sales_range", salesRange(shop, testNow.date().addDays(-30), testNow.date()), list, none, forbidden},
            {"sales_overview", salesOverview(testNow.date(), shop), list, none, forbidden},
            {"daily_takings", dailyTakings(shop, testNow.date()), list, none, forbidden},
            {"fetch_verified", fetchVerified(shop), list, none, forbidden},
            {"order_figures", orderFigures(shop), list, none, forbidden},
            // Another shop's token reaches no store of this shop.
            {"day_close", dayClose(shop, m_main, testNow.date()), list, {200, u"405"_s}, forbidden},
            {"close_day",
             closeDay(shop, m_main, testNow.date(), u"0"_s, QString(), m_ownerA),
             list,
             {200, u"405"_s},
             forbidden},
            {"day_closes", dayCloses(shop, testNow.date()), list, none, forbidden},
            {"create_services",
             createServices(u"Nails"_s, shop, 0, 30, 500, png(), u"10"_s),
             done,
             {500, u"500"_s},
             forbidden},
            {"update_services", updateServices(m_cut, u"Cut"_s, shop, u"0"_s, u"50"_s, u"900"_s, u"10"_s), done, failed,
             forbidden},
            {"update_photo", updateImage(m_cut, png()), done, failed, forbidden},
            {"delete_service", deleteService(shop, m_spareService), done, failed, forbidden},
            {"add_employee",
             addAgent(u"Ann"_s, u"ann@acme.test"_s, u"+254711000003"_s, {u"Cut"_s}, shop, u"Kilimani"_s,
                      {m_cut.toLongLong()}),
             done, failed, forbidden},
            {"add_shop", addShop(u"Annex"_s, u"Kilimani"_s, 36.78, -1.29, shop), done, failed, forbidden},
            {"update_shop", updateShop(u"Main"_s, u"Karen"_s, u"36.7"_s, u"-1.3"_s, m_main), done, failed, forbidden},
            {"delete_store", deleteStore(m_spareStore), done, failed, forbidden},
            {"add_staff", addStaff(shop, u"Eve"_s, u"eve@acme.test"_s, u"+254700000012"_s, Roles::Admin), done, failed,
             forbidden},
            {"fetch_staffs", fetchStaffs(shop), list, none, forbidden},
            {"update_user", updateUser(shop, m_spareUser, true), done, failed, forbidden},
            {"fetch_clients", fetchClients(shop), list, none, forbidden},
            // Last: it ends the sessions it is sent with.
            {"logout", logOut(), done, done, done},
        };
        for (const Endpoint& endpoint : table) {
            // These two are called by people who have no session yet, so a missing, expired or
            // revoked token must not change their answer. string_view compares the text; comparing
            // the char pointers would compare addresses.
            const bool isOpen =
                std::string_view(endpoint.name) == "login" || std::string_view(endpoint.name) == "create_shop";
            // Titles the row "endpoint: kind", for example "stopit: right token", and fills the
            // four columns in the order they were added above.
            const auto row = [&](const char* kind, const QString& token, const Expect& expect) {
                QTest::addRow("%s: %s", endpoint.name, kind)
                    << token << endpoint.request << expect.status << expect.body;
            };
            row("no token", QString(), isOpen ? endpoint.right : unauthorized);
            row("another shop's token", m_tokenB, endpoint.otherShop);
            row("expired token", m_tokenExpired, isOpen ? endpoint.right : unauthorized);
            row("revoked token", m_tokenRevoked, isOpen ? endpoint.right : unauthorized);
            // Runs ahead of the owner's row, and some expected answers depend on it. For stopit
            // the desk's request succeeds with "201", and the owner's repeat of the same code then
            // gets "402".
            row("FrontOffice token", m_tokenDesk, endpoint.frontOffice);
            row("right token", m_tokenA, endpoint.right);
        }
    }

    // Runs once per row of the table, with the token applied for that single request.
    void everyEndpoint()
    {
        QFETCH(QString, token);
        QFETCH(Request, request);
        QFETCH(int, status);
        QFETCH(QString, body);
        const Answer answer = callWith(token, request);
        // An HTTP refusal does not count as failed here: the rows expecting 401 and 403 have to
        // pass this check too.
        QVERIFY(!answer.failed);
        QCOMPARE(answer.status, status);
        // JSON answers are matched by their opening text alone, and a mismatch prints just the
        // first 80 characters of the answer.
        if (body.startsWith(u'{'))
            QVERIFY2(answer.body.startsWith(body), qPrintable(answer.body.left(80)));
        else
            QCOMPARE(answer.body, body);
    }

    // A password change ends the user's other sessions, not the one it was made in; the
    // operator's set-password ends them all; archiving a user ends theirs.
    void sessionsEnded()
    {
        using namespace endpoints;
        // A company of its own, because this test changes the password and ends sessions, while
        // the Acme owner must still sign in with "secret-pass" in the next slot.
        const auto owner = readRecord<User>(call(createShop(u"Cedar Barbers"_s, u"c@cedar.test"_s, u"+254700000020"_s,
                                                            u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                                            userFromJson);
        QVERIFY(owner.record);
        const QString shop = owner.record->shop.value_or(QString());
        const QString id = owner.record->id.value_or(QString());
        // Two sessions of one user: "here" makes the password change and "elsewhere" is the one it
        // should end.
        const QString here = signIn(u"c@cedar.test"_s, u"secret-pass"_s);
        const QString elsewhere = signIn(u"c@cedar.test"_s, u"secret-pass"_s);
        // The store registration made answers to every open session.
        QCOMPARE(callWith(elsewhere, fetchShops(shop)).body.left(9), u"{\"shops\":"_s);

        // The new password goes in twice and the current one last. The answer alone does not prove
        // the effect, so both sessions are tried afterwards.
        QCOMPARE(callWith(here, updatePass(id, u"changed-pass"_s, u"changed-pass"_s, u"secret-pass"_s)).body, u"201"_s);
        QCOMPARE(callWith(elsewhere, fetchShops(shop)).status, 401);
        QCOMPARE(callWith(here, fetchShops(shop)).body.left(9), u"{\"shops\":"_s);

        QCOMPARE(
            callWith(here, addStaff(shop, u"Clerk"_s, u"clerk@cedar.test"_s, u"+254700000021"_s, Roles::FrontOffice))
                .body,
            u"201"_s);
        const auto staff = readList<StaffUser>(callWith(here, fetchStaffs(shop)), keys::users).records;
        // Signs the clerk in for the first time, using the code from the staff list, so there is a
        // live session for the archiving to end.
        const QString clerk = signIn(u"clerk@cedar.test"_s, u"clerk-pass"_s, invitationOf(staff, u"Clerk"_s));
        QCOMPARE(callWith(clerk, fetchShops(shop)).body.left(9), u"{\"shops\":"_s);
        const QString clerkId = idNamed(staff, u"Clerk"_s);
        // With true the user is archived, with false restored. The clerk's token worked just
        // before, so the 401 that follows comes from the archiving.
        QCOMPARE(callWith(here, updateUser(shop, clerkId, true)).body, u"201"_s);
        QCOMPARE(callWith(clerk, fetchShops(shop)).status, 401);
        // Restored, the clerk signs in afresh; the ended session stays ended.
        QCOMPARE(callWith(here, updateUser(shop, clerkId, false)).body, u"201"_s);
        QCOMPARE(callWith(clerk, fetchShops(shop)).status, 401);

        QVERIFY(setStaffPassword(m_fixture->server->context(), u"c@cedar.test"_s, u"operator-pass"_s));
        // Even the session that survived its own password change is gone now.
        QCOMPARE(callWith(here, fetchShops(shop)).status, 401);
    }

    // A session ended where this server cannot see it (the set-password command's own process,
    // another server on the same database) is refused once the server checks the token again,
    // at most 15 seconds on.
    void sessionEndedElsewhere()
    {
        using namespace endpoints;
        const QString token = signIn(u"a@acme.test"_s, u"secret-pass"_s);
        // Makes the server check and accept the token once, so the later refusal has to come from
        // a second check and not from a first look at the database.
        QVERIFY(callWith(token, fetchShops(m_shopA)).body.startsWith(u"{"_s));
        // Deletes the row directly, past the server's own sign-out path. The table holds a hash of
        // the token and not the token, so the same hash has to be computed to find it.
        QVERIFY(m_fixture->server->database().exec(u"DELETE FROM sessions WHERE token_hash = ?"_s,
                                                   {QString::fromLatin1(sessions::hashOf(token.toUtf8()))}));
        ServerContext& context = m_fixture->server->context();
        // Set up before the clock is moved, because a failing QCOMPARE returns from the function
        // at once and the clock must still go back to testNow.
        const auto restore = qScopeGuard([&context] { context.clock = [] { return testNow; }; });
        // One second past the 15 the server may go on relying on its earlier check.
        context.clock = [] { return testNow.addSecs(16); };
        QCOMPARE(callWith(token, fetchShops(m_shopA)).status, 401);
    }

    void signInCooldown_data()
    {
        // The sign-ins to fail before the right password is tried.
        QTest::addColumn<QList<Request>>("failures");
        QTest::addColumn<QString>("failedAnswer");
        QTest::addColumn<bool>("cooling");
        // The wording expected in the server's warning; left empty in the rows where no cooling is
        // expected.
        QTest::addColumn<QString>("reason");

        // guess-0 to guess-4 against the one existing account, which brings that account to
        // exactly five failures.
        QList<Request> wrongPasswords;
        for (int i = 0; i < 5; ++i)
            wrongPasswords << endpoints::login(u"a@acme.test"_s, u"guess-%1"_s.arg(i));
        // nobody0 to nobody19, each tried once. No account comes near five failures, so only the
        // limit for the address can be what refuses the next sign-in.
        QList<Request> unknownAccounts;
        for (int i = 0; i < 20; ++i)
            unknownAccounts << endpoints::login(u"nobody%1@acme.test"_s.arg(i), u"secret-pass"_s);
        QTest::newRow("five wrong passwords for the account")
            << wrongPasswords << u"500"_s << true
            << u"too many failed sign-ins for this account from there in a minute"_s;
        // mid(1) drops the first attempt and leaves four, one below the account's limit. The
        // nineteen attempts further down are made the same way, one below the address's limit.
        QTest::newRow("four wrong passwords for the account")
            << wrongPasswords.mid(1) << u"500"_s << false << QString();
        QTest::newRow("twenty failed sign-ins from the address")
            << unknownAccounts << u"500"_s << true << u"too many failed sign-ins from this address in a minute"_s;
        QTest::newRow("nineteen failed sign-ins from the address")
            << unknownAccounts.mid(1) << u"500"_s << false << QString();
    }

    // While cooling, even the right password is refused as a wrong one: until fewer than five of
    // the account's failures from this address are younger than a minute, or until the address has
    // failed fewer than twenty times in the last minute (the failures here come a second apart).
    void signInCooldown()
    {
        QFETCH(QList<Request>, failures);
        QFETCH(QString, failedAnswer);
        QFETCH(bool, cooling);
        QFETCH(QString, reason);
        // A server of its own: the counts live in the server's memory.
        ServerFixture fixture({}, true);
        QDateTime now = testNow;
        // The clock reads the local variable by reference, so assigning to now moves the server's
        // time without installing a new clock.
        fixture.server->context().clock = [&now] { return now; };
        QCOMPARE(fixture
                     .call(endpoints::createShop(u"Acme Salon"_s, u"a@acme.test"_s, u"+254700000001"_s, u"Kilimani"_s,
                                                 u"secret-pass"_s, -1.29, 36.78))
                     .status,
                 200);
        for (const Request& failure : failures) {
            // Failures fall at seconds 1, 2, 3 and so on, so five of them end at second 5 and
            // twenty at second 20.
            now = now.addSecs(1);
            QCOMPARE(fixture.call(failure).body, failedAnswer);
        }
        const QDateTime lastFailure = now;
        const Request right = endpoints::login(u"a@acme.test"_s, u"secret-pass"_s);
        // Half a minute on, the failures are still inside the minute: with five the oldest is 34
        // seconds old, with twenty it is 49.
        now = lastFailure.addSecs(30);
        if (cooling) {
            // Must be registered before the request that triggers the warning. Qt Test fails the
            // test if the message does not arrive, so this also checks the reason. The optional
            // ::ffff: allows for an IPv4 client seen through an IPv6 socket.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^sign-in refused from (::ffff:)?127\\.0\\.0\\.1 \\("_s +
                                                    QRegularExpression::escape(reason) + u"\\)$"_s));
            // The same text a wrong password gets, so the reason for the refusal appears only in
            // the server's log.
            QCOMPARE(fixture.call(right).body, u"500"_s);
        } else {
            QVERIFY(readRecord<User>(fixture.call(right), userFromJson).record);
        }
        // At exactly 60 seconds the last failure is no longer younger than a minute: five failures
        // are now 64 to 60 seconds old. The right password must work again, in the rows that never
        // cooled as well.
        now = lastFailure.addSecs(60);
        QVERIFY(readRecord<User>(fixture.call(right), userFromJson).record);
    }
};

// Runs on a QCoreApplication, which gives the requests an event loop without needing a display.
QTEST_GUILESS_MAIN(ServerAccess)
#include "tst_server_access.moc"
