// Staff users: the add page and the staff list with its confirmed archive switch, against the
// fake server.

#include "admin/add_staff.h"
#include "admin/contact_fields.h"
#include "admin/staff_page.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/phone_input.h"
#include "controls/shrink_text.h"
#include "controls/table_area.h"
#include "controls/text_field.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "widgets/page_stack.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;

namespace {

// The same path serves twice: to script the server's reply and to look up the requests it
// recorded.
const QString addPath = u"trevanda/add_staff.php"_s;
const QString staffPath = u"trevanda/fetch_staffs.php"_s;
const QString archivePath = u"trevanda/update_user.php"_s;

QByteArray staff(int n, bool archived)
{
    return uR"({"id":"%1","n":%1,"name":"Staff %1","email":"staff%1@example.com","phone":"+25471100000%1",)"
           uR"("date":"2024-06-01","type":"FrontOffice","isArchived":%2})"_s.arg(n)
               .arg(archived ? u"true"_s : u"false"_s)
               .toUtf8();
}

// Wraps the records in the object the staff list reads; an empty list gives {"users":[]}.
QByteArray users(const QList<QByteArray>& records)
{
    QByteArrayList list(records.begin(), records.end());
    return "{\"users\":[" + list.join(',') + "]}";
}

// Types into the fields with key events, as a user would, so the fields' own input handling takes
// part. Pass false to leave the e-mail empty, either to test that or to type another one.
void fill(ContactFields* contact, bool withEmail = true)
{
    QTest::keyClicks(contact->nameField()->lineEdit(), u"Otieno Odhiambo"_s);
    if (withEmail)
        QTest::keyClicks(contact->emailField()->lineEdit(), u"otieno@example.com"_s);
    QTest::keyClicks(contact->phoneInput()->lineEdit(), u"0722000111"_s);
}

QPushButton* addButton(AddStaff* page)
{
    return page->findChild<QPushButton*>(u"addUserButton"_s);
}

} // namespace

// Each case has its own Session with a fake server, and scripts the replies before the step that
// asks for them. It then works the page with mouse and keys and compares the notice shown, the
// fields sent and the page left on top. The server's verdict is mostly a code in the body, such as
// 201 or 403, so many rows differ only in that code and the expected notice.
class TestStaff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addNeedsEveryField();
    void invalidEmailSaysWhatIsWrong_data();
    void invalidEmailSaysWhatIsWrong();
    void addFields_data();
    void addFields();
    void addAnswers_data();
    void addAnswers();
    void staffList();
    void staffEmpty();
    void confirmation_data();
    void confirmation();
    void archiveAnswers_data();
    void archiveAnswers();
    void archiveUndone();
};

void TestStaff::addNeedsEveryField()
{
    Session session;
    auto* page = session.open(new AddStaff(session.context(), session.user));
    // Only the e-mail is left out, so the toast must name that field and no other.
    fill(page->contact(), false);
    QTest::mouseClick(addButton(page), Qt::LeftButton);
    QCOMPARE(toastText(page), u"Fill in the required fields: Email"_s);
    QCOMPARE(toastColour(page), argb(palette::red));
    // The refusal has to come before any request: a toast shown after sending would fail here.
    QVERIFY(sentNothingMore(session, addPath));
}

void TestStaff::invalidEmailSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("toast");
    // Each message ends with the same example, so the rows spell out only the part that differs.
    const QString example = u" (for example info@shop.co.ke)"_s;
    // Every row breaks one rule, which makes clear which message belongs to which mistake.
    QTest::newRow("no @") << u"otieno.example.com"_s << u"The e-mail address needs an \"@\""_s + example;
    QTest::newRow("two @") << u"o@t@example.com"_s << u"The e-mail address can have only one \"@\""_s + example;
    QTest::newRow("nothing before @") << u"@example.com"_s
                                      << u"The e-mail address needs a name before the \"@\""_s + example;
    QTest::newRow("no dot in the domain")
        << u"otieno@example"_s << u"The e-mail address needs a domain with a dot after the \"@\""_s + example;
    // A dot that ends the address does not count as a dot in the domain, so this gets the same
    // message as having none.
    QTest::newRow("dot at the end") << u"otieno@example."_s
                                    << u"The e-mail address needs a domain with a dot after the \"@\""_s + example;
    QTest::newRow("a space") << u"otieno @example.com"_s << u"The e-mail address cannot have spaces"_s + example;
}

