/*
 * Opens the screens a company meets before it has stores or agents, and checks what they say and
 * how they look. Each test builds a Session, which bundles a scripted server, the application
 * harness and a signed-in user, sets replies and theme before opening the page concerned, then
 * reads the widgets found by object name. Most checks run from data rows by role, form, theme or
 * window size. The last test checks little and saves pictures instead, when asked to by an
 * environment variable.
 */
#include "admin/add_agent_page.h"
#include "admin/add_store_page.h"
#include "admin/contact_fields.h"
#include "admin/store_form.h"
#include "app/page_navigator.h"
#include "app_harness.h"
#include "controls/link_note.h"
#include "controls/text_field.h"
#include "desk/cart_page.h"
#include "desk/client_intake.h"
#include "fake_server.h"
#include "shell/create_account.h"
#include "shell/home_page.h"
#include "shell/login_page.h"
#include "ui_test_support.h"
#include "utils/contrast.h"
#include "utils/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace Qt::StringLiterals;
using uitest::Session;

namespace {

// Shared by the tests that script these replies and by the settle() calls that wait on them, so
// both sides name the same endpoint.
const QString storesPath = QStringLiteral("trevanda/fetch_shops.php");
const QString agentSearchPath = QStringLiteral("trevanda/search_employees.php");

// Notes may hold a link as markup; going through a document fragment leaves the words a reader
// sees, which the data rows can state plainly.
QString plainText(const QLabel* label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

} // namespace

// A newly registered company has neither stores nor agents: the desk's intake says what to add
// and, to the owner, leads there, keeping the cart.
class TestNewCompany : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at separate test locations, so a run leaves the user's own
    // settings and data alone. It is set before a test builds its Session.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void emptyChoicesSayWhatToAdd_data();
    void emptyChoicesSayWhatToAdd();
    void agentNoteGoesWithMatches();
    void registrationButtonsInView_data();
    void registrationButtonsInView();
    void nameCountersOfThePeopleAndStores_data();
    void nameCountersOfThePeopleAndStores();
    void hintsReadableOnTheCards_data();
    void hintsReadableOnTheCards();
    // With TALLOWICK_SHOTS naming a folder: the screens of a new company's first steps, as PNG
    // files there, in both themes at 1366 x 768, to be looked at.
    void screens();
};

// Rows pair a role with an empty list. SuperAdmin is given a link to the page that fills the list;
// FrontOffice and Admin are told that the owner does it, and get no link.
void TestNewCompany::emptyChoicesSayWhatToAdd_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("leadsTo");
    // Stands for "no link". The test treats any value from 0 up as a Navigator::Hosted page, so
    // the marker has to be negative.
    const int none = -1;
    QTest::newRow("owner: stores") << u"SuperAdmin"_s << u"store"_s
                                   << u"This company has no store yet. Add one in Add Store, then come back to the "
                                      u"cart."_s
                                   << int(Navigator::Hosted::AddStore);
    QTest::newRow("owner: agents") << u"SuperAdmin"_s << u"agent"_s
                                   << u"No agent of this company has that name. Agents are added in Add Agent."_s
                                   << int(Navigator::Hosted::AddAgent);
    QTest::newRow("desk: stores") << u"FrontOffice"_s << u"store"_s
                                  << u"This company has no store yet: the company's owner adds one in Add Store."_s
                                  << none;
    QTest::newRow("desk: agents")
        << u"FrontOffice"_s << u"agent"_s
        << u"No agent of this company has that name: the company's owner adds agents in Add Agent."_s << none;
    QTest::newRow("administrator: agents")
        << u"Admin"_s << u"agent"_s
        << u"No agent of this company has that name: the company's owner adds agents in Add Agent."_s << none;
}

