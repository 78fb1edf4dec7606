/*
 * Starts the app against a fake server and checks the desk's service catalogue and search: what is
 * requested, what is shown, and what adding to the cart or deleting changes. Before each test
 * init() makes a new server and an AppHarness pointed at it, and cleanup() takes them down, the
 * app first. startCatalogue() scripts the list of services, saves a session and starts the app;
 * other answers must be scripted before the step that requests them. Answers arrive through the
 * event loop, so the tests wait for a state, and drain the events before claiming that it stays.
 */
#include "app/page_navigator.h"
#include "app_harness.h"
#include "controls/confirm_dialog.h"
#include "controls/lazy_grid.h"
#include "controls/network_image.h"
#include "controls/toast.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "desk/search_service.h"
#include "desk/service_search_card.h"
#include "fake_server.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

// Lets a reply stand in a column of test data, whose values pass through Qt's meta type system.
// The macro has to be used outside of a namespace.
Q_DECLARE_METATYPE(FakeServer::Reply)

namespace {

using uitest::argb;
using uitest::noticeColour;
using uitest::noticeText;
using uitest::sentNothingMore;
using uitest::toastColour;
using uitest::toastText;
using uitest::unconfirmedChange;

// Shop 7 is also the shop startCatalogue() saves in its session, so search pages made by hand send
// the same shop as the app does.
User shopUser()
{
    User user;
    user.id = QStringLiteral("42");
    user.shop = QStringLiteral("7");
    return user;
}

// Builds an answer with count services numbered from first, so a test can tell answers apart by
// their names: a count of 2 from 10 gives Service 10 and Service 11. The key is "services" for the
// catalogue and "search" for the search. Without an image base the image is an empty string; with
// one, the service's number is appended to it.
QByteArray servicesJson(QStringView key, int count, const QString& imageBase = QString(), int first = 1)
{
    QJsonArray list;
    for (int i = first; i < first + count; ++i) {
        list.append(QJsonObject{{"id", QString::number(i)},
                                {"name", QStringLiteral("Service %1").arg(i)},
                                {"date", "2024-05-01"},
                                {"shop", "7"},
                                {"hours", "1"},
                                {"minutes", "30"},
                                {"amount", "1500"},
                                {"image", imageBase.isEmpty() ? QString() : imageBase + QString::number(i)},
                                {"isChecked", false},
                                {"commision", "10"}});
    }
    return QJsonDocument(QJsonObject{{key.toString(), list}}).toJson(QJsonDocument::Compact);
}

QStringList names(const QList<std::shared_ptr<const Service>>& services)
{
    QStringList list;
    for (const auto& service : services)
        list << service->name.value_or(QString());
    return list;
}

// A missing button and a menu without actions both give an empty list, so a role with nothing to
// choose is compared in the same way as the others.
QStringList actionNames(QToolButton* menuButton)
{
    QStringList list;
    if (menuButton)
        for (QAction* action : menuButton->menu()->actions())
            list << action->objectName();
    return list;
}

} // namespace

class TestDeskCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void launchAsksForTheCatalogueFirst_data();
    void launchAsksForTheCatalogueFirst();
    void catalogueAnswers_data();
    void catalogueAnswers();
    void cardTexts_data();
    void cardTexts();
    void addToCartTwice();
    void roleRules_data();
    void roleRules();
    void deletingTwoRemovesExactlyThose();
    void deleteAnswers_data();
    void deleteAnswers();
    void cardsAndPhotosOnlyForVisibleRows();
    void searchFollowsTheQuery();
    void staleSearchAnswerIsDropped();
    void searchAnswers_data();
    void searchAnswers();
    void searchTakesTypingAtOnce_data();
    void searchTakesTypingAtOnce();
    void searchWithoutMatchSaysSo();

private:
    CataloguePage* startCatalogue(const QString& type, const QByteArray& services);

    // The server is declared first so that it also outlives the app if both are destroyed with the
    // class; the harness is built with the server's address.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
};

