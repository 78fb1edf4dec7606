// Agents: enrolment, the agent services page, the agents list with its services dialog and
// archive switch, all against the fake server.

#include "admin/add_agent_page.h"
#include "admin/agents_page.h"
#include "admin/contact_fields.h"
#include "admin/edit_agent_services.h"
#include "admin/service_choice.h"
#include "auth/user_state.h"
#include "controls/confirm_dialog.h"
#include "controls/empty_notice.h"
#include "controls/phone_input.h"
#include "controls/shrink_text.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "controls/text_field.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "utils/app_state.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;

namespace {

// Written without the leading slash, as FakeServer records paths, so that the same constant
// scripts an answer and looks up the requests.
const QString servicesPath = u"trevanda/fetch_services.php"_s;
const QString addPath = u"trevanda/add_employee.php"_s;
const QString updatePath = u"trevanda/update_user_service.php"_s;
const QString agentsPath = u"trevanda/fetch_employees.php"_s;
const QString archivePath = u"trevanda/update_archive.php"_s;

// Haircut (id 3), Manicure (id 5) and Pedicure (id 8, loaded ticked).
const QByteArray threeServices =
    R"({"services":[{"id":"3","name":"Haircut","shop":"7","isChecked":false},)"
    R"({"id":"5","name":"Manicure","shop":"7"},{"id":"8","name":"Pedicure","shop":"7","isChecked":true}]})";

// Writes one agent record whose name, email, phone and date all follow from n, so that a test can
// tell the agents apart. A job name that is not among the shop's three services gets the id 1, as
// "Spa" does in servicesDialog().
QByteArray agent(int n, bool archived, const QStringList& jobs = {})
{
    QStringList lines;
    // The shop's services by name, as threeServices lists them.
    const QHash<QString, QString> ids = {{u"Haircut"_s, u"3"_s}, {u"Manicure"_s, u"5"_s}, {u"Pedicure"_s, u"8"_s}};
    for (const QString& job : jobs)
        lines << uR"({"id":"%1","name":"%2","price":"500"})"_s.arg(ids.value(job, u"1"_s), job);
    // The day is n % 9 + 1, which stays between 1 and 9 so that the "0" before it always gives a
    // valid date: agent 2 gets 2024-06-03, agent 9 gets 2024-06-01 and agent 12 gets 2024-06-04.
    // The job lines are filled in last, so nothing in them is taken for a place marker.
    return uR"({"id":"%1","n":%1,"name":"Agent %1","email":"agent%1@example.com","phone":"+2547000000%1",)"
           uR"("date":"2024-06-0%2","shop":"7","archived":%3,"jobs":[%4]})"_s.arg(n)
               .arg(n % 9 + 1)
               .arg(archived ? u"true"_s : u"false"_s, lines.join(u','))
               .toUtf8();
}

// Wraps the records as the agents endpoint answers them; an empty list gives an empty "employees"
// array.
QByteArray agents(const QList<QByteArray>& records)
{
    QByteArrayList list(records.begin(), records.end());
    return "{\"employees\":[" + list.join(',') + "]}";
}

// Makes the record that a page is handed directly, without going through the agents list. The JSON
// must be one that Agent::fromJson() accepts, because its result is dereferenced at once.
std::shared_ptr<const Agent> agentRecord(const QByteArray& json)
{
    return std::make_shared<const Agent>(*Agent::fromJson(QJsonDocument::fromJson(json).object()));
}

// The session user as the enrolment page reads it from the session store: it carries the place.
void saveLocation(Session& session)
{
    // Changes the session's own user as well as the stored one, so that the page's argument and
    // the session store agree. It has to run before the page is built.
    session.user.location = u"Kilimani"_s;
    UserState(*session.harness.preferences).saveUser(session.user);
}

// Types a complete contact, or one that lacks just the phone number. The phone is typed as nine
// local digits; the country code is expected to be there in what the page sends.
void fillContact(ContactFields* contact, bool withPhone = true)
{
    QTest::keyClicks(contact->nameField()->lineEdit(), u"Wanjiru Kamau"_s);
    QTest::keyClicks(contact->emailField()->lineEdit(), u"wanjiru@example.com"_s);
    if (withPhone)
        QTest::keyClicks(contact->phoneInput()->lineEdit(), u"712345678"_s);
}

// Clicks the box of a row, which toggles it: a second call for the same row unticks it again. Rows
// count from 0 in the order of threeServices.
void tick(ServiceChoice* choice, int row)
{
    // The header is clicked only while the list is folded, so that ticking several rows in turn
    // does not fold it again.
    if (!choice->isExpanded())
        QTest::mouseClick(choice->header(), Qt::LeftButton);
    QCheckBox* box = choice->row(row);
    // A failed check leaves this helper, not the test that called it; the test goes on to its own
    // checks.
    QVERIFY(box);
    box->click();
}

// Opens the enrolment page and waits for its services, because the rows to tick do not exist
// before they arrive. The answer is scripted before the page is opened so that its request for the
// services finds it.
AddAgentPage* openAddAgent(Session& session, int expectedRows = 3)
{
    saveLocation(session);
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    auto* page = session.open(new AddAgentPage(session.context(), session.user));
    // A timeout just warns here, since a helper that returns the page cannot use QVERIFY; the
    // caller's own checks then fail, with this line in the log as the reason.
    if (!QTest::qWaitFor([&] { return page->serviceChoice()->services().size() == expectedRows; }, 3000))
        qWarning("the services did not arrive");
    return page;
}

} // namespace

