// A new company from registration to its stores, through the application's own screens (offscreen)
// against the bundled server on an empty temporary database, with places from its offline lookup.

#include "admin/add_store_page.h"
#include "admin/edit_store.h"
#include "admin/store_form.h"
#include "admin/stores_page.h"
#include "app_harness.h"
#include "controls/confirm_dialog.h"
#include "controls/table_area.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "end_to_end_support.h"
#include "server_fixture.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/create_account.h"
#include "shell/home_page.h"
#include "tallowick_server.h"
#include "ui_test_support.h"
#include "widgets/location_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;
using namespace endtoend;
using uitest::loadingDialogOpen;
using uitest::toastText;

namespace {

// Types into the location field and picks the bundled lookup's suggestion named mainText.
bool pickBundledPlace(LocationField* field, const QString& typed, const QString& mainText)
{
    QTest::keyClicks(field->field()->lineEdit(), typed);
    int row = -1;
    const bool shown = QTest::qWaitFor(
        [&] {
            row = -1;
            for (int i = 0; i < field->suggestions().size(); ++i)
                if (field->suggestions().at(i).mainText == mainText)
                    row = i;
            return row >= 0 && field->suggestionPanel()->isVisible();
        },
        5000);
    if (!shown)
        return false;
    clickSuggestion(field, row);
    return QTest::qWaitFor([field] { return field->hasCoordinates(); }, 5000) && field->location() == mainText;
}

} // namespace

class TestRegisterEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newCompanySetsUpItsStores();

private:
    std::unique_ptr<ServerFixture> m_fixture;
};

void TestRegisterEndToEnd::initTestCase()
{
    m_fixture = startServer(false);
}

void TestRegisterEndToEnd::newCompanySetsUpItsStores()
{
    AppHarness harness(m_fixture->server->baseUrl());
    MainWindow& app = startDesk(harness);

    // Registration, opened from the login screen.
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), u"loginPage"_s, 5000);
    QTest::mouseClick(child<QPushButton>(harness.top(), u"createShopLink"_s), Qt::LeftButton);
    auto* registration = qobject_cast<CreateAccount*>(harness.top());
    QVERIFY(registration);
    QTest::keyClicks(child<QLineEdit>(registration, u"companyNameField"_s), u"Wanjiku Salon"_s);
    QTest::keyClicks(child<QLineEdit>(registration, u"companyEmailField"_s), u"owner@wanjiku.example"_s);
    QTest::keyClicks(child<QLineEdit>(registration, u"companyPhoneField"_s), u"712345678"_s);
    QVERIFY(pickBundledPlace(registration->locationField(), u"Kil"_s, u"Kilimani"_s));
    QTest::keyClicks(child<QLineEdit>(registration, u"passwordField"_s), u"wanjiku-salon"_s);
    QTest::keyClicks(child<QLineEdit>(registration, u"confirmPasswordField"_s), u"wanjiku-salon"_s);
    QTest::mouseClick(child<QPushButton>(registration, u"createShopButton"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), u"homePage"_s, 10000);
    auto* home = qobject_cast<HomePage*>(harness.top());
    QCOMPARE(home->user().name, u"Wanjiku Salon"_s);
    QCOMPARE(home->user().type, u"SuperAdmin"_s);
    QCOMPARE(app.pages().depth(), 1);

    // A store, added from the drawer.
    const QList<CollapsingListTile*> tiles = home->drawer()->itemTiles();
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i]->title() == u"Add Store")
            home->drawer()->select(i);
    auto* add = qobject_cast<AddStorePage*>(home->hostedPage());
    QVERIFY(add);
    QTest::keyClicks(add->form()->nameField()->lineEdit(), u"Wanjiku Westlands"_s);
    QVERIFY(pickBundledPlace(add->form()->locationField(), u"Westl"_s, u"Westlands"_s));
    QTest::mouseClick(add->form()->button(), Qt::LeftButton);
    // The toast of an earlier change may still show: the answer is in once the dialog closes.
    QTRY_VERIFY_WITH_TIMEOUT(!loadingDialogOpen(&app), 5000);
    QCOMPARE(toastText(&app), u"SUCCESS"_s);
    QVERIFY(!add->form()->storeName());

    // It is on the stores page, after the store registration made, named as the company where it
    // said it is.
    openFromMenu(home, u"View Stores"_s);
    auto* stores = qobject_cast<StoresPage*>(harness.top());
    QVERIFY(stores);
    QTRY_COMPARE_WITH_TIMEOUT(stores->records().size(), 2, 5000);
    const Store first = *stores->records().first();
    QCOMPARE(first.name, u"Wanjiku Salon"_s);
    QCOMPARE(first.location, u"Kilimani"_s);
    const Store added = *stores->records().last();
    QCOMPARE(added.name, u"Wanjiku Westlands"_s);
    QCOMPARE(added.location, u"Westlands"_s);
    QCOMPARE(stores->table()->header(), u"Wanjiku Salon's Stores"_s);

    // The first renamed on its edit screen; the location stays.
    QTest::mouseClick(child<QToolButton>(stores->table(), u"editStoreButton"_s), Qt::LeftButton);
    auto* edit = qobject_cast<EditStore*>(harness.top());
    QVERIFY(edit);
    QTest::keyClicks(edit->updateStore()->form()->nameField()->lineEdit(), u"Wanjiku Sarit"_s);
    QTest::mouseClick(edit->updateStore()->form()->button(), Qt::LeftButton);
    // The toast of an earlier change may still show: the answer is in once the dialog closes.
    QTRY_VERIFY_WITH_TIMEOUT(!loadingDialogOpen(&app), 5000);
    QCOMPARE(toastText(&app), u"SUCCESS"_s);
    app.pages().popPage(edit);
    app.pages().popPage(stores);
    QTRY_COMPARE(harness.top(), home);
    openFromMenu(home, u"View Stores"_s);
    stores = qobject_cast<StoresPage*>(harness.top());
    QTRY_COMPARE_WITH_TIMEOUT(stores->records().size(), 2, 5000);
    QCOMPARE(stores->records().first()->name, u"Wanjiku Sarit"_s);
    QCOMPARE(stores->records().first()->location, u"Kilimani"_s);
    QCOMPARE(stores->records().first()->lat, first.lat);

    // Deleted: a fresh home page, and the stores page has the other one left.
    QTest::mouseClick(child<QToolButton>(stores->table(), u"deleteStoreButton"_s), Qt::LeftButton);
    auto* dialog = child<ConfirmDialog>(&app, u"deleteStoreDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isEntering());
    QTest::mouseClick(child<QPushButton>(dialog, u"confirmDialogOk"_s), Qt::LeftButton);
    // The toast of an earlier change may still show: the answer is in once the dialog closes.
    QTRY_VERIFY_WITH_TIMEOUT(!loadingDialogOpen(&app), 5000);
    QCOMPARE(toastText(&app), u"SUCCESS"_s);
    QTRY_VERIFY(qobject_cast<HomePage*>(harness.top()) && harness.top() != home);
    home = qobject_cast<HomePage*>(harness.top());
    openFromMenu(home, u"View Stores"_s);
    stores = qobject_cast<StoresPage*>(harness.top());
    QTRY_COMPARE_WITH_TIMEOUT(stores->records().size(), 1, 5000);
    QCOMPARE(stores->records().first()->name, u"Wanjiku Westlands"_s);
}

QTEST_MAIN(TestRegisterEndToEnd)
#include "tst_register_end_to_end.moc"
