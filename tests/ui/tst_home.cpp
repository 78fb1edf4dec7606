/*
 * Drives the app's home screen through a real widget tree, with a scripted local server in place
 * of the network, and checks its drawer, overflow menu, cart count, theme switch, password page
 * and snackbar placement. Before a test or data row runs, init() builds a new server and harness.
 * Most tests then call startHome() to sign a user in, act through clicks, keys or the shared app
 * state, and read the result from widgets, stored preferences and recorded requests. Server
 * replies and stored preferences are set up before the action that depends on them. The last test
 * writes screenshots and is skipped unless a directory is given.
 */
#include "app_harness.h"
#include "controls/snackbar.h"
#include "controls/toast.h"
#include "controls/toggle_switch.h"
#include "fake_server.h"
#include "models/order.h"
#include "models/service.h"
#include "shell/cart_button.h"
#include "shell/change_password.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "shell/settings_bar.h"
#include "shell/settings_page.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

using uitest::noticeText;
using uitest::sentNothingMore;
using uitest::toastText;
using uitest::unconfirmedChange;

// Counts the restyling events a widget receives.
class RestyleCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false passes the event on, so the watched widget still restyles itself as usual
    // while being counted. Three event types count, so one theme change may add more than one;
    // tests therefore compare with zero and not with an exact number.
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange)
            ++count;
        return false;
    }
};

// Titles come in tile order, so a comparison with a list checks the order too. The position in
// this list is also the number that selectedIndex() is compared with, as with Settings at 3 for an
// Admin.
QStringList drawerTitles(HomePage* home)
{
    QStringList titles;
    for (CollapsingListTile* tile : home->drawer()->itemTiles())
        titles << tile->title();
    return titles;
}

// Titles come in action order. A separator is an action with an empty text, so adding one to the
// menu would show up here as an empty entry and fail roles().
QStringList menuTitles(HomePage* home)
{
    QStringList titles;
    for (QAction* action : home->overflowMenu()->actions())
        titles << action->text();
    return titles;
}

// Builds an immutable service with a fixed id and name; only the amount differs between callers.
// Two calls give two separate objects that carry the same id "1".
std::shared_ptr<const Service> service(const QString& amount)
{
    Service model;
    model.id = QStringLiteral("1");
    model.name = QStringLiteral("Haircut");
    model.amount = amount;
    return std::make_shared<const Service>(model);
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, which supplies its rows. init() and cleanup() are reserved names that run around each
// row, so rows share no server, session or cart.
class TestHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snackbarClearOfTheCartButton_data();
    void snackbarClearOfTheCartButton();
    void init();
    void cleanup();
    void roles_data();
    void roles();
    void drawerCollapsesByItselfAndToggles();
    void drawerItemSwitchesHostedPage();
    void addServiceLeadsToTheServiceEditor();
    void cartCountFollowsTheCart();
    void onlyTheDarkModeChoiceRestyles();
    void logOutKeepsCartAndDark();
    void settingsSwitchShowsTheThemeOnFirstRun();
    void settingsSwitchFollowsStoredChoice();
    void passwordChecks_data();
    void passwordChecks();
    void passwordAnswers_data();
    void passwordAnswers();
    void loadingDialogGoesWithItsScreen();
    void firstScreenShots_data();
    void firstScreenShots();

private:
    HomePage* startHome(const QString& type);

    // Declared before the harness so that, even without cleanup(), members are destroyed in
    // reverse order and the harness goes before the server it talks to.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
};

// The server must exist first, because the harness takes its base URL. The default reply covers
// requests that a test has not scripted, so a page that loads data at start gets the text "404"
// and needs no setup.
void TestHome::init()
{
    m_server = std::make_unique<FakeServer>();
    m_server->setDefaultReply(FakeServer::Reply::text("404"));
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
}

// Takes things down in the opposite order to init(): the app goes while its server still exists.
void TestHome::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

