// Company registration against the fake server: the checks of "Create Shop", the request and
// every answer, and the way back to the login screen.

#include "auth/user_state.h"
#include "controls/phone_input.h"
#include "shell/create_account.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace uitest;
using Reply = FakeServer::Reply;

namespace {

const QString createPath = u"trevanda/create_shop.php"_s;

// A successful answer holds the account's record under "userdata", with its numbers as text. The
// tests look for id 91 in the stored session and for shop 31 on the home page.
const QByteArray newOwner = R"({"userdata":{"id":"91","name":"Wanjiku Njeri","email":"info@wanjiku.example",)"
                            R"("phone":"+254712345678","location":"Kilimani","type":"SuperAdmin","shop":"31",)"
                            R"("user":""}})";

// The form as a user fills it; an empty text leaves that field untouched.
struct Form
{
    // The defaults make a form that passes the checks, so a data row changes just the fields it is
    // about.
    QString name = u"Wanjiku Salon"_s;
    QString email = u"info@wanjiku.example"_s;
    // Typed without the country code; the request must carry it as +254712345678.
    QString phone = u"712345678"_s;
    // The text typed, not the place sent: "Kil" brings up the suggestion, and the request says
    // "Kilimani".
    QString location = u"Kil"_s;
    // False types the location without picking a suggestion, which leaves it without coordinates.
    bool pick = true;
    QString password = u"salon-2024"_s;
    QString confirm = u"salon-2024"_s;
};

} // namespace

// Both types travel through QTest::addColumn and QFETCH, which need them known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Form)

class TestRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void checksInOrder_data();
    void checksInOrder();
    void requestFields_data();
    void requestFields();
    void answers_data();
    void answers();
    void registeredSessionRestoredAtNextStart();
    void loginReturns_data();
    void loginReturns();

private:
    void fill(const Form& form);
    QLineEdit* edit(const QString& name) const { return m_page->findChild<QLineEdit*>(name); }

    // Declared before the harness, which is given its address, so that it is also destroyed after
    // it.
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<AppHarness> m_harness;
    // Turns null by itself when the page is deleted, which is how the tests see that the form has
    // gone.
    QPointer<CreateAccount> m_page;
};

// Runs before each test and each data row, with a new server and a new application, and reaches
// the form as a user does, from the login page. Qt Test does not run the row if a check fails
// here.
void TestRegistration::init()
{
    m_server = std::make_unique<FakeServer>();
    m_harness = std::make_unique<AppHarness>(m_server->baseUrl());
    m_harness->start();
    QTRY_COMPARE(m_harness->topName(), u"loginPage"_s);
    QTest::mouseClick(m_harness->top()->findChild<QPushButton*>(u"createShopLink"_s), Qt::LeftButton);
    m_page = qobject_cast<CreateAccount*>(m_harness->top());
    QVERIFY(m_page);
}

// The application goes first, so its server is still there while it shuts down.
void TestRegistration::cleanup()
{
    m_harness.reset();
    m_server.reset();
}

// Key events are used instead of setText, so the fields' own handling of input takes part. The
// answer to create_shop.php is not set here; a test scripts it before it presses the button.
void TestRegistration::fill(const Form& form)
{
    const auto type = [this](const char* name, const QString& text) {
        if (!text.isEmpty())
            QTest::keyClicks(edit(QString::fromLatin1(name)), text);
    };
    type("companyNameField", form.name);
    type("companyEmailField", form.email);
    type("companyPhoneField", form.phone);
    if (form.pick) {
        // The suggestion's name replaces "Kil" in the field, and -1.2906 and 36.7829 are the
        // coordinates that the request must carry.
        pickPlace(*m_server, m_page->locationField(), form.location, {"Kilimani", "Nairobi, Kenya", "k1"}, "-1.2906",
                  "36.7829");
    } else if (!form.location.isEmpty()) {
        // Typing can still ask for suggestions, so the server has an empty list to answer with.
        m_server->script(autocompletePath, Reply::json(R"({"predictions":[]})"));
        type("locationField", form.location);
    }
    type("passwordField", form.password);
    type("confirmPasswordField", form.confirm);
}

