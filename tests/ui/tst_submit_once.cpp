// A form's submit button sends once per press: it is held from the press until the answer has been
// handled, and the second press of a double click does not count, however quickly the answer came.

#include "admin/add_agent_page.h"
#include "admin/add_staff.h"
#include "admin/add_store_page.h"
#include "admin/contact_fields.h"
#include "admin/edit_agent_services.h"
#include "admin/edit_store.h"
#include "admin/image_picker.h"
#include "admin/service_choice.h"
#include "admin/service_form.h"
#include "admin/service_form_page.h"
#include "admin/store_form.h"
#include "auth/user_state.h"
#include "controls/phone_input.h"
#include "controls/table_area.h"
#include "shell/create_account.h"
#include "shell/login_page.h"
#include "ui_test_support.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace uitest;
using Reply = FakeServer::Reply;

namespace {

// Puts eight different forms through the same two tests, one pressing again after the answer and
// one pressing while it is still on its way. The method ready opens and fills the form named by
// the data row, scripts the answer to its submission and hands back the button, the screen and the
// request path, so the tests need to know nothing about any single form. A fresh Session is made
// before each row and dropped after it, while the file chooser and the temporary folder are shared
// by all rows.
const QByteArray oneService = R"({"services":[{"id":"3","name":"Haircut","shop":"7","isChecked":false}]})";

// What the screen shows once the answer has been handled: its toast, else its snackbar.
QString notice(QWidget* screen)
{
    // The toast comes first, so a snackbar is reported only when no toast is showing.
    const QString toast = toastText(screen);
    return toast.isEmpty() ? snackbarText(screen) : toast;
}

// Fills in the contact details that the agent and staff forms share, so that they pass their
// checks and are sent.
void fillContact(ContactFields* contact)
{
    QTest::keyClicks(contact->nameField()->lineEdit(), u"Wanjiru Kamau"_s);
    QTest::keyClicks(contact->emailField()->lineEdit(), u"wanjiru@example.com"_s);
    QTest::keyClicks(contact->phoneInput()->lineEdit(), u"712345678"_s);
}

// Writes a small real picture for the image picker to load. The result is an empty string if it
// could not be saved.
QString writePhoto(const QTemporaryDir& dir)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(u"cut.png"_s);
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

class TestSubmitOnce : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init and cleanup around every data row, and not just once for each test
    // function.
    void init();
    void cleanup();

    void doubleClickAfterTheAnswer_data();
    void doubleClickAfterTheAnswer();
    void heldUntilAnswered_data();
    void heldUntilAnswered();

private:
    // Opens the form, fills it and scripts its answer; its screen and submit button come back.
    QPushButton* ready(const QString& form, const Reply& reply, QWidget*& screen, QString& path);
    static void forms();

    std::unique_ptr<Session> m_session;
    // The session's context points to this object without owning it, so it must outlive the
    // session; cleanup drops the session while the chooser still exists.
    ScriptedFileChooser m_chooser;
    QTemporaryDir m_dir;
};

void TestSubmitOnce::init()
{
    m_session = std::make_unique<Session>();
    // Has to be set before a page opens, so that picking an image takes a scripted path and shows
    // no system dialog.
    m_session->context().fileChooser = &m_chooser;
    // The chooser outlives the rows, so answers left from an earlier row are removed.
    m_chooser.answers.clear();
}

// Destroys the pages and the server right after the row, so late events cannot reach the next one.
void TestSubmitOnce::cleanup()
{
    m_session.reset();
}