// Saves a session for the given user type, starts the app and waits up to one second for the home
// page to be on top. It returns null on a timeout instead of using QVERIFY, which returns without
// a value and so cannot be used in a function with a result. Preferences a test wants in force at
// start have to be stored before this call.
HomePage* TestHome::startHome(const QString& type)
{
    m_harness->saveSession(QStringLiteral("Amina"), type);
    m_harness->start();
    if (!QTest::qWaitFor([this] { return m_harness->topName() == u"homePage"; }, 1000))
        return nullptr;
    auto* home = qobject_cast<HomePage*>(m_harness->top());
    Q_ASSERT(home);
    return home;
}

// One row per user type, with the exact drawer and menu lists expected. The "unknown" row uses a
// type that no other row names: its drawer equals that of FrontOffice, but its menu is longer,
// with View Agents, Sales Overview and View Transactions besides View Queue.
void TestHome::roles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("drawer");
    QTest::addColumn<QStringList>("menu");
    QTest::newRow("SuperAdmin") << "SuperAdmin"
                                << QStringList{"Dashboard",    "Add Agent", "Add Services",  "Add Store",
                                               "View Clients", "Orders",    "Sales Summary", "Settings"}
                                << QStringList{"View Agents", "View Stores",    "Sales Overview",    "View Queue",
                                               "Add Staff",   "View All Staff", "View Transactions", "Close the Day"};
    QTest::newRow("Admin") << "Admin" << QStringList{"Dashboard", "Orders", "Sales Summary", "Settings"}
                           << QStringList{"View Agents", "Sales Overview", "View Queue", "View Transactions",
                                          "Close the Day"};
    QTest::newRow("FrontOffice") << "FrontOffice" << QStringList{"Dashboard", "Orders", "Settings"}
                                 << QStringList{"View Queue"};
    QTest::newRow("unknown") << "Cashier" << QStringList{"Dashboard", "Orders", "Settings"}
                             << QStringList{"View Agents", "Sales Overview", "View Queue", "View Transactions"};
}

void TestHome::roles()
{
    QFETCH(QString, type);
    QFETCH(QStringList, drawer);
    QFETCH(QStringList, menu);
    HomePage* home = startHome(type);
    QCOMPARE(drawerTitles(home), drawer);
    QCOMPARE(menuTitles(home), menu);

    // Each menu item opens its page over the home page; back returns.
    home->overflowMenu()->actions().constLast()->trigger();
    // The home page is the first entry on the stack and the opened page the second. Only the last
    // action is triggered: Close the Day for SuperAdmin and Admin, View Queue for FrontOffice and
    // View Transactions for Cashier.
    QCOMPARE(m_harness->app->pages().depth(), 2);
    QVERIFY(m_harness->app->pages().pop());
    QCOMPARE(m_harness->top(), home);
}

void TestHome::drawerCollapsesByItselfAndToggles()
{
    HomePage* home = startHome(QStringLiteral("SuperAdmin"));
    CollapsingNavigationDrawer* drawer = home->drawer();
    QCOMPARE(drawer->width(), 210);
    QVERIFY(drawer->logOutTile()->isVisible());
    QVERIFY(drawer->itemTiles().first()->titleShown());
    // The two waits bracket the automatic collapse: after 1.5 seconds the drawer must still have
    // its full width of 210, and within the next 1.5 seconds it must shrink to 70. A change to the
    // drawer's delay has to stay inside that window or change these numbers.
    QTest::qWait(1500);
    QCOMPARE(drawer->width(), 210);
    QTRY_COMPARE_WITH_TIMEOUT(drawer->width(), 70, 1500);
    QVERIFY(m_harness->appState.drawerCollapsed());
    QVERIFY(!drawer->logOutTile()->isVisible());
    QVERIFY(!drawer->itemTiles().first()->titleShown());

    QTest::mouseClick(drawer->findChild<QWidget*>(QStringLiteral("drawerToggle")), Qt::LeftButton);
    // Compared at once and without a retry, so the click has to set the full width directly;
    // animating the width would break this line.
    QCOMPARE(drawer->width(), 210);
    QVERIFY(drawer->logOutTile()->isVisible());
    QVERIFY(!m_harness->appState.drawerCollapsed());
}