// A row may break several rules at once, and the message then shows which check comes first. The
// email is not among the fields named as required.
void TestRegistration::checksInOrder_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("snackbar");
    // Kept as text; the test brings it to the same upper-case ARGB form as the snackbar's colour
    // before comparing.
    QTest::addColumn<QString>("colour");

    // The notice names what is missing, as the fields' labels read.
    QTest::newRow("everything empty")
        << Form{{}, {}, {}, {}, false, {}, {}}
        << u"Fill in the required fields: Company Name, Phone Number, Store Location, Create Password, "
           u"Confirm Password"_s
        << argb(palette::red);
    Form noPhone;
    noPhone.phone.clear();
    QTest::newRow("no phone") << noPhone << u"Fill in the required fields: Phone Number"_s << argb(palette::red);
    Form noLocation;
    noLocation.location.clear();
    noLocation.pick = false;
    QTest::newRow("no location") << noLocation << u"Fill in the required fields: Store Location"_s
                                 << argb(palette::red);
    Form noConfirm;
    noConfirm.confirm.clear();
    QTest::newRow("no confirmation") << noConfirm << u"Fill in the required fields: Confirm Password"_s
                                     << argb(palette::red);
    Form differ;
    differ.confirm = u"salon-2025"_s;
    QTest::newRow("passwords differ") << differ << u"Your passwords don't match."_s << argb(palette::blue);
    // Both passwords have three characters and they differ. The mismatch is what gets reported, so
    // that check comes before the one on length.
    Form shortAndDiffer;
    shortAndDiffer.password = u"abc"_s;
    shortAndDiffer.confirm = u"abd"_s;
    QTest::newRow("short and different") << shortAndDiffer << u"Your passwords don't match."_s << argb(palette::blue);
    // Five characters, one under the least of six, and equal to each other so that the mismatch
    // check lets them through.
    Form tooShort;
    tooShort.password = tooShort.confirm = u"abcde"_s;
    QTest::newRow("shorter than the server takes")
        << tooShort << u"The password must have at least 6 characters"_s << argb(palette::red);
    // Three spaces count as no name at all.
    Form spaces;
    spaces.name = u"   "_s;
    QTest::newRow("company name of spaces")
        << spaces << u"Fill in the required fields: Company Name"_s << argb(palette::red);
    // One character over the limit of 120.
    Form longName;
    longName.name = QString(121, u'w');
    QTest::newRow("company name too long")
        << longName << u"The company name can have at most 120 characters"_s << argb(palette::red);
    // A typed place has no coordinates: it is not sent as 0.0, 0.0.
    Form typed;
    typed.location = u"Kasarani estate"_s;
    typed.pick = false;
    QTest::newRow("location typed, not picked")
        << typed << u"Pick the location from the suggestions"_s << argb(palette::red);
}

void TestRegistration::checksInOrder()
{
    QFETCH(Form, form);
    QFETCH(QString, snackbar);
    QFETCH(QString, colour);
    fill(form);
    QTest::mouseClick(m_page->findChild<QPushButton*>(u"createShopButton"_s), Qt::LeftButton);
    QCOMPARE(snackbarText(m_page), snackbar);
    QCOMPARE(snackbarColour(m_page), QColor(colour).name(QColor::HexArgb).toUpper());
    // The form is refused at the desk, so no loading dialog opens and create_shop.php is not
    // asked.
    QVERIFY(!loadingDialogOpen(m_page->window()));
    QVERIFY(sentNothingMore(*m_server, *m_harness, createPath));
}

void TestRegistration::requestFields_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("picked place") << Form()
                                  << QStringList{u"Wanjiku Salon"_s, u"info@wanjiku.example"_s, u"+254712345678"_s,
                                                 u"Kilimani"_s,      u"salon-2024"_s,           u"-1.2906"_s,
                                                 u"36.7829"_s};
}

void TestRegistration::requestFields()
{
    QFETCH(Form, form);
    QFETCH(QStringList, values);
    fill(form);
    // The request is what matters here; a 403 leaves the form in place, where a user record would
    // lead on to the home page.
    m_server->script(createPath, Reply::text("403"));
    QTest::mouseClick(m_page->findChild<QPushButton*>(u"createShopButton"_s), Qt::LeftButton);
    settle(*m_server, *m_harness, createPath);
    const FakeServer::RecordedRequest request = m_server->requestsTo(createPath).first();
    // The order of the fields is part of the check. The confirmation is compared at the desk and
    // is not sent.
    QCOMPARE(request.fieldNames(), (QStringList{u"name"_s, u"email"_s, u"phone"_s, u"location"_s, u"password"_s,
                                                u"latitude"_s, u"longitude"_s}));
    // Gathered in the order of sending, so the values line up with the names above.
    QStringList sent;
    for (const auto& field : request.fields)
        sent << field.second;
    QCOMPARE(sent, values);
}