void TestDeskCatalogue::initTestCase()
{
    // Points the standard paths at test locations, so the sessions saved here do not touch the
    // settings of the person running the tests.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDeskCatalogue::init()
{
    m_server = std::make_unique<FakeServer>();
    // A path that no test has scripted answers with the text 404, which the catalogue and the
    // search both read as nothing found.
    m_server->setDefaultReply(FakeServer::Reply::text("404"));
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
}

void TestDeskCatalogue::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

CataloguePage* TestDeskCatalogue::startCatalogue(const QString& type, const QByteArray& services)
{
    // Scripted before the start, since the launch itself requests the catalogue when a session is
    // saved.
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(services));
    m_harness->saveSession(QStringLiteral("Amina"), type, QStringLiteral("7"));
    m_harness->start();
    // The QTRY and QVERIFY macros leave with a bare return, which does not compile in a function
    // that returns a value. The lambda takes that return: a failure is recorded, but this function
    // goes on and may return null, so callers that use the page check it.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(m_harness->topName(), QStringLiteral("homePage"), 2000); }();
    auto* view = m_harness->top()->findChild<CataloguePage*>();
    if (view)
        [&] { QVERIFY(m_server->waitForRequest("trevanda/fetch_services.php")); }();
    return view;
}

void TestDeskCatalogue::launchAsksForTheCatalogueFirst_data()
{
    // The column requests is the number of catalogue requests that reach the server: none when it
    // refuses connections, and none without a session, where the splash page comes first and no
    // catalogue exists.
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("firstPage");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("cards");
    QTest::newRow("saved session") << true << true << u"homePage"_qs << 1 << 2;
    QTest::newRow("saved session, no server") << true << false << u"homePage"_qs << 0 << 0;
    QTest::newRow("no session") << false << true << u"splashHome"_qs << 0 << 0;
}

void TestDeskCatalogue::launchAsksForTheCatalogueFirst()
{
    QFETCH(bool, session);
    QFETCH(bool, serverUp);
    QFETCH(QString, firstPage);
    QFETCH(int, requests);
    QFETCH(int, cards);
    m_server->script("trevanda/fetch_services.php", FakeServer::Reply::json(servicesJson(u"services", 2)));
    if (!serverUp)
        m_server->refuseConnections();
    if (session)
        m_harness->saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), QStringLiteral("7"));

    // With a saved session the window is not there yet when launch() returns and appears later, so
    // it is waited for below. Without one it exists at once.
    Launch& launch = m_harness->launch();
    // Without a session nothing is asked for and there is nothing to wait for.
    QCOMPARE(launch.window() != nullptr, !session);
    QTRY_VERIFY(launch.window() && launch.window()->isVisible());
    QCOMPARE(m_harness->topName(), firstPage);

    if (auto* view = m_harness->top()->findChild<CataloguePage*>()) {
        // Without the server, and with no catalogue kept from an earlier start, the page says so.
        const CataloguePage::Showing expected = cards      ? CataloguePage::Showing::Grid
                                                : serverUp ? CataloguePage::Showing::Busy
                                                           : CataloguePage::Showing::Unreachable;
        QTRY_COMPARE(int(view->showing()), int(expected));
        QCOMPARE(view->shownServices().size(), cards);
    }
    // Waits to see that the number of requests stays as the row says, so a catalogue requested a
    // second time after the launch would fail here.
    QVERIFY(sentNothingMore(*m_server, *m_harness, QStringLiteral("trevanda/fetch_services.php"), requests));
    const QList<FakeServer::RecordedRequest> sent = m_server->requestsTo("trevanda/fetch_services.php");
    if (requests)
        QCOMPARE(sent.first().fields, (QList<QPair<QString, QString>>{{"shop", "7"}}));
}

void TestDeskCatalogue::catalogueAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("showing");
    QTest::addColumn<int>("cards");
    // Just the exact text 404 means that the shop has no services and brings the notice. An empty
    // list, or 404 followed by a line break, leaves the page busy.
    QTest::newRow("404: notice") << QByteArray("404") << int(CataloguePage::Showing::Empty) << 0;
    QTest::newRow("empty list: busy") << QByteArray(R"({"services":[]})") << int(CataloguePage::Showing::Busy) << 0;
    QTest::newRow("two services") << servicesJson(u"services", 2) << int(CataloguePage::Showing::Grid) << 2;
    // The id is a number where servicesJson() writes a string, and the other fields are absent.
    // The page shows no card for such a list rather than a partly filled one.
    QTest::newRow("broken: busy") << QByteArray(R"({"services":[{"id":5}]})") << int(CataloguePage::Showing::Busy) << 0;
    QTest::newRow("404 and a line break: busy") << QByteArray("404\n") << int(CataloguePage::Showing::Busy) << 0;
}