void TestHome::drawerItemSwitchesHostedPage()
{
    HomePage* home = startHome(QStringLiteral("Admin"));
    QCOMPARE(home->current(), HomePage::Hosted::Dashboard);
    // Settings is the last of the four Admin tiles, which gives it index 3 in the check at the
    // end.
    CollapsingListTile* settingsTile = home->drawer()->itemTiles().last();
    QTest::mouseClick(settingsTile, Qt::LeftButton);
    QCOMPARE(home->current(), HomePage::Hosted::Settings);
    QVERIFY(qobject_cast<SettingsPage*>(home->hostedPage()));
    QVERIFY(settingsTile->isSelected());
    // Keeps the pointer of the hosted page so that the second click can be shown to reuse the same
    // widget and not build a new one, which would lose what the user had entered.
    QWidget* shown = home->hostedPage();
    QTest::mouseClick(settingsTile, Qt::LeftButton);
    QCOMPARE(home->hostedPage(), shown); // the page already shown stays as it is
    QCOMPARE(home->drawer()->selectedIndex(), 3);
}

void TestHome::addServiceLeadsToTheServiceEditor()
{
    HomePage* home = startHome(QStringLiteral("SuperAdmin"));
    QPushButton* add = nullptr;
    // The button may not be there or visible right after start. The macro evaluates its whole
    // expression on each try, so the assignment inside it searches again until a visible button is
    // found, and leaves it in add for the click.
    QTRY_VERIFY((add = home->findChild<QPushButton*>(QStringLiteral("addServiceButton"))) && add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(home->current(), HomePage::Hosted::AddServices);
    // In the SuperAdmin drawer the order is Dashboard 0, Add Agent 1, Add Services 2, so the
    // selection must follow even though the page was opened from a button and not from its tile.
    QCOMPARE(home->drawer()->selectedIndex(), 2);
}

void TestHome::cartCountFollowsTheCart()
{
    HomePage* home = startHome(QStringLiteral("FrontOffice"));
    auto* cart = home->findChild<CartButton*>(QStringLiteral("cartButton"));
    QCOMPARE(cart->count(), 0);
    const auto haircut = service(QStringLiteral("1500"));
    // The same object is added twice on purpose: the cart counts entries and does not merge
    // duplicates, so the count goes to 2. Removing index 0 then takes out one entry and leaves 1.
    m_harness->appState.addToCart(haircut);
    m_harness->appState.addToCart(haircut);
    QCOMPARE(cart->count(), 2);
    m_harness->appState.removeFromCart(0);
    QCOMPARE(cart->count(), 1);
}

// The cart and the table selections change the shared state many times a minute: they repaint
// what shows them and restyle nothing. Only a new dark-mode choice restyles the window.
void TestHome::onlyTheDarkModeChoiceRestyles()
{
    HomePage* home = startHome(QStringLiteral("SuperAdmin"));
    QVERIFY(home);
    // Lets the events of the first showing run out before the counters are installed, so that the
    // initial styling is not counted.
    QTest::qWait(50);
    auto* appBar = home->findChild<QWidget*>(QStringLiteral("homeAppBar"));
    auto* title = home->findChild<QWidget*>(QStringLiteral("homeTitle"));
    RestyleCounter barCounter;
    RestyleCounter titleCounter;
    appBar->installEventFilter(&barCounter);
    title->installEventFilter(&titleCounter);
    AppState& state = m_harness->appState;
    state.addToCart(service(QStringLiteral("1500")));
    state.setSelectedOrder(std::make_shared<const Order>());
    state.removeFromCart(0);
    state.notifyListeners();
    // Delivers events that the state changes may have posted. Without this, a deferred restyle
    // would arrive after the comparison with zero and go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(barCounter.count, 0);
    QCOMPARE(titleCounter.count, 0);

    // Inverts the current value, so it is a real change whichever theme the app started in. The
    // counts above zero also prove that the filters work, which gives the zeros before them their
    // meaning.
    state.setDarkMode(!state.darkMode());
    QCoreApplication::processEvents();
    QVERIFY(barCounter.count > 0);
    QVERIFY(titleCounter.count > 0);
}

void TestHome::logOutKeepsCartAndDark()
{
    // Stores false because the app is dark when nothing is stored. If logging out erased the flag,
    // the later check would see an empty optional, not false, and fail.
    m_harness->preferences->setFlag(QStringLiteral("dark"), false);
    HomePage* home = startHome(QStringLiteral("SuperAdmin"));
    m_harness->appState.addToCart(service(QStringLiteral("250.5")));
    QTest::mouseClick(home->drawer()->logOutTile(), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("splashHome"));
    QCOMPARE(m_harness->app->pages().depth(), 1);
    // The saved session must be gone, while the theme flag and the cart entry checked below
    // outlive it.
    QVERIFY(!UserState(*m_harness->preferences).getUser());
    QCOMPARE(m_harness->preferences->flag(QStringLiteral("dark")), std::optional<bool>(false));
    QCOMPARE(m_harness->appState.cart().size(), 1);
    QVERIFY(m_server->requests().isEmpty() || m_server->requestsTo(QStringLiteral("trevanda/login.php")).isEmpty());
}

void TestHome::settingsSwitchShowsTheThemeOnFirstRun()
{
    HomePage* home = startHome(QStringLiteral("Admin"));
    QVERIFY(m_harness->appState.darkMode()); // nothing stored: dark
    QTest::mouseClick(home->drawer()->itemTiles().last(), Qt::LeftButton);
    auto* settings = qobject_cast<SettingsPage*>(home->hostedPage());
    ToggleSwitch* toggle = settings->darkModeBar()->toggle();
    QVERIFY(toggle->isOn()); // ...and the switch says so
    // The knob slides to its place, so its position is polled. It has to have settled at the right
    // end before the clicks below, which depend on where the knob is.
    QTRY_COMPARE(toggle->knobPosition(), 1.0);

    // A tap beside the knob does nothing.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 25));
    QVERIFY(toggle->isOn());
    // The knob's place is asked for at the moment of the click, so the test does not depend on the
    // switch's size. Here the tap lands on the knob and turns the switch off; state and stored
    // flag must follow without a retry.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->knobRect().center().toPoint());
    QVERIFY(!toggle->isOn());
    QVERIFY(!m_harness->appState.darkMode());
    QCOMPARE(m_harness->preferences->flag(QStringLiteral("dark")), std::optional<bool>(false));
    QTRY_COMPARE(toggle->knobPosition(), 0.0);
}

void TestHome::settingsSwitchFollowsStoredChoice()
{
    // Stored before startHome(), so the app comes up with an explicit choice. The other settings
    // test covers the case with nothing stored.
    m_harness->preferences->setFlag(QStringLiteral("dark"), true);
    HomePage* home = startHome(QStringLiteral("Admin"));
    QTest::mouseClick(home->drawer()->itemTiles().last(), Qt::LeftButton);
    auto* settings = qobject_cast<SettingsPage*>(home->hostedPage());
    ToggleSwitch* toggle = settings->darkModeBar()->toggle();
    QVERIFY(toggle->isOn());
    QTRY_COMPARE(toggle->knobPosition(), 1.0); // shown on: the knob runs to the right
    // Calls tap() directly, with no mouse position involved. Two taps, off and on again, check
    // that state and stored flag follow in both directions.
    toggle->tap();
    QVERIFY(!toggle->isOn());
    QVERIFY(!m_harness->appState.darkMode());
    QCOMPARE(m_harness->preferences->flag(QStringLiteral("dark")), std::optional<bool>(false));
    QTRY_COMPARE(toggle->knobPosition(), 0.0);
    toggle->tap();
    QVERIFY(m_harness->appState.darkMode());
    QCOMPARE(m_harness->preferences->flag(QStringLiteral("dark")), std::optional<bool>(true));
}

// A null QString means the field is left untouched. With both new fields empty the required-fields
// message appears, and with only one filled the mismatch message does. Two filled but different
// values, "abc" and "abd", are sent all the same, because that comparison is left to the server's
// answer.
void TestHome::passwordChecks_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("sent");
    QTest::newRow("both untouched") << "old-pass" << QString() << QString()
                                    << "Fill in the required fields: Password, Confirm Password" << false;
    QTest::newRow("only one") << "old-pass"
                              << "abc" << QString() << "Passwords don't match" << false;
    QTest::newRow("both, different") << "old-pass"
                                     << "abc"
                                     << "abd"
                                     << "" << true;
    QTest::newRow("without the current password") << QString() << "abc"
                                                  << "abc"
                                                  << "Enter your current password" << false;
}