// Drives the agent pages with real clicks and keys, and judges them by the requests the fake
// server recorded and by what the window shows. Each test builds its own Session, so scripts and
// saved users do not carry over. A slot ending in _data supplies the rows for the test of the same
// name, which runs once per row.
class TestAgents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAgentFields_data();
    void addAgentFields();
    void addAgentNeedsEveryField();
    void addAgentAnswers_data();
    void addAgentAnswers();
    void updateServicesFields();
    void updateServicesKeepsCurrent_data();
    void updateServicesKeepsCurrent();
    void updateServicesNeedsATick();
    void updateServicesAnswers_data();
    void updateServicesAnswers();
    void servicesPageWithoutServices();
    void agentsPaging();
    void agentsEmpty();
    void archiveSwitch_data();
    void archiveSwitch();
    void archiveUndone();
    void servicesDialog();
    void listFreshAfterAddingServices();
    void editIconLeavesTheList();
};

// "ticks" lists the rows clicked, in order; "service" and "json" are the two forms in which the
// choice is sent. The JSON field is itself a quoted string, hence the escaped quotes around each
// list.
void TestAgents::addAgentFields_data()
{
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("json");
    // Pedicure is shown ticked from the start, yet it is not sent: a tick that came with the
    // loaded services is not a choice made by the user.
    QTest::newRow("nothing ticked") << QList<int>{} << QString() << u"\"[]\""_s;
    // Clicking 0, 1 and 0 again leaves just row 1, which is Manicure with the id 5.
    QTest::newRow("A, B, untick A") << QList<int>{0, 1, 0} << u"Manicure"_s << u"\"[5]\""_s;
    // The order of clicking decides, not the order of the rows or ids: row 1 and then row 0 give 5
    // before 3.
    QTest::newRow("in tick order") << QList<int>{1, 0} << u"Manicure, Haircut"_s << u"\"[5, 3]\""_s;
    QTest::newRow("loaded ticked, untouched") << QList<int>{0} << u"Haircut"_s << u"\"[3]\""_s;
    // The first click clears the loaded tick and the second sets it again; from then on Pedicure
    // counts as chosen, so 8 is sent.
    QTest::newRow("loaded ticked, unticked and ticked again") << QList<int>{2, 2} << u"Pedicure"_s << u"\"[8]\""_s;
}

void TestAgents::addAgentFields()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QString, service);
    QFETCH(QString, json);
    Session session;
    session.server.script(addPath, FakeServer::Reply::text("201"));
    AddAgentPage* page = openAddAgent(session);
    // Makes sure that the loaded tick is really shown; without it the rows about Pedicure would
    // prove nothing.
    QVERIFY(page->serviceChoice()->row(2)->isChecked());
    fillContact(page->contact());
    for (const int row : ticks)
        tick(page->serviceChoice(), row);
    QTest::mouseClick(page->findChild<QPushButton*>(u"addAgentButton"_s), Qt::LeftButton);
    QVERIFY(session.server.waitForRequest(addPath));
    const FakeServer::RecordedRequest request = session.server.requestsTo(addPath).first();
    // Compares the names in the order they were sent, so a missing, additional or moved field
    // fails here before the values are looked at.
    QCOMPARE(request.fieldNames(),
             (QStringList{u"name"_s, u"email"_s, u"phone"_s, u"service"_s, u"shop"_s, u"location"_s, u"json"_s}));
    QCOMPARE(request.field(u"name"_s), u"Wanjiru Kamau"_s);
    QCOMPARE(request.field(u"email"_s), u"wanjiru@example.com"_s);
    // The typed 712345678 is sent in international form, with +254 in front.
    QCOMPARE(request.field(u"phone"_s), u"+254712345678"_s);
    QCOMPARE(request.field(u"service"_s), service);
    QCOMPARE(request.field(u"shop"_s), u"7"_s);
    QCOMPARE(request.field(u"location"_s), u"Kilimani"_s);
    QCOMPARE(request.field(u"json"_s), json);
    // The services on offer were asked for the user's own shop, too.
    QCOMPARE(session.server.requestsTo(servicesPath).first().field(u"shop"_s), u"7"_s);
}

