// The administration pages against the bundled server on the demo company: an agent enrolled with
// services, found on the agents list, its services changed, archived and restored; staff users
// added, listed and archived; and the first sign-in of a staff user added without a password.

#include "admin/add_agent_page.h"
#include "admin/add_staff.h"
#include "admin/agents_page.h"
#include "admin/contact_fields.h"
#include "admin/edit_agent_services.h"
#include "admin/edit_store.h"
#include "admin/service_choice.h"
#include "admin/staff_page.h"
#include "admin/store_form.h"
#include "admin/stores_page.h"
#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "app_harness.h"
#include "controls/confirm_dialog.h"
#include "controls/phone_input.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "controls/text_field.h"
#include "end_to_end_support.h"
#include "invitations.h"
#include "models/staff_user.h"
#include "server_fixture.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "staff_accounts.h"
#include "tallowick_server.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace uitest;
using namespace endtoend;

namespace {

// The keys go to whatever each line edit already holds, so the form has to be empty. The phone is
// typed without its country code: 712000199 here reads +254712000199 on the agents list.
void fillContact(ContactFields* contact, const QString& name, const QString& email, const QString& phone)
{
    QTest::keyClicks(contact->nameField()->lineEdit(), name);
    QTest::keyClicks(contact->emailField()->lineEdit(), email);
    QTest::keyClicks(contact->phoneInput()->lineEdit(), phone);
}

// Clicking a row flips its tick, so naming a service that is already ticked would take it away. A
// name that matches no row changes nothing and shows up only in a later comparison of the
// services.
void tickService(ServiceChoice* choice, const QString& name)
{
    if (!choice->isExpanded())
        QTest::mouseClick(choice->header(), Qt::LeftButton);
    // There is no count to loop over: the first null row marks the end of the list.
    for (int row = 0; choice->row(row); ++row)
        if (choice->row(row)->text() == name)
            choice->row(row)->click();
}

// The row on the page shown whose cell in a source column reads text; -1 when there is none.
int rowOf(PagedTable* table, int sourceColumn, const QString& text)
{
    // Only the rows of the current page are searched, which is why the agent tests raise the rows
    // per page to 20 before they look a name up. The result counts from the top of that page, not
    // from the start of the source.
    for (int row = 0; row < table->model()->rowCount(); ++row)
        if (tableCellText(table, row, sourceColumn) == text)
            return row;
    return -1;
}

// The services the agents list shows for an agent in its dialog.
QStringList dialogServices(AgentRows* source, PagedTable* table, int row)
{
    // The source counts over all pages, so the page's first row is added: row 3 on a page that
    // starts at 20 is record 23.
    auto* dialog = source->showServiceList(source->record(table->model()->firstRow() + row));
    QStringList names;
    for (QLabel* line : dialog->findChildren<QLabel*>(u"agentServiceName"_s))
        names << line->text();
    // The names are copied out before the dialog is dismissed, so nothing read later depends on
    // its labels.
    dialog->reject();
    return names;
}

} // namespace

// The tests that drive the pages share one server and its database, so what one adds is still
// there for the next; each therefore uses names, addresses and phone numbers of its own. Every one
// of them starts its own application and signs in again. Only the sign-in rules run on a separate
// server.
class TestAdminEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agentFromEnrolmentToArchive();
    void staffAddedListedArchived();
    void storeRenamedShowsOnItsList();
    void firstSignInOfANewStaffUser();
    // Qt Test pairs this with the slot of the same name without "_data", and runs that slot once
    // for each row added here.
    void firstSignInRules_data();
    void firstSignInRules();

private:
    std::unique_ptr<ServerFixture> m_fixture;
};

void TestAdminEndToEnd::initTestCase()
{
    // The defaults seed the demo company and drop the fixture's pinned clock, so the pages see the
    // current date and not testNow.
    m_fixture = startServer();
}