void TestHome::passwordChecks()
{
    QFETCH(QString, current);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, toast);
    QFETCH(bool, sent);
    // The reply 999 is none of the codes that passwordAnswers_data() gives a meaning to; this test
    // looks at what is sent and not at how the answer is shown.
    m_server->script(QStringLiteral("trevanda/update_pass.php"), FakeServer::Reply::text("999"));
    startHome(QStringLiteral("Admin"));
    auto* page = new ChangePassword(m_harness->app->context(), *UserState(*m_harness->preferences).getUser());
    m_harness->app->pages().push(page);
    // Tests for null and not for empty, so that an untouched field receives no key events at all.
    if (!current.isNull())
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("currentPasswordField")), current);
    if (!password.isNull())
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("newPasswordField")), password);
    if (!confirm.isNull())
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField")), confirm);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("updatePasswordButton")), Qt::LeftButton);
    if (sent) {
        QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/update_pass.php")));
        const auto request = m_server->requestsTo(QStringLiteral("trevanda/update_pass.php")).first();
        // Compares the whole body, so the field order and the names are fixed too. The id 42 is
        // not typed or set in this test; it belongs to the signed-in user handed to the page.
        QCOMPARE(request.body, QByteArray("id=42&password=abc&confirm=abd&current=old-pass"));
    } else {
        QCOMPARE(toastText(page), toast);
        // Checking the message alone would not show that the request was held back, so this also
        // confirms that nothing reached the password script.
        QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/update_pass.php")));
    }
}

