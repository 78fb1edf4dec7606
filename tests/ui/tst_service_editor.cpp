// The service editor against the fake server: adding a service, editing one, and changing a
// service's photo from the photo page, with the file dialog answered by the test.

#include "admin/image_picker.h"
#include "admin/service_form.h"
#include "admin/service_form_page.h"
#include "admin/update_photo.h"
#include "admin/view_photo.h"
#include "api/photo_limits.h"
#include "app/page_navigator.h"
#include "controls/bottom_sheet.h"
#include "controls/network_image.h"
#include "shell/home_page.h"
#include "ui_test_support.h"
#include "utils/contrast.h"
#include "utils/theme.h"
#include "widgets/title_bar.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace uitest;

namespace {

// These paths serve both to script a reply and to look up what arrived. Adding a service, editing
// one and changing its photo each have their own.
const QString createPath = QStringLiteral("trevanda/create_services.php");
const QString updatePath = QStringLiteral("trevanda/update_services.php");
const QString photoPath = QStringLiteral("trevanda/update.php");

// Encodes a picture of one plain colour. The tests encode the same colour again and compare it
// with what was sent, so the result must depend on the colour alone; different colours tell two
// photos apart.
QByteArray pngBytes(const QColor& colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the path of the written file, or an empty string if it could not be opened or was written
// short. The QFile closes as the function returns, so the content is on disk before the caller
// uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The service that the edit and photo tests start from. Each call makes a new object with the same
// values, and the expected requests and hints repeat them, so a change here must be made there as
// well.
std::shared_ptr<const Service> storedService()
{
    Service service;
    service.id = QStringLiteral("9");
    service.name = QStringLiteral("Cut");
    service.date = QStringLiteral("2024-06-01");
    // Not the session user's shop: an update names the service's own.
    service.shop = QStringLiteral("3");
    service.hours = QStringLiteral("2");
    service.minutes = QStringLiteral("30");
    service.amount = QStringLiteral("1500");
    service.image = QStringLiteral("http://127.0.0.1:9/photos/cut.png");
    service.commision = QStringLiteral("10");
    return std::make_shared<const Service>(service);
}

// Gives null if the page has no line edit of that name; callers use the result without a check.
QLineEdit* field(QWidget* page, const char* name)
{
    return page->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Types text into a field; a trailing "\b" types the rest and then deletes it all again.
void type(QWidget* page, const char* name, const QString& text)
{
    QLineEdit* edit = field(page, name);
    // "Fade\b" types "Fade", selects it and deletes it. The field ends up empty but touched, which
    // the edit page treats differently from a field that was never typed in.
    if (text.endsWith(u'\b')) {
        QTest::keyClicks(edit, text.chopped(1));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        return;
    }
    // The text goes in key by key, so the field's own filtering applies as it does for a user;
    // setText() would pass by the handling of keys.
    QTest::keyClicks(edit, text);
}

// Chooses an entry as a user would. Setting the index from code does not emit activated(), so it
// is emitted here. In the duration boxes the index is also the value, since both lists start at 0:
// index 45 of the minutes is 45.
void pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Finds a button by object name. The type is part of the search, so a tool button has to be asked
// for as QToolButton or the result is null.
template <typename T = QPushButton> T* button(QWidget* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Runs each test, and each data row, in a session of its own with its own fake server. Tests
// script the server's reply first, then open a page, fill it in, press send, and check both the
// request that arrived and what the page shows.
class TestServiceEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addSendsTheFormAndKeepsTheDuration();
    void addWithoutPhotoSendsTheDefaultPicture();
    void nameCounterFollowsTheTyping_data();
    void nameCounterFollowsTheTyping();
    void answers_data();
    void answers();
    void commissionCheck_data();
    void commissionCheck();
    void editSendsStoredUnlessTyped_data();
    void editSendsStoredUnlessTyped();
    void fileDialog();
    void refusedFiles_data();
    void refusedFiles();
    void photoPageAndEmptyImage();
    void refusedValues_data();
    void refusedValues();
    void photoStillBeingRead_data();
    void photoStillBeingRead();
    void noAnswerMayHaveReachedTheServer();

private:
    // The pages are opened through the session, as a user of the app would have them, on top of
    // the home page.
    ServiceFormPage* openAdd();
    ServiceFormPage* openEdit();
    ViewPhoto* openPhoto();
    // Answers the next file dialog with path and waits until the picker holds it.
    bool choose(QWidget* form, const QString& path);
    // A form of the given screen ready to send; its send button comes back in send.
    QWidget* readyForm(const QString& screen, QPushButton*& send);

    // Held by pointer so that init() can build a new session for each test and cleanup() can take
    // it down.
    std::unique_ptr<Session> m_session;
    // The session's context points at this chooser, so the session has to go first. Members are
    // destroyed in reverse order, which would take the chooser before m_session, so the reset in
    // cleanup() matters.
    ScriptedFileChooser m_chooser;
    QTemporaryDir m_dir;
    // m_png is the dark cyan picture and the usual choice; m_otherPng is the dark red one, for
    // tests that need a second photo.
    QString m_png;
    QString m_otherPng;
};

// Qt Test calls this before every test function and every data row. The checks here stop a test
// early when its files or its session are not in order.
void TestServiceEditor::init()
{
    QVERIFY(m_dir.isValid());
    m_png = writeFile(m_dir, QStringLiteral("cut.png"), pngBytes(Qt::darkCyan));
    m_otherPng = writeFile(m_dir, QStringLiteral("fade.png"), pngBytes(Qt::darkRed));
    QVERIFY(!m_png.isEmpty() && !m_otherPng.isEmpty());
    // The chooser is shared by all tests, so answers that one of them left unused, or requests it
    // made, must not be seen by the next.
    m_chooser.answers.clear();
    m_chooser.requests.clear();
    m_session = std::make_unique<Session>();
    QCOMPARE(m_session->harness.topName(), QStringLiteral("homePage"));
    // Set before a test opens a page, so that no test brings up a real file dialog.
    m_session->context().fileChooser = &m_chooser;
}

// Qt Test calls this after a failed test too, so the next one does not meet an old window or
// server.
void TestServiceEditor::cleanup()
{
    m_session.reset();
}

// A form made without a service is the add page.
ServiceFormPage* TestServiceEditor::openAdd()
{
    return m_session->open(new ServiceFormPage(m_session->context(), m_session->user));
}

// The same form made with a service is the edit page, with its other button and its other rules
// for empty fields.
ServiceFormPage* TestServiceEditor::openEdit()
{
    return m_session->open(new ServiceFormPage(m_session->context(), m_session->user, storedService()));
}

ViewPhoto* TestServiceEditor::openPhoto()
{
    const std::shared_ptr<const Service> service = storedService();
    // The image, name and id are dereferenced and so must hold values; storedService() sets all
    // three.
    return m_session->open(
        new ViewPhoto(m_session->context(), m_session->user, *service->image, *service->name, *service->id));
}

// The answer is queued before the click, because the click is what asks for it. The photo is read
// in the background, so the function then waits up to three seconds. A file the picker refuses is
// never held, and the result is then false.
bool TestServiceEditor::choose(QWidget* form, const QString& path)
{
    auto* picker = form->findChild<ImagePicker*>();
    m_chooser.answers.append(path);
    QTest::mouseClick(button<QToolButton>(form, "pickImageButton"), Qt::LeftButton);
    return QTest::qWaitFor([picker, path] { return picker->imageFile() == path; }, 3000);
}

// Gives the page, or null if the photo could not be chosen. For the photo screen the button sits
// in the bottom sheet, while the widget returned is the page under it.
QWidget* TestServiceEditor::readyForm(const QString& screen, QPushButton*& send)
{
    if (screen == u"add") {
        ServiceFormPage* page = openAdd();
        type(page, "serviceNameField", QStringLiteral("Cut"));
        type(page, "amountField", QStringLiteral("1500"));
        type(page, "commissionField", QStringLiteral("10"));
        // A service of no length is refused, so the add form needs a time; 30 minutes with the
        // hours left alone is enough.
        pick(page->duration()->minutes(), 30);
        if (!choose(page, m_png))
            return nullptr;
        send = button(page, "addServiceButton");
        return page;
    }
    if (screen == u"edit") {
        ServiceFormPage* page = openEdit();
        // Nothing is typed here: an untouched edit form sends the stored values and is ready as it
        // opens.
        send = button(page, "updateServiceButton");
        return page;
    }
    ViewPhoto* page = openPhoto();
    // The picker and the send button are in the sheet's content, which is there only once the
    // editor has been opened.
    BottomSheet* sheet = page->openPhotoEditor();
    if (!choose(sheet->content(), m_png))
        return nullptr;
    send = button(sheet->content(), "updatePhotoButton");
    return page;
}

// Follows a successful add from the typed form to the request, then checks what the form keeps for
// the next service.
void TestServiceEditor::addSendsTheFormAndKeepsTheDuration()
{
    m_session->server.script(createPath, FakeServer::Reply::text("201"));
    ServiceFormPage* page = openAdd();
    QVERIFY(page);
    type(page, "serviceNameField", QStringLiteral("Cut & Style"));
    type(page, "amountField", QStringLiteral("1500"));
    type(page, "commissionField", QStringLiteral("12.5"));
    pick(page->duration()->hours(), 2);
    pick(page->duration()->minutes(), 45);
    QVERIFY(choose(page, m_png));
    QTest::mouseClick(button(page, "addServiceButton"), Qt::LeftButton);
    // Checked straight after the click, with no waiting: the dialog has to cover the form as soon
    // as it is sent, before any answer.
    QVERIFY(loadingDialogOpen(m_session->window()));
    QVERIFY(m_session->server.waitForRequest(createPath));

    const FakeServer::RecordedRequest request = m_session->server.requestsTo(createPath).first();
    // The comparison covers the order of the fields as well as their names.
    QCOMPARE(request.fieldNames(), (QStringList{"name", "shop", "hour", "minutes", "amount", "image", "commission"}));
    QCOMPARE(request.field(QStringLiteral("name")), QStringLiteral("Cut & Style"));
    // A new service belongs to the shop of the user who is signed in, unlike an edited one, which
    // keeps its own.
    QCOMPARE(request.field(QStringLiteral("shop")), m_session->user.shop.value());
    QCOMPARE(request.field(QStringLiteral("hour")), QStringLiteral("2"));
    QCOMPARE(request.field(QStringLiteral("minutes")), QStringLiteral("45"));
    // A typed amount goes out as a decimal number, so 1500 becomes "1500.0". The hour and minutes
    // stay whole numbers.
    QCOMPARE(request.field(QStringLiteral("amount")), QStringLiteral("1500.0"));
    // The image field is the Base64 form of the file's bytes exactly as they were on disk.
    QCOMPARE(request.field(QStringLiteral("image")), QString::fromLatin1(pngBytes(Qt::darkCyan).toBase64()));
    QCOMPARE(request.field(QStringLiteral("commission")), QStringLiteral("12.5"));

    QTRY_VERIFY(!loadingDialogOpen(m_session->window()));
    QTRY_COMPARE(snackbarText(page), QStringLiteral("Success"));
    QCOMPARE(snackbarColour(page), argb(getColor(u"green")));
    // The form is empty again but for the duration.
    QCOMPARE(field(page, "serviceNameField")->text(), QString());
    QCOMPARE(field(page, "amountField")->text(), QString());
    QCOMPARE(field(page, "commissionField")->text(), QString());
    QVERIFY(!page->imagePicker()->imageFile());
    // A run of services often shares its length, and the check below depends on it: with 2 hours
    // 45 minutes still set, the amount is the one thing missing from the second service.
    QCOMPARE(page->duration()->hours()->currentText(), QStringLiteral("2"));
    QCOMPARE(page->duration()->minutes()->currentText(), QStringLiteral("45"));

    // The price went with the rest: a second service without one is refused.
    type(page, "serviceNameField", QStringLiteral("Fade"));
    type(page, "commissionField", QStringLiteral("10"));
    QVERIFY(choose(page, m_otherPng));
    QTest::mouseClick(button(page, "addServiceButton"), Qt::LeftButton);
    QCOMPARE(snackbarText(page), QStringLiteral("Fill in the required fields: Amount"));
    QCOMPARE(snackbarColour(page), argb(getColor(u"red")));
    // The 1 stands for the request of the first service, so the refused second one must have added
    // none.
    QVERIFY(sentNothingMore(*m_session, createPath, 1));
}

// The photo is not required: a service added without one is sent with the default picture, and
// the picker says so.
void TestServiceEditor::addWithoutPhotoSendsTheDefaultPicture()
{
    m_session->server.script(createPath, FakeServer::Reply::text("201"));
    ServiceFormPage* page = openAdd();
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("imageCaption"))->text(),
             QStringLiteral("Select an image (without one, the service shows the default picture)"));
    type(page, "serviceNameField", QStringLiteral("Braids"));
    type(page, "amountField", QStringLiteral("2500"));
    type(page, "commissionField", QStringLiteral("10"));
    // Three hours with the minutes left alone make a valid time.
    pick(page->duration()->hours(), 3);
    QTest::mouseClick(button(page, "addServiceButton"), Qt::LeftButton);
    QVERIFY(m_session->server.waitForRequest(createPath));
    const QString image = m_session->server.requestsTo(createPath).first().field(QStringLiteral("image"));
    // The format is given, so bytes that are not a PNG yield a null image, whose size fails the
    // next check.
    const QImage sent = QImage::fromData(QByteArray::fromBase64(image.toLatin1()), "PNG");
    // The test's own pictures are 40 by 30, so this size cannot come from one of them.
    QCOMPARE(sent.size(), QSize(256, 256));
    QTRY_COMPARE(snackbarText(page), QStringLiteral("Success"));
}

// The name's limit shows as the field fills, in the text colour of the theme (readable on the
// card), and says by how much a longer name is over it.
void TestServiceEditor::nameCounterFollowsTheTyping_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("counter");
    // Every case runs in both themes, because the colour of the counter depends on the theme and
    // its text does not.
    for (const bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("%s: empty", theme) << dark << QString() << QStringLiteral("0/100");
        // Spaces at either end are not counted: 14 characters are typed and 11 remain.
        QTest::addRow("%s: a name", theme) << dark << QStringLiteral("  Cut & Style ") << QStringLiteral("11/100");
        QTest::addRow("%s: at the limit", theme) << dark << QString(100, u'n') << QStringLiteral("100/100");
        // The field takes more than 100 characters and the counter says how many are over. Cutting
        // the text at the limit would hide from the user that the end is missing.
        QTest::addRow("%s: over it", theme) << dark << QString(103, u'n') << QStringLiteral("103/100: 3 too many");
    }
}