// With everything but the phone typed, the message must name that one field and nothing may be
// sent. No service is ticked either, and the message does not ask for one.
void TestAgents::addAgentNeedsEveryField()
{
    Session session;
    AddAgentPage* page = openAddAgent(session);
    fillContact(page->contact(), false);
    QTest::mouseClick(page->findChild<QPushButton*>(u"addAgentButton"_s), Qt::LeftButton);
    QCOMPARE(snackbarText(page), u"Fill in the required fields: Phone Number"_s);
    QCOMPARE(snackbarColour(page), argb(palette::red));
    // The form is checked before the loading dialog opens, so a refused form never shows it.
    QVERIFY(!loadingDialogOpen(session.window()));
    QVERIFY(sentNothingMore(session, addPath));
}

// The code in the body decides the notice, and "cleared" tells whether the form is emptied for the
// next agent. Empty text and colour mean that no notice is expected. An empty body with status 0
// makes scriptedReply() play the server that gives no answer.
void TestAgents::addAgentAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("201") << QByteArray("201") << 200 << u"Success"_s << argb(palette::green) << true;
    // The form stays as typed: the likely fix is one field.
    QTest::newRow("403") << QByteArray("403") << 200 << u"Agent already exists"_s << argb(palette::red) << false;
    QTest::newRow("500") << QByteArray("500") << 200 << u"AN ERROR OCCURRED! PLEASE TRY AGAIN"_s << argb(palette::red)
                         << false;
    // The same notice as with status 200: a known code in the body counts even when the HTTP
    // status is an error.
    QTest::newRow("500 with status 500") << QByteArray("500") << 500 << u"AN ERROR OCCURRED! PLEASE TRY AGAIN"_s
                                         << argb(palette::red) << false;
    // A number that the page has no message for is passed over in silence, and the form stays.
    QTest::newRow("another number") << QByteArray("404") << 200 << QString() << QString() << false;
    QTest::newRow("not a number") << QByteArray("<html>") << 200 << u"ERROR"_s << argb(palette::red) << false;
    // Not exactly a code, like "201\n": the body is read once, by the same rule.
    QTest::newRow("500 and a line break") << QByteArray("500\n") << 200 << u"ERROR"_s << argb(palette::red) << false;
    // Without an answer the agent may or may not have been added, so the notice says that the
    // change is unconfirmed, and the form is kept.
    QTest::newRow("no answer") << QByteArray() << 0 << unconfirmedChange() << argb(palette::red) << false;
}

// Sends a complete form with Manicure ticked, then checks the notice and whether the form was
// emptied or kept as a whole.
void TestAgents::addAgentAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, cleared);
    Session session;
    session.server.script(addPath, scriptedReply(body, status));
    AddAgentPage* page = openAddAgent(session);
    fillContact(page->contact());
    tick(page->serviceChoice(), 1);
    QTest::mouseClick(page->findChild<QPushButton*>(u"addAgentButton"_s), Qt::LeftButton);
    // Checked straight after the click, before the event loop can bring the answer that closes the
    // dialog.
    QVERIFY(loadingDialogOpen(session.window()));
    settle(session, addPath);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    QCOMPARE(snackbarText(page), text);
    QCOMPARE(snackbarColour(page), colour);
    ContactFields* contact = page->contact();
    QCOMPARE(contact->nameField()->lineEdit()->text().isEmpty(), cleared);
    QCOMPARE(contact->emailField()->lineEdit()->text().isEmpty(), cleared);
    QCOMPARE(contact->phoneInput()->text().isEmpty(), cleared);
    // An emptied form is incomplete again, and a kept one can be sent again as it is.
    QCOMPARE(contact->complete(), !cleared);
    // The kept choice is Manicure alone, although Pedicure is shown ticked as well.
    QCOMPARE(page->serviceChoice()->chosenIds(), cleared ? QList<qint64>{} : QList<qint64>{5});
    QCOMPARE(page->serviceChoice()->row(1)->isChecked(), !cleared);
    // The loaded services stay.
    QCOMPARE(page->serviceChoice()->services().size(), 3);
}