void TestDeskCatalogue::catalogueAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, showing);
    QFETCH(int, cards);
    CataloguePage* view = startCatalogue(QStringLiteral("FrontOffice"), body);
    QVERIFY(view);
    QCOMPARE(m_server->requestsTo("trevanda/fetch_services.php").first().fields,
             (QList<QPair<QString, QString>>{{"shop", "7"}}));
    QTRY_COMPARE(int(view->showing()), showing);
    // A busy page may look right before the answer has been handled. Draining the events and
    // comparing again makes sure that the state is the one after the answer, and that it lasts.
    uitest::drainEvents();
    QCOMPARE(int(view->showing()), showing);
    QCOMPARE(view->shownServices().size(), cards);
    auto* add = view->findChild<QPushButton*>(QStringLiteral("addServiceButton"));
    // Built when the empty notice is first shown.
    QCOMPARE(add != nullptr && add->isVisible(), showing == int(CataloguePage::Showing::Empty));
}

void TestDeskCatalogue::cardTexts_data()
{
    // Parts of the time that are zero are left out: 1 and 0 give "1 h", 0 and 1 give "1 min". The
    // rate has one decimal, so 10 becomes 10.0%. Values that are no whole hours or minutes, or no
    // number, appear as they were sent.
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("rate");
    QTest::newRow("2 h 30") << "2"
                            << "30"
                            << "10"
                            << "Estimated Time: 2 h 30 min"
                            << "Commission Rate: 10.0%";
    QTest::newRow("1 h 0") << "1"
                           << "0"
                           << "12.5"
                           << "Estimated Time: 1 h"
                           << "Commission Rate: 12.5%";
    QTest::newRow("0 h 1") << "0"
                           << "1"
                           << "0"
                           << "Estimated Time: 1 min"
                           << "Commission Rate: 0.0%";
    QTest::newRow("not numbers") << "1.5"
                                 << "x"
                                 << "ten"
                                 << "Estimated Time: 1.5 hours x minutes"
                                 << "Commission Rate: ten%";
}

void TestDeskCatalogue::cardTexts()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, commission);
    QFETCH(QString, time);
    QFETCH(QString, rate);
    Service service;
    service.name = QStringLiteral("Haircut");
    service.date = QStringLiteral("2024-05-01");
    service.amount = QStringLiteral("1500");
    service.hours = hours;
    service.minutes = minutes;
    service.commision = commission;
    QCOMPARE(serviceText::name(service), QStringLiteral("Service: Haircut"));
    QCOMPARE(serviceText::date(service), QStringLiteral("Date Added: 2024-05-01"));
    QCOMPARE(serviceText::price(service), QStringLiteral("KSh. 1,500"));
    QCOMPARE(serviceText::estimatedTime(service), time);
    QCOMPARE(serviceText::commissionRate(service), rate);
}

void TestDeskCatalogue::addToCartTwice()
{
    CataloguePage* view = startCatalogue(QStringLiteral("FrontOffice"), servicesJson(u"services", 1));
    QTRY_VERIFY(view->grid()->widgetAt(0));
    auto* add = view->grid()->widgetAt(0)->findChild<QPushButton*>(QStringLiteral("addToCartButton"));
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(toastText(view), QStringLiteral("Service 1 added to cart"));
    QCOMPARE(toastColour(view), argb(palette::green));
    QTest::mouseClick(add, Qt::LeftButton);
    // A second press adds a second entry instead of being ignored or merged. shownServices() holds
    // shared pointers, so the comparison below checks that the cart refers to the very service on
    // the page, not to a copy with equal fields.
    QCOMPARE(m_harness->appState.cart().size(), 2);
    QVERIFY(m_harness->appState.cart().at(0) == m_harness->appState.cart().at(1));
    QCOMPARE(m_harness->appState.cart().at(0), view->shownServices().at(0));
}