void TestServiceEditor::nameCounterFollowsTheTyping()
{
    QFETCH(bool, dark);
    QFETCH(QString, typed);
    QFETCH(QString, counter);
    // Set before the page is opened, so that the page is built in the theme under test.
    m_session->harness.appState.setDarkMode(dark);
    ServiceFormPage* page = openAdd();
    type(page, "serviceNameField", typed);
    auto* shown = page->findChild<QLabel*>(QStringLiteral("lengthCounter"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), counter);
    // The page takes on its theme once it is up.
    const auto readable = [&] {
        shown->ensurePolished();
        const Argb colour = shown->palette().color(QPalette::WindowText).rgba();
        return contrastRatio(colour, dark ? theme::darkCard : theme::lightTile) >= 4.5;
    };
    QTRY_VERIFY(readable());
}

// The result of a request is a number in the body, apart from the HTTP status: "add 403" is status
// 200 with the body 403. An empty snackbar text means that none is shown. The rows marked reset
// have the connection dropped in place of an answer.
void TestServiceEditor::answers_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<QString>("colourWord");
    QTest::addColumn<bool>("leavesForHome");

    const QString notUpdated = QStringLiteral("Your service was not updated. Please try again.");
    QTest::newRow("add 201") << "add" << 200 << QByteArray("201") << false << "Success"
                             << "green" << false;
    // The same number can mean different things on different screens: 403 tells the add page that
    // the service exists, while the edit page shows nothing for it.
    QTest::newRow("add 403") << "add" << 200 << QByteArray("403") << false << "Service already exists"
                             << "red" << false;
    QTest::newRow("add other code") << "add" << 200 << QByteArray("500") << false << ""
                                    << "" << false;
    QTest::newRow("add status 500") << "add" << 500 << QByteArray("oops") << false << "AN ERROR OCCURRED"
                                    << "red" << false;
    // A body that is not a number is reported as an error of its own, in blue rather than red.
    QTest::newRow("add not a number") << "add" << 200 << QByteArray("created") << false
                                      << "ERROR: The answer is not a number"
                                      << "blue" << false;
    QTest::newRow("edit 201") << "edit" << 200 << QByteArray("201") << false << "Success"
                              << "green" << true;
    QTest::newRow("edit 500") << "edit" << 200 << QByteArray("500") << false << notUpdated << "red" << false;
    QTest::newRow("edit other code") << "edit" << 200 << QByteArray("403") << false << ""
                                     << "" << false;
    QTest::newRow("edit status 404") << "edit" << 404 << QByteArray("missing") << false << "ERROR OCCURRED!"
                                     << "red" << false;
    // The request was sent but no answer came, so the service may have changed already. The notice
    // must not claim that the edit failed.
    QTest::newRow("edit no answer") << "edit" << 200 << QByteArray() << true
                                    << "No answer came, but the change may have reached the server: check the list "
                                       "before trying again. (Connection closed)"
                                    << "red" << false;
    QTest::newRow("photo 201") << "photo" << 200 << QByteArray("201") << false << "Success"
                               << "green" << true;
    QTest::newRow("photo 500") << "photo" << 200 << QByteArray("500") << false << notUpdated << "red" << false;
    QTest::newRow("photo other code") << "photo" << 200 << QByteArray("404") << false << ""
                                      << "" << false;
    // Statuses 500 and 502 are both failures, but the photo screen words them differently.
    QTest::newRow("photo status 500") << "photo" << 500 << QByteArray() << false << "AN ERROR OCCURRED"
                                      << "red" << false;
    QTest::newRow("photo status 502") << "photo" << 502 << QByteArray() << false << "ERROR OCCURRED!"
                                      << "red" << false;
}

