// The store pages against the fake server: adding a store, the stores table, editing and deleting.

#include "admin/add_store_page.h"
#include "admin/edit_store.h"
#include "admin/store_form.h"
#include "admin/stores_page.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/table_area.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "utils/app_state.h"
#include "widgets/page_stack.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;
using Reply = FakeServer::Reply;

namespace {

// Drives the store pages with real mouse and key events and checks both the request that reaches
// the fake server and what the screen shows afterwards. A test makes its own Session, scripts the
// reply for a path, opens a page, acts on it and waits for the result, so no state passes from one
// test to the next. The reply has to be scripted before the action that asks for it. Functions
// ending in _data supply the rows, and adding and updating share the rows of answers_data.
const QString addPath = u"trevanda/add_shop.php"_s;
const QString updatePath = u"trevanda/update_shop.php"_s;
const QString fetchPath = u"trevanda/fetch_shops.php"_s;
const QString deletePath = u"trevanda/delete_store.php"_s;

// Tests find rows by position: row 0 is id 11, Amani Kilimani, and row 1 is id 12, Amani
// Westlands. Changing the order or the values here breaks the expected ids, names and coordinates
// further down.
const QByteArray twoStores =
    R"({"shops":[{"id":"11","n":1,"name":"Amani Kilimani","date":"2024-05-02 09:14","location":"Kilimani",)"
    R"("lat":"-1.2906","lng":"36.7829"},{"id":"12","n":2,"name":"Amani Westlands","date":"2024-05-09 16:40",)"
    R"("location":"Westlands","lat":"-1.2676","lng":"36.8108"}]})";

struct Outcome
{
    QString toast;
    QString colour;
    QString snackbar;
};

// Gives the fields of the latest request to the path, in the order sent, so comparing the list
// checks order as well as values. There must already be a request, since constLast fails on an
// empty list; callers wait for one first.
QList<QPair<QString, QString>> fields(const FakeServer& server, const QString& path)
{
    return server.requestsTo(path).constLast().fields;
}

// Sends key events instead of setting the text, so the form reacts as it does to a person typing.
void typeName(StoreForm* form, const QString& name)
{
    QTest::keyClicks(form->nameField()->lineEdit(), name);
}

} // namespace

// Reply and TableArea::State serve as column types in the data tables, which QtTest stores and
// fetches through Qt's meta-type system.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(TableArea::State)

class TestStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawerAndMenuOpenTheStorePages();
    void addStoreRefusesIncompleteDetails_data();
    void addStoreRefusesIncompleteDetails();
    void addStoreAnswers_data();
    void addStoreAnswers();
    void storeList_data();
    void storeList();
    void rowSelectionIsTheSharedStore();
    void enterRunsTheButton_data();
    void enterRunsTheButton();
    void listFreshAfterUpdate();
    void updateResendsUntouchedValues_data();
    void updateResendsUntouchedValues();
    void updateAnswers_data();
    void updateAnswers();
    void deleteDialogCancelSendsNothing_data();
    void deleteDialogCancelSendsNothing();
    void deleteAnswers_data();
    void deleteAnswers();

private:
    static void answers_data();
};

// Reaches the pages as a user would, from the home page. Adding a store is hosted inside the home
// page, which stays on top, while the stores list becomes a page of its own on the stack.
void TestStores::drawerAndMenuOpenTheStorePages()
{
    Session session;
    // The list page asks for its stores as it opens, so the reply has to be ready before the menu
    // action is triggered.
    session.server.script(fetchPath, Reply::json(twoStores));
    auto* home = qobject_cast<HomePage*>(session.harness.top());
    QVERIFY(home);
    // The tile is looked up by its title, so reordering the drawer does not break the test. If no
    // tile had that title nothing would be selected, and the check of the current page would fail.
    const QList<CollapsingListTile*> tiles = home->drawer()->itemTiles();
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i]->title() == u"Add Store")
            home->drawer()->select(i);
    QCOMPARE(home->current(), HomePage::Hosted::AddStore);
    QVERIFY(qobject_cast<AddStorePage*>(home->hostedPage()));

    for (QAction* action : home->overflowMenu()->actions())
        if (action->text() == u"View Stores")
            action->trigger();
    QCOMPARE(session.harness.topName(), u"storesPage"_s);
    settle(session, fetchPath);
    // The list request carries a single field, shop, with the same value 7 that adding a store
    // sends.
    QCOMPARE(session.server.requestsTo(fetchPath).first().fieldNames(), QStringList{u"shop"_s});
    QCOMPARE(session.server.requestsTo(fetchPath).first().field(u"shop"_s), u"7"_s);
}

