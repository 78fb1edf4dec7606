// The company server's sign-in token at the desk: where it travels, and what the desk does when
// the server ends the session or refuses the signed-in user.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "app_harness.h"
#include "controls/text_field.h"
#include "fake_server.h"
#include "models/service.h"
#include "shell/login_page.h"
#include "ui_test_support.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One service, used in two ways: the fake server sends it as the reply to fetch_services.php, and
// the ended-session test parses the same text to get a service for the cart.
const QByteArray services =
    R"({"services":[{"id":"3","name":"Haircut","date":"2024-06-11","shop":"7","hours":"0","minutes":"45",)"
    R"("amount":"800","image":"","isChecked":false,"commision":"10"}]})";

// Builds the reply to login.php. With an empty token the "token" key is left out altogether rather
// than sent empty, so signedIn("42", "") gives {"userdata":{"id":"42",...}}. Only the id varies in
// the user, so the same email and password can sign in as user 42 or 43.
QByteArray signedIn(const QByteArray& id, const QByteArray& token)
{
    const QByteArray user = R"({"id":")" + id +
                            R"(","name":"Amina Salon","email":"amina@shop.ke","type":"SuperAdmin",)"
                            R"("shop":"7","user":"","isArchived":false})";
    return token.isEmpty() ? R"({"userdata":)" + user + "}" : R"({"token":")" + token + R"(","userdata":)" + user + "}";
}

// The Authorization header of a recorded request; a null text without one.
QString authorization(const FakeServer::RecordedRequest& request)
{
    // HTTP header names are case-insensitive, so the match must not depend on how the client
    // spelled the name.
    for (const auto& [name, value] : request.headers)
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    return {};
}

// Types into the fields and clicks the button as a user would, so the page's own sign-in path
// runs. It returns before the reply arrives; callers wait for the next page themselves.
void signInThrough(QWidget* login, const QString& email, const QString& password)
{
    auto* emailField = login->findChild<QLineEdit*>(u"loginEmailField"_s);
    auto* passwordField = login->findChild<QLineEdit*>(u"loginPasswordField"_s);
    // On a missing field this records a failure and returns before the null pointer is used.
    QVERIFY(emailField && passwordField);
    QTest::keyClicks(emailField, email);
    QTest::keyClicks(passwordField, password);
    QTest::mouseClick(login->findChild<QPushButton*>(u"signInButton"_s), Qt::LeftButton);
}

} // namespace

// QtTest runs each private slot as a test and calls the slot with the same name plus _data first
// to get its rows. Every test builds its own server and harness.
class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenGoesToTheCompanyServerOnly_data();
    void tokenGoesToTheCompanyServerOnly();
    void endedSessionSignsInAgainOverThePage_data();
    void endedSessionSignsInAgainOverThePage();
    void refusedUserIsTold();
};

void TestSession::tokenGoesToTheCompanyServerOnly_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("sent");

    QTest::newRow("a server that gives a token") << QByteArray("tok-3f9A_x") << u"Bearer tok-3f9A_x"_s;
    // A null text stands for no header; authorization() returns the same when it finds none.
    QTest::newRow("a server that gives none") << QByteArray() << QString();
}

void TestSession::tokenGoesToTheCompanyServerOnly()
{
    QFETCH(QByteArray, token);
    QFETCH(QString, sent);
    FakeServer server;
    server.script(u"trevanda/login.php"_s, FakeServer::Reply::json(signedIn("42", token)));
    server.script(u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(services));
    server.script(u"pellarund/fetch_verified.php"_s, FakeServer::Reply::text("404"));
    server.script(uitest::autocompletePath, FakeServer::Reply::json(uitest::placePredictions({})));
    AppHarness harness(server.baseUrl());
    // The payments and places bases are addresses of their own on the same server.
    harness.settings.paymentsBaseUrl = server.baseUrl().resolved(QUrl(u"pay/"_s));
    server.script(u"pay/pellarund/fetch_verified.php"_s, FakeServer::Reply::text("404"));
    MainWindow& app = harness.start();
    // No session was saved before start(), so the app opens on the splash page and not on the home
    // page.
    QTRY_COMPARE(harness.topName(), u"splashHome"_s);
    auto* login = new LoginPage(app.context());
    app.pages().push(login);
    signInThrough(login, u"amina@shop.ke"_s, u"secret-pass"_s);
    QTRY_COMPARE(harness.topName(), u"homePage"_s);
    QVERIFY(server.waitForRequest(u"trevanda/fetch_services.php"_s));
    QCOMPARE(authorization(server.requestsTo(u"trevanda/login.php"_s).first()), QString());
    // The last request is read because the one that matters is the fetch made once the user is
    // signed in.
    QCOMPARE(authorization(server.requestsTo(u"trevanda/fetch_services.php"_s).last()), sent);
    QCOMPARE(UserState(*harness.preferences).token(), QString::fromLatin1(token));

    // Both stay empty until their callbacks run. The wait below turns the event loop until both
    // are filled, so each request is on record before first() reads it.
    std::optional<Answer> payments;
    std::optional<Answer> places;
    harness.api->send(endpoints::fetchVerified(u"7"_s), nullptr, [&payments](const Answer& a) { payments = a; });
    harness.api->get(endpoints::placesAutocomplete(harness.api->settings(), u"Kil"_s), nullptr,
                     [&places](const Answer& a) { places = a; });
    QTRY_VERIFY(payments && places);
    // The payments base has its own address yet still gets the token, while the places lookup,
    // sent through get(), must go without it.
    QCOMPARE(authorization(server.requestsTo(u"pay/pellarund/fetch_verified.php"_s).first()), sent);
    QCOMPARE(authorization(server.requestsTo(uitest::autocompletePath).first()), QString());
}

