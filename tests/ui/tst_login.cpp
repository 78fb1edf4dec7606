/*
 * Drives the login page in a MainWindow against a scripted server: it types, clicks or presses
 * Return, then checks the request, the toast, the top page and the saved user. Qt Test runs init
 * and cleanup around every test and data row, so each gets its own server and harness. Tests that
 * expect an answer script the login reply before they open the page.
 */
#include "app_harness.h"
#include "controls/toast.h"
#include "fake_server.h"
#include "shell/login_page.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using uitest::sentNothingMore;
using uitest::toastColour;
using uitest::toastText;

// The name appears in the welcome toast, and shop "5" is what answers() expects to read back from
// the saved user.
const QByteArray userAnswer = R"({"userdata":{"id":"9","name":"Otieno","email":"o@shop.ke","type":"Admin",
    "shop":"5","user":"","isArchived":false}})";

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void signInBeforeTypingSendsNothing();
    void clearedFieldIsSentEmpty();
    void enterInPasswordSignsIn();
    void eyeTogglesTwiceBackToHidden();

private:
    // Helpers stay out of the slots section, since Qt Test runs private slots as tests.
    LoginPage* openLogin();
    void typeCredentials(LoginPage* page, const QString& email, const QString& password);

    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
};

// The server comes first because the harness is built from its address.
void TestLogin::init()
{
    m_server = std::make_unique<FakeServer>();
    m_server->script(QStringLiteral("trevanda/fetch_services.php"), FakeServer::Reply::text("404"));
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
}

// Tears down in the reverse order of init, so the server outlives the application that talks to
// it.
void TestLogin::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

// Resets the page stack to a login page, whatever start() put there. The test does not own the
// returned page, and answers() stops using it once a sign-in has succeeded.
LoginPage* TestLogin::openLogin()
{
    MainWindow& app = m_harness->start();
    auto* page = new LoginPage(app.context());
    app.pages().resetTo(page);
    return page;
}

// Sends key events instead of calling setText, so the fields emit textEdited as they do for a
// user.
void TestLogin::typeCredentials(LoginPage* page, const QString& email, const QString& password)
{
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("loginEmailField")), email);
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("loginPasswordField")), password);
}

// A row holds the reply's HTTP status and body, then the expected toast, its colour as #AARRGGBB,
// and whether the home page follows. Toasts are compared exactly, so the trailing space in
// "Welcome Otieno " counts.
void TestLogin::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("home");

    QTest::newRow("user record") << 200 << userAnswer << "Welcome Otieno "
                                 << "#FF4CAF50" << true;
    // The HTTP status is 200 here: the outcome comes from the number in the body.
    QTest::newRow("wrong credentials") << 200 << QByteArray("500") << "Invalid email or password"
                                       << "#FFFFFFFF" << false;
    QTest::newRow("no account") << 200 << QByteArray("404") << "NO account found"
                                << "#FFFFFFFF" << false;
    QTest::newRow("archived account") << 200 << QByteArray("403") << "This account is archived"
                                      << "#FFF44336" << false;
    QTest::newRow("first sign-in, password too short")
        << 200 << QByteArray("411") << "The password must have at least 6 characters"
        << "#FFF44336" << false;
    // Same body as the wrong credentials, but HTTP status 500 gives another message, so the status
    // matters as well as the body.
    QTest::newRow("server fault") << 500 << QByteArray("500") << "Server Error"
                                  << "#FFF44336" << false;
    QTest::newRow("other status") << 403 << QByteArray("nope") << "Connection Error "
                                  << "#FFF44336" << false;
    QTest::newRow("other code") << 200 << QByteArray("201") << ""
                                << "" << false;
    // The id is a number instead of a string and the other fields are absent, so no user may be
    // saved.
    QTest::newRow("unreadable record") << 200 << QByteArray(R"({"userdata":{"id":9}})") << "CONNECTION ERROR"
                                       << "#FF4CAF50" << false;
    QTest::newRow("no userdata") << 200 << QByteArray(R"({"user":{}})") << "CONNECTION ERROR"
                                 << "#FF4CAF50" << false;
}