// The agent already performs Pedicure, and Manicure is ticked on top. The last constructor
// argument picks the heading: false gives "Update ...", true gives "Add services for ...".
void TestAgents::updateServicesFields()
{
    Session session;
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    // The answer 404 leaves the services page open, so the test can end on it without an agents
    // list being loaded.
    session.server.script(updatePath, FakeServer::Reply::text("404"));
    auto* page = session.open(
        new EditAgentServices(session.context(), agentRecord(agent(4, false, {u"Pedicure"_s})), session.user, false));
    // The rows exist only once the services have arrived, so ticking has to wait for the content.
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->heading()->text(), u"Update Agent 4's Services"_s);
    tick(page->serviceChoice(), 1);
    QTest::mouseClick(page->findChild<QPushButton*>(u"updateServicesButton"_s), Qt::LeftButton);
    QVERIFY(session.server.waitForRequest(updatePath));
    const FakeServer::RecordedRequest request = session.server.requestsTo(updatePath).first();
    QCOMPARE(request.fieldNames(), (QStringList{u"id"_s, u"shop"_s, u"json"_s}));
    QCOMPARE(request.field(u"id"_s), u"4"_s);
    QCOMPARE(request.field(u"shop"_s), u"7"_s);
    // Pedicure, which the agent performs, stays chosen beside the one ticked.
    QCOMPARE(request.field(u"json"_s), u"\"[8, 5]\""_s);
    QCOMPARE(session.server.requestsTo(servicesPath).first().field(u"shop"_s), u"7"_s);
}

// The agent starts with Manicure and Haircut, in that order, so the untouched list is 5, 3.
// Clicking row 2 adds 8 at the end; clicking row 1 takes out 5 and leaves 3.
void TestAgents::updateServicesKeepsCurrent_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("json");
    QTest::newRow("one more") << QList<int>{2} << u"\"[5, 3, 8]\""_s;
    QTest::newRow("one dropped") << QList<int>{1} << u"\"[3]\""_s;
    QTest::newRow("untouched") << QList<int>{} << u"\"[5, 3]\""_s;
}

void TestAgents::updateServicesKeepsCurrent()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, json);
    Session session;
    // Works on a copy in which Pedicure is no longer loaded ticked, so that every tick seen on the
    // page comes from the agent's own jobs.
    QByteArray unticked = threeServices;
    unticked.replace(R"("isChecked":true)", R"("isChecked":false)");
    session.server.script(servicesPath, FakeServer::Reply::json(unticked));
    session.server.script(updatePath, FakeServer::Reply::text("404"));
    auto* page = session.open(new EditAgentServices(
        session.context(), agentRecord(agent(4, false, {u"Manicure"_s, u"Haircut"_s})), session.user, false));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    // The page opens on what the agent performs now.
    QVERIFY(page->serviceChoice()->row(0)->isChecked());
    QVERIFY(page->serviceChoice()->row(1)->isChecked());
    QVERIFY(!page->serviceChoice()->row(2)->isChecked());
    for (const int row : clicks)
        tick(page->serviceChoice(), row);
    QTest::mouseClick(page->findChild<QPushButton*>(u"updateServicesButton"_s), Qt::LeftButton);
    QVERIFY(session.server.waitForRequest(updatePath));
    QCOMPARE(session.server.requestsTo(updatePath).first().field(u"json"_s), json);
}

// The agent has no jobs and Pedicure is ticked merely because it was loaded so. The box looks
// chosen, but it does not count, and the button must refuse to send an empty choice.
void TestAgents::updateServicesNeedsATick()
{
    Session session;
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    auto* page =
        session.open(new EditAgentServices(session.context(), agentRecord(agent(4, false)), session.user, true));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    QCOMPARE(page->heading()->text(), u"Add services for Agent 4"_s);
    QVERIFY(page->serviceChoice()->row(2)->isChecked());
    QTest::mouseClick(page->findChild<QPushButton*>(u"updateServicesButton"_s), Qt::LeftButton);
    QCOMPARE(toastText(page), u"Ensure you choose at least one service"_s);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(sentNothingMore(session, updatePath));
}