void TestAdminEndToEnd::agentFromEnrolmentToArchive()
{
    AppHarness harness(m_fixture->server->baseUrl());
    HomePage* home = startSignedIn(harness);
    QVERIFY(home);

    // Enrol an agent with two services from the drawer's "Add Agent".
    const QList<CollapsingListTile*> tiles = home->drawer()->itemTiles();
    // The entry is found by its title, so the test does not depend on its position in the drawer.
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i)->title() == u"Add Agent")
            home->drawer()->select(i);
    // The drawer opens the page inside the home page, not on top of it, so it is read from there
    // and not awaited by name. The cast gives null if another page was opened.
    auto* enrol = qobject_cast<AddAgentPage*>(home->hostedPage());
    QVERIFY(enrol);
    // The services come in an answer from the server; ticking before all eight are there could
    // miss a row without any sign of it.
    QTRY_COMPARE(enrol->serviceChoice()->services().size(), 8);
    fillContact(enrol->contact(), u"Neema Wairimu"_s, u"neema@amani.example"_s, u"712000199"_s);
    tickService(enrol->serviceChoice(), u"Facial"_s);
    tickService(enrol->serviceChoice(), u"Haircut"_s);
    QTest::mouseClick(child<QPushButton>(enrol, u"addAgentButton"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(enrol), u"Success"_s, 5000);
    // A successful enrolment empties the form, ready for the next agent; a form that still held
    // the typed contact would be complete.
    QVERIFY(!enrol->contact()->complete());

    // The agent on the agents list, with its services in the dialog.
    auto* list = openFromMenu<AgentsPage>(harness, home, u"View Agents"_s, u"agentsPage"_s);
    QVERIFY(list);
    QTRY_VERIFY(list->table()->model()->rowCount() > 0);
    list->table()->setRowsPerPage(20);
    int row = rowOf(list->table(), AgentRows::Name, u"Neema Wairimu"_s);
    QVERIFY(row >= 0);
    QCOMPARE(tableCellText(list->table(), row, AgentRows::Email), u"neema@amani.example"_s);
    QCOMPARE(tableCellText(list->table(), row, AgentRows::Phone), u"+254712000199"_s);
    auto* source = static_cast<AgentRows*>(list->table()->source());
    // Facial was ticked first, yet Haircut comes first here: the order shown does not follow the
    // order of the clicks.
    QCOMPARE(dialogServices(source, list->table(), row), (QStringList{u"Haircut"_s, u"Facial"_s}));

    // Change its services through the edit icon.
    QTest::mouseClick(tableCellWidget(list->table(), row, AgentRows::UpdateServices)->findChild<QToolButton*>(),
                      Qt::LeftButton);
    auto* edit = waitForTop<EditAgentServices>(harness, u"editAgentServices"_s);
    QVERIFY(edit);
    // The ticks are read only once the area shows its content, as before that the agent's present
    // services may not have arrived.
    QTRY_COMPARE(edit->area()->state(), TableArea::State::Content);
    // It opens on the services the agent performs now, and keeps them.
    QStringList ticked;
    for (int box = 0; edit->serviceChoice()->row(box); ++box)
        if (edit->serviceChoice()->row(box)->isChecked())
            ticked << edit->serviceChoice()->row(box)->text();
    QCOMPARE(ticked, (QStringList{u"Haircut"_s, u"Facial"_s}));
    // Neither of these two is among the ticked ones, so both clicks add; with the two kept from
    // before, the list must show four.
    tickService(edit->serviceChoice(), u"Beard Trim"_s);
    tickService(edit->serviceChoice(), u"Pedicure"_s);
    QTest::mouseClick(child<QPushButton>(edit, u"updateServicesButton"_s), Qt::LeftButton);
    // The list, its source and the row are all fetched again after the update, since the earlier
    // pointers and row number may no longer fit the page now on top.
    list = waitForTop<AgentsPage>(harness, u"agentsPage"_s);
    QVERIFY(list);
    QTRY_VERIFY(list->table()->model()->rowCount() > 0);
    list->table()->setRowsPerPage(20);
    row = rowOf(list->table(), AgentRows::Name, u"Neema Wairimu"_s);
    source = static_cast<AgentRows*>(list->table()->source());
    QCOMPARE(dialogServices(source, list->table(), row),
             (QStringList{u"Haircut"_s, u"Pedicure"_s, u"Facial"_s, u"Beard Trim"_s}));

    // Archive it, then lift the archive; each success opens a fresh home page.
    for (const auto& [button, after] :
         {std::pair{u"Archive Agent"_s, u"Disable Archive"_s}, std::pair{u"Disable Archive"_s, u"Archive Agent"_s}}) {
        // The button names what a click would do, not the present state. The first pass goes from
        // "Archive Agent" to "Disable Archive", the second back again, so the agent ends as it
        // began.
        auto* archive = tableCellWidget(list->table(), row, AgentRows::ArchiveAction)->findChild<QPushButton*>();
        QCOMPARE(archive->text(), button);
        QTest::mouseClick(archive, Qt::LeftButton);
        ConfirmDialog* ask = nullptr;
        // The lookup sits inside the condition so that it is repeated until the dialog exists.
        QTRY_VERIFY((ask = harness.app->findChild<ConfirmDialog*>(u"archiveAgentDialog"_s)) != nullptr);
        QTRY_VERIFY(!ask->isEntering());
        // The signal is raised directly, which leaves the dialog's own button out of this test;
        // the staff test presses that button.
        Q_EMIT ask->confirmed();
        QTRY_COMPARE_WITH_TIMEOUT(toastText(harness.app.get()), u"SUCCESS"_s, 5000);
        home = waitForTop<HomePage>(harness, u"homePage"_s);
        QVERIFY(home);
        // The fresh home page is the only page left, so no agents page with the old state remains
        // beneath it.
        QCOMPARE(harness.app->pages().depth(), 1);
        list = openFromMenu<AgentsPage>(harness, home, u"View Agents"_s, u"agentsPage"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->table()->model()->rowCount() > 0);
        list->table()->setRowsPerPage(20);
        row = rowOf(list->table(), AgentRows::Name, u"Neema Wairimu"_s);
        QCOMPARE(tableCellWidget(list->table(), row, AgentRows::ArchiveAction)->findChild<QPushButton*>()->text(),
                 after);
    }
}