// An address the server would refuse is named before anything is sent, and what is wrong with it.
void TestStaff::invalidEmailSaysWhatIsWrong()
{
    QFETCH(QString, email);
    QFETCH(QString, toast);
    Session session;
    auto* page = session.open(new AddStaff(session.context(), session.user));
    // The other fields are filled properly, so the row's address is the only thing left to
    // complain about.
    fill(page->contact(), false);
    QTest::keyClicks(page->contact()->emailField()->lineEdit(), email);
    QTest::mouseClick(addButton(page), Qt::LeftButton);
    QCOMPARE(toastText(page), toast);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(sentNothingMore(session, addPath));
}

void TestStaff::addFields_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("type");
    // An empty choice means that no radio button is touched, which must still send the preselected
    // level.
    QTest::newRow("untouched") << QString() << u"Roles.FrontOffice"_s;
    QTest::newRow("Admin") << u"userLevelAdmin"_s << u"Roles.Admin"_s;
    QTest::newRow("Super Admin") << u"userLevelSuperAdmin"_s << u"Roles.SuperAdmin"_s;
    QTest::newRow("back to Front Office") << u"userLevelFrontOffice"_s << u"Roles.FrontOffice"_s;
}

void TestStaff::addFields()
{
    QFETCH(QString, choice);
    QFETCH(QString, type);
    Session session;
    // A refusal, so the page stays open after sending, as addAnswers shows for this code.
    session.server.script(addPath, FakeServer::Reply::text("403"));
    auto* page = session.open(new AddStaff(session.context(), session.user));
    QCOMPARE(page->findChild<QLabel*>(u"titleBarText"_s)->text(), u"Add Staff To Your Company"_s);
    QCOMPARE(page->findChild<ShrinkText*>(u"userLevelCaption"_s)->text(), u"Choose user level:"_s);
    QVERIFY(page->findChild<QRadioButton*>(u"userLevelFrontOffice"_s)->isChecked());
    fill(page->contact());
    if (!choice.isEmpty()) {
        // Front Office is checked from the start, so clicking it alone would prove nothing. Admin
        // is chosen first, and the second click must bring the type back.
        if (choice == u"userLevelFrontOffice")
            QTest::mouseClick(page->findChild<QRadioButton*>(u"userLevelAdmin"_s), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QRadioButton*>(choice), Qt::LeftButton);
    }
    QTest::mouseClick(addButton(page), Qt::LeftButton);
    QVERIFY(session.server.waitForRequest(addPath));
    const FakeServer::RecordedRequest request = session.server.requestsTo(addPath).first();
    // Compares the order as well as the names, and an additional field would fail too.
    QCOMPARE(request.fieldNames(), (QStringList{u"shop"_s, u"name"_s, u"email"_s, u"phone"_s, u"type"_s}));
    // Nothing typed on the page supplies this: the shop goes along with the session's user.
    QCOMPARE(request.field(u"shop"_s), u"7"_s);
    QCOMPARE(request.field(u"name"_s), u"Otieno Odhiambo"_s);
    QCOMPARE(request.field(u"email"_s), u"otieno@example.com"_s);
    // Typed as 0722000111 and sent in international form: the leading 0 gives way to +254.
    QCOMPARE(request.field(u"phone"_s), u"+254722000111"_s);
    QCOMPARE(request.field(u"type"_s), type);
}

void TestStaff::addAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    // The HTTP status, separate from the code in the body: a refusal such as 403 still arrives
    // with status 200.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("toList");
    QTest::newRow("201") << QByteArray("201") << 200 << u"Success"_s << argb(palette::green) << true;
    QTest::newRow("403") << QByteArray("403") << 200 << u"User already exists"_s << argb(palette::blue) << false;
    QTest::newRow("402") << QByteArray("402") << 200 << u"User already exists"_s << argb(palette::blue) << false;
    QTest::newRow("500")
        << QByteArray("500") << 200
        << u"The server refused these details: check the name, the e-mail address and the phone number"_s
        << argb(palette::red) << false;
    // Status 0 with an empty body plays a request that gets no answer. The notice is then the
    // shared unconfirmedChange() text and not a refusal by the server.
    QTest::newRow("no answer") << QByteArray() << 0 << unconfirmedChange() << argb(palette::red) << false;
}