// "top" names the page the user ends on: 201 moves on to an agents list, and any other answer
// keeps the services page so that the choice can be sent again.
void TestAgents::updateServicesAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("top");
    QTest::newRow("201") << QByteArray("201") << 200 << u"Success"_s << argb(palette::green) << u"agentsPage"_s;
    QTest::newRow("404") << QByteArray("404") << 200 << u"Agent does not exist"_s << argb(palette::red)
                         << u"editAgentServices"_s;
    QTest::newRow("500") << QByteArray("500") << 200 << u"AN ERROR OCCURRED! PLEASE TRY AGAIN"_s << argb(palette::red)
                         << u"editAgentServices"_s;
    // The line break keeps this body from being the code 201, so it is not taken for a success; no
    // notice appears and the page stays.
    QTest::newRow("other") << QByteArray("201\n") << 200 << QString() << QString() << u"editAgentServices"_s;
    QTest::newRow("no answer") << QByteArray() << 0 << unconfirmedChange() << argb(palette::red)
                               << u"editAgentServices"_s;
}

void TestAgents::updateServicesAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(QString, top);
    Session session;
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    session.server.script(updatePath, scriptedReply(body, status));
    // Needed by the 201 row, where a new agents list opens and asks for its records.
    session.server.script(agentsPath, FakeServer::Reply::text("404"));
    auto* page =
        session.open(new EditAgentServices(session.context(), agentRecord(agent(4, false)), session.user, false));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
    tick(page->serviceChoice(), 0);
    QTest::mouseClick(page->findChild<QPushButton*>(u"updateServicesButton"_s), Qt::LeftButton);
    QVERIFY(loadingDialogOpen(session.window()));
    settle(session, updatePath);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    // Looked up from the window rather than the page, because after a success the page has been
    // replaced by the list.
    QCOMPARE(snackbarText(session.window()), text);
    QCOMPARE(snackbarColour(session.window()), colour);
    QCOMPARE(session.harness.topName(), top);
    // A fresh agents list in the services page's place, over the home page.
    QCOMPARE(session.harness.app->pages().depth(), 2);
}

// Tells a failed request apart from a shop that has no services: a dropped connection leaves the
// page busy, while the answer 404 shows the empty notice.
void TestAgents::servicesPageWithoutServices()
{
    Session session;
    session.server.script(servicesPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    auto* page =
        session.open(new EditAgentServices(session.context(), agentRecord(agent(4, false)), session.user, false));
    settle(session, servicesPath);
    QCOMPARE(page->area()->state(), TableArea::State::Busy);

    // A second session with its own server, so that the failed request above cannot affect the
    // second page.
    Session empty;
    empty.server.script(servicesPath, FakeServer::Reply::text("404"));
    auto* second = empty.open(new EditAgentServices(empty.context(), agentRecord(agent(4, false)), empty.user, false));
    QTRY_COMPARE(second->area()->state(), TableArea::State::Empty);
    QCOMPARE(second->area()->notice()->text(), u"No Services available at the moment"_s);
}

// Twelve agents are enough to fill one page of ten and start another. Those with an even number
// are archived, so rows 0 and 1 show both forms of the archive columns.
void TestAgents::agentsPaging()
{
    Session session;
    QList<QByteArray> twelve;
    for (int n = 1; n <= 12; ++n)
        twelve << agent(n, n % 2 == 0, {u"Haircut"_s});
    session.server.script(agentsPath, FakeServer::Reply::json(agents(twelve)));
    auto* page = session.open(new AgentsPage(session.context(), session.user));
    PagedTable* table = page->table();
    // The table opens at ten rows a page: ten of the twelve agents are in the model, and the other
    // two make the second page.
    QTRY_COMPARE(table->model()->rowCount(), 10);
    QCOMPARE(table->header(), u"Amina's Agents"_s);
    QCOMPARE(table->pageSizes(), (QList<int>{5, 10, 20}));
    QCOMPARE(table->model()->pageCount(), 2);
    QCOMPARE(session.server.requestsTo(agentsPath).first().field(u"shop"_s), u"7"_s);
    QStringList headers;
    // Starts at 1, so the header of column 0 is not part of the comparison.
    for (int c = 1; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{u"#"_s, u"Name"_s, u"Email"_s, u"Phone"_s, u"Date Added"_s, u"Specialty Offering"_s,
                                   u"Update Agent Services"_s, u"Agent Archived"_s, QString()}));
    QCOMPARE(tableCellText(table, 1, AgentRows::Name), u"Agent 2"_s);
    // Row 1 is agent 2, whose day is 2 % 9 + 1 = 3.
    QCOMPARE(tableCellText(table, 1, AgentRows::DateAdded), u"2024-06-03"_s);
    auto archiveButton = [&](int row) {
        return tableCellWidget(table, row, AgentRows::ArchiveAction)->findChild<QPushButton*>(u"archiveAgentButton"_s);
    };
    // The button offers the opposite of the present state: agent 1 can be archived, and agent 2
    // can be taken out.
    QCOMPARE(archiveButton(0)->text(), u"Archive Agent"_s);
    QCOMPARE(archiveButton(1)->text(), u"Disable Archive"_s);
    auto* notArchived = tableCellWidget(table, 0, AgentRows::Archived)->findChild<QLabel*>();
    QCOMPARE(notArchived->text(), u"Not Archived"_s);
    auto* archived = tableCellWidget(table, 1, AgentRows::Archived)->findChild<QLabel*>();
    // An archived agent is marked by a picture with no text, the other one by words.
    QVERIFY(archived->text().isEmpty() && !archived->pixmap().isNull());

    // With twenty rows a page all twelve agents fit on one, which also brings the last agent,
    // index 11, into view for the selection below.
    table->setRowsPerPage(20);
    QCOMPARE(table->model()->pageCount(), 1);
    QCOMPARE(table->model()->rowCount(), 12);

    // Tapping a row selects its agent.
    page->table()->source()->select(11);
    QCOMPARE(session.context().appState.selectedAgent(), page->records().at(11));
}