// The form is filled so completely that its own checks pass; otherwise the press would be refused
// and no request would go out. A null result means the form did not get ready in time or its
// button was not found, and the tests stop there.
QPushButton* TestSubmitOnce::ready(const QString& form, const Reply& reply, QWidget*& screen, QString& path)
{
    Session& s = *m_session;
    if (form == u"add agent") {
        path = u"trevanda/add_employee.php"_s;
        s.user.location = u"Kilimani"_s;
        // The changed user is also saved to the preferences before the page opens, so the stored
        // user and the one handed to the page agree on the location.
        UserState(*s.harness.preferences).saveUser(s.user);
        s.server.script(u"trevanda/fetch_services.php"_s, Reply::text("404"));
        auto* page = s.open(new AddAgentPage(s.context(), s.user));
        fillContact(page->contact());
        screen = page;
    } else if (form == u"add staff") {
        path = u"trevanda/add_staff.php"_s;
        auto* page = s.open(new AddStaff(s.context(), s.user));
        fillContact(page->contact());
        screen = page;
    } else if (form == u"add store") {
        path = u"trevanda/add_shop.php"_s;
        auto* page = s.open(new AddStorePage(s.context(), s.user));
        QTest::keyClicks(page->form()->nameField()->lineEdit(), u"Amani CBD"_s);
        // The coordinates have to arrive as well, as the store form refuses a place without them.
        pickPlace(s.server, page->form()->locationField(), u"Kil"_s, {"Kilimani", "Nairobi", "p1"}, "-1.2906",
                  "36.7829");
        screen = page;
    } else if (form == u"edit store") {
        path = u"trevanda/update_shop.php"_s;
        const auto store = std::make_shared<const Store>(
            Store{u"12"_s, 2, u"Amani Westlands"_s, u"2024-05-09"_s, u"Westlands"_s, u"-1.2676"_s, u"36.8108"_s});
        // Typing a new name is enough here, because the store supplies the location and its
        // coordinates.
        auto* page = s.open(new EditStore(s.context(), s.user, store));
        QTest::keyClicks(page->updateStore()->form()->nameField()->lineEdit(), u"Amani Sarit"_s);
        screen = page;
    } else if (form == u"agent services") {
        path = u"trevanda/update_user_service.php"_s;
        s.server.script(u"trevanda/fetch_services.php"_s, Reply::json(oneService));
        const QByteArray agent = R"({"id":"4","n":1,"name":"Agent 4","email":"a4@example.com","phone":"+254700000004",)"
                                 R"("date":"2024-06-01","shop":"7","archived":false,"jobs":[]})";
        // The result of fromJson is dereferenced unchecked, so the JSON above has to remain a
        // valid agent.
        auto* page = s.open(new EditAgentServices(
            s.context(), std::make_shared<const Agent>(*Agent::fromJson(QJsonDocument::fromJson(agent).object())),
            s.user, false));
        // The services come from the server, so there is no row to click until the table area
        // shows its content.
        if (!QTest::qWaitFor([page] { return page->area()->state() == TableArea::State::Content; }, 3000))
            return nullptr;
        // Haircut arrives unchecked, so this click selects it and gives the form something to
        // send.
        page->serviceChoice()->row(0)->click();
        screen = page;
    } else if (form == u"add service") {
        path = u"trevanda/create_services.php"_s;
        auto* page = s.open(new ServiceFormPage(s.context(), s.user));
        QTest::keyClicks(page->findChild<QLineEdit*>(u"serviceNameField"_s), u"Cut"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"amountField"_s), u"1500"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"commissionField"_s), u"10"_s);
        page->duration()->minutes()->setCurrentIndex(30);
        // QComboBox emits activated only when the user chooses an entry, not from setCurrentIndex,
        // so the signal is sent by hand to make the page take note of the 30 minutes.
        Q_EMIT page->duration()->minutes()->activated(30);
        // The path has to be waiting in the chooser before the button is clicked, as the click
        // asks for it.
        m_chooser.answers.append(writePhoto(m_dir));
        page->findChild<QToolButton*>(u"pickImageButton"_s)->click();
        // The picked image becomes available some time after the click, and the form is not
        // complete without it.
        if (!QTest::qWaitFor([page] { return page->imagePicker()->imageFile().has_value(); }, 3000))
            return nullptr;
        screen = page;
    } else if (form == u"registration") {
        path = u"trevanda/create_shop.php"_s;
        auto* page = s.open(new CreateAccount(s.context()));
        QTest::keyClicks(page->findChild<QLineEdit*>(u"companyNameField"_s), u"Wanjiku Salon"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"companyEmailField"_s), u"info@wanjiku.example"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"companyPhoneField"_s), u"712345678"_s);
        pickPlace(s.server, page->locationField(), u"Kil"_s, {"Kilimani", "Nairobi", "k1"}, "-1.2906", "36.7829");
        QTest::keyClicks(page->findChild<QLineEdit*>(u"passwordField"_s), u"salon-2024"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"confirmPasswordField"_s), u"salon-2024"_s);
        screen = page;
    } else if (form == u"sign in") {
        path = u"trevanda/login.php"_s;
        auto* page = s.open(new LoginPage(s.context()));
        QTest::keyClicks(page->findChild<QLineEdit*>(u"loginEmailField"_s), u"o@shop.ke"_s);
        QTest::keyClicks(page->findChild<QLineEdit*>(u"loginPasswordField"_s), u"s3cret"_s);
        screen = page;
    }
    // Common to all the forms: the answer to the submission is scripted once the form is filled,
    // and before the caller can press the button.
    s.server.script(path, reply);
    static const QStringList buttons = {u"addAgentButton"_s,    u"addUserButton"_s,        u"addStoreButton"_s,
                                        u"updateStoreButton"_s, u"updateServicesButton"_s, u"addServiceButton"_s,
                                        u"createShopButton"_s,  u"signInButton"_s};
    // The search is limited to the opened screen, so the button found is that of the form in
    // question. With an unknown form name the screen stays null and the result is null too.
    for (const QString& name : buttons)
        if (auto* button = screen ? screen->findChild<QPushButton*>(name) : nullptr)
            return button;
    return nullptr;
}