void TestStaff::addAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, toList);
    Session session;
    session.server.script(addPath, scriptedReply(body, status));
    // Scripted for each row, though only the 201 row goes on to the list and asks for it.
    session.server.script(staffPath, FakeServer::Reply::json(users({staff(1, false)})));
    // A QPointer, because a successful add deletes the page, and the test waits for exactly that.
    QPointer<AddStaff> page = session.open(new AddStaff(session.context(), session.user));
    fill(page->contact());
    QTest::mouseClick(addButton(page), Qt::LeftButton);
    // Checked without waiting: the loading dialog must be up as soon as the click has been
    // handled.
    QVERIFY(loadingDialogOpen(session.window()));
    settle(session, addPath);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    // Read from the window and not from the page, which may be gone by now.
    QCOMPARE(noticeText(session.window()), text);
    QCOMPARE(noticeColour(session.window()), colour);
    // After a refusal the user must be able to correct and send again, so the same page stays on
    // top with what was typed still in it.
    if (!toList) {
        QCOMPARE(session.harness.top(), page.data());
        QCOMPARE(page->contact()->nameField()->lineEdit()->text(), u"Otieno Odhiambo"_s);
        QCOMPARE(page->contact()->emailField()->lineEdit()->text(), u"otieno@example.com"_s);
        QVERIFY(page->contact()->complete());
        // A refusal stays long enough to be read.
        QTest::qWait(1300);
        QCOMPARE(noticeText(session.window()), text);
        return;
    }
    // On success the staff list takes the place of the add page, which is deleted.
    QTRY_VERIFY(!page);
    QCOMPARE(session.harness.topName(), u"staffPage"_s);
    auto* list = qobject_cast<StaffPage*>(session.harness.top());
    // The administrator learns how the new user signs in for the first time.
    QVERIFY(list->note());
    QVERIFY(list->note()->text().contains(u"otieno@example.com"_s));
    QVERIFY(list->note()->text().contains(u"Otieno Odhiambo"_s));
    QTRY_COMPARE(list->table()->model()->rowCount(), 1);
    // Back from the list leads home and not to the form that was just sent.
    QTest::mouseClick(list->findChild<QToolButton*>(u"backButton"_s), Qt::LeftButton);
    QTRY_COMPARE(session.harness.topName(), u"homePage"_s);
}

void TestStaff::staffList()
{
    Session session;
    // One user of each kind, so that both wordings of the archive column and its button appear.
    session.server.script(staffPath, FakeServer::Reply::json(users({staff(1, false), staff(2, true)})));
    auto* page = session.open(new StaffPage(session.context(), session.user));
    PagedTable* table = page->table();
    // The rows come only with the server's reply, so the checks below have to wait for them.
    QTRY_COMPARE(table->model()->rowCount(), 2);
    // The note about a new user's first sign-in belongs to the list reached by adding someone;
    // opened by itself, the list has none.
    QVERIFY(!page->note());
    QCOMPARE(session.server.requestsTo(staffPath).first().field(u"shop"_s), u"7"_s);
    QCOMPARE(page->findChild<QLabel*>(u"titleBarText"_s)->text(), u"Amina's Staffs"_s);
    QCOMPARE(table->header(), u"Amina's Staffs"_s);
    QCOMPARE(table->pageSizes(), (QList<int>{5, 10, 20}));
    QStringList headers;
    // Starts at 1, so column 0 is not compared. The last of the eight titles is empty: that column
    // holds the archive button.
    for (int c = 1; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{u"#"_s, u"Name"_s, u"E-mail"_s, u"Phone"_s, u"Date Added"_s, u"Role"_s,
                                   u"Archived"_s, QString()}));
    QCOMPARE(tableCellText(table, 0, StaffRows::Role), u"FrontOffice"_s);
    // The column tells the state and the button the action, so they read as opposites: a user who
    // is not archived shows "Archive Disabled" beside "Archive User".
    QCOMPARE(tableCellText(table, 0, StaffRows::Archived), u"Archive Disabled"_s);
    QCOMPARE(tableCellText(table, 1, StaffRows::Archived), u"Archive Enabled"_s);
    // Finds the button in the row's cell widget anew on each call, so no pointer to a cell is
    // kept.
    auto button = [&](int row) {
        return tableCellWidget(table, row, StaffRows::ArchiveAction)->findChild<QPushButton*>();
    };
    QCOMPARE(button(0)->text(), u"Archive User"_s);
    QCOMPARE(button(1)->text(), u"Disable Archive"_s);
    table->source()->select(1);
    // Selecting a row also puts its record into the application's state, where it can be read
    // without the table.
    QCOMPARE(session.context().appState.selectedStaff(), page->records().at(1));
}