void TestDeskCatalogue::roleRules_data()
{
    // An empty list means that the card offers no action. The order in the list counts too:
    // deleting comes before editing.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("catalogueMenu");
    QTest::addColumn<bool>("cataloguePhotoOpens");
    QTest::newRow("SuperAdmin") << "SuperAdmin" << QStringList{"deleteServiceAction", "editServiceAction"} << true;
    QTest::newRow("Admin") << "Admin" << QStringList() << false;
    QTest::newRow("FrontOffice") << "FrontOffice" << QStringList() << false;
}

void TestDeskCatalogue::roleRules()
{
    QFETCH(QString, type);
    QFETCH(QStringList, catalogueMenu);
    QFETCH(bool, cataloguePhotoOpens);
    CataloguePage* view = startCatalogue(type, servicesJson(u"services", 1));
    QTRY_VERIFY(view->grid()->widgetAt(0));
    auto* card = qobject_cast<CatalogueCard*>(view->grid()->widgetAt(0));
    QCOMPARE(actionNames(card->menuButton()), catalogueMenu);
    QTest::mouseClick(card->photo(), Qt::LeftButton);
    QCOMPARE(m_harness->topName(), cataloguePhotoOpens ? QStringLiteral("viewPhoto") : QStringLiteral("homePage"));
    // Leaves the photo page, so that for each role the search page is pushed on top of the home
    // page.
    if (cataloguePhotoOpens)
        m_harness->app->pages().pop();

    // The search results offer the editor and the photo page to every role.
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 1)));
    auto* search = new SearchService(m_harness->app->context(), shopUser());
    m_harness->app->pages().push(search);
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);
    QTRY_VERIFY(search->grid()->widgetAt(0));
    auto* result = qobject_cast<ServiceSearchCard*>(search->grid()->widgetAt(0));
    QCOMPARE(actionNames(result->menuButton()), QStringList{"editServiceAction"});
    QTest::mouseClick(result->photo(), Qt::LeftButton);
    QCOMPARE(m_harness->topName(), QStringLiteral("viewPhoto"));
    m_harness->app->pages().pop();
    result->menuButton()->menu()->actions().first()->trigger();
    QCOMPARE(m_harness->topName(), QStringLiteral("editService"));
}

namespace {

// Runs the delete action of one card without opening its menu on screen and returns the dialog
// that asks for confirmation. The position counts the cards as they stand now, so it shifts after
// a deletion. Null means that no card is built there or no dialog came up; confirm() accepts null
// and reports false.
ConfirmDialog* pressDelete(CataloguePage* view, int position)
{
    auto* card = qobject_cast<CatalogueCard*>(view->grid()->widgetAt(position));
    if (!card)
        return nullptr;
    for (QAction* action : card->menuButton()->menu()->actions()) {
        if (action->objectName() == u"deleteServiceAction")
            action->trigger();
    }
    return view->window()->findChild<ConfirmDialog*>();
}

// Waits up to two seconds for the dialog to finish entering before OK is clicked. The result says
// that the click was made, not that the server deleted something; the callers check that
// themselves.
bool confirm(ConfirmDialog* dialog)
{
    if (!dialog || !QTest::qWaitFor([dialog] { return !dialog->isEntering(); }, 2000))
        return false;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogOk")), Qt::LeftButton);
    return true;
}

} // namespace

void TestDeskCatalogue::deletingTwoRemovesExactlyThose()
{
    CataloguePage* view = startCatalogue(QStringLiteral("SuperAdmin"), servicesJson(u"services", 4));
    QTRY_COMPARE(view->grid()->builtCount(), 4);
    m_server->script("trevanda/delete_service.php", FakeServer::Reply::text("201"));

    // Position 1 of the four is Service 2. Once it is gone the list reads 1, 3, 4, so position 2
    // in the next press is Service 4. The ids sent must therefore be 2 and 4; one index used on
    // the old list would give 3.
    ConfirmDialog* first = pressDelete(view, 1);
    QVERIFY(confirm(first));
    // The card goes at once, before the answer.
    QCOMPARE(names(view->shownServices()), (QStringList{"Service 1", "Service 3", "Service 4"}));
    // pressDelete() takes the first ConfirmDialog it finds in the window. The first dialog has to
    // be gone, or the second press could get that one back.
    QTRY_VERIFY(!view->window()->findChild<ConfirmDialog*>());
    QVERIFY(confirm(pressDelete(view, 2)));
    QVERIFY(m_server->waitForRequest("trevanda/delete_service.php", 3000, 2));
    QTRY_VERIFY(!view->window()->findChild<ConfirmDialog*>());
    QCOMPARE(names(view->shownServices()), (QStringList{"Service 1", "Service 3"}));
    QCOMPARE(view->grid()->count(), 2);
    const auto requests = m_server->requestsTo("trevanda/delete_service.php");
    QCOMPARE(requests.at(0).fields, (QList<QPair<QString, QString>>{{"shop", "7"}, {"id", "2"}}));
    QCOMPARE(requests.at(1).field("id"), QStringLiteral("4"));
    QCOMPARE(toastText(view), QStringLiteral("SUCCESS"));
}