void TestAgents::agentsEmpty()
{
    Session session;
    session.server.script(agentsPath, FakeServer::Reply::text("404"));
    auto* page = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(page->area()->state(), TableArea::State::Empty);
    QCOMPARE(page->area()->notice()->text(), u"Your company doesn't have agents at the moment"_s);
}

// "freshHome" tells whether the switch ends on a newly built home page; otherwise the agents list
// stays open. Both directions are covered for 201, because they send different values.
void TestAgents::archiveSwitch_data()
{
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("freshHome");
    QTest::newRow("archive, 201") << false << QByteArray("201") << 200 << u"SUCCESS"_s << argb(palette::green) << true;
    QTest::newRow("restore, 201") << true << QByteArray("201") << 200 << u"SUCCESS"_s << argb(palette::green) << true;
    QTest::newRow("500") << false << QByteArray("500") << 200 << u"ERROR"_s << argb(palette::red) << false;
    QTest::newRow("other body") << false << QByteArray("403") << 200 << QString() << QString() << false;
    // Here the HTTP status is the error and the body is plain text, so the notice repeats that
    // text and is pink instead of red.
    QTest::newRow("status 404") << true << QByteArray("Not here") << 404 << u"AN ERROR OCCURRED Not here"_s
                                << argb(palette::pink) << false;
    QTest::newRow("no answer") << false << QByteArray() << 0 << unconfirmedChange() << argb(palette::red) << false;
}

// Follows one switch from the button through the question to the request and its outcome. The page
// is held by a QPointer, which turns null when the page is deleted.
void TestAgents::archiveSwitch()
{
    QFETCH(bool, archived);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, freshHome);
    Session session;
    session.server.script(agentsPath, FakeServer::Reply::json(agents({agent(3, archived)})));
    session.server.script(archivePath, scriptedReply(body, status));
    QPointer<AgentsPage> page = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    auto* button = tableCellWidget(page->table(), 0, AgentRows::ArchiveAction)->findChild<QPushButton*>();
    // Taken before the switch, so that the end of the test can tell a rebuilt home page from the
    // old one: both have the same object name.
    QPointer<QWidget> home = session.harness.app->pages().widget(0);
    QTest::mouseClick(button, Qt::LeftButton);
    // Asked first, as for staff: nothing goes before "Ok".
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>(u"archiveAgentDialog"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<ShrinkText*>(u"archiveConfirmationText"_s)->text(),
             archived ? u"If you go ahead, Agent 3 will be removed from archive."_s
                      : u"If you go ahead, Agent 3 will be archived."_s);
    // The question alone must send nothing; the request may go only after the confirmation.
    QVERIFY(session.server.requestsTo(archivePath).isEmpty());
    // The dialog is confirmed only after its entrance has ended.
    QTRY_VERIFY(!dialog->isEntering());
    // Emits the dialog's signal directly instead of clicking its button, so this test covers what
    // the page does with the answer, not the button itself.
    Q_EMIT dialog->confirmed();
    QVERIFY(loadingDialogOpen(session.window()));
    settle(session, archivePath);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    const FakeServer::RecordedRequest request = session.server.requestsTo(archivePath).first();
    QCOMPARE(request.fieldNames(), (QStringList{u"shop"_s, u"id"_s, u"archive"_s}));
    QCOMPARE(request.field(u"shop"_s), u"7"_s);
    QCOMPARE(request.field(u"id"_s), u"3"_s);
    // The field carries the state that is wanted, not the present one: an archived agent sends 0
    // and an active one sends 1.
    QCOMPARE(request.field(u"archive"_s), archived ? u"0"_s : u"1"_s);
    QCOMPARE(noticeText(session.window()), text);
    QCOMPARE(noticeColour(session.window()), colour);
    if (freshHome) {
        // The page is deleted later from the event loop, hence the wait; then the home page is the
        // only one left.
        QTRY_VERIFY(!page);
        QCOMPARE(session.harness.topName(), u"homePage"_s);
        QCOMPARE(session.harness.app->pages().depth(), 1);
        QTRY_VERIFY(!home);
    } else {
        // Compared with the very page that was opened, so a rebuilt agents list would fail here.
        QCOMPARE(session.harness.top(), page.data());
    }
}