void TestLogin::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(bool, home);

    m_server->script(QStringLiteral("trevanda/login.php"), FakeServer::Reply::text(body, status));
    LoginPage* page = openLogin();
    typeCredentials(page, QStringLiteral("o@shop.ke"), QStringLiteral("s3cret pass"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/login.php")));
    const auto request = m_server->requestsTo(QStringLiteral("trevanda/login.php")).first();
    QCOMPARE(request.fieldNames(), QStringList({QStringLiteral("email"), QStringLiteral("password")}));
    QCOMPARE(request.field(QStringLiteral("password")), QStringLiteral("s3cret pass"));

    // The dialog may be deleted or just hidden; either counts as finished.
    QTRY_VERIFY(!m_harness->app->findChild<LoadingDialog*>(QStringLiteral("loadingDialog")) ||
                !m_harness->app->findChild<LoadingDialog*>(QStringLiteral("loadingDialog"))->isVisible());
    if (home) {
        QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
        // Depth 1 means the login page is not left beneath the home page.
        QCOMPARE(m_harness->app->pages().depth(), 1);
        const std::optional<User> saved = UserState(*m_harness->preferences).getUser();
        QVERIFY(saved);
        QCOMPARE(saved->shop, std::optional<QString>(QStringLiteral("5")));
    } else {
        // The login page on top and no saved user is also the state before the reply, so the
        // checks below mean something only after this one.
        QVERIFY(uitest::answered(*m_harness, QStringLiteral("trevanda/login.php")));
        QCOMPARE(m_harness->topName(), QStringLiteral("loginPage"));
        QVERIFY(!UserState(*m_harness->preferences).getUser());
        // The form keeps what was typed.
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("loginEmailField"))->text(), QStringLiteral("o@shop.ke"));
    }
    // Looked up on whichever page is now on top: home after a success, login otherwise.
    QTRY_COMPARE(toastText(m_harness->top()), toast);
    QCOMPARE(toastColour(m_harness->top()), colour);
}

// The password field is never touched here, which counts as missing details. In
// clearedFieldIsSentEmpty it is typed in and erased, and the request does go out.
void TestLogin::signInBeforeTypingSendsNothing()
{
    LoginPage* page = openLogin();
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("loginEmailField")), QStringLiteral("a@b.c"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
    QCOMPARE(toastText(page), QStringLiteral("Login details required"));
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/login.php")));
}

void TestLogin::clearedFieldIsSentEmpty()
{
    m_server->script(QStringLiteral("trevanda/login.php"), FakeServer::Reply::text("500"));
    LoginPage* page = openLogin();
    typeCredentials(page, QStringLiteral("a@b.c"), QStringLiteral("x"));
    // One Backspace removes the single "x", leaving the field empty but edited.
    QTest::keyClick(page->findChild<QLineEdit*>(QStringLiteral("loginPasswordField")), Qt::Key_Backspace);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("signInButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/login.php")));
    const auto request = m_server->requestsTo(QStringLiteral("trevanda/login.php")).first();
    // The raw body fixes order and encoding: "@" becomes %40, and the empty password keeps its
    // key.
    QCOMPARE(request.body, QByteArray("email=a%40b.c&password="));
}

void TestLogin::enterInPasswordSignsIn()
{
    m_server->script(QStringLiteral("trevanda/login.php"), FakeServer::Reply::text(userAnswer));
    LoginPage* page = openLogin();
    typeCredentials(page, QStringLiteral("o@shop.ke"), QStringLiteral("pw"));
    QTest::keyClick(page->findChild<QLineEdit*>(QStringLiteral("loginPasswordField")), Qt::Key_Return);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
}

// The eye is a child of the line edit, so it is searched for on the field.
void TestLogin::eyeTogglesTwiceBackToHidden()
{
    LoginPage* page = openLogin();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("loginPasswordField"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    auto* eye = field->findChild<QAction*>(QStringLiteral("loginPasswordFieldEye"));
    QVERIFY(eye);
    eye->trigger();
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    eye->trigger();
    QCOMPARE(field->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