void TestDeskCatalogue::deleteAnswers_data()
{
    // The dialog closes on 201 alone; with the other replies the service and the dialog both stay.
    // An empty toast and colour mean that no notice appears, as for a code the page does not know
    // or a text that is no number.
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("dialogOpen");
    const QString none;
    QTest::newRow("201") << FakeServer::Reply::text("201") << "SUCCESS" << argb(palette::green) << true << false;
    QTest::newRow("500") << FakeServer::Reply::text("500") << "ERROR" << argb(palette::red) << false << true;
    QTest::newRow("other code") << FakeServer::Reply::text("202") << none << none << false << true;
    QTest::newRow("not a number") << FakeServer::Reply::text("done") << none << none << false << true;
    QTest::newRow("status 503") << FakeServer::Reply::text("busy", 503) << "AN ERROR OCCURRED busy"
                                << argb(palette::pink) << false << true;
    QTest::newRow("no answer") << FakeServer::Reply::failing(FakeServer::Fault::Reset) << unconfirmedChange()
                               << argb(palette::red) << false << true;
}

void TestDeskCatalogue::deleteAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(bool, deleted);
    QFETCH(bool, dialogOpen);
    CataloguePage* view = startCatalogue(QStringLiteral("SuperAdmin"), servicesJson(u"services", 3));
    QTRY_COMPARE(view->grid()->builtCount(), 3);
    m_server->script("trevanda/delete_service.php", reply);
    // Remembered by address, so the test can tell that a refused deletion leaves the card itself
    // in place and does not build a new one for the same service.
    QWidget* middle = view->grid()->widgetAt(1);
    ConfirmDialog* dialog = pressDelete(view, 1);
    QVERIFY(confirm(dialog));
    QVERIFY(m_server->waitForRequest("trevanda/delete_service.php"));
    // The request reaching the server is not the end of the deletion. Zero pending deletions means
    // that the answer, or its absence, has been handled.
    QTRY_COMPARE(view->pendingDeletions(), 0);
    const QStringList expected =
        deleted ? QStringList{"Service 1", "Service 3"} : QStringList{"Service 1", "Service 2", "Service 3"};
    QTRY_COMPARE(names(view->shownServices()), expected);
    if (!deleted) {
        // The same card stands where it stood.
        QCOMPARE(view->grid()->widgetAt(1), middle);
        QVERIFY(middle->isVisible());
    }
    QCOMPARE(noticeText(view), toast);
    QCOMPARE(noticeColour(view), colour);
    uitest::drainEvents();
    QCOMPARE(bool(view->window()->findChild<ConfirmDialog*>()), dialogOpen);
}

void TestDeskCatalogue::cardsAndPhotosOnlyForVisibleRows()
{
    // Gives each service a photo address of its own, so the requests recorded by the server show
    // which photos were loaded. The photos themselves are not scripted.
    const QString images = m_server->baseUrl().toString() + QStringLiteral("photos/lazy-");
    CataloguePage* view = startCatalogue(QStringLiteral("FrontOffice"), servicesJson(u"services", 1000, images));
    QTRY_COMPARE(view->showing(), CataloguePage::Showing::Grid);
    QCOMPARE(view->grid()->count(), 1000);
    const int columns = 4;
    // The division drops a row that is partly visible, hence the + 1: a viewport 700 high with
    // cells of 300 gives 2 + 1 = 3 rows. With four columns at most (3 + 2) * 4 = 20 cards may then
    // be built and (3 + 1) * 4 = 16 photos requested, out of 1000.
    const int rowsInView = view->grid()->viewport()->height() / view->grid()->cellSide() + 1;
    QVERIFY(view->grid()->builtCount() <= (rowsInView + 2) * columns);
    // Leaves time for photo requests that should not be made; without the wait an eager grid could
    // pass because its requests had not arrived yet.
    QTest::qWait(300);
    int photos = 0;
    for (const auto& request : m_server->requests())
        photos += request.path.startsWith(u"photos/lazy-") ? 1 : 0;
    QVERIFY2(photos > 0 && photos <= (rowsInView + 1) * columns, qPrintable(QString::number(photos)));

    // Jumps straight to the end. The last card, index 999, has to be built without keeping cards
    // for the hundreds of rows in between.
    view->grid()->verticalScrollBar()->setValue(view->grid()->verticalScrollBar()->maximum());
    QTRY_VERIFY(view->grid()->widgetAt(999));
    QVERIFY(view->grid()->builtCount() < 100);
}