// An archive is made at once and can be undone from its notice for a few seconds: the undo sends
// the agent back out of the archive. Taking an agent out of the archive offers no undo.
void TestAgents::archiveUndone()
{
    Session session;
    session.server.script(agentsPath, FakeServer::Reply::json(agents({agent(3, false)})));
    session.server.script(archivePath, FakeServer::Reply::text("201"));
    QPointer<AgentsPage> page = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    tableCellWidget(page->table(), 0, AgentRows::ArchiveAction)->findChild<QPushButton*>()->click();
    QPointer<ConfirmDialog> dialog = session.window()->findChild<ConfirmDialog*>(u"archiveAgentDialog"_s);
    // Waits for the dialog to exist and for its entrance to end, before the signal is sent.
    QTRY_VERIFY(dialog && !dialog->isEntering());
    Q_EMIT dialog->confirmed();
    settle(session, archivePath);
    // The undo button belongs to this notice, so the notice has to be up before the button is
    // looked for.
    QTRY_COMPARE(uitest::snackbarText(session.window()), u"Agent 3 was archived"_s);
    QTRY_COMPARE(session.harness.topName(), u"homePage"_s);
    auto* undo = session.window()->findChild<QPushButton*>(u"snackbarAction"_s);
    QVERIFY(undo);
    QCOMPARE(undo->text(), u"UNDO"_s);
    undo->click();
    // The archive itself was the first request to this path, so the undo is complete when two have
    // been answered.
    settle(session, archivePath, 2);
    // Index 1 is the second request: the same agent, now with 0 to take it out again.
    const FakeServer::RecordedRequest restore = session.server.requestsTo(archivePath).at(1);
    QCOMPARE(restore.field(u"id"_s), u"3"_s);
    QCOMPARE(restore.field(u"archive"_s), u"0"_s);
    QTRY_VERIFY(!loadingDialogOpen(session.window()));
    QCOMPARE(toastText(session.window()), u"SUCCESS"_s);
    // The notice of the undo has no action of its own, so undoing cannot go on in a circle.
    QVERIFY(!session.window()->findChild<QPushButton*>(u"snackbarAction"_s));
    // The undo works from the home page and leaves it as the only page.
    QCOMPARE(session.harness.app->pages().depth(), 1);
}

// Opens the dialog for an agent with services and then for one without, since just the second
// offers to add some. Both are in one list, so the second opening also shows that the first dialog
// left nothing behind.
void TestAgents::servicesDialog()
{
    Session session;
    session.server.script(
        agentsPath, FakeServer::Reply::json(agents({agent(1, false), agent(2, false, {u"Haircut"_s, u"Spa"_s})})));
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    QPointer<AgentsPage> page = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 2);
    auto viewButton = [&](int row) {
        return tableCellWidget(page->table(), row, AgentRows::SpecialtyOffering)
            ->findChild<QPushButton*>(u"viewServicesButton"_s);
    };

    viewButton(1)->click();
    QPointer<SlideDialog> dialog = session.window()->findChild<SlideDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->entrance()->duration(), 700);
    QCOMPARE(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Agent 2's Services"_s);
    QStringList names;
    for (QLabel* line : dialog->findChildren<QLabel*>(u"agentServiceName"_s))
        names << line->text();
    // "Spa" is not among the shop's services, yet it is listed: the names come from the agent's
    // own record.
    QCOMPARE(names, (QStringList{u"Haircut"_s, u"Spa"_s}));
    QVERIFY(!dialog->findChild<QPushButton*>(u"addAgentServicesButton"_s));
    dialog->reject();
    // The old dialog must be gone before the next one opens, because the search by type below
    // could find it instead of the new one.
    QTRY_VERIFY(!dialog);

    viewButton(0)->click();
    dialog = session.window()->findChild<SlideDialog*>();
    QVERIFY(dialog);
    // The blank at the end is part of the text that is compared.
    QCOMPARE(dialog->findChild<QLabel*>(u"agentNoServicesText"_s)->text(),
             u"Apparently Agent 1 does not have services at the moment. "_s);
    auto* add = dialog->findChild<QPushButton*>(u"addAgentServicesButton"_s);
    QCOMPARE(add->text(), u"ADD SERVICES FOR THIS AGENT"_s);
    add->click();
    // Adding services closes the dialog and puts the services page on top of the list.
    QTRY_VERIFY(!dialog);
    QCOMPARE(session.harness.topName(), u"editAgentServices"_s);
    auto* services = qobject_cast<EditAgentServices*>(session.harness.top());
    QCOMPARE(services->heading()->text(), u"Add services for Agent 1"_s);
    // The agents list stays below.
    QCOMPARE(session.harness.app->pages().widget(1), page.data());
}