// The rows also fix the order of the checks. The rows without a usable name lack coordinates too,
// yet they expect the message about required details, so the name is judged before the location.
void TestStores::addStoreRefusesIncompleteDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("text");

    const QString required = u"Store details are required"_s;
    const QString pickIt = u"Pick the location from the suggestions"_s;
    QTest::newRow("nothing") << QString() << QString() << false << required;
    QTest::newRow("no name") << QString() << u"Kil"_s << true << required;
    // Spaces alone count as no name, although the line edit is not empty.
    QTest::newRow("name of spaces") << u"   "_s << u"Kil"_s << true << required;
    // 121 characters is one more than the 120 allowed, the shortest name that must be refused for
    // its length.
    QTest::newRow("name too long") << QString(121, u'a') << u"Kil"_s << true
                                   << u"The store name can have at most 120 characters"_s;
    QTest::newRow("typed location, nothing picked") << u"Amani CBD"_s << u"Kil"_s << false << pickIt;
    // A suggestion was clicked, but its coordinates have not arrived. The form treats that like a
    // location that was not picked, since it would have no lat and lng to send.
    QTest::newRow("picked, coordinates not there yet") << u"Amani CBD"_s << u"Kil"_s << true << pickIt;
}

// Fills the form as far as the row says, presses the button and expects a red toast with no
// request sent.
void TestStores::addStoreRefusesIncompleteDetails()
{
    QFETCH(QString, name);
    QFETCH(QString, location);
    QFETCH(bool, pick);
    QFETCH(QString, text);
    Session session;
    auto* page = session.open(new AddStorePage(session.context(), session.user));
    StoreForm* form = page->form();
    session.server.script(autocompletePath, Reply::json(placePredictions({{"Kilimani", "Nairobi", "p1"}})));
    // The details request is left hanging, so a picked suggestion never gets its coordinates
    // during the test. With an ordinary answer the last row would be a complete form and would be
    // sent.
    Reply hanging = Reply::failing(FakeServer::Fault::Hang);
    session.server.script(detailsPath, hanging);
    if (!name.isEmpty())
        typeName(form, name);
    if (!location.isEmpty()) {
        QTest::keyClicks(form->locationField()->field()->lineEdit(), location);
        // Suggestions come from the server after the typing, so the panel has to be showing before
        // one of them can be clicked.
        QTRY_VERIFY(form->locationField()->suggestionPanel()->isVisible());
    }
    if (pick)
        clickSuggestion(form->locationField(), 0);

    QTest::mouseClick(form->button(), Qt::LeftButton);
    // The toast is read straight after the click, with no waiting: the refusal comes from the form
    // itself and needs no answer from the server.
    QCOMPARE(toastText(page), text);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(!loadingDialogOpen(session.window()));
    QVERIFY(sentNothingMore(session, addPath));
}

// Two forms times three ways of submitting make six rows, named for example "edit store, Enter in
// the name". The press text is more than a label, as the test chooses its action by it.
void TestStores::enterRunsTheButton_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("press");
    for (const bool edit : {false, true})
        for (const QString& press : {u"button"_s, u"Enter in the name"_s, u"Enter in the location"_s})
            QTest::addRow("%s, %s", edit ? "edit store" : "add store", qPrintable(press)) << edit << press;
}