// Opens the cart as the given role, brings up the store or agent note, and compares its words and
// link. Rows with a link go on to follow it.
void TestNewCompany::emptyChoicesSayWhatToAdd()
{
    QFETCH(QString, role);
    QFETCH(QString, choice);
    QFETCH(QString, note);
    QFETCH(int, leadsTo);
    Session session(role);
    // Neither list has anything: the server answers "404".
    session.server.script(storesPath, FakeServer::Reply::text("404"));
    session.server.script(agentSearchPath, FakeServer::Reply::text("404"));
    // One service goes into the cart so that its size, still 1 after the link is followed, shows
    // that the cart was kept.
    session.harness.appState.addToCart(uitest::haircutService(QStringLiteral("800")));
    auto* cart = session.open(new CartPage(session.context(), session.user));
    ClientIntake* intake = cart->form();
    // The store list has to be answered before the chooser is pressed, as the note is about an
    // empty list and not one still on its way.
    uitest::settle(session, storesPath);
    LinkNote* shown = nullptr;
    if (choice == u"store") {
        shown = intake->findChild<LinkNote*>(u"storeChooserEmptyNote"_s);
        QVERIFY(shown);
        // The note stays hidden until the chooser is opened, even though the empty answer is
        // already in.
        QVERIFY(shown->isHidden());
        QTest::mouseClick(intake->findChild<QPushButton*>(u"storeChooserTitle"_s), Qt::LeftButton);
    } else {
        shown = intake->findChild<LinkNote*>(u"agentSearchNote"_s);
        QVERIFY(shown);
        QTest::keyClicks(intake->findChild<QLineEdit*>(u"agentSearchField"_s), u"ki"_s);
        // The 2 matches the two letters typed, "k" and "i".
        uitest::settle(session, agentSearchPath, 2);
    }
    QTRY_VERIFY(shown->isVisible());
    QCOMPARE(plainText(shown), note);
    // Ties the link to the row both ways: a missing link fails for the owner, and a link offered
    // to the desk fails too.
    QCOMPARE(shown->hasLink(), leadsTo >= 0);
    if (leadsTo < 0)
        return;
    // The link: a fresh home page alone, showing the page with its drawer item chosen; the cart
    // is kept.
    Q_EMIT shown->linkActivated(u"open"_s);
    QTRY_COMPARE(session.harness.topName(), u"homePage"_s);
    auto* home = qobject_cast<HomePage*>(session.harness.top());
    QCOMPARE(int(home->current()), leadsTo);
    QCOMPARE(session.harness.app->pages().depth(), 1);
    QCOMPARE(session.harness.appState.cart().size(), 1);
    // current() names the chosen drawer item; the type of the hosted page shows that the matching
    // page was really built.
    if (leadsTo == int(Navigator::Hosted::AddStore))
        QVERIFY(qobject_cast<AddStorePage*>(home->hostedPage()));
    else
        QVERIFY(qobject_cast<AddAgentPage*>(home->hostedPage()));
}

// The agent note is for a search that found nobody: it goes once a search finds someone, and
// when the search is cleared.
void TestNewCompany::agentNoteGoesWithMatches()
{
    Session session;
    session.server.script(agentSearchPath, FakeServer::Reply::text("404"));
    session.harness.appState.addToCart(uitest::haircutService(QStringLiteral("800")));
    auto* cart = session.open(new CartPage(session.context(), session.user));
    ClientIntake* intake = cart->form();
    QVERIFY(intake);
    auto* note = intake->findChild<LinkNote*>(u"agentSearchNote"_s);
    auto* search = intake->findChild<QLineEdit*>(u"agentSearchField"_s);
    QTest::keyClicks(search, u"z"_s);
    uitest::settle(session, agentSearchPath);
    QTRY_VERIFY(note->isVisible());
    // Replaced only after the first search has settled and its note is showing, so "z" gets the
    // empty answer and the later search finds Kiprono.
    session.server.script(agentSearchPath,
                          FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Kiprono","email":"k@x.ke",)"
                                                  R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})"));
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, u"k"_s);
    // The count has gone from 1 to 3 with the three edits: "z", Backspace and "k".
    uitest::settle(session, agentSearchPath, 3);
    QTRY_COMPARE(intake->agentMatches().size(), 1);
    // No retry is needed: the line above has already waited for the match to arrive, and the note
    // must be gone by then.
    QVERIFY(note->isHidden());
}

void TestNewCompany::registrationButtonsInView_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("window");
    QTest::newRow("light, 1366 x 768") << false << QSize(1366, 768);
    QTest::newRow("dark, 1366 x 768") << true << QSize(1366, 768);
    // The short window is the hard case, where the fields cannot all fit and the buttons must
    // still be in view.
    QTest::newRow("light, 1024 x 600") << false << QSize(1024, 600);
}