// Sends a ready form on one of the three screens and checks the notice, whether the user is taken
// home, and what is left in the form.
void TestServiceEditor::answers()
{
    QFETCH(QString, screen);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, reset);
    QFETCH(QString, snackbar);
    QFETCH(QString, colourWord);
    QFETCH(bool, leavesForHome);

    const QString path = screen == u"add" ? createPath : screen == u"edit" ? updatePath : photoPath;
    m_session->server.script(path, reset ? FakeServer::Reply::failing(FakeServer::Fault::Reset)
                                         : FakeServer::Reply::text(body, status));
    QPushButton* send = nullptr;
    // A successful edit or photo change deletes the page. The QPointer turns null when that
    // happens, where a plain pointer would dangle.
    QPointer<QWidget> page = readyForm(screen, send);
    QVERIFY(page && send);
    // Kept only to be compared with the home page shown later; it may be gone by then and must not
    // be used.
    QWidget* home = m_session->harness.app->pages().widget(0);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(loadingDialogOpen(m_session->window()));
    settle(*m_session, path);
    QTRY_VERIFY(!loadingDialogOpen(m_session->window()));

    QWidget* window = m_session->window();
    if (snackbar.isEmpty()) {
        // Meaningful only after the loading dialog has closed: before that, no notice could have
        // come yet in any case.
        QCOMPARE(snackbarText(window), QString());
    } else {
        QTRY_VERIFY(snackbarText(window).startsWith(snackbar));
        QCOMPARE(snackbarColour(window), argb(getColor(colourWord)));
    }
    if (leavesForHome) {
        // The page may be deleted by a later pass of the event loop, so its end is waited for.
        QTRY_VERIFY(page.isNull());
        auto* fresh = qobject_cast<HomePage*>(m_session->harness.top());
        // The home page must be a new one, so that its list is loaded afresh with the change. The
        // cast gives null if some other page is on top.
        QVERIFY(fresh && fresh != home);
        // The old pages are gone, not covered: the new home page is the only one in the stack, and
        // it has the same user.
        QCOMPARE(m_session->harness.app->pages().count(), 1);
        QCOMPARE(fresh->user().name, m_session->user.name);
        return;
    }
    // In all other cases the user stays on the page that sent the request.
    QCOMPARE(m_session->harness.top(), page.data());
    // Only a successful add empties its form; every other answer leaves it for another try.
    if (screen == u"add")
        QCOMPARE(field(page, "serviceNameField")->text(), body == "201" ? QString() : QStringLiteral("Cut"));
    if (screen == u"photo")
        QVERIFY(page->findChild<ImagePicker*>()->imageFile() == m_png);
}