// A location typed but not picked is refused, on the button as on Enter in either field.
void TestStores::enterRunsTheButton()
{
    QFETCH(bool, edit);
    QFETCH(QString, press);
    Session session;
    const auto store = std::make_shared<const Store>(
        Store{u"12"_s, 2, u"Amani Westlands"_s, u"2024-05-09"_s, u"Westlands"_s, u"-1.2676"_s, u"36.8108"_s});
    // The two pages are unrelated pointer types, so one branch is cast to QWidget to give the
    // conditional expression a common type.
    QWidget* page = edit ? static_cast<QWidget*>(session.open(new EditStore(session.context(), session.user, store)))
                         : session.open(new AddStorePage(session.context(), session.user));
    // The page is held as a plain QWidget here, so the cast back must follow the same flag that
    // chose the page above.
    StoreForm* form =
        edit ? static_cast<EditStore*>(page)->updateStore()->form() : static_cast<AddStorePage*>(page)->form();
    // With no predictions there is nothing to pick, so the location stays typed text only.
    session.server.script(autocompletePath, Reply::json(R"({"predictions":[]})"));
    // Both paths would answer with success, so a form that was wrongly sent would not show the
    // refusal expected below.
    session.server.script(addPath, Reply::text("201"));
    session.server.script(updatePath, Reply::text("201"));
    typeName(form, u"Amani Sarit"_s);
    QTest::keyClicks(form->locationField()->field()->lineEdit(), u"Parkl"_s);
    // "Enter in the location" ends with "location" and goes to that field; the remaining text,
    // "Enter in the name", falls through to the name field. Renaming the rows changes where the
    // key goes.
    if (press == u"button")
        QTest::mouseClick(form->button(), Qt::LeftButton);
    else
        QTest::keyClick(press.endsWith(u"location") ? form->locationField()->field()->lineEdit()
                                                    : form->nameField()->lineEdit(),
                        Qt::Key_Return);
    QCOMPARE(toastText(page), u"Pick the location from the suggestions"_s);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(sentNothingMore(session, addPath));
    QVERIFY(sentNothingMore(session, updatePath));
}

// After an update the stores list, come back to, shows the change.
void TestStores::listFreshAfterUpdate()
{
    // The list is opened first and kept on the stack below the edit screen, because the test is
    // about what it does when it comes back to the top.
    Session session;
    session.server.script(fetchPath, Reply::json(twoStores));
    auto* list = session.open(new StoresPage(session.context(), session.user));
    // The edit buttons belong to the table's rows, so they can be looked up only once the stores
    // are in the table.
    QTRY_COMPARE(list->area()->state(), TableArea::State::Content);
    // Position 1 is the second row, Amani Westlands with id 12, the store that the changed reply
    // renames.
    QTest::mouseClick(list->table()->findChildren<QToolButton*>(u"editStoreButton"_s).at(1), Qt::LeftButton);
    auto* edit = qobject_cast<EditStore*>(session.harness.top());
    QVERIFY(edit);
    // A copy is edited, so the shared twoStores keeps its names for the other tests.
    QByteArray renamed = twoStores;
    renamed.replace("Amani Westlands", "Amani Sarit");
    // From here on the server tells of the new name. It is scripted before the update is sent, so
    // the list's next request cannot get the old data.
    session.server.script(fetchPath, Reply::json(renamed));
    session.server.script(updatePath, Reply::text("201"));
    typeName(edit->updateStore()->form(), u"Amani Sarit"_s);
    QTest::mouseClick(edit->updateStore()->form()->button(), Qt::LeftButton);
    QVERIFY(session.server.waitForRequest(updatePath));
    // Going back before the toast would leave the edit screen while the answer was still on its
    // way.
    QTRY_COMPARE(toastText(edit), u"SUCCESS"_s);
    session.harness.app->pages().pop();
    // The same list object comes back instead of a new one, so the fresh name must come from a
    // second fetch and not from building the page again.
    QCOMPARE(session.harness.top(), list);
    // The first fetch was made when the list opened. This waits up to 3000 ms for the second.
    QVERIFY(session.server.waitForRequest(fetchPath, 3000, 2));
    QTRY_COMPARE(tableCellText(list->table(), 1, StoreRows::StoreName), u"Amani Sarit"_s);
}