void TestSession::endedSessionSignsInAgainOverThePage_data()
{
    QTest::addColumn<QByteArray>("userId");
    QTest::addColumn<bool>("backToThePage");

    // The id in the second sign-in decides the outcome: 42 returns to the open queue page, 43
    // lands on a fresh home page.
    QTest::newRow("the same user") << QByteArray("42") << true;
    QTest::newRow("another user") << QByteArray("43") << false;
}

// The server ends the session (a password changed at another desk): the next refused request
// brings the sign-in screen over the page; the cart stays.
void TestSession::endedSessionSignsInAgainOverThePage()
{
    QFETCH(QByteArray, userId);
    QFETCH(bool, backToThePage);
    FakeServer server;
    server.script(u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(services));
    server.script(u"trevanda/android/fetch_agent_queue.php"_s, FakeServer::Reply::text("Unauthorized", 401));
    AppHarness harness(server.baseUrl());
    // Saved before start(), so the app finds a session and goes straight to the home page.
    harness.saveSession(u"Amina"_s, u"SuperAdmin"_s, u"7"_s, u"old-token"_s);
    MainWindow& app = harness.start();
    QTRY_COMPARE(harness.topName(), u"homePage"_s);
    // The star applies to the record, not to the list, so the service is copied into an object of
    // its own that outlives the temporary list.
    const auto haircut = std::make_shared<const Service>(
        *readList<Service>(Answer{false, 200, QString::fromUtf8(services), {}}, endpoints::keys::services)
             .records.first());
    harness.appState.addToCart(haircut);

    User user = *UserState(*harness.preferences).getUser();
    app.context().navigator.open(Navigator::Screen::Queue, user);
    QTRY_COMPARE(harness.topName(), u"queuePage"_s);
    // A QPointer turns null when its widget is destroyed, so it can show either that this very
    // page came back or that it is gone.
    const QPointer<QWidget> queue = harness.top();
    QVERIFY(server.waitForRequest(u"trevanda/android/fetch_agent_queue.php"_s));
    QCOMPARE(authorization(server.requestsTo(u"trevanda/android/fetch_agent_queue.php"_s).first()),
             u"Bearer old-token"_s);

    QTRY_COMPARE(harness.topName(), u"loginPage"_s);
    QCOMPARE(uitest::toastText(harness.top()), u"Your session has ended. Sign in again."_s);
    QCOMPARE(uitest::toastColour(harness.top()), uitest::argb(palette::red));
    QCOMPARE(harness.appState.cart().size(), 1);
    // The stored user is dropped while the cart above is kept.
    QVERIFY(!UserState(*harness.preferences).getUser());

    // Both replies are changed before signing in; a queue request still answered with 401 would
    // end the new session too.
    server.script(u"trevanda/login.php"_s, FakeServer::Reply::json(signedIn(userId, "new-token")));
    server.script(u"trevanda/android/fetch_agent_queue.php"_s, FakeServer::Reply::text("404"));
    signInThrough(harness.top(), u"amina@shop.ke"_s, u"secret-pass"_s);
    if (backToThePage) {
        // Compares the widget itself, since a newly built queue page would have the same name.
        QTRY_COMPARE(harness.top(), queue.data());
    } else {
        QTRY_COMPARE(harness.topName(), u"homePage"_s);
        QVERIFY(!queue);
    }
    QCOMPARE(harness.appState.cart().size(), 1);
    QCOMPARE(harness.appState.cart().first()->name, u"Haircut"_s);
    QCOMPARE(UserState(*harness.preferences).token(), u"new-token"_s);
    // Only the header of this request matters, so its answer is ignored. The first request on
    // record carries the old token, hence last() below.
    harness.api->send(endpoints::fetchAgentQueue(u"7"_s), nullptr, [](const Answer&) {});
    QVERIFY(server.waitForRequest(u"trevanda/android/fetch_agent_queue.php"_s, 3000, 2));
    QCOMPARE(authorization(server.requestsTo(u"trevanda/android/fetch_agent_queue.php"_s).last()),
             u"Bearer new-token"_s);
}

void TestSession::refusedUserIsTold()
{
    FakeServer server;
    server.script(u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(services));
    // Unlike the 401 above, a 403 leaves the session alone: the queue page stays on top with a
    // message and the token is still stored.
    server.script(u"trevanda/android/fetch_agent_queue.php"_s, FakeServer::Reply::text("Forbidden", 403));
    AppHarness harness(server.baseUrl());
    harness.saveSession(u"Amina"_s, u"FrontOffice"_s, u"7"_s, u"desk-token"_s);
    MainWindow& app = harness.start();
    QTRY_COMPARE(harness.topName(), u"homePage"_s);
    app.context().navigator.open(Navigator::Screen::Queue, *UserState(*harness.preferences).getUser());
    QTRY_COMPARE(uitest::toastText(harness.top()), u"You may not do this with your account."_s);
    QCOMPARE(uitest::toastColour(harness.top()), uitest::argb(palette::red));
    QCOMPARE(harness.topName(), u"queuePage"_s);
    QCOMPARE(UserState(*harness.preferences).token(), u"desk-token"_s);
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