void TestAdminEndToEnd::staffAddedListedArchived()
{
    AppHarness harness(m_fixture->server->baseUrl());
    HomePage* home = startSignedIn(harness);
    QVERIFY(home);

    auto* add = openFromMenu<AddStaff>(harness, home, u"Add Staff"_s, u"addStaff"_s);
    QVERIFY(add);
    fillContact(add->contact(), u"Zawadi Achieng"_s, u"zawadi@amani.example"_s, u"712000301"_s);
    // This choice is what makes the role "Admin" below; the first sign-in test leaves the level
    // alone and gets FrontOffice.
    QTest::mouseClick(child<QRadioButton>(add, u"userLevelAdmin"_s), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(add, u"addUserButton"_s), Qt::LeftButton);
    auto* list = waitForTop<StaffPage>(harness, u"staffPage"_s);
    QVERIFY(list);
    QVERIFY(list->note() && list->note()->text().contains(u"zawadi@amani.example"_s));
    QTRY_VERIFY(list->table()->model()->rowCount() > 0);
    const int row = rowOf(list->table(), StaffRows::Name, u"Zawadi Achieng"_s);
    QVERIFY(row >= 0);
    QCOMPARE(tableCellText(list->table(), row, StaffRows::Role), u"Admin"_s);
    // This column tells the state: "Archive Disabled" is a user who is not archived, and "Archive
    // Enabled" at the end of the test is one who is.
    QCOMPARE(tableCellText(list->table(), row, StaffRows::Archived), u"Archive Disabled"_s);

    QTest::mouseClick(tableCellWidget(list->table(), row, StaffRows::ArchiveAction)->findChild<QPushButton*>(),
                      Qt::LeftButton);
    // A guarded pointer, because the dialog is deleted after the answer: it turns null by itself,
    // and the wait further down relies on that.
    QPointer<ConfirmDialog> dialog = harness.app->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(!dialog->isEntering());
    QTest::mouseClick(child<QPushButton>(dialog, u"confirmDialogOk"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(harness.app.get()), u"SUCCESS"_s, 5000);
    home = waitForTop<HomePage>(harness, u"homePage"_s);
    QVERIFY(home);
    QTRY_VERIFY(!dialog);

    // The list is opened anew from the new home page, so the state compared below comes from a
    // fresh answer and not from the rows clicked above.
    list = openFromMenu<StaffPage>(harness, home, u"View All Staff"_s, u"staffPage"_s);
    QVERIFY(list);
    QTRY_VERIFY(list->table()->model()->rowCount() > 0);
    QCOMPARE(
        tableCellText(list->table(), rowOf(list->table(), StaffRows::Name, u"Zawadi Achieng"_s), StaffRows::Archived),
        u"Archive Enabled"_s);
}

// A store renamed through its edit page: back on the stores list, the list shows the new name.
void TestAdminEndToEnd::storeRenamedShowsOnItsList()
{
    AppHarness harness(m_fixture->server->baseUrl());
    HomePage* home = startSignedIn(harness);
    QVERIFY(home);
    auto* list = openFromMenu<StoresPage>(harness, home, u"View Stores"_s, u"storesPage"_s);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 5000);
    // The new name is built from the one found, so the test does not depend on how the first store
    // is called.
    const QString before = tableCellText(list->table(), 0, StoreRows::StoreName);
    const QString after = before + u" Upper Floor"_s;

    // The first edit button found is taken to be that of row 0, the row whose name was read above
    // and is compared at the end.
    QTest::mouseClick(list->table()->findChildren<QToolButton*>(u"editStoreButton"_s).at(0), Qt::LeftButton);
    auto* edit = waitForTop<EditStore>(harness, u"editStore"_s);
    QVERIFY(edit);
    StoreForm* form = edit->updateStore()->form();
    QTest::keyClicks(form->nameField()->lineEdit(), after);
    QTest::mouseClick(form->button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(harness.app.get()), u"SUCCESS"_s, 5000);

    QTest::mouseClick(child<QToolButton>(harness.top(), u"backButton"_s), Qt::LeftButton);
    // The very same list page must come back, unlike the agents' flow, where a new one is opened.
    // Its rows may still be the old ones at that moment, so the name below is awaited.
    QTRY_COMPARE(harness.top(), list);
    QTRY_COMPARE_WITH_TIMEOUT(tableCellText(list->table(), 0, StoreRows::StoreName), after, 5000);
}