// The outcomes that adding and updating have in common. An empty toast means that no toast may
// show, and cleared tells whether the form is emptied; only 201 does that, so after the other
// answers the user's input is still there to send again.
void TestStores::answers_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<bool>("cleared");

    // The server's verdict is the text in the body of the reply: 201 is success and 500 is an
    // error that the toast names.
    QTest::newRow("201") << Reply::text("201") << u"SUCCESS"_s << argb(palette::green) << QString() << true;
    QTest::newRow("500") << Reply::text("500") << u"AN ERROR OCCURRED: 500"_s << argb(palette::red) << QString()
                         << false;
    // An answer the page does not know, be it a strange number or no number at all, brings no
    // toast and leaves the form filled in.
    QTest::newRow("unknown code") << Reply::text("777") << QString() << QString() << QString() << false;
    QTest::newRow("not a number") << Reply::text("done") << QString() << QString() << QString() << false;
    // Here the failure is in the HTTP status, given as the second argument, and the toast carries
    // the reply's words in place of a code.
    QTest::newRow("HTTP 404") << Reply::text("Not Found", 404) << u"AN ERROR OCCURRED: Not Found"_s
                              << argb(palette::red) << QString() << false;
    // The connection broke after the request went out: the change may have been made.
    QTest::newRow("no answer") << Reply::failing(FakeServer::Fault::Reset) << QString() << QString()
                               << u"No answer came, but the change may have reached the server: check the list "
                                  "before trying again. (Connection closed)"_s
                               << false;
}

// Takes the shared rows and adds 403, which for a new store means that it already exists. Updating
// does not have this row.
void TestStores::addStoreAnswers_data()
{
    answers_data();
    QTest::newRow("403") << Reply::text("403") << u"Store already exists"_s << argb(palette::red) << QString() << false;
}

// Sends a complete form and follows it through the loading dialog, the request, the notice and the
// state of the form afterwards.
void TestStores::addStoreAnswers()
{
    QFETCH(Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(QString, snackbar);
    QFETCH(bool, cleared);
    Session session;
    auto* page = session.open(new AddStorePage(session.context(), session.user));
    StoreForm* form = page->form();
    typeName(form, u"Amani CBD"_s);
    // Picks the place together with its coordinates, without which the form would refuse to send.
    pickPlace(session.server, form->locationField(), u"Kili"_s, {"Kilimani", "Nairobi", "p1"}, "-1.2906", "36.7829");
    // The delay keeps the answer away long enough for the loading dialog to be seen open. The
    // fetched reply is a local copy, so the data row is not changed.
    reply.delayMs = 200;
    session.server.script(addPath, reply);

    QTest::mouseClick(form->button(), Qt::LeftButton);
    QVERIFY(loadingDialogOpen(session.window()));
    QVERIFY(session.server.waitForRequest(addPath));
    // The notice is read only after the dialog has closed, since before that the answer has not
    // been handled.
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    // The location sent is the name of the picked place, Kilimani, and not the typed "Kili". The
    // order counts too: lng goes before lat, and shop comes last.
    const QList<QPair<QString, QString>> expected{{u"name"_s, u"Amani CBD"_s},
                                                  {u"location"_s, u"Kilimani"_s},
                                                  {u"lng"_s, u"36.7829"_s},
                                                  {u"lat"_s, u"-1.2906"_s},
                                                  {u"shop"_s, u"7"_s}};
    QCOMPARE(fields(session.server, addPath), expected);

    QCOMPARE(toastText(page), toast);
    // Without a toast there is no colour to compare.
    if (!toast.isEmpty())
        QCOMPARE(toastColour(page), colour);
    // Only the beginning has to match, so the notice may go on after the expected words.
    QVERIFY2(snackbarText(page).startsWith(snackbar), qPrintable(snackbarText(page)));
    // Name, location and coordinates are cleared together or kept together. Keeping the
    // coordinates matters, because a kept location without them could not be sent again.
    QCOMPARE(form->storeName().has_value(), !cleared);
    QCOMPARE(form->locationField()->location().has_value(), !cleared);
    QCOMPARE(form->locationField()->hasCoordinates(), !cleared);
    QCOMPARE(form->nameField()->lineEdit()->text().isEmpty(), cleared);
}

// The loading flag is checked apart from the state, as it does not simply follow it: it is
// expected to be true with the two stores in the table, and false after the 404, the unreadable
// reply and the broken connection.
void TestStores::storeList_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<TableArea::State>("state");
    QTest::addColumn<bool>("loading");

    QTest::newRow("two stores") << Reply::json(twoStores) << TableArea::State::Content << true;
    // Having no stores is announced by the text 404 and not by an empty list. A list with nothing
    // in it, as in the next row, leaves the page busy.
    QTest::newRow("404") << Reply::text("404") << TableArea::State::Empty << false;
    QTest::newRow("empty list without 404") << Reply::json(R"({"shops":[]})") << TableArea::State::Busy << true;
    // The id is a number where twoStores has text, and the other fields are absent. One such store
    // makes the whole list fail.
    QTest::newRow("unreadable") << Reply::json(R"({"shops":[{"id":11}]})") << TableArea::State::Failed << false;
    QTest::newRow("no answer") << Reply::failing(FakeServer::Fault::Reset) << TableArea::State::Failed << false;
}