// The outcome is read from the body, not from the HTTP status: a reply with status 200 and body
// "500" is a failure. Status 0 is no HTTP status but marks the row in which the connection is
// reset. Colours are ARGB with the alpha byte first. Values must match the column type exactly, so
// the unused colour is written 0u, since a plain 0 would be an int.
void TestHome::passwordAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("home");
    QTest::newRow("changed") << 200 << QByteArray("201") << "SUCCESS" << 0xFF4CAF50u << true;
    QTest::newRow("failed") << 200 << QByteArray("500") << "ERROR" << 0xFFF44336u << false;
    QTest::newRow("differ") << 200 << QByteArray("403") << "Passwords don't match" << 0xFFF44336u << false;
    QTest::newRow("current password wrong")
        << 200 << QByteArray("401") << "The current password is not right" << 0xFFF44336u << false;
    QTest::newRow("other body") << 200 << QByteArray("hello") << "" << 0u << false;
    QTest::newRow("status 404") << 404 << QByteArray("Not here") << "AN ERROR OCCURRED Not here" << 0xFFE91E63u
                                << false;
    QTest::newRow("no answer") << 0 << QByteArray() << unconfirmedChange() << 0xFFF44336u << false;
}

void TestHome::passwordAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, toast);
    QFETCH(quint32, colour);
    QFETCH(bool, home);
    // Scripted before the page sends anything, because an unscripted request would get the default
    // reply from init().
    m_server->script(QStringLiteral("trevanda/update_pass.php"),
                     status == 0 ? FakeServer::Reply::failing(FakeServer::Fault::Reset)
                                 : FakeServer::Reply::text(body, status));
    startHome(QStringLiteral("Admin"));
    auto* page = new ChangePassword(m_harness->app->context(), *UserState(*m_harness->preferences).getUser());
    m_harness->app->pages().push(page);
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("currentPasswordField")), QStringLiteral("old-pass"));
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("newPasswordField")), QStringLiteral("n3w"));
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField")), QStringLiteral("n3w"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("updatePasswordButton")), Qt::LeftButton);
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/update_pass.php")));
    // Success closes the page and leaves home as the only one on the stack. Otherwise the test
    // first waits until the answer has been handled, since the page is also on top before that,
    // and then checks that the typed password is still there for another try.
    if (home) {
        QTRY_COMPARE(m_harness->topName(), QStringLiteral("homePage"));
        QCOMPARE(m_harness->app->pages().depth(), 1);
    } else {
        QVERIFY(uitest::answered(*m_harness, QStringLiteral("trevanda/update_pass.php")));
        QCOMPARE(m_harness->top(), page);
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("newPasswordField"))->text(), QStringLiteral("n3w"));
    }
    // Read from whichever page is now on top, since after a success the notice appears over the
    // home page. For the "other body" row the expected text is empty, meaning no notice, so there
    // is no colour to compare.
    QTRY_COMPARE(noticeText(m_harness->top()), toast);
    if (!toast.isEmpty())
        QCOMPARE(uitest::noticeColour(m_harness->top()), uitest::argb(colour));
}