void TestDeskCatalogue::searchFollowsTheQuery()
{
    startCatalogue(QStringLiteral("FrontOffice"), "404");
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 2)));
    auto* search = new SearchService(m_harness->app->context(), shopUser());
    m_harness->app->pages().push(search);
    QVERIFY(m_server->waitForRequest("trevanda/search_service.php"));
    QCOMPARE(m_server->requestsTo("trevanda/search_service.php").first().fields,
             (QList<QPair<QString, QString>>{{"search", ""}, {"shop", "7"}}));
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);
    QCOMPARE(search->suggestions().size(), 2);

    auto* field = search->findChild<QLineEdit*>(QStringLiteral("searchQueryField"));
    QTest::keyClicks(field, QStringLiteral("ha"));
    // Each key sends a request of its own: the first request is the empty query at opening, the
    // second "h", the third "ha". The last argument is the number of requests to wait for.
    QVERIFY(m_server->waitForRequest("trevanda/search_service.php", 3000, 3));
    QCOMPARE(m_server->requestsTo("trevanda/search_service.php").at(1).field("search"), QStringLiteral("h"));
    QCOMPARE(m_server->requestsTo("trevanda/search_service.php").at(2).field("search"), QStringLiteral("ha"));
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);

    // Return turns the suggestions already there into results, so this is compared without
    // waiting. Clearing the field then sends the fourth request, with the query empty again.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(search->showing(), SearchService::Showing::Results);
    QTest::mouseClick(search->findChild<QToolButton*>(QStringLiteral("searchClearButton")), Qt::LeftButton);
    QCOMPARE(search->query(), QString());
    QVERIFY(m_server->waitForRequest("trevanda/search_service.php", 3000, 4));
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);

    QTest::mouseClick(search->findChild<QToolButton*>(QStringLiteral("searchBackButton")), Qt::LeftButton);
    QCOMPARE(m_harness->topName(), QStringLiteral("homePage"));
}

void TestDeskCatalogue::staleSearchAnswerIsDropped()
{
    startCatalogue(QStringLiteral("FrontOffice"), "404");
    FakeServer::Reply slow = FakeServer::Reply::json(servicesJson(u"search", 3));
    slow.delayMs = 600;
    // Answers scripted once are used up in order: the first for the empty query at opening, the
    // slow one for "s". The standing answer then serves "se". The slow one lists Service 1 to 3
    // and the last Service 10 and 11, so a late answer that replaced the newer one would show in
    // the names.
    m_server->scriptOnce("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 1)));
    m_server->scriptOnce("trevanda/search_service.php", slow);
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 2, {}, 10)));
    auto* search = new SearchService(m_harness->app->context(), shopUser());
    m_harness->app->pages().push(search);
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);
    search->setQuery(QStringLiteral("s"));  // answered after 600 ms
    search->setQuery(QStringLiteral("se")); // answered at once
    QTRY_COMPARE(names(search->suggestions()), (QStringList{"Service 10", "Service 11"}));
    // The slow answer comes and is handled: it changes nothing.
    QVERIFY(uitest::answered(*m_harness, QStringLiteral("trevanda/search_service.php")));
    QCOMPARE(names(search->suggestions()), (QStringList{"Service 10", "Service 11"}));
}