// Checks the state for each reply, and the table's contents only when there are stores to show.
void TestStores::storeList()
{
    QFETCH(Reply, reply);
    QFETCH(TableArea::State, state);
    QFETCH(bool, loading);
    Session session;
    session.server.script(fetchPath, reply);
    auto* page = session.open(new StoresPage(session.context(), session.user));
    settle(session, fetchPath);
    QCOMPARE(page->area()->state(), state);
    QCOMPARE(page->loading(), loading);
    // Checked for every row, so the notice must have its text whichever state the table area is
    // in.
    QCOMPARE(page->area()->notice()->text(), u"Your company doesn't have stores at the moment"_s);
    if (state != TableArea::State::Content)
        return;
    QCOMPARE(page->table()->header(), u"Amina's Stores"_s);
    PagedTableModel* model = page->table()->model();
    QCOMPARE(model->rowCount(), 2);
    QStringList headers;
    // Column 0 holds the check mark, so the headings are read from column 1.
    for (int c = 1; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{u"#"_s, u"Store"_s, u"Location"_s, u"Time Added"_s, QString()}));
    QStringList second;
    // The last column has an empty heading and no text to compare, so this loop stops one column
    // earlier than the one for the headings.
    for (int c = 1; c < model->columnCount() - 1; ++c)
        second << model->index(1, c).data().toString();
    QCOMPARE(second, (QStringList{u"2"_s, u"Amani Westlands"_s, u"Westlands"_s, u"2024-05-09 16:40"_s}));
    // One edit and one delete button for each of the two rows. Other tests count on that when they
    // take a button by its position.
    QCOMPARE(page->table()->findChildren<QToolButton*>(u"editStoreButton"_s).size(), 2);
    QCOMPARE(page->table()->findChildren<QToolButton*>(u"deleteStoreButton"_s).size(), 2);
}