void TestHome::loadingDialogGoesWithItsScreen()
{
    // The answer comes after the screen that asked for it has gone.
    FakeServer::Reply late = FakeServer::Reply::text("201");
    // The delay has to be long enough for the page to be popped while the request is still
    // waiting, and so before the answer can close the dialog in the usual way.
    late.delayMs = 300;
    m_server->script(QStringLiteral("trevanda/update_pass.php"), late);
    startHome(QStringLiteral("Admin"));
    // A guarded pointer, because popping the page may delete it, after which a plain pointer would
    // dangle.
    QPointer<ChangePassword> page =
        new ChangePassword(m_harness->app->context(), *UserState(*m_harness->preferences).getUser());
    m_harness->app->pages().push(page);
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("currentPasswordField")), QStringLiteral("old-pass"));
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("newPasswordField")), QStringLiteral("n3w"));
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField")), QStringLiteral("n3w"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("updatePasswordButton")), Qt::LeftButton);
    // Fetched while the page is still in its window. The later dialog check needs the window after
    // the page has been popped.
    QWidget* window = page->window();
    QVERIFY(uitest::loadingDialogOpen(window));
    // Waits until the request has reached the server, so that the pop happens between question and
    // answer and not before anything was sent.
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/update_pass.php")));
    m_harness->app->pages().popPage(page);
    QTRY_VERIFY(!uitest::loadingDialogOpen(window));
    QCOMPARE(m_harness->topName(), QStringLiteral("homePage"));
}

// A wide and a small window; the smaller one leaves less room to keep the bar and the button
// apart.
void TestHome::snackbarClearOfTheCartButton_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("800 x 600") << QSize(800, 600);
}

// A snackbar, its action included, stands clear of the floating cart button, which stays usable.
void TestHome::snackbarClearOfTheCartButton()
{
    QFETCH(QSize, window);
    // Uses a session of its own, with its own harness and window, in place of the one made by
    // init(), which stays unstarted here.
    uitest::Session session;
    session.window()->resize(window);
    auto* home = qobject_cast<HomePage*>(session.harness.top());
    QVERIFY(home);
    auto* cart = home->findChild<CartButton*>();
    QVERIFY(cart);
    showSnackbar(home,
                 QStringLiteral("No answer came, but the change may have reached the server: check the list "
                                "before trying again. (Connection refused)"),
                 u"red");
    auto* bar = session.window()->findChild<QWidget*>(QStringLiteral("snackbar"));
    QVERIFY(bar);
    QTRY_VERIFY(cart->isVisible());
    // Both rectangles are mapped into window coordinates; as the widgets have different parents,
    // their own geometry values could not be compared.
    const QRect cartPlace(cart->mapTo(session.window(), QPoint()), cart->size());
    const QRect barPlace(bar->mapTo(session.window(), QPoint()), bar->size());
    QVERIFY(session.window()->rect().contains(barPlace));
    QVERIFY2(!barPlace.intersects(cartPlace), "the snackbar covers the cart button");
    // The action button is measured separately, so it must clear the cart button by its own
    // rectangle as well.
    auto* ok = bar->findChild<QPushButton*>(QStringLiteral("snackbarOk"));
    QVERIFY(!QRect(ok->mapTo(session.window(), QPoint()), ok->size()).intersects(cartPlace));
}