// Tries both sides of the limit: 100 is still accepted and 100.5 is not.
void TestServiceEditor::commissionCheck_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<bool>("refused");
    // On the add page nothing else is filled in, so an accepted commission meets the required-fields check.
    QTest::newRow("add 100") << "add"
                             << "100" << false;
    QTest::newRow("add 100.5") << "add"
                               << "100.5" << true;
    QTest::newRow("edit 100") << "edit"
                              << "100" << false;
    QTest::newRow("edit 100.5") << "edit"
                                << "100.5" << true;
}

void TestServiceEditor::commissionCheck()
{
    QFETCH(QString, screen);
    QFETCH(QString, commission);
    QFETCH(bool, refused);

    // Only the edit page can send something here, since the other values of the add form are
    // missing, so only that path has a reply.
    m_session->server.script(updatePath, FakeServer::Reply::text("201"));
    QWidget* page = screen == u"add" ? static_cast<QWidget*>(openAdd()) : openEdit();
    type(page, "commissionField", commission);
    QTest::mouseClick(button(page, screen == u"add" ? "addServiceButton" : "updateServiceButton"), Qt::LeftButton);
    if (refused) {
        // A commission that is too high is told in a toast and not in the snackbar. The add form
        // is otherwise empty here, so this also shows that the limit is checked before the
        // required fields.
        QCOMPARE(toastText(page), QStringLiteral("Commission should not exceed 100%"));
        QCOMPARE(toastColour(page), argb(palette::red));
        QCOMPARE(snackbarText(page), QString());
        QVERIFY(!loadingDialogOpen(m_session->window()));
    } else if (screen == u"add") {
        QCOMPARE(toastText(page), QString());
        QCOMPARE(snackbarText(page), QStringLiteral("Fill in the required fields: Service Name, Amount"));
    } else {
        QVERIFY(m_session->server.waitForRequest(updatePath));
        // The limit of 100 itself has been sent, so the checks below that nothing went out do not
        // apply and the test ends here.
        QCOMPARE(m_session->server.requestsTo(updatePath).first().field(QStringLiteral("commission")), commission);
        return;
    }
    QVERIFY(sentNothingMore(*m_session, createPath));
    QVERIFY(sentNothingMore(*m_session, updatePath));
}