// Clicking a row makes its store the selected one in the shared app state, and the check marks
// follow that selection.
void TestStores::rowSelectionIsTheSharedStore()
{
    Session session;
    session.server.script(fetchPath, Reply::json(twoStores));
    auto* page = session.open(new StoresPage(session.context(), session.user));
    settle(session, fetchPath);
    QVERIFY(!session.context().appState.selectedStore());
    // The spy is made after the list has settled, so signals from loading the stores are not
    // counted.
    QSignalSpy changed(&session.context().appState, &AppState::changed);
    QTableView* view = page->table()->view();
    // An item view takes its clicks on the viewport, and visualRect gives the cell's place in the
    // viewport's coordinates. The cell is in row 1, the store with id 12.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 2)).center());
    QVERIFY(session.context().appState.selectedStore());
    QCOMPARE(session.context().appState.selectedStore()->id, u"12"_s);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The other row has to stay unchecked: the selection is a single store.
    QCOMPARE(view->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// Typed and picked values are sent; anything untouched is sent as the store has it.
void TestStores::updateResendsUntouchedValues_data()
{
    // The values in sent are in request order: name, location, lng, lat. The id is left out, as
    // the test adds it itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("nothing typed") << QString() << QString() << false
                                   << QStringList{u"Amani Westlands"_s, u"Westlands"_s, u"36.8108"_s, u"-1.2676"_s};
    QTest::newRow("only a new name") << u"Amani Sarit"_s << QString() << false
                                     << QStringList{u"Amani Sarit"_s, u"Westlands"_s, u"36.8108"_s, u"-1.2676"_s};
    // A picked place replaces location, lng and lat together, while the untouched name still comes
    // from the store.
    QTest::newRow("picked place") << QString() << u"Kil"_s << true
                                  << QStringList{u"Amani Westlands"_s, u"Kilimani"_s, u"36.7829"_s, u"-1.2906"_s};
}

void TestStores::updateResendsUntouchedValues()
{
    QFETCH(QString, name);
    QFETCH(QString, location);
    QFETCH(bool, pick);
    QFETCH(QStringList, sent);
    Session session;
    session.server.script(fetchPath, Reply::json(twoStores));
    auto* list = session.open(new StoresPage(session.context(), session.user));
    settle(session, fetchPath);
    QTest::mouseClick(list->table()->findChildren<QToolButton*>(u"editStoreButton"_s).at(1), Qt::LeftButton);
    auto* edit = qobject_cast<EditStore*>(session.harness.top());
    QVERIFY(edit);
    StoreForm* form = edit->updateStore()->form();
    // The fields start out empty and not filled with the store's values. An empty field therefore
    // means untouched, and the values in the request must come from the store that was opened.
    QVERIFY(form->nameField()->lineEdit()->text().isEmpty());
    QVERIFY(form->locationField()->field()->lineEdit()->text().isEmpty());
    QCOMPARE(form->button()->text(), u"Update Store"_s);

    if (!name.isEmpty())
        typeName(form, name);
    if (pick) {
        pickPlace(session.server, form->locationField(), location, {"Kilimani", "Nairobi", "p1"}, "-1.2906", "36.7829");
    } else if (!location.isEmpty()) {
        session.server.script(autocompletePath, Reply::json(R"({"predictions":[]})"));
        QTest::keyClicks(form->locationField()->field()->lineEdit(), location);
    }
    session.server.script(updatePath, Reply::text("201"));
    QTest::mouseClick(form->button(), Qt::LeftButton);
    settle(session, updatePath);
    // An update ends with the store's id, where adding a store ends with the shop.
    QCOMPARE(session.server.requestsTo(updatePath).first().fieldNames(),
             (QStringList{u"name"_s, u"location"_s, u"lng"_s, u"lat"_s, u"id"_s}));
    QStringList values;
    for (const auto& field : fields(session.server, updatePath))
        values << field.second;
    QCOMPARE(values, sent + QStringList{u"12"_s});
}

void TestStores::updateAnswers_data()
{
    answers_data();
}

// Opens the edit screen directly with a store made here, so no list has to be fetched first. Only
// the name is typed; the location goes out as the store has it, so no place needs picking.
void TestStores::updateAnswers()
{
    QFETCH(Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(QString, snackbar);
    QFETCH(bool, cleared);
    Session session;
    const auto store = std::make_shared<const Store>(
        Store{u"12"_s, 2, u"Amani Westlands"_s, u"2024-05-09"_s, u"Westlands"_s, u"-1.2676"_s, u"36.8108"_s});
    auto* edit = session.open(new EditStore(session.context(), session.user, store));
    StoreForm* form = edit->updateStore()->form();
    typeName(form, u"Amani Sarit"_s);
    reply.delayMs = 200;
    session.server.script(updatePath, reply);
    QTest::mouseClick(form->button(), Qt::LeftButton);
    QVERIFY(loadingDialogOpen(session.window()));
    QVERIFY(session.server.waitForRequest(updatePath));
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    QCOMPARE(toastText(edit), toast);
    if (!toast.isEmpty())
        QCOMPARE(toastColour(edit), colour);
    QVERIFY2(snackbarText(edit).startsWith(snackbar), qPrintable(snackbarText(edit)));
    QCOMPARE(form->storeName().has_value(), !cleared);
    // The screen stays open whatever the answer.
    QCOMPARE(session.harness.top(), edit);
}

// The rows give the object name of the control to press. An empty name stands for a press on the
// dialog beside its card, which must leave it open.
void TestStores::deleteDialogCancelSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Cancel") << u"confirmDialogCancel"_s;
    QTest::newRow("close") << u"confirmDialogClose"_s;
    QTest::newRow("tap beside it") << QString();
}

void TestStores::deleteDialogCancelSendsNothing()
{
    QFETCH(QString, button);
    Session session;
    session.server.script(fetchPath, Reply::json(twoStores));
    auto* list = session.open(new StoresPage(session.context(), session.user));
    settle(session, fetchPath);
    QTest::mouseClick(list->table()->findChildren<QToolButton*>(u"deleteStoreButton"_s).at(0), Qt::LeftButton);
    // The pointer turns null when the dialog is destroyed, which is how the test sees below that
    // it has closed.
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>(u"deleteStoreDialog"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(u"confirmDialogTitle"_s)->text(),
             u"Are you sure you want to delete the store Amani Kilimani?"_s);
    QVERIFY(dialog->isEntering());
    // The dialog has an opening phase. The presses wait until it is over, so that they meet the
    // dialog in its final state.
    QTRY_VERIFY(!dialog->isEntering());
    if (button.isEmpty()) {
        // A point near the dialog's corner lies outside the card with the buttons.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // Pending events run first, so a closing that was merely queued would show up in the check
        // that follows.
        uitest::drainEvents();
        QVERIFY(dialog && dialog->isVisible());
        return;
    }
    QWidget* control = dialog->findChild<QWidget*>(button);
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QVERIFY(sentNothingMore(session, deletePath));
    QCOMPARE(session.harness.top(), list);
}

// Unlike the rows for adding, 403 has no meaning of its own here and counts as an unknown code.
// The deleted column tells whether the list and the dialog are expected to go away.
void TestStores::deleteAnswers_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("201") << Reply::text("201") << u"SUCCESS"_s << argb(palette::green) << QString() << true;
    QTest::newRow("500") << Reply::text("500") << u"AN ERROR OCCURRED: 500"_s << argb(palette::red) << QString()
                         << false;
    QTest::newRow("unknown code") << Reply::text("403") << QString() << QString() << QString() << false;
    QTest::newRow("HTTP 502") << Reply::text("Bad Gateway", 502) << u"AN ERROR OCCURRED: Bad Gateway"_s
                              << argb(palette::red) << QString() << false;
    // The connection broke after the request went out: the change may have been made.
    QTest::newRow("no answer") << Reply::failing(FakeServer::Fault::Reset) << QString() << QString()
                               << u"No answer came, but the change may have reached the server: check the list "
                                  "before trying again. (Connection closed)"_s
                               << false;
}

void TestStores::deleteAnswers()
{
    QFETCH(Reply, reply);
    QFETCH(QString, toast);
    QFETCH(QString, colour);
    QFETCH(QString, snackbar);
    QFETCH(bool, deleted);
    Session session;
    session.server.script(fetchPath, Reply::json(twoStores));
    // A successful delete also destroys the list page, so it is held by a pointer that turns null
    // then.
    QPointer<StoresPage> list = session.open(new StoresPage(session.context(), session.user));
    settle(session, fetchPath);
    QTest::mouseClick(list->table()->findChildren<QToolButton*>(u"deleteStoreButton"_s).at(1), Qt::LeftButton);
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>(u"deleteStoreDialog"_s);
    QTRY_VERIFY(dialog && !dialog->isEntering());
    reply.delayMs = 200;
    session.server.script(deletePath, reply);
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogOk"_s), Qt::LeftButton);
    QVERIFY(loadingDialogOpen(session.window()));
    QVERIFY(session.server.waitForRequest(deletePath));
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    // The id is the only field sent, and 12 belongs to the second row, whose button was pressed.
    QCOMPARE(fields(session.server, deletePath), (QList<QPair<QString, QString>>{{u"id"_s, u"12"_s}}));
    // Notices are looked up in the window and not in the list page, which no longer exists after a
    // successful delete.
    QWidget* window = session.window();
    QCOMPARE(toastText(window), toast);
    if (!toast.isEmpty())
        QCOMPARE(toastColour(window), colour);
    QVERIFY2(snackbarText(window).startsWith(snackbar), qPrintable(snackbarText(window)));
    // Success ends on the dashboard with the home page alone on the stack, so going back cannot
    // lead to a list that still has the deleted store.
    if (deleted) {
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!list);
        auto* home = qobject_cast<HomePage*>(session.harness.top());
        QVERIFY(home);
        QCOMPARE(home->current(), HomePage::Hosted::Dashboard);
        QCOMPARE(session.harness.app->pages().depth(), 1);
    } else {
        // After any other answer the dialog stays open over the same list, and the user can try
        // again or cancel.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(session.harness.top(), list.data());
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestStores)
#include "tst_stores.moc"