// Services added from an agent's dialog: whichever agents list the user comes back to shows them.
void TestAgents::listFreshAfterAddingServices()
{
    Session session;
    session.server.script(agentsPath, FakeServer::Reply::json(agents({agent(1, false)})));
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    // This older list stays below the services page for the whole test; it is the one that must
    // not show outdated records at the end.
    QPointer<AgentsPage> list = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(list->table()->model()->rowCount(), 1);
    tableCellWidget(list->table(), 0, AgentRows::SpecialtyOffering)
        ->findChild<QPushButton*>(u"viewServicesButton"_s)
        ->click();
    QPointer<SlideDialog> dialog = session.window()->findChild<SlideDialog*>();
    QVERIFY(dialog);
    dialog->findChild<QPushButton*>(u"addAgentServicesButton"_s)->click();
    QTRY_VERIFY(!dialog);
    auto* services = qobject_cast<EditAgentServices*>(session.harness.top());
    QVERIFY(services);
    QTRY_COMPARE(services->area()->state(), TableArea::State::Content);
    tick(services->serviceChoice(), 0);
    // Scripted again before the update is sent, so that each list loaded after it gets the agent
    // with a job, while the record already shown in the older list has none.
    session.server.script(agentsPath, FakeServer::Reply::json(agents({agent(1, false, {u"Haircut"_s})})));
    session.server.script(updatePath, FakeServer::Reply::text("201"));
    QTest::mouseClick(services->findChild<QPushButton*>(u"updateServicesButton"_s), Qt::LeftButton);
    QTRY_COMPARE(session.harness.topName(), u"agentsPage"_s);
    // The update opened a new agents list on top, which is not the one the test started from.
    QVERIFY(session.harness.top() != list.data());
    // Leaves the new list, which brings the older one back to the top.
    session.harness.app->pages().pop();
    QCOMPARE(session.harness.top(), list.data());
    // Three requests in all: the first load, the new list after the update, and the refresh of the
    // older list.
    QVERIFY(session.server.waitForRequest(agentsPath, 3000, 3));
    QTRY_COMPARE(list->records().size(), 1);
    // The agent had no job when this list was first loaded, so one job proves that the second
    // answer reached it.
    QTRY_COMPARE(list->records().first()->jobs.size(), 1);
}

// The edit icon replaces the agents list, whereas the dialog's button keeps it below. That is why
// the list must be deleted here, and why the back button leads straight to the home page.
void TestAgents::editIconLeavesTheList()
{
    Session session;
    session.server.script(agentsPath, FakeServer::Reply::json(agents({agent(1, false, {u"Haircut"_s})})));
    session.server.script(servicesPath, FakeServer::Reply::json(threeServices));
    QPointer<AgentsPage> page = session.open(new AgentsPage(session.context(), session.user));
    QTRY_COMPARE(page->table()->model()->rowCount(), 1);
    auto* edit = tableCellWidget(page->table(), 0, AgentRows::UpdateServices)->findChild<QToolButton*>();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_COMPARE(session.harness.topName(), u"editAgentServices"_s);
    QTRY_VERIFY(!page);
    auto* services = qobject_cast<EditAgentServices*>(session.harness.top());
    // The heading speaks of an update, since the agent already has a service.
    QCOMPARE(services->heading()->text(), u"Update Agent 1's Services"_s);
    QTest::mouseClick(services->findChild<QToolButton*>(u"backButton"_s), Qt::LeftButton);
    QTRY_COMPARE(session.harness.topName(), u"homePage"_s);
}

// Creates the QApplication that the widgets need and runs the private slots in order. The class is
// declared in this source file, so its moc output has to be included at the end.
QTEST_MAIN(TestAgents)
#include "tst_agents.moc"