// The body is the server's code and shown is the notice it must lead to. The same code reads
// differently from form to form: 403 is an existing agent, user, store, service or company. The
// rows with 201 matter for the second press, since a form emptied by success would fail its own
// checks if that press counted.
void TestSubmitOnce::forms()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("add agent, refused") << u"add agent"_s << QByteArray("403") << u"Agent already exists"_s;
    QTest::newRow("add agent, added") << u"add agent"_s << QByteArray("201") << u"Success"_s;
    QTest::newRow("add staff, refused") << u"add staff"_s << QByteArray("403") << u"User already exists"_s;
    QTest::newRow("add store, refused") << u"add store"_s << QByteArray("403") << u"Store already exists"_s;
    QTest::newRow("add store, added") << u"add store"_s << QByteArray("201") << u"SUCCESS"_s;
    QTest::newRow("edit store, refused") << u"edit store"_s << QByteArray("500") << u"AN ERROR OCCURRED: 500"_s;
    QTest::newRow("agent services, refused") << u"agent services"_s << QByteArray("404") << u"Agent does not exist"_s;
    QTest::newRow("add service, refused") << u"add service"_s << QByteArray("403") << u"Service already exists"_s;
    QTest::newRow("add service, added") << u"add service"_s << QByteArray("201") << u"Success"_s;
    QTest::newRow("registration, refused")
        << u"registration"_s << QByteArray("403") << u"Company is already registered"_s;
    QTest::newRow("sign in, refused") << u"sign in"_s << QByteArray("500") << u"Invalid email or password"_s;
}

void TestSubmitOnce::doubleClickAfterTheAnswer_data()
{
    forms();
}

// The answer comes before the double click's second press: that press neither sends again nor
// checks the emptied form over the answer's notice.
void TestSubmitOnce::doubleClickAfterTheAnswer()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QWidget* screen = nullptr;
    QString path;
    // No delay is set, so the answer can come at once, which is the case this test is about.
    QPushButton* button = ready(form, Reply::text(body), screen, path);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_session->server.waitForRequest(path));
    // The dialog closing, the notice and the enabled button together show that the answer has been
    // handled in full. Only then does the second press follow, on a button that could accept it.
    QTRY_VERIFY(!loadingDialogOpen(m_session->window()));
    QTRY_COMPARE(notice(screen), shown);
    QTRY_VERIFY(button->isEnabled());

    // The mouseClick above was the first press of the double click, and this event stands for the
    // second.
    QTest::mouseDClick(button, Qt::LeftButton);
    // The 1 is the request from the first press; there must be no other.
    QVERIFY(sentNothingMore(*m_session, path, 1));
    QVERIFY(!loadingDialogOpen(m_session->window()));
    // The answer's notice, or none once a short toast has gone: no check's refusal over it.
    const QString after = notice(screen);
    QVERIFY2(after == shown || after.isEmpty(), qPrintable(after));
}

void TestSubmitOnce::heldUntilAnswered_data()
{
    forms();
}

// While the answer is on its way the button is held: a press, or Enter in the form, sends nothing.
void TestSubmitOnce::heldUntilAnswered()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QWidget* screen = nullptr;
    QString path;
    Reply slow = Reply::text(body);
    // Leaves 400 ms in which the button can be seen held and pressed again before the answer
    // arrives.
    slow.delayMs = 400;
    QPushButton* button = ready(form, slow, screen, path);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without waiting: the button has to be held by the time the click returns, or a quick
    // second press could slip through.
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_session->server.waitForRequest(path));
    QTRY_VERIFY(!loadingDialogOpen(m_session->window()));
    QTRY_COMPARE(notice(screen), shown);
    // Counted after the answer has been handled, so a second request sent at any time up to then
    // would be found.
    QCOMPARE(m_session->server.requestsTo(path).size(), 1);
    // Once the answer is handled the form can be sent again, unless its page is gone.
    QTRY_VERIFY(button->isEnabled());
}

QTEST_MAIN(TestSubmitOnce)
#include "tst_submit_once.moc"