void TestAdminEndToEnd::firstSignInOfANewStaffUser()
{
    // Declared outside the blocks because it outlives the administrator's application: each block
    // ends its own desk before the next one starts, and only the server and this code carry over.
    QString code;
    {
        AppHarness harness(m_fixture->server->baseUrl());
        HomePage* home = startSignedIn(harness);
        QVERIFY(home);
        auto* add = openFromMenu<AddStaff>(harness, home, u"Add Staff"_s, u"addStaff"_s);
        QVERIFY(add);
        fillContact(add->contact(), u"Baraka Mutua"_s, u"baraka@amani.example"_s, u"712000302"_s);
        QTest::mouseClick(child<QPushButton>(add, u"addUserButton"_s), Qt::LeftButton);
        auto* staff = waitForTop<StaffPage>(harness, u"staffPage"_s);
        QVERIFY(staff);
        // The administrator reads the code off the list, once.
        QTRY_COMPARE_WITH_TIMEOUT(staff->invitationCodes().size(), 1, 5000);
        // Exactly one code is expected, so a staff user added by an earlier test must have had
        // theirs listed already; one still waiting would make it two.
        code = staff->invitationCodes().constFirst();
        // Three groups of four characters and two dashes: 12 + 2 = 14.
        QCOMPARE(code.size(), 14);
        QVERIFY(staff->note()->text().contains(u"the invitation code below"_s));
    }
    // The new user, on another desk, gives the code and chooses a password at the first sign-in
    // (the rules below pin the rest). Without the code, the sign-in is refused as a wrong password.
    {
        AppHarness desk(m_fixture->server->baseUrl());
        startDesk(desk);
        QVERIFY(signIn(desk, u"baraka@amani.example"_s, u"baraka-first"_s));
        // The toast may take long, as the server checks the password slowly and shares this event
        // loop.
        QTRY_COMPARE_WITH_TIMEOUT(toastText(desk.app.get()), u"Invalid email or password"_s, 10000);
    }
    {
        AppHarness desk(m_fixture->server->baseUrl());
        startDesk(desk);
        QVERIFY(signIn(desk, u"baraka@amani.example"_s, u"baraka-first"_s, code));
        auto* home = waitForTop<HomePage>(desk, u"homePage"_s);
        QVERIFY(home);
        // No level was chosen when the user was added, so this is the level the form starts with.
        QCOMPARE(home->user().type, u"FrontOffice"_s);
    }
}

void TestAdminEndToEnd::firstSignInRules_data()
{
    QTest::addColumn<int>("hoursLater");
    QTest::addColumn<QString>("firstPassword");
    QTest::addColumn<bool>("archived");
    // "the code" stands for the code the staff list showed.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("firstAnswer");
    // The limit itself still counts as inside the window: a sign-in exactly this many hours later
    // succeeds, and one hour more is refused.
    const int valid = invitations::validHours;
    QTest::newRow("within the window") << 1 << u"chosen-pass"_s << false << u"the code"_s << u"user"_s;
    QTest::newRow("at the end of the window") << valid << u"chosen-pass"_s << false << u"the code"_s << u"user"_s;
    QTest::newRow("after the window") << valid + 1 << u"chosen-pass"_s << false << u"the code"_s << u"500"_s;
    // With the right code, the caller does learn what is wrong: 411 for a short password here, and
    // 403 for an archived account in the next row.
    QTest::newRow("too short") << 1 << u"abc"_s << false << u"the code"_s << u"411"_s;
    QTest::newRow("archived") << 1 << u"chosen-pass"_s << true << u"the code"_s << u"403"_s;
    QTest::newRow("typed in small letters without dashes")
        << 1 << u"chosen-pass"_s << false << u"typed loosely"_s << u"user"_s;
    // A stranger who knows the e-mail address hears what a wrong password hears, whatever the
    // password: the account is neither claimed nor shown to exist.
    QTest::newRow("without the code") << 1 << u"chosen-pass"_s << false << QString() << u"500"_s;
    QTest::newRow("without the code, too short") << 1 << u"abc"_s << false << QString() << u"500"_s;
    QTest::newRow("a wrong code") << 1 << u"chosen-pass"_s << false << u"ABCD-EFGH-JKMN"_s << u"500"_s;
    // The same account answers 403 to someone who has the code, so the code is judged before the
    // archive is mentioned.
    QTest::newRow("archived, without the code") << 1 << u"chosen-pass"_s << true << QString() << u"500"_s;
}