// "Create Shop" and "Login" are in view on the registration card without scrolling, however
// short the window; the fields above them scroll.
void TestNewCompany::registrationButtonsInView()
{
    QFETCH(bool, dark);
    QFETCH(QSize, window);
    uitest::Session session;
    session.harness.appState.setDarkMode(dark);
    session.window()->resize(window);
    session.context().navigator.createAccount();
    QTRY_COMPARE(session.harness.topName(), u"createAccount"_s);
    QWidget* page = session.harness.top();
    auto* panel = page->findChild<QWidget*>(u"createAccountPanel"_s);
    // Positions mean nothing until the layout has run, so this waits for a panel with a real
    // height before measuring.
    QTRY_VERIFY(panel->isVisible() && panel->height() > 0);
    // Panel and buttons are both mapped to window coordinates, so that their rectangles can be
    // compared directly.
    const QRect card(panel->mapTo(session.window(), QPoint(0, 0)), panel->size());
    QVERIFY(session.window()->rect().contains(card));
    for (const char* name : {"createShopButton", "backToLoginButton"}) {
        auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(button->isVisible());
        const QRect place(button->mapTo(session.window(), QPoint(0, 0)), button->size());
        // The button's name is the failure message, as the loop would not otherwise tell which one
        // is out of place.
        QVERIFY2(card.contains(place), name);
        // Not inside the scrolling part, where it could be out of view.
        QVERIFY(!page->findChild<QScrollArea*>(u"createAccountScroll"_s)->isAncestorOf(button));
    }
}

void TestNewCompany::nameCountersOfThePeopleAndStores_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("agent, %s", theme) << u"agent"_s << dark;
        QTest::addRow("store, %s", theme) << u"store"_s << dark;
    }
}

// Agents' and stores' names may be 120 characters long, and their fields say so as they fill.
void TestNewCompany::nameCountersOfThePeopleAndStores()
{
    QFETCH(QString, form);
    QFETCH(bool, dark);
    Session session;
    session.harness.appState.setDarkMode(dark);
    auto* home = qobject_cast<HomePage*>(session.harness.top());
    QVERIFY(home);
    // Both forms are reached through the home page, which hosts them; the casts below then find
    // the name field of whichever page was built.
    home->showHosted(form == u"agent" ? Navigator::Hosted::AddAgent : Navigator::Hosted::AddStore);
    TextField* name = nullptr;
    if (auto* agent = qobject_cast<AddAgentPage*>(home->hostedPage()))
        name = agent->contact()->nameField();
    else if (auto* store = qobject_cast<AddStorePage*>(home->hostedPage()))
        name = store->form()->nameField();
    QVERIFY(name);
    QLabel* counter = name->lengthCounter();
    QVERIFY(counter);
    QCOMPARE(counter->text(), u"0/120"_s);
    QTest::keyClicks(name->lineEdit(), u"Wanjiku Westlands"_s);
    // "Wanjiku Westlands" is 7 + 1 + 9 = 17 characters, the space included.
    QCOMPARE(counter->text(), u"17/120"_s);
    QTest::keyClicks(name->lineEdit(), QString(110, u'w'));
    // 17 + 110 = 127, which is 7 over the limit of 120. The field has to accept the extra
    // characters and report them, not cut them off.
    QCOMPARE(counter->text(), u"127/120: 7 too many"_s);
    // In the text colour of the theme, once the page has taken it on.
    const auto colour = [counter] {
        counter->ensurePolished();
        return counter->palette().color(QPalette::WindowText).rgba();
    };
    QTRY_COMPARE(colour(), theme::textColor(dark));
}

void TestNewCompany::hintsReadableOnTheCards_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("card");
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        // Contrast is worked out against these values and not against drawn pixels, so they have
        // to be kept in step with the colour of the cards.
        const QRgb card = dark ? 0xFF0B313B : 0xFF2D768C;
        QTest::addRow("registration, %s", theme) << u"registration"_s << dark << card;
        QTest::addRow("login, %s", theme) << u"login"_s << dark << card;
    }
}