void TestServiceEditor::editSendsStoredUnlessTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("commission");
    // -1 means that the box is left alone; 0 cannot serve for this, as it is a choice like any
    // other.
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("sent");

    // Empty typed text means untouched; "\b" ends a text that is typed and then deleted.
    QTest::newRow("untouched") << ""
                               << ""
                               << "" << -1 << -1 << QStringList{"9", "Cut", "3", "2", "30", "1500", "10"};
    QTest::newRow("only minutes picked") << ""
                                         << ""
                                         << "" << -1 << 15 << QStringList{"9", "Cut", "3", "2", "15", "1500", "10"};
    // A price of 0 is taken as no new price, so the stored 1500 is sent.
    QTest::newRow("typed 0 keeps the price") << ""
                                             << "0"
                                             << "" << -1 << -1 << QStringList{"9", "Cut", "3", "2", "30", "1500", "10"};
    // Unlike the price, a picked 0 hours counts: 2 hours 30 becomes 0 hours 30. A typed price goes
    // out as "2000.0", while a stored one keeps its text, "1500".
    QTest::newRow("typed price, hour 0 picked")
        << ""
        << "2000"
        << "" << 0 << -1 << QStringList{"9", "Cut", "3", "0", "30", "2000.0", "10"};
    // The fields drop the letters as they are typed: "2a5b0" leaves 250, sent as "250.0", and
    // "1x2" leaves 12.
    QTest::newRow("letters are dropped") << ""
                                         << "2a5b0"
                                         << "1x2" << -1 << -1 << QStringList{"9", "Cut", "3", "2", "30", "250.0", "12"};
    // Takes the last entry of both duration boxes, 12 hours and 59 minutes.
    QTest::newRow("typed name and commission")
        << "Fade"
        << ""
        << "12.5" << 12 << 59 << QStringList{"9", "Fade", "3", "12", "59", "1500", "12.5"};
}