void TestStaff::staffEmpty()
{
    Session session;
    // The 404 is the body text, not the HTTP status. It means that there are no users, so the
    // table area must end up empty with its notice.
    session.server.script(staffPath, FakeServer::Reply::text("404"));
    auto* page = session.open(new StaffPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
    QCOMPARE(page->area()->notice()->text(), u"Your shop does not have staffs at the moment"_s);
}

void TestStaff::confirmation_data()
{
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("text");
    // The value expected in the archive field, the reverse of the current state: false sends "1"
    // and true sends "0". An empty string means that nothing may be sent.
    QTest::addColumn<QString>("archive");
    QTest::newRow("archive, Ok") << false << u"confirmDialogOk"_s << u"If you go ahead, Staff 1 will be archived."_s
                                 << u"1"_s;
    QTest::newRow("restore, Ok") << true << u"confirmDialogOk"_s
                                 << u"If you go ahead, Staff 1 will be removed from archive."_s << u"0"_s;
    QTest::newRow("Cancel") << false << u"confirmDialogCancel"_s << u"If you go ahead, Staff 1 will be archived."_s
                            << QString();
    QTest::newRow("close") << true << u"confirmDialogClose"_s
                           << u"If you go ahead, Staff 1 will be removed from archive."_s << QString();
}

void TestStaff::confirmation()
{
    QFETCH(bool, archived);
    QFETCH(QString, press);
    QFETCH(QString, text);
    QFETCH(QString, archive);
    Session session;
    session.server.script(staffPath, FakeServer::Reply::json(users({staff(1, archived)})));
    // Neither the success code nor the error code of archiveAnswers, so the dialog has no reason
    // to close.
    session.server.script(archivePath, FakeServer::Reply::text("403"));
    auto* page = session.open(new StaffPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    QTest::mouseClick(tableCellWidget(page->table(), 0, StaffRows::ArchiveAction)->findChild<QPushButton*>(),
                      Qt::LeftButton);
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    // The dialog comes in with a transition, and the buttons are pressed only when that is over.
    QTRY_VERIFY(!dialog->isEntering());
    auto* body = dialog->findChild<ShrinkText*>(u"archiveConfirmationText"_s);
    QCOMPARE(body->text(), text);
    // The sentence may be shrunk to fit, but not below 12 points.
    QVERIFY(body->shownPointSize() >= 12);
    QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogOk"_s)->text(), u"Ok"_s);
    QCOMPARE(dialog->findChild<QPushButton*>(u"confirmDialogCancel"_s)->text(), u"Cancel"_s);
    // Looked up as QAbstractButton, the base class, so that the row may name Ok, Cancel or the
    // close button whatever kind of button each is.
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(press), Qt::LeftButton);
    if (archive.isEmpty()) {
        // Cancel and close must both dismiss the dialog and leave the server alone.
        QTRY_VERIFY(!dialog);
        QVERIFY(sentNothingMore(session, archivePath));
        return;
    }
    settle(session, archivePath);
    const FakeServer::RecordedRequest request = session.server.requestsTo(archivePath).first();
    // The user's id and the new value are all that is sent besides the shop; name and role stay
    // out of the request.
    QCOMPARE(request.fieldNames(), (QStringList{u"shop"_s, u"id"_s, u"archive"_s}));
    QCOMPARE(request.field(u"shop"_s), u"7"_s);
    QCOMPARE(request.field(u"id"_s), u"1"_s);
    QCOMPARE(request.field(u"archive"_s), archive);
    // Another code: nothing more, the confirmation stays.
    QVERIFY(dialog);
}

void TestStaff::archiveAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("freshHome");
    QTest::newRow("201") << QByteArray("201") << 200 << u"SUCCESS"_s << argb(palette::green) << true;
    // Here 500 is the body of an answer with status 200, and the notice is a bare "ERROR".
    QTest::newRow("500") << QByteArray("500") << 200 << u"ERROR"_s << argb(palette::red) << false;
    // Here the HTTP status itself is 500. The notice then repeats the body, "broken", after its
    // own words and is pink instead of red.
    QTest::newRow("status 500") << QByteArray("broken") << 500 << u"AN ERROR OCCURRED broken"_s << argb(palette::pink)
                                << false;
    QTest::newRow("no answer") << QByteArray() << 0 << unconfirmedChange() << argb(palette::red) << false;
}