// The hints in the fields of the sign-in and registration cards are read at 4.5:1 or more on the
// card, in both themes.
void TestNewCompany::hintsReadableOnTheCards()
{
    QFETCH(QString, screen);
    QFETCH(bool, dark);
    QFETCH(QRgb, card);
    Session session;
    session.harness.appState.setDarkMode(dark);
    session.window()->show();
    QWidget* page = nullptr;
    if (screen == u"login") {
        page = session.open(new LoginPage(session.context()));
    } else {
        session.context().navigator.createAccount();
        QTRY_COMPARE(session.harness.topName(), u"createAccount"_s);
        page = session.harness.top();
    }
    // The faintest hint on the page, once the page has taken on its theme.
    const auto faintest = [page, card] {
        // 21 is the highest contrast ratio there can be, black on white, so a real hint can
        // replace it. A page without hints would return 21 and pass, which is why the hints are
        // counted further down.
        std::pair<double, QString> worst{21.0, QString()};
        for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
            if (field->placeholderText().isEmpty() || !field->isVisibleTo(page))
                continue;
            field->ensurePolished();
            // A placeholder colour may be partly transparent, so it is blended onto the card
            // first; the ratio is then that of the colour seen.
            const Argb hint = composite(field->palette().color(QPalette::PlaceholderText).rgba(), card);
            worst = std::min(worst, std::pair{contrastRatio(hint, card),
                                              field->placeholderText() + u": "_s + QColor::fromRgba(hint).name()});
        }
        return worst;
    };
    // Runs the whole search again on each try, since the palettes change as the page takes on its
    // theme.
    QTRY_VERIFY2(faintest().first >= 4.5,
                 qPrintable(faintest().second + u" at "_s + QString::number(faintest().first)));
    int hinted = 0;
    for (QLineEdit* field : page->findChildren<QLineEdit*>())
        hinted += !field->placeholderText().isEmpty() && field->isVisibleTo(page);
    // Guards against passing with nothing measured: at least 2 visible hints on the login page and
    // 6 on registration.
    QVERIFY(hinted >= (screen == u"login" ? 2 : 6));
}

void TestNewCompany::screens()
{
    const QString folder = qEnvironmentVariable("TALLOWICK_SHOTS");
    // An unset variable and an empty one both skip the test, so ordinary runs write no pictures.
    if (folder.isEmpty())
        QSKIP("TALLOWICK_SHOTS names no folder");
    for (const bool dark : {false, true}) {
        const QString theme = dark ? u"dark"_s : u"light"_s;
        // Waits 400 ms for the window to settle, then saves a name such as registration-dark.png.
        // QVERIFY returns from this lambda alone, so a failed save marks the test as failed while
        // the remaining screens are still tried.
        const auto keep = [&](Session& session, const QString& name) {
            QTest::qWait(400);
            QVERIFY(session.window()->grab().save(folder + u'/' + name + u'-' + theme + u".png"_s));
        };
        {
            // Each screen has its own block, so its Session is destroyed before the next begins
            // and no cart, reply or page carries over.
            Session session;
            session.harness.appState.setDarkMode(dark);
            session.window()->resize(1366, 768);
            session.window()->show();
            session.context().navigator.createAccount();
            QTRY_COMPARE(session.harness.topName(), u"createAccount"_s);
            keep(session, u"registration"_s);
        }
        {
            Session session;
            session.harness.appState.setDarkMode(dark);
            session.window()->resize(1366, 768);
            session.window()->show();
            session.server.script(storesPath, FakeServer::Reply::text("404"));
            session.server.script(agentSearchPath, FakeServer::Reply::text("404"));
            session.harness.appState.addToCart(uitest::haircutService(QStringLiteral("800")));
            auto* cart = session.open(new CartPage(session.context(), session.user));
            uitest::settle(session, storesPath);
            // Opening the chooser and searching for an agent brings up both empty notes, so one
            // picture shows the two together.
            QTest::mouseClick(cart->form()->findChild<QPushButton*>(u"storeChooserTitle"_s), Qt::LeftButton);
            QTest::keyClicks(cart->form()->findChild<QLineEdit*>(u"agentSearchField"_s), u"ki"_s);
            uitest::settle(session, agentSearchPath, 2);
            keep(session, u"empty-intake"_s);
        }
        {
            Session session;
            session.harness.appState.setDarkMode(dark);
            session.window()->resize(1366, 768);
            session.window()->show();
            auto* home = qobject_cast<HomePage*>(session.harness.top());
            home->showHosted(Navigator::Hosted::AddServices);
            auto* name = home->hostedPage()->findChild<QLineEdit*>(u"serviceNameField"_s);
            QTest::keyClicks(name, u"Braids with beads and a wash"_s);
            keep(session, u"service-counter"_s);
            home->showHosted(Navigator::Hosted::AddServices);
            // Pressed without typing anything since the page was shown again, for the picture of a
            // form with missing entries.
            QTest::mouseClick(home->hostedPage()->findChild<QPushButton*>(u"addServiceButton"_s), Qt::LeftButton);
            keep(session, u"service-missing"_s);
        }
    }
}

QTEST_MAIN(TestNewCompany)
#include "tst_new_company.moc"