// Each value of an edit is either what the user entered or what was stored, and the request
// carries all of them whether they changed or not.
void TestServiceEditor::editSendsStoredUnlessTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, commission);
    QFETCH(int, hour);
    QFETCH(int, minutes);
    QFETCH(QStringList, sent);

    // 7 is neither of the codes the edit page acts on, so the page stays open and shows no notice;
    // this test is about the request alone.
    m_session->server.script(updatePath, FakeServer::Reply::text("7"));
    ServiceFormPage* page = openEdit();
    QVERIFY(page);
    // The page shows what it edits: the stored duration in the choosers, the stored values as the
    // empty fields' hints.
    QCOMPARE(page->duration()->hours()->currentText(), QStringLiteral("2"));
    QCOMPARE(page->duration()->minutes()->currentText(), QStringLiteral("30"));
    QCOMPARE(field(page, "serviceNameField")->placeholderText(), QStringLiteral("Cut"));
    QCOMPARE(field(page, "amountField")->placeholderText(), QStringLiteral("1500"));
    QCOMPARE(field(page, "commissionField")->placeholderText(), QStringLiteral("10"));
    // 0 to 12 hours: a long service (braids, extensions) fits.
    QCOMPARE(page->duration()->hours()->count(), 13);
    QCOMPARE(page->duration()->minutes()->count(), 60);
    // The stored values are shown as hints and not as text, so the form can tell what the user has
    // typed from what was there.
    QCOMPARE(field(page, "serviceNameField")->text(), QString());
    if (!name.isEmpty())
        type(page, "serviceNameField", name);
    if (!amount.isEmpty())
        type(page, "amountField", amount);
    if (!commission.isEmpty())
        type(page, "commissionField", commission);
    if (hour >= 0)
        pick(page->duration()->hours(), hour);
    if (minutes >= 0)
        pick(page->duration()->minutes(), minutes);
    QTest::mouseClick(button(page, "updateServiceButton"), Qt::LeftButton);
    QVERIFY(m_session->server.waitForRequest(updatePath));

    const FakeServer::RecordedRequest request = m_session->server.requestsTo(updatePath).first();
    // An edit has the id in front and no image: the photo is changed from the photo page.
    QCOMPARE(request.fieldNames(), (QStringList{"id", "name", "shop", "hour", "minutes", "amount", "commission"}));
    QStringList values;
    // The fields are read in the order they were sent, which the check above has settled, so the
    // values can be compared as one list.
    for (const auto& [key, value] : request.fields)
        values << value;
    QCOMPARE(values, sent);
}

// Takes the picker through cancel, choose, cancel again and clear, and checks after each step that
// the caption, preview and clear button agree with the file held.
void TestServiceEditor::fileDialog()
{
    ServiceFormPage* page = openAdd();
    ImagePicker* picker = page->imagePicker();
    auto* caption = page->findChild<QLabel*>(QStringLiteral("imageCaption"));
    auto* clear = button<QToolButton>(page, "clearImageButton");
    QCOMPARE(caption->text(), QStringLiteral("Select an image (without one, the service shows the default picture)"));
    // isHidden() asks about the button's own state, whatever its parents are doing.
    QVERIFY(clear->isHidden());

    // Cancelled with nothing chosen: nothing changes.
    QTest::mouseClick(button<QToolButton>(page, "pickImageButton"), Qt::LeftButton);
    // No answer was queued, which the scripted chooser gives back as a cancelled dialog. The
    // request is recorded all the same.
    QCOMPARE(m_chooser.requests.size(), 1);
    QCOMPARE(m_chooser.requests.first().title, QStringLiteral("Select an image"));
    QCOMPARE(m_chooser.requests.first().filters,
             (QStringList{"Image Files (*.jpg *.jpeg *.png *.bmp *.gif)", "JPEG Files (*.jpg *.jpeg)",
                          "Bitmap Files (*.bmp)", "PNG Files (*.png)", "GIF Files (*.gif)", "All Files (*.*)"}));
    QVERIFY(!picker->imageFile());

    QVERIFY(choose(page, m_png));
    QVERIFY(caption->text().contains(m_png));
    QVERIFY(picker->previewSize().isValid());
    QVERIFY(page->findChild<QWidget*>(QStringLiteral("imagePreview"))->isVisibleTo(page));
    QVERIFY(!clear->isHidden());
    QVERIFY(picker->imageBase64() == QString::fromLatin1(pngBytes(Qt::darkCyan).toBase64()));

    // Cancelled after a choice: the choice and its preview stay.
    QTest::mouseClick(button<QToolButton>(page, "pickImageButton"), Qt::LeftButton);
    // The picker reads files in the background, so events are handled first; a preview wrongly
    // cleared a moment later would otherwise be missed.
    uitest::drainEvents();
    QVERIFY(picker->imageFile() == m_png);
    QVERIFY(picker->previewSize().isValid());
    QVERIFY(caption->text().contains(m_png));

    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing takes effect at once, and the caption goes back to its first text.
    QVERIFY(!picker->imageFile());
    QCOMPARE(caption->text(), QStringLiteral("Select an image (without one, the service shows the default picture)"));
    QVERIFY(clear->isHidden());
}

// size is the length the file is brought to after start has been written to it.
void TestServiceEditor::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("notice");

    const QByteArray png = pngBytes(Qt::darkGreen);
    // The text is 15 bytes long, so the resize leaves it as it is. The name ends in .png, which
    // shows that the content decides and not the extension.
    QTest::newRow("not an image") << "notes.png" << QByteArray("just some text\n") << qint64(15)
                                  << "The file is not a JPEG, PNG, BMP or GIF image";
    // A real PNG made longer than the limit by one byte. It starts as a proper image, so the size
    // is what gets it refused.
    QTest::newRow("one byte over the limit")
        << "huge.png" << png << photo::maxBytes + 1 << "The image is larger than 5 MiB";
}

// A refused file is explained in a toast and leaves the photo chosen before it in place.
void TestServiceEditor::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(QString, notice);

    const QString path = writeFile(m_dir, name, start);
    // Makes the file longer without writing megabytes from the test. It also fails if writeFile()
    // gave an empty path.
    QVERIFY(QFile::resize(path, size));
    ServiceFormPage* page = openAdd();
    QVERIFY(choose(page, m_png));
    // choose() is of no use for this file, because it waits for the picker to hold the path, which
    // must not happen here.
    m_chooser.answers.append(path);
    QTest::mouseClick(button<QToolButton>(page, "pickImageButton"), Qt::LeftButton);
    QTRY_COMPARE(toastText(page), notice);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(page->imagePicker()->imageFile() == m_png);
    QVERIFY(page->imagePicker()->previewSize().isValid());
}