void TestStaff::archiveAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, freshHome);
    Session session;
    session.server.script(staffPath, FakeServer::Reply::json(users({staff(1, false)})));
    session.server.script(archivePath, scriptedReply(body, status));
    // The page and the dialog are both held by QPointer, because a successful archive deletes the
    // two of them.
    QPointer<StaffPage> page = session.open(new StaffPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    QTest::mouseClick(tableCellWidget(page->table(), 0, StaffRows::ArchiveAction)->findChild<QPushButton*>(),
                      Qt::LeftButton);
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>();
    QTRY_VERIFY(!dialog->isEntering());
    QTest::mouseClick(dialog->findChild<QPushButton*>(u"confirmDialogOk"_s), Qt::LeftButton);
    QVERIFY(loadingDialogOpen(session.window()));
    // The confirmation stays beneath the loading dialog until the answer is known, so that a
    // failure can return to it.
    QVERIFY(dialog);
    settle(session, archivePath);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    QCOMPARE(noticeText(session.window()), text);
    QCOMPARE(noticeColour(session.window()), colour);
    if (freshHome) {
        // Success ends on a home page with nothing below it, so Back cannot lead to a list that
        // still shows the old state.
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!page);
        QCOMPARE(session.harness.topName(), u"homePage"_s);
        QCOMPARE(session.harness.app->pages().depth(), 1);
    } else {
        // After a failure the dialog is still there over the same list, ready for another try.
        QVERIFY(dialog);
        QCOMPARE(session.harness.top(), page.data());
    }
}

// An archive can be undone from its notice for a few seconds: the undo takes the user out of the
// archive again.
void TestStaff::archiveUndone()
{
    Session session;
    session.server.script(staffPath, FakeServer::Reply::json(users({staff(1, false)})));
    session.server.script(archivePath, FakeServer::Reply::text("201"));
    QPointer<StaffPage> page = session.open(new StaffPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    tableCellWidget(page->table(), 0, StaffRows::ArchiveAction)->findChild<QPushButton*>()->click();
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>();
    // The pointer is tested first, so waiting does not dereference a dialog that is missing or
    // already gone.
    QTRY_VERIFY(dialog && !dialog->isEntering());
    // Gives the consent directly instead of clicking Ok; confirmation() already covers the button
    // itself.
    Q_EMIT dialog->confirmed();
    settle(session, archivePath);
    QTRY_COMPARE(uitest::snackbarText(session.window()), u"Staff 1 was archived"_s);
    // The snackbar must outlive the staff page: undo is pressed when home is already on top.
    QTRY_COMPARE(session.harness.topName(), u"homePage"_s);
    // Searched from the window, since the page that started the archive is no longer on top.
    auto* undo = session.window()->findChild<QPushButton*>(u"snackbarAction"_s);
    QVERIFY(undo);
    undo->click();
    // Two requests are expected by now, the archive and its undo; at(1) below relies on the second
    // having arrived.
    settle(session, archivePath, 2);
    const FakeServer::RecordedRequest first = session.server.requestsTo(archivePath).at(0);
    const FakeServer::RecordedRequest restore = session.server.requestsTo(archivePath).at(1);
    // Undo is the same request with the flag turned round: the id is equal, and archive goes from
    // "1" to "0".
    QCOMPARE(restore.field(u"id"_s), first.field(u"id"_s));
    QCOMPARE(first.field(u"archive"_s), u"1"_s);
    QCOMPARE(restore.field(u"archive"_s), u"0"_s);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    // The undo ends with the plain success toast.
    QCOMPARE(toastText(session.window()), u"SUCCESS"_s);
}

// Supplies main() with a QApplication and runs the cases; the .moc include must follow the class,
// whose Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
