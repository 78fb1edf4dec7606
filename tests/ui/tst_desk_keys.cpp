// What a busy desk does without the mouse, and what it is told about a client it has seen before:
// the keys of the search page and the intake, named in their buttons, and the returning client
// under the intake's phone field.

#include "controls/bottom_sheet.h"
#include "controls/phone_input.h"
#include "controls/toast.h"
#include "desk/cart_page.h"
#include "desk/catalogue_card.h"
#include "desk/client_intake.h"
#include "desk/returning_client_note.h"
#include "desk/search_service.h"
#include "desk/service_search_card.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;

namespace {

const QString findClientPath = u"trevanda/find_client.php"_s;
const QString searchPath = u"trevanda/search_service.php"_s;

const QByteArray twoServices =
    R"({"search":[{"id":"1","name":"Haircut","date":"2024-05-01","shop":"7","hours":"1","minutes":"0",)"
    R"("amount":"800","image":null,"isChecked":false,"commision":"10"},)"
    R"({"id":"2","name":"Manicure","date":"2024-05-01","shop":"7","hours":"0","minutes":"45",)"
    R"("amount":"600","image":null,"isChecked":false,"commision":"5"}]})";

const QByteArray wanjiru =
    R"({"client":{"phone":"+254712345678","visits":3,"last_visit":"2026-12-28 14:05:09","name":"Wanjiru Kamau"}})";

CartPage* openCart(Session& s)
{
    s.harness.appState.addToCart(haircutService(QStringLiteral("800")));
    auto* cart = new CartPage(s.context(), s.user);
    s.open(cart);
    return cart;
}

// Keys go to the active window's shortcuts.
bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void pressMainKeys(QWidget* target)
{
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
}

} // namespace

class TestDeskKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // Each button with a key names it in its tooltip; "Complete Order" shows it on its face.
    void buttonsNameTheirKeys()
    {
        Session s(u"FrontOffice"_s);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        auto* home = qobject_cast<HomePage*>(s.harness.top());
        QVERIFY(home);
        QCOMPARE(child<QAbstractButton>(home, u"cartButton"_s)->toolTip(), u"Cart (Ctrl+K)"_s);
        QCOMPARE(child<QToolButton>(home, u"searchButton"_s)->toolTip(), u"Search services (Ctrl+F)"_s);
        CartPage* cart = openCart(s);
        auto* complete = child<QPushButton>(cart, u"completeOrderButton"_s);
        QCOMPARE(complete->text(), u"Complete Order (Ctrl+Enter)"_s);
        QCOMPARE(complete->toolTip(), u"Complete Order (Ctrl+Enter)"_s);
        // The whole text shows at 1366 wide.
        s.window()->resize(1366, 768);
        QTRY_VERIFY(complete->width() >= complete->fontMetrics().horizontalAdvance(complete->text()));
    }

    // Ctrl+Enter puts the first match into the cart, as its "Add To Cart" would; Enter still
    // submits the query, after which there is no match to take.
    void searchKeys()
    {
        Session s(u"FrontOffice"_s);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        s.server.script(searchPath, FakeServer::Reply::json(twoServices));
        auto* page = s.open(new SearchService(s.context(), s.user));
        QVERIFY(activate(s.window()));
        auto* query = child<QLineEdit>(page, u"searchQueryField"_s);
        QTest::keyClicks(query, u"a"_s);
        QTRY_COMPARE(page->showing(), SearchService::Showing::Suggestions);
        QTRY_VERIFY(page->findChild<ServiceSearchCard*>());
        const QList<CatalogueCardBase*> cards = page->findChildren<CatalogueCardBase*>();
        for (CatalogueCardBase* card : cards)
            QCOMPARE(card->addButton()->toolTip(),
                     card->service()->name == u"Haircut"_s ? u"Add To Cart (Ctrl+Enter)"_s : QString());

        pressMainKeys(query);
        QCOMPARE(s.harness.appState.cart().size(), 1);
        QCOMPARE(s.harness.appState.cart().first()->name, std::optional<QString>(u"Haircut"_s));
        QCOMPARE(toastText(s.window()), u"Haircut added to cart"_s);
        pressMainKeys(query);
        QCOMPARE(s.harness.appState.cart().size(), 2);

        QTest::keyClick(query, Qt::Key_Return);
        QCOMPARE(page->showing(), SearchService::Showing::Results);
        pressMainKeys(query);
        QCOMPARE(s.harness.appState.cart().size(), 2);
    }

    // Ctrl+Enter presses "Complete Order" (here it finds the form unfilled and says so), but not
    // through a sheet that stands over the page.
    void completeOrderKeys()
    {
        Session s(u"FrontOffice"_s);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        CartPage* cart = openCart(s);
        QVERIFY(activate(s.window()));
        auto* phone = cart->form()->phoneInput()->lineEdit();
        phone->setFocus();
        pressMainKeys(phone);
        QTRY_COMPARE(toastText(s.window()), u"Fill in the required fields: Phone Number, Arrival Time, Store, Agent"_s);

        delete Toast::current(s.window());
        BottomSheet* sheet = cart->openPaymentSheet();
        QVERIFY(sheet);
        pressMainKeys(child<QLineEdit>(sheet, u"transCodeField"_s));
        drainEvents();
        QCOMPARE(toastText(s.window()), QString());
        QVERIFY(sentNothingMore(s, u"trevanda/complete_order.php"_s));
    }

    // A phone the shop knows shows the client under the field, asked once the typing pauses: one
    // request for the whole number, none for the digits before it was whole.
    void returningClient_data()
    {
        QTest::addColumn<FakeServer::Reply>("answer");
        QTest::addColumn<QString>("note");
        QTest::newRow("known, named") << FakeServer::Reply::json(wanjiru)
                                      << u"Returning client: Wanjiru Kamau, last visit 28 Dec 2026 (3 visits)"_s;
        QTest::newRow("known, no name") << FakeServer::Reply::json(R"({"client":{"phone":"+254712345678","visits":1,)"
                                                                   R"("last_visit":"2026-12-30 09:00:00"}})")
                                        << u"Returning client, last visit 30 Dec 2026 (1 visit)"_s;
        QTest::newRow("unknown") << FakeServer::Reply::text("404") << QString();
        QTest::newRow("server error") << FakeServer::Reply::text("<html>500</html>", 500) << QString();
        QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Hang) << QString();
        QTest::newRow("not JSON") << FakeServer::Reply::text("SUCCESS") << QString();
    }

    void returningClient()
    {
        QFETCH(FakeServer::Reply, answer);
        QFETCH(QString, note);
        // A short request timeout ends the unanswered request soon.
        Session s(u"FrontOffice"_s, u"7"_s, 1);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        s.server.script(findClientPath, answer);
        CartPage* cart = openCart(s);
        ReturningClientNote* shown = cart->form()->returningClient();
        QTest::keyClicks(cart->form()->phoneInput()->lineEdit(), u"712345678"_s);
        QVERIFY(s.server.waitForRequest(findClientPath));
        QVERIFY(answered(s.harness, findClientPath));
        const auto sent = s.server.requestsTo(findClientPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().field(u"shop"_s), u"7"_s);
        QCOMPARE(sent.first().field(u"phone"_s), u"+254712345678"_s);
        QTRY_COMPARE(shown->isVisible(), !note.isEmpty());
        QCOMPARE(shown->isVisible() ? shown->text() : QString(), note);
        // The typed number stays as it was, whatever came back.
        QCOMPARE(cart->form()->phoneInput()->text(), u"712345678"_s);
    }

    // An answer for a number no longer in the field is dropped; a number that is not whole is
    // never asked about; a server known to be away is not asked at all.
    void returningClientFollowsTheField()
    {
        Session s(u"FrontOffice"_s);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        FakeServer::Reply slow = FakeServer::Reply::json(wanjiru);
        slow.delayMs = 600;
        s.server.script(findClientPath, slow);
        CartPage* cart = openCart(s);
        ReturningClientNote* shown = cart->form()->returningClient();
        QLineEdit* phone = cart->form()->phoneInput()->lineEdit();
        QTest::keyClicks(phone, u"712345678"_s);
        QVERIFY(s.server.waitForRequest(findClientPath));
        QTest::keyClick(phone, Qt::Key_Backspace);
        QVERIFY(answered(s.harness, findClientPath));
        QVERIFY(!shown->isVisible());
        QVERIFY(!shown->pausing());
        QCOMPARE(s.server.requestsTo(findClientPath).size(), 1);

        // The whole number again: the answer came for it, so it shows without asking again.
        QTest::keyClick(phone, Qt::Key_8);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->text(), u"Returning client: Wanjiru Kamau, last visit 28 Dec 2026 (3 visits)"_s);
        QCOMPARE(s.server.requestsTo(findClientPath).size(), 1);

        s.harness.appState.setServerAway(true);
        phone->clear();
        QTest::keyClicks(phone, u"722000111"_s);
        QTRY_VERIFY(!shown->pausing());
        QVERIFY(sentNothingMore(s, findClientPath, 1));
        QVERIFY(!shown->isVisible());
    }

    // Not a check: with TALLOWICK_SHOTS_DIR set, the intake with a returning client and its keyed
    // button, in both themes at 1366x768, to be looked at.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("intake-light") << false;
        QTest::newRow("intake-dark") << true;
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOTS_DIR");
        if (dir.isEmpty())
            QSKIP("TALLOWICK_SHOTS_DIR is not set");
        QFETCH(bool, dark);
        Session s(u"FrontOffice"_s);
        s.server.setDefaultReply(FakeServer::Reply::text("404"));
        s.server.script(findClientPath, FakeServer::Reply::json(wanjiru));
        s.harness.appState.setDarkMode(dark);
        s.window()->resize(1366, 768);
        s.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window()));
        CartPage* cart = openCart(s);
        QTest::keyClicks(cart->form()->phoneInput()->lineEdit(), u"712345678"_s);
        QTRY_VERIFY(cart->form()->returningClient()->isVisible());
        QTRY_COMPARE(cart->findChild<QWidget*>(u"cartFormPanel"_s)->geometry().width(), 1366 * 45 / 100);
        QVERIFY(s.window()->grab().save(dir + u"/"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
    }
};

QTEST_MAIN(TestDeskKeys)
#include "tst_desk_keys.moc"