// The photo page shows the service's picture under its name, and its sheet refuses to send while
// no photo is chosen.
void TestServiceEditor::photoPageAndEmptyImage()
{
    ViewPhoto* page = openPhoto();
    QVERIFY(page);
    QCOMPARE(page->photo()->address(), storedService()->image.value());
    auto* bar = page->findChild<TitleBar*>();
    QVERIFY(bar);
    QStringList titles;
    // The name is looked for among all the labels of the bar, so the test does not depend on how
    // the bar is arranged.
    for (QLabel* label : bar->findChildren<QLabel*>())
        titles << label->text();
    QVERIFY(titles.contains(QStringLiteral("Cut")));

    QTest::mouseClick(page->editAction(), Qt::LeftButton);
    // Gives the sheet that is open over the page, or null if there is none; the last check of this
    // test uses the null.
    BottomSheet* sheet = BottomSheet::openOver(page);
    QVERIFY(sheet);
    // The sheet leaves the bar, and with it "back", usable.
    QTRY_COMPARE(sheet->geometry().bottom(), page->rect().bottom());
    QVERIFY(sheet->geometry().top() > bar->geometry().bottom());
    QTest::mouseClick(button(sheet->content(), "updatePhotoButton"), Qt::LeftButton);
    QCOMPARE(toastText(page), QStringLiteral("Image cannot be empty"));
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(!loadingDialogOpen(m_session->window()));
    QVERIFY(sentNothingMore(*m_session, photoPath));

    QTest::mouseClick(button<QToolButton>(sheet->content(), "closeUpdatePhotoButton"), Qt::LeftButton);
    // Retried because the sheet may take a moment to go after the button is pressed.
    QTRY_VERIFY(!BottomSheet::openOver(page));
}

// Each row breaks one rule and names the notice expected for it. The add rows start from a
// complete form, so no other field can be the cause; the edit rows change just what they need, as
// the stored values fill in the rest.
void TestServiceEditor::refusedValues_data()
{
    QTest::addColumn<QString>("screen");
    // Field object name and text, in typing order; "hours"/"minutes" pick the duration.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("text");

    const QStringList filled = {u"serviceNameField"_s, u"Cut"_s, u"amountField"_s, u"1500"_s,
                                u"commissionField"_s,  u"10"_s,  u"minutes"_s,     u"30"_s};
    // Gives a copy of the complete form with one value replaced. The name must be in the list:
    // indexOf() gives -1 for an unknown one, and the text would then overwrite entry 0.
    const auto with = [&filled](const QString& name, const QString& text) {
        QStringList typed = filled;
        typed[typed.indexOf(name) + 1] = text;
        return typed;
    };
    // Spaces alone count as no name, so the notice is the one for a missing field.
    QTest::newRow("add: name of spaces") << u"add"_s << with(u"serviceNameField"_s, u"   "_s)
                                         << u"Fill in the required fields: Service Name"_s;
    // One character over the limit of 100. The field accepts it, and sending is what gets refused.
    QTest::newRow("add: name too long") << u"add"_s << with(u"serviceNameField"_s, QString(101, u'n'))
                                        << u"The service name can have at most 100 characters"_s;
    QTest::newRow("add: price too high") << u"add"_s << with(u"amountField"_s, u"99999999999999"_s)
                                         << u"The amount can be at most 1,000,000"_s;
    // Digits and dots can be typed, so a text such as "1.2." gets past the field and has to be
    // caught when the form is sent.
    QTest::newRow("add: commission not a number")
        << u"add"_s << with(u"commissionField"_s, u"1.2."_s) << u"The commission must be a number from 0 to 100"_s;
    // The hours are left alone on the add page, so 0 minutes makes the whole time 0.
    QTest::newRow("add: no time") << u"add"_s << with(u"minutes"_s, u"0"_s)
                                  << u"The service must take at least one minute"_s;
    // Typed and then deleted is not the same as untouched: an untouched name would be sent as
    // "Cut", while an emptied one is refused.
    QTest::newRow("edit: name emptied") << u"edit"_s << QStringList{u"serviceNameField"_s, u"Fade\b"_s}
                                        << u"The service name cannot be empty"_s;
    QTest::newRow("edit: commission emptied") << u"edit"_s << QStringList{u"commissionField"_s, u"12\b"_s}
                                              << u"The commission must be a number from 0 to 100"_s;
    QTest::newRow("edit: price too high")
        << u"edit"_s << QStringList{u"amountField"_s, u"2000000"_s} << u"The amount can be at most 1,000,000"_s;
    // The stored time is 2 hours 30 minutes, so both boxes have to be set to 0 to leave no time.
    QTest::newRow("edit: no time") << u"edit"_s << QStringList{u"hours"_s, u"0"_s, u"minutes"_s, u"0"_s}
                                   << u"The service must take at least one minute"_s;
}