// The server's side of the first sign-in, with its clock moved on.
void TestAdminEndToEnd::firstSignInRules()
{
    QFETCH(int, hoursLater);
    QFETCH(QString, firstPassword);
    QFETCH(bool, archived);
    QFETCH(QString, code);
    QFETCH(QString, firstAnswer);
    // The second argument keeps this server on its own SQLite file. Without it, a run against
    // PostgreSQL would empty the database that the shared server is still using. Each row gets a
    // fresh server, so no code or password carries over.
    ServerFixture fixture({}, true);
    // The fixture remembers the token of the registration answer for its shop, so the requests
    // below that name the shop go out as its owner.
    const auto owner =
        readRecord<User>(fixture.call(endpoints::createShop(u"Acme"_s, u"a@acme.test"_s, u"+254700000001"_s,
                                                            u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78)),
                         userFromJson);
    QVERIFY(owner.record);
    const QString shop = owner.record->shop.value_or(QString());
    QCOMPARE(
        fixture.call(endpoints::addStaff(shop, u"Desk"_s, u"desk@acme.test"_s, u"+254700000010"_s, Roles::FrontOffice))
            .body,
        u"201"_s);
    // The staff list shows the new user's code once.
    const auto staff = readList<StaffUser>(fixture.call(endpoints::fetchStaffs(shop)), endpoints::keys::users);
    // The owner comes first and the new user second; the indexes below rest on that order.
    QCOMPARE(staff.records.size(), 2);
    // The code has to be kept from this first answer, since the second listing no longer holds it.
    const QString shown = staff.records.at(1)->invitation.value_or(QString());
    QCOMPARE(shown.size(), 14);
    QVERIFY(!staff.records.at(0)->invitation);
    const auto again = readList<StaffUser>(fixture.call(endpoints::fetchStaffs(shop)), endpoints::keys::users);
    QCOMPARE(again.records.size(), 2);
    QVERIFY(!again.records.at(1)->invitation);
    if (archived)
        QCOMPARE(fixture.call(endpoints::updateUser(shop, staff.records.at(1)->id, true)).body, u"201"_s);
    // The clock moves only after the user was added, so the code dates from testNow and the whole
    // difference counts against its window: with 1 hour the sign-in happens at 11:30 instead of
    // 10:30.
    fixture.server->context().clock = [hoursLater] { return testNow.addSecs(qint64(hoursLater) * 3600); };

    // Left unset for the rows with an empty code, so that the login is built with no code at all
    // and not with an empty one.
    std::optional<QString> sent;
    if (code == u"the code")
        sent = shown;
    else if (code == u"typed loosely")
        sent = shown.toLower().remove(u'-');
    else if (!code.isEmpty())
        sent = code;
    const Answer first = fixture.call(endpoints::login(u"desk@acme.test"_s, firstPassword, sent));
    // A refusal also comes with HTTP status 200; its number, such as 500 or 411, is the body.
    QCOMPARE(first.status, 200);
    if (firstAnswer != u"user") {
        QCOMPARE(first.body, firstAnswer);
        // The refused rows end here; what follows needs an account that was just claimed.
        return;
    }
    const auto user = readRecord<User>(first, userFromJson);
    QCOMPARE(user.kind, RecordAnswer<User>::Kind::Record);
    QCOMPARE(user.record->type, u"FrontOffice"_s);
    // Once: the chosen password is now the password, and the code is spent.
    QCOMPARE(fixture.call(endpoints::login(u"desk@acme.test"_s, u"another-pass"_s, shown)).body, u"500"_s);
    // No code is passed this time: the chosen password alone must be enough from now on.
    QCOMPARE(readRecord<User>(fixture.call(endpoints::login(u"desk@acme.test"_s, firstPassword)), userFromJson).kind,
             RecordAnswer<User>::Kind::Record);
}

// The class with Q_OBJECT is declared in this source file, so its generated code has to be
// included at the end of it.
QTEST_MAIN(TestAdminEndToEnd)
#include "tst_admin_end_to_end.moc"