void TestRegistration::answers_data()
{
    QTest::addColumn<Reply>("reply");
    // Compared as the start of the message: what follows "Some error occurred: " depends on the
    // failure and is left open.
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<bool>("registered");

    QTest::newRow("user record") << Reply::json(newOwner) << u"Welcome Wanjiku Njeri"_s << true;
    QTest::newRow("403") << Reply::text("403") << u"Company is already registered"_s << false;
    QTest::newRow("500") << Reply::text("500") << u"AN ERROR OCCURRED. PLEASE TRY AGAIN"_s << false;
    QTest::newRow("other code") << Reply::text("201") << QString() << false;
    QTest::newRow("HTTP 404") << Reply::text("Not Found", 404) << u"Some error occurred: 404"_s << false;
    QTest::newRow("not a user record") << Reply::json(R"({"error":"busy"})") << u"Some error occurred: "_s << false;
    QTest::newRow("no answer") << Reply::failing(FakeServer::Fault::Reset) << u"Some error occurred: "_s << false;
}

void TestRegistration::answers()
{
    QFETCH(Reply, reply);
    QFETCH(QString, snackbar);
    QFETCH(bool, registered);
    fill(Form());
    // Holds the answer back for 200 ms, so the loading dialog is still up when the test looks for
    // it.
    reply.delayMs = 200;
    m_server->script(createPath, reply);
    QTest::mouseClick(m_page->findChild<QPushButton*>(u"createShopButton"_s), Qt::LeftButton);
    // Looked for from the application's window, as the form itself may be deleted once the answer
    // is in.
    QVERIFY(loadingDialogOpen(m_harness->app.get()));
    QVERIFY(m_server->waitForRequest(createPath));
    QTRY_VERIFY(!loadingDialogOpen(m_harness->app.get()));
    QVERIFY(answered(*m_harness, createPath));
    QVERIFY(snackbarText(m_harness->app.get()).startsWith(snackbar));
    if (registered) {
        QTRY_VERIFY(!m_page);
        auto* home = qobject_cast<HomePage*>(m_harness->top());
        QVERIFY(home);
        QCOMPARE(home->user().shop, u"31"_s);
        // Depth 1 means that the home page stands alone, with neither the form nor the login page
        // left to go back to.
        QCOMPARE(m_harness->app->pages().depth(), 1);
        // The account is stored in the preferences too, where the next start finds it.
        QCOMPARE(UserState(*m_harness->preferences).getUser()->id, u"91"_s);
        return;
    }
    // The form stays as it was filled.
    QCOMPARE(m_harness->top(), m_page.data());
    QCOMPARE(edit(u"companyNameField"_s)->text(), u"Wanjiku Salon"_s);
    QCOMPARE(edit(u"locationField"_s)->text(), u"Kilimani"_s);
    QCOMPARE(edit(u"passwordField"_s)->text(), u"salon-2024"_s);
    // A registration that failed must not leave a session behind.
    QVERIFY(!UserState(*m_harness->preferences).getUser());
}

void TestRegistration::registeredSessionRestoredAtNextStart()
{
    fill(Form());
    m_server->script(createPath, Reply::json(newOwner));
    QTest::mouseClick(m_page->findChild<QPushButton*>(u"createShopButton"_s), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), u"homePage"_s);

    // Only the application is closed. The preferences belong to the harness and remain, so the
    // next start finds the stored user and goes home without a login.
    m_harness->app.reset();
    m_harness->start();
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->topName(), u"homePage"_s, 5000);
    auto* home = qobject_cast<HomePage*>(m_harness->top());
    QCOMPARE(home->user().name, u"Wanjiku Njeri"_s);
    QCOMPARE(m_harness->app->pages().depth(), 1);
}

void TestRegistration::loginReturns_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Login") << false;
    QTest::newRow("Escape") << true;
}

void TestRegistration::loginReturns()
{
    QFETCH(bool, escape);
    // Some text is typed first: a form begun must neither hold the user back nor send anything.
    QTest::keyClicks(edit(u"companyNameField"_s), u"Wanjiku"_s);
    if (escape)
        QTest::keyClick(edit(u"companyNameField"_s), Qt::Key_Escape);
    else
        QTest::mouseClick(m_page->findChild<QPushButton*>(u"backToLoginButton"_s), Qt::LeftButton);
    QTRY_COMPARE(m_harness->topName(), u"loginPage"_s);
    // The page has to be deleted, not just covered by the login page.
    QTRY_VERIFY(!m_page);
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