// Values the server would refuse are refused by the form, which says which field is wrong.
void TestServiceEditor::refusedValues()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, typed);
    QFETCH(QString, text);
    // Both paths would answer with success, so a form that wrongly sent its values would end in a
    // success notice and not in the text expected.
    m_session->server.script(createPath, FakeServer::Reply::text("201"));
    m_session->server.script(updatePath, FakeServer::Reply::text("201"));
    QWidget* page = nullptr;
    DurationChooser* duration = nullptr;
    if (screen == u"add") {
        ServiceFormPage* add = openAdd();
        QVERIFY(choose(add, m_png));
        page = add;
        duration = add->duration();
    } else {
        ServiceFormPage* edit = openEdit();
        page = edit;
        duration = edit->findChild<DurationChooser*>();
    }
    QVERIFY(page && duration);
    // The list holds pairs, a name and then its text, so the loop moves by two; i + 1 < size keeps
    // it inside the list if a last text were left out.
    for (int i = 0; i + 1 < typed.size(); i += 2) {
        if (typed.at(i) == u"hours")
            pick(duration->hours(), typed.at(i + 1).toInt());
        else if (typed.at(i) == u"minutes")
            pick(duration->minutes(), typed.at(i + 1).toInt());
        else
            type(page, typed.at(i).toLatin1().constData(), typed.at(i + 1));
    }
    QTest::mouseClick(button(page, screen == u"add" ? "addServiceButton" : "updateServiceButton"), Qt::LeftButton);
    // Compared without waiting, because the form decides this itself before anything is sent.
    QCOMPARE(snackbarText(page), text);
    QCOMPARE(snackbarColour(page), argb(getColor(u"red")));
    QVERIFY(!loadingDialogOpen(m_session->window()));
    QVERIFY(sentNothingMore(*m_session, createPath));
    QVERIFY(sentNothingMore(*m_session, updatePath));
}

// Only these two screens send a photo; the edit form has none to wait for.
void TestServiceEditor::photoStillBeingRead_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("Add Service") << u"add"_s;
    QTest::newRow("Update Service Photo") << u"photo"_s;
}

// A press while the chosen photo is still being read sends nothing and says so; once it is read,
// the photo chosen last is the one sent.
void TestServiceEditor::photoStillBeingRead()
{
    QFETCH(QString, screen);
    m_session->server.script(createPath, FakeServer::Reply::text("201"));
    m_session->server.script(photoPath, FakeServer::Reply::text("201"));
    QPushButton* send = nullptr;
    // The form comes back with m_png already read and held, so the press below happens while a
    // second photo is replacing the first.
    QWidget* page = readyForm(screen, send);
    QVERIFY(page && send);
    QWidget* form = send->parentWidget();
    // Climbs from the send button to the nearest parent that also contains the picker. On the
    // photo screen this ends inside the sheet, on the add screen in the form. It relies on there
    // being such a parent.
    while (!form->findChild<ImagePicker*>())
        form = form->parentWidget();
    auto* picker = form->findChild<ImagePicker*>();
    m_chooser.answers.append(m_otherPng);
    // choose() would wait until the photo has been read. Here click() returns at once and the test
    // handles no events before the next press, so the picker is still reading.
    button<QToolButton>(form, "pickImageButton")->click();
    QVERIFY(picker->reading());
    // Sending now would use either the old photo or none, so the form has to refuse although it
    // holds m_png.
    send->click();
    QCOMPARE(toastText(page), u"The photo is still being read. Try again in a moment"_s);
    QCOMPARE(toastColour(page), argb(palette::red));
    QVERIFY(!loadingDialogOpen(m_session->window()));

    // The retry lets events run, so that the read can finish and the picker takes on the new file.
    QTRY_COMPARE(picker->imageFile(), std::optional<QString>(m_otherPng));
    QTest::mouseClick(send, Qt::LeftButton);
    const QString path = screen == u"add" ? createPath : photoPath;
    QVERIFY(m_session->server.waitForRequest(path));
    // One request in all, so the early press did not send anything, not even late.
    QCOMPARE(m_session->server.requestsTo(path).size(), 1);
    // Dark red is the colour of m_otherPng; the dark cyan picture chosen first must not be the one
    // that arrives.
    QCOMPARE(m_session->server.requestsTo(path).first().field(u"image"_s),
             QString::fromLatin1(pngBytes(Qt::darkRed).toBase64()));
}

// No answer after the request left: the service may exist already, so the notice says to look
// before trying again.
void TestServiceEditor::noAnswerMayHaveReachedTheServer()
{
    // The server takes the request and then drops the connection without an answer.
    m_session->server.script(createPath, FakeServer::Reply::failing(FakeServer::Fault::Reset));
    QPushButton* send = nullptr;
    QWidget* page = readyForm(u"add"_s, send);
    QVERIFY(page && send);
    QTest::mouseClick(send, Qt::LeftButton);
    // The test must know that the request arrived before it looks at the notice, since that is the
    // case the notice is about.
    QVERIFY(m_session->server.waitForRequest(createPath));
    QTRY_VERIFY(!loadingDialogOpen(m_session->window()));
    // The text is compared up to the opening bracket; what follows is the reason given by the
    // network, which may be worded differently.
    QTRY_VERIFY(snackbarText(page).startsWith(
        u"No answer came, but the change may have reached the server: check the list before trying again. ("_s));
    QCOMPARE(snackbarColour(page), argb(getColor(u"red")));
}

QTEST_MAIN(TestServiceEditor)
#include "tst_service_editor.moc"