void TestDeskCatalogue::searchAnswers_data()
{
    // Here an empty list counts as no match just like 404, unlike in the catalogue. An answer that
    // cannot be read, or none at all, leaves the page waiting.
    QTest::addColumn<FakeServer::Reply>("reply");
    QTest::addColumn<int>("showing");
    QTest::addColumn<int>("count");
    QTest::newRow("list") << FakeServer::Reply::json(servicesJson(u"search", 3))
                          << int(SearchService::Showing::Suggestions) << 3;
    QTest::newRow("404: says so") << FakeServer::Reply::text("404") << int(SearchService::Showing::NoMatch) << 0;
    QTest::newRow("empty list: says so") << FakeServer::Reply::json("{\"search\":[]}")
                                         << int(SearchService::Showing::NoMatch) << 0;
    QTest::newRow("broken: animation stays")
        << FakeServer::Reply::json("{\"search\":5}") << int(SearchService::Showing::Waiting) << 0;
    QTest::newRow("no answer: animation stays")
        << FakeServer::Reply::failing(FakeServer::Fault::Reset) << int(SearchService::Showing::Waiting) << 0;
}

void TestDeskCatalogue::searchAnswers()
{
    QFETCH(FakeServer::Reply, reply);
    QFETCH(int, showing);
    QFETCH(int, count);
    startCatalogue(QStringLiteral("FrontOffice"), "404");
    m_server->script("trevanda/search_service.php", reply);
    auto* search = new SearchService(m_harness->app->context(), shopUser());
    m_harness->app->pages().push(search);
    QVERIFY(m_server->waitForRequest("trevanda/search_service.php"));
    QTRY_COMPARE(int(search->showing()), showing);
    uitest::drainEvents();
    QCOMPARE(int(search->showing()), showing);
    QCOMPARE(search->grid()->count(), count);
}

void TestDeskCatalogue::searchTakesTypingAtOnce_data()
{
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("Ctrl+F") << true;
    QTest::newRow("search button") << false;
}

// Keys go to the window as a user's do: to whatever has the focus there.
void TestDeskCatalogue::searchTakesTypingAtOnce()
{
    QFETCH(bool, shortcut);
    startCatalogue(QStringLiteral("FrontOffice"), "404");
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 1)));
    QWidget* window = m_harness->app.get();
    // Keys sent to the window go to whichever widget has the focus, and a window that is not
    // active gives its widgets no keyboard focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (shortcut)
        QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    else
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), QStringLiteral("searchService"));
    auto* search = qobject_cast<SearchService*>(m_harness->top());
    // Typed without clicking the field first. If the page did not take the focus on opening, these
    // letters would be missing from the query.
    QTest::keyClick(window->windowHandle(), 'h');
    QTest::keyClick(window->windowHandle(), 'a');
    QCOMPARE(search->query(), QStringLiteral("ha"));
    QVERIFY(m_server->waitForRequest("trevanda/search_service.php", 3000, 3));
    QCOMPARE(m_server->requestsTo("trevanda/search_service.php").at(2).field("search"), QStringLiteral("ha"));
}

void TestDeskCatalogue::searchWithoutMatchSaysSo()
{
    startCatalogue(QStringLiteral("FrontOffice"), "404");
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 2)));
    auto* search = new SearchService(m_harness->app->context(), shopUser());
    m_harness->app->pages().push(search);
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);
    // Replaced after the first suggestions are shown, so the page has to go from two cards to none
    // and not just start empty.
    m_server->script("trevanda/search_service.php", FakeServer::Reply::text("404"));
    search->setQuery(QStringLiteral("zz"));
    QTRY_COMPARE(search->showing(), SearchService::Showing::NoMatch);
    auto* words = search->findChild<QLabel*>(QStringLiteral("searchNoMatch"));
    QVERIFY(words && words->isVisible());
    QCOMPARE(words->text(), QStringLiteral("No service matches \u201Czz\u201D."));
    // The suggestions of the earlier query must be gone, not left under the words that nothing
    // matches.
    QCOMPARE(search->grid()->count(), 0);
    // A query that finds services again shows them.
    m_server->script("trevanda/search_service.php", FakeServer::Reply::json(servicesJson(u"search", 1)));
    search->setQuery(QStringLiteral("s"));
    QTRY_COMPARE(search->showing(), SearchService::Showing::Suggestions);
    QCOMPARE(search->grid()->count(), 1);
}

QTEST_MAIN(TestDeskCatalogue)
#include "tst_desk_catalogue.moc"