// Two themes times four catalogue states give eight rows, with tags such as "dark-empty" that end
// up in the file names.
void TestHome::firstScreenShots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<FakeServer::Reply>("catalogue");
    // Builds a catalogue reply with count entries numbered from 1. The comma goes in front of each
    // entry but the first, so services(2) gives entry 1, a comma, entry 2 and no trailing comma.
    // Apart from isChecked the values are JSON strings, numbers included.
    const auto services = [](int count) {
        QByteArray list = R"({"services":[)";
        for (int i = 1; i <= count; ++i)
            list += QByteArray(i > 1 ? "," : "") + R"({"id":")" + QByteArray::number(i) + R"(","name":"Service )" +
                    QByteArray::number(i) +
                    R"(","date":"2024-05-01","shop":"1","hours":"1","minutes":"30","amount":"1500","image":"",)"
                    R"("isChecked":false,"commision":"10"})";
        return FakeServer::Reply::json(list + "]}");
    };
    for (const bool dark : {false, true}) {
        const QByteArray theme = dark ? "dark" : "light";
        QTest::newRow(theme + "-services") << dark << services(6);
        QTest::newRow(theme + "-services-scrolling") << dark << services(16);
        QTest::newRow(theme + "-empty") << dark << FakeServer::Reply::text("404");
        QTest::newRow(theme + "-unreachable") << dark << FakeServer::Reply::failing(FakeServer::Fault::Reset);
    }
}

// Not a check: with TALLOWICK_SHOTS_DIR set, the first screen at 1366x768 in both themes, with its
// drawer open as it starts and collapsed after, as PNGs to compare a change of its look against.
void TestHome::firstScreenShots()
{
    const QString dir = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("TALLOWICK_SHOTS_DIR is not set");
    QFETCH(bool, dark);
    QFETCH(FakeServer::Reply, catalogue);
    // Catalogue and theme are both set before startHome(), so that the first screen already loads
    // and paints with them.
    m_server->script(QStringLiteral("trevanda/fetch_services.php"), catalogue);
    m_harness->preferences->setDarkMode(dark);
    HomePage* home = startHome(QStringLiteral("SuperAdmin"));
    QVERIFY(home);
    QWidget* window = m_harness->app.get();
    window->resize(1366, 768);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(m_server->waitForRequest(QStringLiteral("trevanda/fetch_services.php")));
    // The row tag is part of the name, so rows do not overwrite each other: the "light-empty" row
    // writes home-drawer-open-light-empty.png and home-light-empty.png. The directory must exist,
    // as save() does not create it and returns false, which fails the check.
    const auto shot = [&](const QString& name) {
        return window->grab().save(dir + u'/' + name + u'-' + QString::fromLatin1(QTest::currentDataTag()) +
                                   QStringLiteral(".png"));
    };
    // Gives the page time to show the answer and settle before the picture. The wait has to stay
    // well below the drawer's own delay, which the next line guards: a drawer already collapsed
    // fails the test instead of giving a wrong picture.
    QTest::qWait(600);
    QVERIFY(!home->drawer()->collapsed());
    QVERIFY(shot(QStringLiteral("home-drawer-open")));
    QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->collapsed(), 3000);
    // Lets the layout settle at the narrow drawer width before the second picture.
    QTest::qWait(600);
    QVERIFY(shot(QStringLiteral("home")));
}

// Supplies main() with an application object and runs the slots. The include after it brings in
// the generated meta-object code, needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_MAIN(TestHome)
#include "tst_home.moc"
