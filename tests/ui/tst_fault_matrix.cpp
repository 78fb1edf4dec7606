// Every screen that sends a request, against every way its answer can go wrong. In each cell the
// loading dialog closes, nothing crashes, the form keeps what was typed and the page what it
// showed, and the user sees the notice the screen gives for that outcome, or none.
//
// A screen is one row-building function below (how to open it, fill it and send its request,
// what it shows for each outcome); add a screen by adding its function to screens(). CTest runs
// the screens in parts side by side (see inThisPart()).

#include "admin/add_agent_page.h"
#include "admin/add_staff.h"
#include "admin/add_store_page.h"
#include "admin/agents_page.h"
#include "admin/contact_fields.h"
#include "admin/edit_agent_services.h"
#include "admin/edit_store.h"
#include "admin/image_picker.h"
#include "admin/service_choice.h"
#include "admin/service_form.h"
#include "admin/service_form_page.h"
#include "admin/staff_page.h"
#include "admin/store_form.h"
#include "admin/stores_page.h"
#include "admin/view_photo.h"
#include "app/page_navigator.h"
#include "auth/user_state.h"
#include "controls/bar_chart.h"
#include "controls/bottom_sheet.h"
#include "controls/clock_time_picker.h"
#include "controls/confirm_dialog.h"
#include "controls/lazy_grid.h"
#include "controls/paged_table.h"
#include "controls/phone_input.h"
#include "controls/table_area.h"
#include "desk/cart_page.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "desk/client_intake.h"
#include "desk/mpesa_code_field.h"
#include "desk/payment_request_panel.h"
#include "desk/payment_sheet.h"
#include "desk/search_service.h"
#include "models/record_list.h"
#include "reports/clients_page.h"
#include "reports/day_close_page.h"
#include "reports/orders_page.h"
#include "reports/payments_page.h"
#include "reports/queue_page.h"
#include "reports/sales_overview_page.h"
#include "reports/sales_summary_page.h"
#include "shell/change_password.h"
#include "shell/create_account.h"
#include "shell/home_page.h"
#include "shell/login_page.h"
#include "ui_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <type_traits>

using namespace Qt::StringLiterals;
using namespace uitest;

namespace {

// The ways an answer goes wrong.
enum class Fault
{
    Status500,
    Html404,
    NotANumber,
    UnknownCode,
    MalformedJson,
    WrongJsonKind,
    Refused,
    ResetMidBody,
    Truncated,
    Timeout,
    HugeBody,
    NotUtf8,
};

// The name is the second half of the test row's label, as in "order: HTTP 500", so a single cell
// can be picked on the command line.
struct FaultCase
{
    Fault fault;
    const char* name;
};

// Kept by hand beside the enum. A new fault needs a line here, an answer in replyFor() and an
// outcome in outcomeOf(); without the line here its cells are not run.
constexpr FaultCase faults[] = {
    {Fault::Status500, "HTTP 500"},           {Fault::Html404, "HTTP 404 with HTML"},
    {Fault::NotANumber, "non-numeric text"},  {Fault::UnknownCode, "unknown code"},
    {Fault::MalformedJson, "malformed JSON"}, {Fault::WrongJsonKind, "JSON of the wrong kind"},
    {Fault::Refused, "connection refused"},   {Fault::ResetMidBody, "reset mid-body"},
    {Fault::Truncated, "truncated body"},     {Fault::Timeout, "no answer before the timeout"},
    {Fault::HugeBody, "20 MB body"},          {Fault::NotUtf8, "bytes that are not UTF-8"},
};

// The status notices of several screens quote the whole body, so changing this text changes the
// notice expected from them as well.
const QByteArray html404 = "<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
                           "<body><h1>Not Found</h1></body></html>";
const QByteArray html500 = "<html><body><h1>500 Internal Server Error</h1></body></html>";

// Builds the answer that the fake server gives for a fault. seenFor() calls it too, so the status
// and body in an expected notice are the ones really sent.
FakeServer::Reply replyFor(Fault fault)
{
    switch (fault) {
    case Fault::Status500:
        return FakeServer::Reply::text(html500, 500);
    case Fault::Html404:
        return FakeServer::Reply::text(html404, 404);
    case Fault::NotANumber:
        return FakeServer::Reply::text("SUCCESS");
    case Fault::UnknownCode:
        // A body that does read as a number, so it passes the check for one and reaches the code
        // that tells known answers apart.
        return FakeServer::Reply::text("299");
    case Fault::MalformedJson:
        // Breaks off inside the object, so the parser has to fail.
        return FakeServer::Reply::json(R"({"userdata":{"id":"9","name":)");
    case Fault::WrongJsonKind:
        // Well-formed JSON, but an array at the top where a reader looks for an object with a
        // named member.
        return FakeServer::Reply::json(R"([{"id":"9"},201])");
    case Fault::Refused:
        return FakeServer::Reply::text("201"); // never reached: the server stops listening
    case Fault::ResetMidBody: {
        // The body starts with a success code and is long enough to be cut in the middle. A client
        // that accepted the part it received would report success.
        FakeServer::Reply reply = FakeServer::Reply::text("201" + QByteArray(8192, ' '));
        reply.fault = FakeServer::Fault::ResetMidBody;
        return reply;
    }
    case Fault::Truncated: {
        // Again a success code, so a screen that ignored the missing end would take it for one.
        FakeServer::Reply reply = FakeServer::Reply::text("201");
        reply.fault = FakeServer::Fault::Truncate;
        return reply;
    }
    case Fault::Timeout:
        // The server stays silent; what ends the request is the short timeout the test gives its
        // session.
        return FakeServer::Reply::failing(FakeServer::Fault::Hang);
    case Fault::HugeBody:
        // 20,971,520 bytes without a digit, which the reader has to get through and then refuse as
        // a code.
        return FakeServer::Reply::text(QByteArray(qsizetype{20} * 1024 * 1024, 'x'));
    case Fault::NotUtf8:
        // Bytes that are not valid UTF-8 stand before a success code. A reader that skipped them
        // and took the number would go wrong here.
        return FakeServer::Reply::text("\xff\xfe\x80\xc3\x28 201");
    }
    // The switch has no default, so a compiler can warn about a fault that was added without an
    // answer.
    return {};
}

// What the answer readers make of a fault; the screens decide their notices on this.
enum class Outcome
{
    NoAnswer,
    HttpStatus,
    NotACode,
    UnknownCode,
};

// Groups the twelve faults by what the code reading an answer can tell apart. A bad status goes by
// the status, whatever the body holds. An answer that breaks off counts as none. Bodies that are
// no number are alike, whether JSON, noise or 20 MB of text.
Outcome outcomeOf(Fault fault)
{
    switch (fault) {
    case Fault::Status500:
    case Fault::Html404:
        return Outcome::HttpStatus;
    case Fault::NotANumber:
    case Fault::MalformedJson:
    case Fault::WrongJsonKind:
    case Fault::HugeBody:
    case Fault::NotUtf8:
        return Outcome::NotACode;
    case Fault::UnknownCode:
        return Outcome::UnknownCode;
    case Fault::Refused:
    case Fault::ResetMidBody:
    case Fault::Truncated:
    case Fault::Timeout:
        return Outcome::NoAnswer;
    }
    return Outcome::NoAnswer;
}

// What the user should see after an answer: where, with which text and in which colour. The
// functions below fill it by position, so the order of where, text, colour and textStarts matters.
// textEnds is declared last and set by name.
struct Notice
{
    enum class Where
    {
        Nothing,
        Toast,
        Snackbar,
        // The message of the "order recorded, payment not verified" dialog.
        PaymentRefusal,
        // What the payment request panel says in the sheet.
        RequestPanel
    };

    // A notice built from nothing therefore expects nothing, which none() and every outcome left
    // out of ByOutcome rely on.
    Where where = Where::Nothing;
    QString text;
    QString colour; // as toastColour() and snackbarColour() give it
    // The notice only starts with text; the rest (a failure's reason) varies.
    bool textStarts = false;

    static Notice none() { return {}; }
    static Notice toast(const QString& text, Argb colour) { return {Where::Toast, text, argb(colour)}; }
    static Notice snackbar(const QString& text, Argb colour) { return {Where::Snackbar, text, argb(colour)}; }
    static Notice snackbarStarting(const QString& text, Argb colour)
    {
        return {Where::Snackbar, text, argb(colour), true};
    }
    // No colour for this and the panel notices: the test compares colours for toasts and snackbars
    // alone.
    static Notice paymentRefusal(const QString& text) { return {Where::PaymentRefusal, text, QString()}; }
    static Notice requestPanel(const QString& text) { return {Where::RequestPanel, text, QString()}; }
    // The panel's text ends with text (what comes before it, the time waited, varies).
    static Notice requestPanelEnding(const QString& text)
    {
        Notice notice{Where::RequestPanel, text, QString()};
        notice.textEnds = true;
        return notice;
    }

    bool textEnds = false;

    // Compares by suffix, by prefix or in full, with textEnds taking precedence. An expected
    // "ERROR: " with textStarts accepts "ERROR: timed out"; without it, the whole text has to
    // match. The test uses this for snackbars and the request panel, and compares toasts and the
    // refusal dialog in full itself.
    bool shows(const QString& shown) const
    {
        if (textEnds)
            return shown.endsWith(text);
        return textStarts ? shown.startsWith(text) : shown == text;
    }
};

// The answer as a screen sees it: the outcome, and for an HTTP status its code and body.
struct Seen
{
    Outcome outcome;
    // Taken from the scripted reply even when the outcome is NoAnswer and the screen never got a
    // status, so test the outcome first.
    int status;
    QString body;
    // No answer, after the request may have reached the server.
    bool unconfirmed = false;
};

// Works out, without running the screen, what it is about to see. A refused connection is not
// unconfirmed, because the request never left. A reset, a cut-off answer and a timeout are,
// because the server may have acted on it.
Seen seenFor(Fault fault)
{
    const FakeServer::Reply reply = replyFor(fault);
    const bool unconfirmed = fault == Fault::ResetMidBody || fault == Fault::Truncated || fault == Fault::Timeout;
    return {outcomeOf(fault), reply.status, QString::fromLatin1(reply.body), unconfirmed};
}

// One cell's screen, filled and ready to send.
struct Cell
{
    // The photo forms' file dialog and the photo it answers with; they outlive the session.
    ScriptedFileChooser chooser;
    // Removed from disk together with the cell, so each cell starts without a photo.
    QTemporaryDir photos;
    // Owned here, so the lambdas in kept may hold a reference to the session: they run while the
    // cell is alive.
    std::unique_ptr<Session> session;
    // The checks that the form and the page kept their state; run after the answer.
    std::function<void()> kept = [] {};
    // What the screen is about to see.
    Seen seen = {};
};

// One row of the matrix. The test scripts setup and then the faulty answers for paths, calls open
// and send, compares what appears with notice, and finally runs the checks that open or send left
// in Cell::kept. A member left at its default means the screen has nothing special there.
struct Screen
{
    QString name;
    QString role = u"SuperAdmin"_s;
    // The paths whose answers go wrong.
    QStringList paths = {};
    // Answers the screen needs before its request, by path.
    QList<QPair<QString, FakeServer::Reply>> setup = {};
    // Opens the screen and fills it; may not send the faulty request yet.
    std::function<void(Cell&)> open = [](Cell&) {};
    // Sends the request.
    std::function<void(Cell&)> send = {};
    // When true, the loading dialog must be up as soon as send returns, and gone after the answer.
    // Screens that load in place or while typing set it to false.
    bool loadingDialog = true;
    // With connections refused: the path whose request must still get its answer first.
    QString refuseAfter = {};
    // Toasts the screen shows on the way to its request, which may still show after it.
    QStringList earlierToasts = {};
    // The expected notice is worked out from what the screen saw, so one row serves all the
    // faults.
    std::function<Notice(const Seen&)> notice = [](const Seen&) { return Notice::none(); };
};

// One outcome's notice: the same every time, or made from the status and body seen; nothing
// when not given.
class NoticeFor
{
public:
    NoticeFor() = default;
    // Not explicit, so that a ByOutcome field can be written as a plain Notice; the template below
    // does the same for a lambda.
    NoticeFor(const Notice& notice) : m_make([notice](const Seen&) { return notice; }) {}
    // The constraint limits this to things that can be called with a Seen and give a Notice. A
    // Notice itself stays with the constructor above.
    template <typename F>
    requires std::is_invocable_r_v<Notice, F, const Seen&> NoticeFor(F make) : m_make(std::move(make)) {}

    // An empty function stands for an outcome that nobody described, and calling it would throw,
    // hence the check.
    Notice operator()(const Seen& seen) const { return m_make ? m_make(seen) : Notice::none(); }

private:
    std::function<Notice(const Seen&)> m_make;
};

// A screen's notices by outcome. A code the screen does not know shows nothing, except where a
// screen says otherwise.
struct ByOutcome
{
    // The screens name these fields in their initialisers, and C++ wants the names in the order
    // declared here.
    NoticeFor noAnswer = {};
    NoticeFor httpStatus = {};
    NoticeFor notACode = {};
    NoticeFor unknownCode = {};

    // Makes the struct callable, so it can be assigned straight to Screen::notice.
    Notice operator()(const Seen& seen) const
    {
        switch (seen.outcome) {
        case Outcome::NoAnswer:
            return noAnswer(seen);
        case Outcome::HttpStatus:
            return httpStatus(seen);
        case Outcome::NotACode:
            return notACode(seen);
        case Outcome::UnknownCode:
            return unknownCode(seen);
        }
        return Notice::none();
    }
};

// A change screen's notice for no answer: when the request may have reached the server, the
// warning to check before trying again, else the screen's own.
NoticeFor changeNoAnswer(const NoticeFor& own)
{
    // Splits the four no-answer faults. A refused connection gives the screen's own notice; a
    // reset, a cut-off answer and a timeout give the warning. The expected text stops at the
    // opening bracket because the reason that follows it varies.
    return [own](const Seen& seen) {
        if (seen.unconfirmed)
            return Notice::snackbarStarting(u"No answer came, but the change may have reached the server: check the "
                                            u"list before trying again. ("_s,
                                            getColor(u"red"));
        return own(seen);
    };
}

// The usual notices of a checked-code change screen.
ByOutcome usualCodeNotice()
{
    // Covers no answer and a bad status. The two outcomes left out, a body that is no number and
    // the unknown 299, expect the dialog to close without a notice.
    return {.noAnswer = changeNoAnswer(Notice::toast(u"ERROR"_s, getColor(u"red"))),
            .httpStatus = [](const Seen& seen) {
                // The body is quoted whole, so a 404 shows this prefix followed by the complete
                // HTML page.
                return Notice::toast(u"AN ERROR OCCURRED "_s + seen.body, getColor(u"pink"));
            }};
}

// A list screen that fetches when it opens: no dialog, no notice; instead of spinning on, it says
// the server cannot be reached (no answer) or its answer could not be read, with Retry.
template <typename P> std::function<void(Cell&)> openListPage()
{
    // Used as a screen's send step, since opening the page is what sends its request. The checks
    // are left in kept, to run once the answers are in.
    return [](Cell& cell) {
        Session& s = *cell.session;
        // A QPointer turns null if the page is deleted meanwhile, so kept fails on a check and not
        // on a dangling pointer.
        QPointer<P> page = s.open(new P(s.context(), s.user));
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            // Waited for, because the page may change to its failure state a little after the
            // answer arrives.
            QTRY_COMPARE(page->area()->state(), TableArea::State::Failed);
            QVERIFY(!page->loading());
            // Either text passes for any fault; which of the two belongs to which outcome is not
            // checked here.
            const QString text = page->area()->failureText();
            QVERIFY2(text == u"The server cannot be reached"_s || text == u"The server's answer could not be read"_s,
                     qPrintable(text));
            QVERIFY(page->area()->template findChild<QPushButton*>(u"tableAreaRetry"_s)->isVisible());
        };
    };
}

// The login page is made the top page in place of the session's home page, then filled and sent
// with its button. Both typed fields must survive every fault, so that the user can simply press
// again.
Screen signIn()
{
    Screen screen{.name = u"sign-in"_s};
    screen.paths = {u"trevanda/login.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<LoginPage> page = new LoginPage(s.context());
        s.harness.app->pages().resetTo(page);
        QTest::keyClicks(child<QLineEdit>(page, u"loginEmailField"_s), u"o@shop.ke"_s);
        QTest::keyClicks(child<QLineEdit>(page, u"loginPasswordField"_s), u"s3cret"_s);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QCOMPARE(page->findChild<QLineEdit*>(u"loginEmailField"_s)->text(), u"o@shop.ke"_s);
            QCOMPARE(page->findChild<QLineEdit*>(u"loginPasswordField"_s)->text(), u"s3cret"_s);
        };
    };
    screen.send = [](Cell& cell) {
        QTest::mouseClick(child<QPushButton>(cell.session->harness.top(), u"signInButton"_s), Qt::LeftButton);
    };
    const Notice connection = Notice::toast(u"CONNECTION ERROR"_s, palette::green);
    // Silence and an unreadable body give the same toast. Among statuses, exactly 500 reads
    // "Server Error" and any other, here 404, "Connection Error " with its trailing space, which
    // is part of the compared text. The unknown 299 expects nothing.
    screen.notice = ByOutcome{
        .noAnswer = connection,
        .httpStatus =
            [](const Seen& seen) {
                return Notice::toast(seen.status == 500 ? u"Server Error"_s : u"Connection Error "_s, palette::red);
            },
        .notACode = connection};
    return screen;
}

// Several screens count on these two records and their order: deleteService() works on the second
// card, addAgent() ticks the second row and expects id 2, agentServices() ticks the first and
// expects id 1.
const QByteArray twoServices =
    R"({"services":[{"id":"1","name":"Service 1","date":"2024-05-01","shop":"7","hours":"1","minutes":"30",)"
    R"("amount":"1500","image":null,"isChecked":false,"commision":"10"},)"
    R"({"id":"2","name":"Service 2","date":"2024-05-01","shop":"7","hours":"1","minutes":"0",)"
    R"("amount":"800","image":null,"isChecked":false,"commision":"5"}]})";

Screen catalogue()
{
    Screen screen{.name = u"catalogue"_s};
    screen.paths = {u"trevanda/fetch_services.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        // A fresh home page hosts a fresh catalogue, which fetches at once.
        QPointer<HomePage> home = s.open(new HomePage(s.context(), s.user));
        // Takes the cell by reference and reads seen when the check runs, because what the page
        // should show depends on the fault.
        cell.kept = [&cell, &s, home] {
            QVERIFY(home);
            QCOMPARE(s.harness.top(), home.data());
            // Without an answer, and with no catalogue kept from before, the page says so and
            // offers to try again; otherwise the busy indicator stays.
            const bool away = cell.seen.outcome == Outcome::NoAnswer || cell.seen.status >= 500;
            QTRY_COMPARE(home->findChild<CataloguePage*>()->showing(),
                         away ? CataloguePage::Showing::Unreachable : CataloguePage::Showing::Busy);
        };
    };
    return screen;
}

Screen search()
{
    Screen screen{.name = u"search"_s};
    screen.paths = {u"trevanda/search_service.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<SearchService> page = new SearchService(s.context(), s.user);
        s.open(page.data());
        // Typing is what sends the search; there is no button to press.
        QTest::keyClicks(child<QLineEdit>(page, u"searchQueryField"_s), u"ha"_s);
        cell.kept = [page] {
            QVERIFY(page);
            QCOMPARE(page->query(), u"ha"_s);
            // After any fault the page goes on waiting, with the query kept and no suggestions
            // offered.
            QCOMPARE(page->showing(), SearchService::Showing::Waiting);
            QVERIFY(page->suggestions().isEmpty());
        };
    };
    return screen;
}

// Deletes the second of two services through its card's menu and the confirmation. The catalogue
// is answered properly, only the deletion goes wrong, and afterwards both services and the open
// dialog must still be there.
Screen deleteService()
{
    Screen screen{.name = u"delete"_s};
    screen.paths = {u"trevanda/delete_service.php"_s};
    screen.setup = {{u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(twoServices)}};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<HomePage> home = s.open(new HomePage(s.context(), s.user));
        QPointer<CataloguePage> view = home->findChild<CataloguePage*>();
        // The cards are built after the answer arrives, and send asks for the card at index 1, so
        // both have to exist first.
        QTRY_COMPARE(view->grid()->builtCount(), 2);
        cell.kept = [view] {
            QVERIFY(view);
            QTRY_COMPARE(view->shownServices().size(), 2);
            QCOMPARE(view->shownServices().at(1)->name, std::optional<QString>(u"Service 2"_s));
            // The dialog stays for another try.
            QVERIFY(view->window()->findChild<ConfirmDialog*>());
        };
    };
    screen.send = [](Cell& cell) {
        auto* view = cell.session->harness.top()->findChild<CataloguePage*>();
        auto* card = qobject_cast<CatalogueCard*>(view->grid()->widgetAt(1));
        QVERIFY(card);
        // The action is found by its object name, so the menu's order and wording may change
        // without breaking this.
        for (QAction* action : card->menuButton()->menu()->actions())
            if (action->objectName() == u"deleteServiceAction")
                action->trigger();
        auto* dialog = view->window()->findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        // The dialog moves in first. The click waits until that is over, for two seconds at most.
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->isEntering(); }, 2000));
        QTest::mouseClick(child<QPushButton>(dialog, u"confirmDialogOk"_s), Qt::LeftButton);
    };
    screen.notice = usualCodeNotice();
    return screen;
}

// The single store of the intake's chooser, and also the record that the store screens update and
// delete.
const QByteArray oneStore = R"({"shops":[{"id":"3","n":1,"name":"Westlands","date":"2024-01-01",)"
                            R"("location":"Nairobi","lat":"-1.2","lng":"36.8"}]})";

// What fillIntake() needs from the server before an order can be sent: one store to choose and one
// agent to find.
const QList<QPair<QString, FakeServer::Reply>> intakeAnswers = {
    {u"trevanda/fetch_shops.php"_s, FakeServer::Reply::json(oneStore)},
    {u"trevanda/search_employees.php"_s,
     FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                             R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})")},
};

// Opens the cart page with exactly one service in the cart, and leaves it on top.
CartPage* openCart(Session& s)
{
    // The payment code is kept outside the session, so one typed in an earlier cell would still be
    // there without this.
    mpesaCode::setCode(std::nullopt);
    s.harness.appState.clearCart();
    s.harness.appState.addToCart(haircutService(QStringLiteral("1500")));
    auto* cart = new CartPage(s.context(), s.user);
    s.open(cart);
    return cart;
}

// The cart with the client's details filled in, as the desk does before "Complete Order".
std::function<void(Cell&)> fillIntake(const QString& code)
{
    return [code](Cell& cell) {
        Session& s = *cell.session;
        QPointer<CartPage> cart = openCart(s);
        ClientIntake* form = cart->form();
        QTest::keyClicks(form->phoneInput()->lineEdit(), u"712345678"_s);
        // Opens the time picker over the page. The time is set on the picker directly and taken
        // with its OK button.
        form->selectTime();
        auto* picker = cart->window()->findChild<ClockTimePicker*>();
        picker->setTime(QTime(13, 7));
        child<QPushButton>(picker, u"timePickerOk"_s)->click();
        // The store lines appear once the stores have been answered, so this waits before the
        // chooser is opened and its one line pressed.
        QTRY_VERIFY(form->findChild<QPushButton*>(u"storeLine"_s));
        child<QPushButton>(form, u"storeChooserTitle"_s)->click();
        child<QPushButton>(form, u"storeLine"_s)->click();
        QTest::keyClicks(child<QLineEdit>(form, u"agentSearchField"_s), u"Ja"_s);
        // The typed letters start a search, and the match appears after its answer.
        QTRY_VERIFY(form->findChild<QWidget*>(u"agentMatch"_s));
        QTest::mouseClick(form->findChild<QWidget*>(u"agentMatch"_s), Qt::LeftButton, {}, QPoint(20, 20));
        if (!code.isEmpty()) {
            QTest::keyClicks(child<QLineEdit>(form, u"orderMpesaCodeField"_s), code);
            // A recorded order is done at the desk, whatever becomes of its code: the cart and
            // the form are gone, and the order was sent once.
            cell.kept = [&s, cart] {
                QVERIFY(cart);
                QCOMPARE(s.harness.top(), cart.data());
                QVERIFY(s.harness.appState.cart().isEmpty());
                QVERIFY(!cart->form());
                // A failed payment check must not send the order a second time.
                QCOMPARE(s.server.requestsTo(u"trevanda/complete_order.php"_s).size(), 1);
            };
            // Leaves here so that the checks below, written for an order that failed, do not
            // replace these.
            return;
        }
        // Which half applies depends on the fault, so the cell is captured by reference and its
        // seen is read when the check runs.
        cell.kept = [&cell, &s, cart, code] {
            // Without an answer, or from a failing server, the order waits in the outbox and the
            // desk is ready for the next client.
            if (cell.seen.outcome == Outcome::NoAnswer || cell.seen.status >= 500) {
                QVERIFY(s.harness.appState.cart().isEmpty());
                QTRY_COMPARE(s.harness.topName(), u"homePage"_s);
                // Exactly one order waits: it was neither lost nor stored twice.
                QCOMPARE(s.harness.appState.waitingOrders(), 1);
                return;
            }
            // The remaining faults, such as a 404 or an unreadable body, leave the order with the
            // desk: the cart still full and the client's phone, agent and code as entered.
            QVERIFY(cart);
            QCOMPARE(s.harness.top(), cart.data());
            QCOMPARE(s.harness.appState.cart().size(), 1);
            ClientIntake* form = cart->form();
            QCOMPARE(form->clientPhone(), u"+254712345678"_s);
            QCOMPARE(form->chosenAgentName(), u"Jane Wanjiru"_s);
            QCOMPARE(form->findChild<QLineEdit*>(u"orderMpesaCodeField"_s)->text(), code);
        };
    };
}

// The send step of both order() and verification(): one button sends the order, and the payment
// check follows from its answer.
void completeOrder(Cell& cell)
{
    auto* cart = qobject_cast<CartPage*>(cell.session->harness.top());
    QTest::mouseClick(child<QPushButton>(cart->form(), u"completeOrderButton"_s), Qt::LeftButton);
}

Screen order()
{
    Screen screen{.name = u"order"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"trevanda/complete_order.php"_s};
    screen.setup = intakeAnswers;
    screen.open = fillIntake(QString());
    screen.send = completeOrder;
    // Shown while the form is being filled. For an outcome without a notice this toast may still
    // be up, and the test then accepts it.
    screen.earlierToasts = {u"Pay After"_s};
    const Notice saved = Notice::toast(
        u"The server cannot be reached: the order is saved and will be sent when the server is back"_s, palette::blue);
    // A status of 500 or more is treated like silence: the order is saved and the toast says so. A
    // 404 shows "ERROR: 404 occurred". An unreadable body and the unknown 299 expect no new
    // notice, and the form stays.
    screen.notice = ByOutcome{.noAnswer = saved, .httpStatus = [saved](const Seen& seen) {
                                  return seen.status >= 500
                                             ? saved
                                             : Notice::toast(u"ERROR: %1 occurred"_s.arg(seen.status), palette::green);
                              }};
    return screen;
}

// The order is recorded without trouble, and then the check of its payment code goes wrong. The
// loading dialog must close, and a refusal dialog must name the code and the reason, whichever
// outcome it was.
Screen verification()
{
    Screen screen{.name = u"verification"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"pellarund/verify_payment.php"_s};
    screen.setup = intakeAnswers;
    // The success code for the order, without which the payment check would never be asked for.
    screen.setup.append({u"trevanda/complete_order.php"_s, FakeServer::Reply::text("201")});
    screen.open = fillIntake(u"QWE123RTY9"_s);
    screen.send = completeOrder;
    screen.earlierToasts = {u"Pay After"_s, u"Success"_s};
    // Refusing connections from the start would stop the order itself. The server therefore stops
    // listening once the order's request has come in.
    screen.refuseAfter = u"trevanda/complete_order.php"_s;
    const QString notVerified = u"The order is recorded, but the M-Pesa code QWE123RTY9 could not be verified: "_s;
    // All four outcomes are given here, each with its own reason, because a recorded order with an
    // unverified payment must not pass in silence.
    screen.notice = ByOutcome{
        .noAnswer = Notice::paymentRefusal(notVerified + u"the payment server did not answer."_s),
        .httpStatus =
            [notVerified](const Seen& seen) {
                return Notice::paymentRefusal(notVerified +
                                              u"the payment server failed (HTTP status %1)."_s.arg(seen.status));
            },
        .notACode = Notice::paymentRefusal(notVerified + u"the payment server's answer was not understood."_s),
        .unknownCode =
            Notice::paymentRefusal(notVerified + u"the payment server answered 299, which this desk does not know."_s)};
    return screen;
}

// The cart form's stores, fetched when it opens: none to choose, and no notice.
Screen intakeStores()
{
    Screen screen{.name = u"intake stores"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"trevanda/fetch_shops.php"_s};
    screen.loadingDialog = false;
    // Opening the cart is what asks for the stores, so it belongs in send and not in open. The
    // phone typed meanwhile has to survive the failed answer.
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<CartPage> cart = openCart(s);
        QTest::keyClicks(cart->form()->phoneInput()->lineEdit(), u"712345678"_s);
        cell.kept = [&s, cart] {
            QVERIFY(cart);
            QCOMPARE(s.harness.top(), cart.data());
            QVERIFY(!cart->form()->findChild<QPushButton*>(u"storeLine"_s));
            QCOMPARE(cart->form()->clientPhone(), std::optional<QString>(u"+254712345678"_s));
        };
    };
    return screen;
}

// The cart form's agent search as the name is typed: no matches, and no notice.
Screen agentSearch()
{
    Screen screen{.name = u"agent search"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"trevanda/search_employees.php"_s};
    screen.loadingDialog = false;
    screen.setup = {{u"trevanda/fetch_shops.php"_s, FakeServer::Reply::json(oneStore)}};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<CartPage> cart = openCart(s);
        // Waits until the form's stores are in, so that the agent search is the one request that
        // meets the fault.
        QTRY_VERIFY(cart->form()->findChild<QPushButton*>(u"storeLine"_s));
        cell.kept = [&s, cart] {
            QVERIFY(cart);
            QCOMPARE(s.harness.top(), cart.data());
            ClientIntake* form = cart->form();
            QCOMPARE(form->findChild<QLineEdit*>(u"agentSearchField"_s)->text(), u"Ja"_s);
            QVERIFY(form->agentMatches().isEmpty());
            QVERIFY(!form->findChild<QWidget*>(u"agentMatch"_s));
        };
    };
    screen.send = [](Cell& cell) {
        auto* cart = qobject_cast<CartPage*>(cell.session->harness.top());
        QTest::keyClicks(child<QLineEdit>(cart->form(), u"agentSearchField"_s), u"Ja"_s);
    };
    return screen;
}

// Opens the payment sheet over a fresh cart by its receipt button, and leaves checks that the
// sheet stays open and the typed code is kept. Gives null when no sheet opened or it holds
// something else, so callers verify the result.
PaymentSheet* openPaymentSheet(Cell& cell)
{
    Session& s = *cell.session;
    QPointer<CartPage> cart = openCart(s);
    QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
    BottomSheet* sheet = BottomSheet::openOver(cart);
    auto* pay = sheet ? qobject_cast<PaymentSheet*>(sheet->content()) : nullptr;
    cell.kept = [cart] {
        QVERIFY(cart);
        QVERIFY(BottomSheet::openOver(cart));
        // Both callers type this code after the checks are set up, and it must still be the
        // current one after the fault.
        QCOMPARE(mpesaCode::code(), std::optional<QString>(u"ABC123XYZ9"_s));
    };
    return pay;
}

Screen codeCheck()
{
    Screen screen{.name = u"code check"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"pellarund/swallet_codes.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        PaymentSheet* pay = openPaymentSheet(cell);
        QVERIFY(pay);
        // Typing the ten characters is enough to start the check; no button is pressed.
        QTest::keyClicks(pay->codeField()->lineEdit(), u"ABC123XYZ9"_s);
    };
    screen.notice = ByOutcome{.httpStatus = Notice::toast(u"Server Error"_s, 0xFFD32F2F)};
    return screen;
}

// Confirms a payment in two requests: the code is checked first, which works here, and the
// confirmation after it meets the fault. The sheet must stay open with the code kept.
Screen confirmation()
{
    Screen screen{.name = u"confirmation"_s, .role = u"FrontOffice"_s};
    screen.paths = {u"pellarund/stopit.php"_s};
    // "Confirm Payment" checks the amount first and confirms only a code that covers it.
    screen.setup = {{u"pellarund/swallet_codes.php"_s, FakeServer::Reply::text("201")}};
    // The server stops listening once it has received the check, so the check still works and the
    // confirmation is refused.
    screen.refuseAfter = u"pellarund/swallet_codes.php"_s;
    screen.earlierToasts = {u"Code Valid"_s};
    screen.open = [](Cell& cell) {
        PaymentSheet* pay = openPaymentSheet(cell);
        QVERIFY(pay);
        QTest::keyClicks(pay->codeField()->lineEdit(), u"ABC123XYZ9"_s);
        // The check started by typing has to be in before the test arms refuseAfter. Otherwise
        // that check, and not the one sent by the button, would shut the server.
        QVERIFY(cell.session->server.waitForRequest(u"pellarund/swallet_codes.php"_s));
    };
    screen.send = [](Cell& cell) {
        auto* sheet = BottomSheet::openOver(cell.session->harness.top());
        QVERIFY(sheet);
        child<QPushButton>(sheet->content(), u"confirmPaymentButton"_s)->click();
    };
    screen.notice = ByOutcome{.noAnswer = Notice::toast(u"Something is not right"_s, palette::pink),
                              .httpStatus = Notice::toast(u"ERROR"_s, palette::red)};
    return screen;
}

// The first path sends the request to the client's phone, and the second tells whether requests
// are offered and how one stands.
const QString requestPaymentPath = u"pellarund/request_payment.php"_s;
const QString requestStatusPath = u"pellarund/payment_request_status.php"_s;

// The sheet opened over a cart whose intake has the client's phone, the request panel offered and
// the phone put in it from the intake. Whatever the answer, the sheet stays open and usable: the
// phone kept, the code field there to type into.
PaymentRequestPanel* openRequestPanel(Cell& cell)
{
    Session& s = *cell.session;
    QPointer<CartPage> cart = openCart(s);
    QTest::keyClicks(cart->form()->phoneInput()->lineEdit(), u"712345678"_s);
    QTest::mouseClick(cart->receiptButton(), Qt::LeftButton);
    BottomSheet* sheet = BottomSheet::openOver(cart);
    auto* pay = sheet ? qobject_cast<PaymentSheet*>(sheet->content()) : nullptr;
    if (!pay)
        return nullptr;
    QPointer<PaymentRequestPanel> panel = pay->requestPanel();
    // The panel shows after the status answer arrives, so this waits up to five seconds. The
    // QPointer is tested too, in case the panel goes away during the wait.
    if (!QTest::qWaitFor([&] { return panel && panel->isVisible(); }, 5000))
        return nullptr;
    cell.kept = [cart, panel] {
        QVERIFY(cart);
        QVERIFY(panel);
        BottomSheet* open = BottomSheet::openOver(cart);
        QVERIFY(open);
        // The nine digits typed into the intake, 712345678, appear here in the national form with
        // a leading 0.
        QCOMPARE(panel->phoneText(), u"0712345678"_s);
        auto* code = qobject_cast<PaymentSheet*>(open->content())->codeField()->lineEdit();
        QVERIFY(code->isEnabled());
        QVERIFY(!code->isReadOnly());
    };
    return panel;
}

// The status question is answered with an offer and no open request, so the panel lets one be
// sent, and the sending then goes wrong. The panel itself has to tell the reason and offer both
// ways on: sending again or typing the code.
Screen paymentRequest()
{
    Screen screen{.name = u"payment request"_s, .role = u"FrontOffice"_s};
    screen.paths = {requestPaymentPath};
    screen.loadingDialog = false;
    screen.setup = {{requestStatusPath, FakeServer::Reply::json(R"({"offered":true,"state":"none"})")}};
    screen.open = [](Cell& cell) { QVERIFY(openRequestPanel(cell)); };
    screen.send = [](Cell& cell) {
        auto* panel = cell.session->window()->findChild<PaymentRequestPanel*>();
        QVERIFY(panel);
        // Enter in the phone field sends.
        QTest::keyClick(panel->findChild<QLineEdit*>(u"requestPhoneField"_s), Qt::Key_Return);
        // Both buttons belong to the state after a failure, so this waits until the panel has got
        // there.
        QTRY_VERIFY(panel->findChild<QPushButton*>(u"sendAgainButton"_s)->isVisible());
        QVERIFY(panel->findChild<QPushButton*>(u"typeCodeInsteadButton"_s)->isVisible());
    };
    const QString again = u" Send again in a moment (the client is never asked twice for one order), or type the code "
                          u"instead."_s;
    // An unreadable body and the unknown 299 get the same words, since neither tells whether the
    // request went out.
    screen.notice = ByOutcome{
        .noAnswer = Notice::requestPanel(u"The server did not answer, so the request may not have gone."_s + again),
        .httpStatus =
            [again](const Seen& seen) {
                return Notice::requestPanel(u"The server could not take the request (error %1)."_s.arg(seen.status) +
                                            again);
            },
        .notACode =
            Notice::requestPanel(u"The server's answer could not be read, so the request may not have gone."_s + again),
        .unknownCode = Notice::requestPanel(
            u"The server's answer could not be read, so the request may not have gone."_s + again)};
    return screen;
}

// A request sent and waiting, whose status questions then go wrong: the wait goes on, and says
// that the server is quiet.
Screen paymentRequestWait()
{
    Screen screen{.name = u"payment request wait"_s, .role = u"FrontOffice"_s};
    screen.paths = {requestStatusPath};
    screen.loadingDialog = false;
    // The request itself has to succeed, so connections are refused from the moment it has been
    // received.
    screen.refuseAfter = requestPaymentPath;
    // The panel shows this amount with a thousands separator, 1500 as "KES 1,500", which send
    // waits for.
    screen.setup = {{requestPaymentPath, FakeServer::Reply::json(R"({"offered":true,"request":"r1",)"
                                                                 R"("state":"waiting","amount":1500,)"
                                                                 R"("phone":"254712345678"})")}};
    screen.open = [](Cell& cell) {
        // The sheet's first question finds no request yet; the later ones meet the fault.
        cell.session->server.scriptOnce(requestStatusPath,
                                        FakeServer::Reply::json(R"({"offered":true,"state":"none"})"));
        QVERIFY(openRequestPanel(cell));
    };
    screen.send = [](Cell& cell) {
        auto* panel = cell.session->window()->findChild<PaymentRequestPanel*>();
        QVERIFY(panel);
        QTest::keyClick(panel->findChild<QLineEdit*>(u"requestPhoneField"_s), Qt::Key_Return);
        // The waiting state has to be reached first. From then on the panel asks for the status by
        // itself, and those questions meet the fault.
        QTRY_VERIFY(panel->statusText().startsWith(u"Check your phone: enter your M-Pesa PIN to pay KES 1,500"_s));
    };
    // Compared by its ending, because the text before it includes the time waited and so changes.
    const Notice quiet = Notice::requestPanelEnding(
        u"\nThe server is not answering just now. The request stays open on it, and this sheet asks again."_s);
    screen.notice = ByOutcome{.noAnswer = quiet, .httpStatus = quiet, .notACode = quiet, .unknownCode = quiet};
    return screen;
}

// Changes a password with a matching confirmation. After a fault the page stays on top with both
// new entries kept, so the user need not type them again.
Screen passwordChange()
{
    Screen screen{.name = u"password change"_s};
    screen.paths = {u"trevanda/update_pass.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<ChangePassword> page = s.open(new ChangePassword(s.context(), s.user));
        QTest::keyClicks(child<QLineEdit>(page, u"currentPasswordField"_s), u"old pass"_s);
        QTest::keyClicks(child<QLineEdit>(page, u"newPasswordField"_s), u"n3w pass"_s);
        QTest::keyClicks(child<QLineEdit>(page, u"confirmPasswordField"_s), u"n3w pass"_s);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QCOMPARE(page->findChild<QLineEdit*>(u"newPasswordField"_s)->text(), u"n3w pass"_s);
            QCOMPARE(page->findChild<QLineEdit*>(u"confirmPasswordField"_s)->text(), u"n3w pass"_s);
        };
    };
    screen.send = [](Cell& cell) {
        QTest::mouseClick(child<QPushButton>(cell.session->harness.top(), u"updatePasswordButton"_s), Qt::LeftButton);
    };
    screen.notice = usualCodeNotice();
    return screen;
}

Screen ordersReport()
{
    Screen screen{.name = u"orders report"_s};
    screen.paths = {u"trevanda/android/fetch_orders_desktop.php"_s};
    screen.loadingDialog = false;
    screen.send = openListPage<OrdersPage>();
    return screen;
}

// A single order in mode "Redo" with approve 0, which is the row whose approve button
// redoApproval() presses.
const QByteArray redoOrder =
    R"({"orders":[{"id":"4","phone":"0712000000","order":"ORD-4","agent":"Wanjiru","date":"2024-03-18 10:00",)"
    R"("status":"Done","time":90,"amount":"1500","store":"Westlands","approve":0,"mode":"Redo","jobs":[)"
    R"({"id":"3","items":1,"name":"[Haircut]","price":500,"date":"2024-03-18","time":30,"commission":50,)"
    R"("client":1}]}]})";

// Declared ahead because redoApproval() uses these two before their definitions, which stand with
// the other helpers below.
template <typename P>
std::function<void(Cell&)> openConfirmation(const QString& dialogName, const std::function<void(P*)>& press);
std::function<void(Cell&)> confirm(const QString& dialogName);

Screen redoApproval()
{
    // Opens the confirmation from the order's row and then presses its OK. The orders list is
    // answered properly; the approval alone goes wrong.
    Screen screen{.name = u"redo approval"_s, .role = u"Admin"_s};
    screen.paths = {u"trevanda/update_redo.php"_s};
    screen.setup = {{u"trevanda/android/fetch_orders_desktop.php"_s, FakeServer::Reply::json(redoOrder)}};
    screen.open = openConfirmation<OrdersPage>(u"approveRedoDialog"_s, [](OrdersPage* page) {
        PagedTable* table = page->table();
        // The source's columns are one further right in the view, hence the added 1. The button
        // sits inside a holder widget in that cell.
        QWidget* holder = table->view()->indexWidget(table->model()->index(0, OrderRows::ApproveRedo + 1));
        QVERIFY(holder);
        child<QPushButton>(holder, u"approveRedoButton"_s)->click();
    });
    screen.send = confirm(u"approveRedoDialog"_s);
    screen.notice = usualCodeNotice();
    return screen;
}

// A list page that fetches when it opens.
template <typename P> Screen listScreen(const QString& name, const QString& path)
{
    Screen screen{.name = name};
    screen.paths = {path};
    screen.loadingDialog = false;
    screen.send = openListPage<P>();
    return screen;
}

// The close of a store's day, once the stores are in.
Screen dayClose()
{
    // The same checks as for the other list pages, with the stores answered, because the page asks
    // for a store's day.
    Screen screen = listScreen<DayClosePage>(u"day close"_s, u"trevanda/android/day_close.php"_s);
    screen.setup = {{u"trevanda/fetch_shops.php"_s,
                     FakeServer::Reply::json(R"({"shops":[{"id":"3","name":"Main","location":"Kilimani"}]})")}};
    return screen;
}

// Opens the page with its three requests all failing alike. The test waits for each of them, so
// the page must send every one even when another has failed.
Screen salesSummary()
{
    Screen screen{.name = u"sales summary"_s};
    // Today's analysis (summary.php) is asked for only when the server cannot sum a range.
    screen.paths = {u"pellarund/fetch_verified.php"_s, u"trevanda/android/fetch_sales.php"_s,
                    u"trevanda/android/sales_range.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<SalesSummaryPage> page = s.open(new SalesSummaryPage(s.context(), s.user));
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            // The page is expected to keep its loading state, with no payments and no analysis
            // shown.
            QVERIFY(page->loading());
            QVERIFY(page->payments().isEmpty());
            QVERIFY(page->analysis().isEmpty());
        };
    };
    return screen;
}

// Two requests go wrong here, one for the day's figures and one for the takings by day. The
// fallbacks for the takings are scripted to fail as well, so that the chart has nothing left to
// draw.
Screen salesOverview()
{
    Screen screen{.name = u"sales overview"_s};
    screen.paths = {u"android/sales_overview.php"_s, u"trevanda/android/daily_takings.php"_s};
    // An answer by day that does not read sends the desk to the whole history, as for a server
    // without takings by day; here that fails too.
    screen.setup = {
        {u"trevanda/android/fetch_orders_desktop.php"_s, FakeServer::Reply::failing(FakeServer::Fault::Reset)},
        {u"pellarund/order_figures.php"_s, FakeServer::Reply::failing(FakeServer::Fault::Reset)},
        {u"pellarund/fetch_verified.php"_s, FakeServer::Reply::failing(FakeServer::Fault::Reset)}};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<SalesOverviewPage> page = s.open(new SalesOverviewPage(s.context(), s.user));
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QVERIFY(page->cards().isEmpty());
            // Every failure, and a number, shows the day as one without sales.
            QTRY_COMPARE(page->shown(), SalesOverviewPage::Shown::EmptySales);
            // Waited for, because the fallback requests have to fail before the chart gives up.
            QTRY_COMPARE(page->takingsChart()->progressText(), u"The takings could not be loaded."_s);
            QCOMPARE(page->takingsChart()->state(), BarChart::State::Progress);
        };
    };
    return screen;
}

// Text typed into line edits, by the edit's object name.
using Typed = QList<QPair<QString, QString>>;

// Keys are added to whatever a field holds, so compareTyped() can match only where the field was
// empty before.
void type(QWidget* root, const Typed& typed)
{
    for (const auto& [name, text] : typed)
        QTest::keyClicks(child<QLineEdit>(root, name), text);
}

// A failed comparison returns from this function and not from its caller. It is still recorded
// against the running test.
void compareTyped(QWidget* root, const Typed& typed)
{
    for (const auto& [name, text] : typed)
        QCOMPARE(child<QLineEdit>(root, name)->text(), text);
}

// Answers the form's file dialog with a small photo and waits until its picker holds it.
QString choosePhoto(Cell& cell, QWidget* form)
{
    // Inside the cell's temporary directory, so the file exists for as long as the form may read
    // it.
    const QString path = cell.photos.filePath(u"cut.png"_s);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path))
        qWarning() << "cannot write" << path;
    // Replaces the real file dialog, which would wait for a person. It has to be in place, with
    // its answer queued, before the button is clicked.
    cell.session->context().fileChooser = &cell.chooser;
    cell.chooser.answers.append(path);
    auto* picker = form->findChild<ImagePicker*>();
    QTest::mouseClick(child<QToolButton>(form, u"pickImageButton"_s), Qt::LeftButton);
    // The picker may take the photo a little later, so this waits up to three seconds. Running out
    // gives a warning only; the comparison in the screen's kept step then fails.
    if (!QTest::qWaitFor([picker, path] { return picker->imageFile() == path; }, 3000))
        qWarning() << "the photo was not taken";
    return path;
}

// A list page of one row whose change is confirmed first: `press` opens the confirmation from the
// row. After any failure the row and the confirmation stay for another try.
template <typename P>
std::function<void(Cell&)> openConfirmation(const QString& dialogName, const std::function<void(P*)>& press)
{
    // Returns an open step for the pages whose rows have a button that asks first: wait for the
    // row, press its button, wait for the dialog, and leave the checks. The page type has to offer
    // table().
    return [dialogName, press](Cell& cell) {
        Session& s = *cell.session;
        QPointer<P> page = s.open(new P(s.context(), s.user));
        QTRY_COMPARE(page->table()->model()->rowCount(), 1);
        press(page);
        // A failed check inside press leaves press alone, so the failure has to be asked for
        // before going on.
        if (QTest::currentTestFailed())
            return;
        QPointer<ConfirmDialog> dialog = s.window()->findChild<ConfirmDialog*>(dialogName);
        QVERIFY(dialog);
        // A dialog still moving in is not yet ready to be clicked.
        QTRY_VERIFY(!dialog->isEntering());
        cell.kept = [&s, page, dialog] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QCOMPARE(page->table()->model()->rowCount(), 1);
            QVERIFY(dialog && dialog->isVisible());
        };
    };
}

// Presses the open confirmation's OK.
std::function<void(Cell&)> confirm(const QString& dialogName)
{
    // Looks the dialog up again by name when the step runs, so the same name has to be given here
    // and to openConfirmation().
    return [dialogName](Cell& cell) {
        auto* dialog = cell.session->window()->findChild<ConfirmDialog*>(dialogName);
        QVERIFY(dialog);
        QTest::mouseClick(child<QPushButton>(dialog, u"confirmDialogOk"_s), Qt::LeftButton);
    };
}

// Presses the push button of that name on the page on top.
std::function<void(Cell&)> pressOnTop(const QString& button)
{
    // The page is looked up when the step runs, not when the screen is built, as no page exists at
    // that time.
    return [button](Cell& cell) {
        QTest::mouseClick(child<QPushButton>(cell.session->harness.top(), button), Qt::LeftButton);
    };
}

// The service editor's notices: no answer and a body that is no number name the reason.
ByOutcome serviceNotice()
{
    // The usual split for no answer, with the reason in the screen's own snackbar. The unknown 299
    // is left out and expects nothing.
    return {.noAnswer = changeNoAnswer(Notice::snackbarStarting(u"ERROR: "_s, getColor(u"blue"))),
            .httpStatus =
                [](const Seen& seen) {
                    // Only 500 has the first wording; 404 gets the second.
                    return Notice::snackbar(seen.status == 500 ? u"AN ERROR OCCURRED"_s : u"ERROR OCCURRED!"_s,
                                            getColor(u"red"));
                },
            .notACode = Notice::snackbar(u"ERROR: The answer is not a number"_s, getColor(u"blue"))};
}

const Typed serviceTyped = {
    {u"serviceNameField"_s, u"Cut & Style"_s}, {u"amountField"_s, u"1500"_s}, {u"commissionField"_s, u"12.5"_s}};

// Fills the whole form, photo included, so that the checks afterwards cover each kind of input:
// typed fields and a chosen file.
Screen addService()
{
    Screen screen{.name = u"add service"_s};
    screen.paths = {u"trevanda/create_services.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<ServiceFormPage> page = s.open(new ServiceFormPage(s.context(), s.user));
        type(page, serviceTyped);
        page->duration()->minutes()->setCurrentIndex(30);
        // Setting the index from code does not emit activated(), which Qt sends for a user's
        // choice, so it is sent by hand.
        Q_EMIT page->duration()->minutes()->activated(30);
        const QString photo = choosePhoto(cell, page);
        cell.kept = [&s, page, photo] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            compareTyped(page, serviceTyped);
            QCOMPARE(page->imagePicker()->imageFile(), std::optional<QString>(photo));
        };
    };
    screen.send = pressOnTop(u"addServiceButton"_s);
    screen.notice = serviceNotice();
    return screen;
}

// The same form opened with an existing service, which gives it the update button in place of the
// add button. The typed values must be the whole text of their fields afterwards.
Screen editService()
{
    Screen screen{.name = u"edit service"_s};
    screen.paths = {u"trevanda/update_services.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<ServiceFormPage> page =
            s.open(new ServiceFormPage(s.context(), s.user, haircutService(QStringLiteral("1500"))));
        type(page, serviceTyped);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            compareTyped(page, serviceTyped);
        };
    };
    screen.send = pressOnTop(u"updateServiceButton"_s);
    screen.notice = serviceNotice();
    return screen;
}

// Replaces a service's photo from a sheet over the photo page. After a fault the sheet must still
// be open, with the chosen file in its picker.
Screen servicePhoto()
{
    Screen screen{.name = u"service photo"_s};
    screen.paths = {u"trevanda/update.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<ViewPhoto> page = s.open(new ViewPhoto(s.context(), s.user, QString(), u"Haircut"_s, u"1"_s));
        QPointer<BottomSheet> sheet = page->openPhotoEditor();
        // Given the sheet's content, not the page, because the picker and its button are inside
        // the sheet.
        const QString photo = choosePhoto(cell, sheet->content());
        cell.kept = [&s, page, sheet, photo] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QVERIFY(sheet);
            QCOMPARE(BottomSheet::openOver(page), sheet.data());
            QCOMPARE(sheet->content()->findChild<ImagePicker*>()->imageFile(), std::optional<QString>(photo));
        };
    };
    screen.send = [](Cell& cell) {
        BottomSheet* sheet = BottomSheet::openOver(cell.session->harness.top());
        QVERIFY(sheet);
        QTest::mouseClick(child<QPushButton>(sheet->content(), u"updatePhotoButton"_s), Qt::LeftButton);
    };
    screen.notice = serviceNotice();
    return screen;
}

// The agent has no jobs, so the one service ticked in agentServices() is the whole choice
// afterwards.
const QByteArray oneAgent = R"({"employees":[{"id":"3","n":1,"name":"Agent 3","email":"agent3@example.com",)"
                            R"("phone":"+254700000003","date":"2024-06-01","shop":"7","archived":false,"jobs":[]}]})";

// Shared by the agent and the staff form, whose contact fields have the same object names.
const Typed contactTyped = {{u"contactNameField"_s, u"Wanjiru Kamau"_s},
                            {u"contactEmailField"_s, u"wanjiru@example.com"_s},
                            {u"contactPhoneField"_s, u"712345678"_s}};

// The agent form with its contact typed and the second service ticked.
Screen addAgent()
{
    Screen screen{.name = u"add agent"_s};
    screen.paths = {u"trevanda/add_employee.php"_s};
    screen.setup = {{u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(twoServices)}};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        // The form sends the place of the session's user.
        s.user.location = u"Kilimani"_s;
        UserState(*s.harness.preferences).saveUser(s.user);
        QPointer<AddAgentPage> page = s.open(new AddAgentPage(s.context(), s.user));
        // The services come from the server, and a row can be ticked only once they are there.
        QTRY_COMPARE(page->serviceChoice()->services().size(), 2);
        type(page, contactTyped);
        ServiceChoice* choice = page->serviceChoice();
        // Clicked only while the list is closed, so that a list already open is left as it is.
        if (!choice->isExpanded())
            QTest::mouseClick(choice->header(), Qt::LeftButton);
        choice->row(1)->click();
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            compareTyped(page, contactTyped);
            QVERIFY(page->contact()->complete());
            // The row at index 1 is the service with id 2, the second record of twoServices.
            QCOMPARE(page->serviceChoice()->chosenIds(), QList<qint64>{2});
        };
    };
    screen.send = pressOnTop(u"addAgentButton"_s);
    // The body decides, whatever the status: any body that is no number is an error.
    const Notice error = Notice::snackbar(u"ERROR"_s, getColor(u"red"));
    // A bad status and a body that is no number give the same error. The unknown 299 does read as
    // a number and expects nothing.
    screen.notice = ByOutcome{.noAnswer = changeNoAnswer(error), .httpStatus = error, .notACode = error};
    return screen;
}

// The agent form's services, fetched when it opens: none to choose, and no notice.
Screen agentFormServices()
{
    Screen screen{.name = u"agent form services"_s};
    screen.paths = {u"trevanda/fetch_services.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<AddAgentPage> page = s.open(new AddAgentPage(s.context(), s.user));
        // Typed without waiting for the services, which fail here. The contact must be unaffected
        // by that.
        type(page, contactTyped);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QVERIFY(page->serviceChoice()->services().isEmpty());
            compareTyped(page, contactTyped);
        };
    };
    return screen;
}

// Reads the record with the application's own reader, from the same JSON that the agents list is
// answered with. Null when that text does not read or has no agent.
std::shared_ptr<const Agent> agentRecord()
{
    const auto agents = readRecordList<Agent>(oneAgent, u"employees");
    return agents && !agents->isEmpty() ? agents->first() : nullptr;
}

// Ticks one service for an agent who has none and sends the change. After a fault the tick must
// still be there, both in the chosen ids and on the row.
Screen agentServices()
{
    Screen screen{.name = u"agent services"_s};
    screen.paths = {u"trevanda/update_user_service.php"_s};
    screen.setup = {{u"trevanda/fetch_services.php"_s, FakeServer::Reply::json(twoServices)}};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<EditAgentServices> page = s.open(new EditAgentServices(s.context(), agentRecord(), s.user, false));
        // The page shows its content after the services have arrived; before that there is no row
        // to tick.
        QTRY_COMPARE(page->area()->state(), TableArea::State::Content);
        ServiceChoice* choice = page->serviceChoice();
        if (!choice->isExpanded())
            QTest::mouseClick(choice->header(), Qt::LeftButton);
        choice->row(0)->click();
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QCOMPARE(page->serviceChoice()->chosenIds(), QList<qint64>{1});
            QVERIFY(page->serviceChoice()->row(0)->isChecked());
        };
    };
    screen.send = pressOnTop(u"updateServicesButton"_s);
    // Only no answer at all is reported; any other body than the codes shows nothing.
    screen.notice = ByOutcome{.noAnswer = changeNoAnswer(Notice::snackbar(u"ERROR"_s, getColor(u"red")))};
    return screen;
}

// The agent services page's services, fetched when it opens: its busy indicator stays.
Screen agentServicesLoad()
{
    Screen screen{.name = u"agent services load"_s};
    screen.paths = {u"trevanda/fetch_services.php"_s};
    screen.loadingDialog = false;
    screen.send = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<EditAgentServices> page = s.open(new EditAgentServices(s.context(), agentRecord(), s.user, true));
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            // Unlike the list pages, this one is expected to stay busy after a failure.
            QCOMPARE(page->area()->state(), TableArea::State::Busy);
            QVERIFY(page->loading());
        };
    };
    return screen;
}

// Archives the single agent through the row's button and the confirmation. The list is answered
// properly, so the change alone meets the fault.
Screen agentArchive()
{
    Screen screen{.name = u"agent archive"_s};
    screen.paths = {u"trevanda/update_archive.php"_s};
    screen.setup = {{u"trevanda/fetch_employees.php"_s, FakeServer::Reply::json(oneAgent)}};
    screen.open = openConfirmation<AgentsPage>(u"archiveAgentDialog"_s, [](AgentsPage* page) {
        QWidget* holder = tableCellWidget(page->table(), 0, AgentRows::ArchiveAction);
        QVERIFY(holder);
        QTest::mouseClick(child<QPushButton>(holder, u"archiveAgentButton"_s), Qt::LeftButton);
    });
    screen.send = confirm(u"archiveAgentDialog"_s);
    screen.notice = usualCodeNotice();
    return screen;
}

// Sends the contact fields and expects them complete and unchanged after every fault, with the
// page still on top.
Screen addStaff()
{
    Screen screen{.name = u"add staff"_s};
    screen.paths = {u"trevanda/add_staff.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<AddStaff> page = s.open(new AddStaff(s.context(), s.user));
        type(page, contactTyped);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            compareTyped(page, contactTyped);
            QVERIFY(page->contact()->complete());
        };
    };
    screen.send = pressOnTop(u"addUserButton"_s);
    // Every answer but the codes it knows, and no answer at all, is the same error.
    const Notice error = Notice::toast(u"AN ERROR OCCURRED"_s, palette::white);
    // All four outcomes are named, so here even the unknown 299 shows the error. With no answer,
    // the warning to check the list still comes first where the request may have arrived.
    screen.notice =
        ByOutcome{.noAnswer = changeNoAnswer(error), .httpStatus = error, .notACode = error, .unknownCode = error};
    return screen;
}

// One staff member who is not archived, so the row has the archive button that staffArchive()
// presses.
const QByteArray oneStaff = R"({"users":[{"id":"1","n":1,"name":"Staff 1","email":"staff1@example.com",)"
                            R"("phone":"+254711000001","date":"2024-06-01","type":"FrontOffice","isArchived":false}]})";

// The staff list with the archive confirmation open.
Screen staffArchive()
{
    Screen screen{.name = u"staff archive"_s};
    screen.paths = {u"trevanda/update_user.php"_s};
    screen.setup = {{u"trevanda/fetch_staffs.php"_s, FakeServer::Reply::json(oneStaff)}};
    screen.open = openConfirmation<StaffPage>(u"archiveStaffDialog"_s, [](StaffPage* page) {
        QWidget* holder = tableCellWidget(page->table(), 0, StaffRows::ArchiveAction);
        QVERIFY(holder);
        QTest::mouseClick(child<QPushButton>(holder, u"archiveUserButton"_s), Qt::LeftButton);
    });
    screen.send = confirm(u"archiveStaffDialog"_s);
    screen.notice = usualCodeNotice();
    return screen;
}

// The store forms' and the store deletion's notices.
ByOutcome storeNotice()
{
    // The two reports differ in kind: no answer gives a snackbar, a bad status a toast that quotes
    // the body. The other outcomes expect nothing.
    return {.noAnswer = changeNoAnswer(Notice::snackbarStarting(u"Some error occurred: "_s, getColor(u"red"))),
            .httpStatus = [](const Seen& seen) {
                return Notice::toast(u"AN ERROR OCCURRED: "_s + seen.body, getColor(u"red"));
            }};
}

// The suggestion that the place lookup answers with. Once it is picked, the field shows its first
// part, "Kilimani".
const PlaceText kilimani = {"Kilimani", "Nairobi", "p1"};

// Types a name and picks a place, so the form has coordinates before it is sent. Afterwards the
// name, the place text and both coordinates must be unchanged.
Screen addStore()
{
    Screen screen{.name = u"add store"_s};
    screen.paths = {u"trevanda/add_shop.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<AddStorePage> page = s.open(new AddStorePage(s.context(), s.user));
        StoreForm* form = page->form();
        QTest::keyClicks(form->nameField()->lineEdit(), u"Amani CBD"_s);
        pickPlace(s.server, form->locationField(), u"Kili"_s, kilimani, "-1.2906", "36.7829");
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            StoreForm* form = page->form();
            QCOMPARE(form->nameField()->lineEdit()->text(), u"Amani CBD"_s);
            QCOMPARE(form->locationField()->field()->lineEdit()->text(), u"Kilimani"_s);
            QCOMPARE(form->locationField()->latitude(), -1.2906);
            QCOMPARE(form->locationField()->longitude(), 36.7829);
        };
    };
    screen.send = [](Cell& cell) {
        auto* page = qobject_cast<AddStorePage*>(cell.session->harness.top());
        QTest::mouseClick(page->form()->button(), Qt::LeftButton);
    };
    screen.notice = storeNotice();
    return screen;
}

// Reads the store with the application's own reader from the JSON the stores list uses. Null when
// that text does not read or is empty.
std::shared_ptr<const Store> storeRecord()
{
    const auto stores = readRecordList<Store>(oneStore, u"shops");
    return stores && !stores->isEmpty() ? stores->first() : nullptr;
}

// Opens the editor on an existing store and types a new name. The checks compare both the visible
// text and the value the form would send.
Screen updateStore()
{
    Screen screen{.name = u"update store"_s};
    screen.paths = {u"trevanda/update_shop.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<EditStore> page = s.open(new EditStore(s.context(), s.user, storeRecord()));
        QTest::keyClicks(page->updateStore()->form()->nameField()->lineEdit(), u"Amani Sarit"_s);
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            QCOMPARE(page->updateStore()->form()->nameField()->lineEdit()->text(), u"Amani Sarit"_s);
            QCOMPARE(page->updateStore()->form()->storeName(), std::optional<QString>(u"Amani Sarit"_s));
        };
    };
    screen.send = [](Cell& cell) {
        auto* page = qobject_cast<EditStore*>(cell.session->harness.top());
        QTest::mouseClick(page->updateStore()->form()->button(), Qt::LeftButton);
    };
    screen.notice = storeNotice();
    return screen;
}

// The stores list with the deletion's confirmation open.
Screen deleteStore()
{
    Screen screen{.name = u"delete store"_s};
    screen.paths = {u"trevanda/delete_store.php"_s};
    screen.setup = {{u"trevanda/fetch_shops.php"_s, FakeServer::Reply::json(oneStore)}};
    // The delete button is looked up in the whole table, which works because the list has a single
    // store.
    screen.open = openConfirmation<StoresPage>(u"deleteStoreDialog"_s, [](StoresPage* page) {
        QTest::mouseClick(child<QToolButton>(page->table(), u"deleteStoreButton"_s), Qt::LeftButton);
    });
    screen.send = confirm(u"deleteStoreDialog"_s);
    screen.notice = storeNotice();
    return screen;
}

// Both passwords are the same, so the form passes its own check and the request is sent.
const Typed companyTyped = {{u"companyNameField"_s, u"Wanjiku Salon"_s},
                            {u"companyEmailField"_s, u"info@wanjiku.example"_s},
                            {u"companyPhoneField"_s, u"712345678"_s},
                            {u"passwordField"_s, u"salon-2024"_s},
                            {u"confirmPasswordField"_s, u"salon-2024"_s}};

// Runs without a signed-in page: the registration form is made the top page, as in signIn(). All
// typed fields and the chosen place must survive.
Screen registration()
{
    Screen screen{.name = u"registration"_s};
    screen.paths = {u"trevanda/create_shop.php"_s};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<CreateAccount> page = new CreateAccount(s.context());
        s.harness.app->pages().resetTo(page);
        type(page, companyTyped);
        pickPlace(s.server, page->locationField(), u"Kili"_s, kilimani, "-1.2906", "36.7829");
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            compareTyped(page, companyTyped);
            QCOMPARE(page->locationField()->field()->lineEdit()->text(), u"Kilimani"_s);
            QVERIFY(page->locationField()->hasCoordinates());
        };
    };
    screen.send = pressOnTop(u"createShopButton"_s);
    const QString failure = u"Some error occurred: "_s;
    screen.notice =
        ByOutcome{.noAnswer = Notice::snackbarStarting(failure, getColor(u"red")),
                  .httpStatus =
                      [failure](const Seen& seen) {
                          return Notice::snackbar(failure + QString::number(seen.status), getColor(u"red"));
                      },
                  .notACode = Notice::snackbar(failure + u"the answer is not a user record"_s, getColor(u"red"))};
    return screen;
}

// The place lookup reports nothing: the suggestions, and the coordinates, stay as they were.
Screen placeLookupSuggestions()
{
    Screen screen{.name = u"place suggestions"_s};
    screen.paths = {autocompletePath};
    screen.loadingDialog = false;
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<AddStorePage> page = s.open(new AddStorePage(s.context(), s.user));
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            LocationField* location = page->form()->locationField();
            QCOMPARE(location->field()->lineEdit()->text(), u"K"_s);
            QCOMPARE(location->location(), std::optional<QString>(u"K"_s));
            QVERIFY(location->suggestions().isEmpty());
            QVERIFY(!location->suggestionPanel()->isVisible());
        };
    };
    // A single letter is enough to ask for suggestions.
    screen.send = [](Cell& cell) {
        auto* page = qobject_cast<AddStorePage*>(cell.session->harness.top());
        QTest::keyClicks(page->form()->locationField()->field()->lineEdit(), u"K"_s);
    };
    return screen;
}

// The suggestions arrive, one is clicked, and the request for its details then fails. The field
// keeps the chosen name but has no coordinates.
Screen placeLookupDetails()
{
    Screen screen{.name = u"place details"_s};
    screen.paths = {detailsPath};
    screen.loadingDialog = false;
    screen.setup = {{autocompletePath, FakeServer::Reply::json(placePredictions({kilimani}))}};
    screen.open = [](Cell& cell) {
        Session& s = *cell.session;
        QPointer<AddStorePage> page = s.open(new AddStorePage(s.context(), s.user));
        LocationField* location = page->form()->locationField();
        QTest::keyClicks(location->field()->lineEdit(), u"K"_s);
        QTRY_VERIFY(location->suggestionPanel()->isVisible());
        cell.kept = [&s, page] {
            QVERIFY(page);
            QCOMPARE(s.harness.top(), page.data());
            LocationField* location = page->form()->locationField();
            QCOMPARE(location->field()->lineEdit()->text(), u"Kilimani"_s);
            QVERIFY(!location->hasCoordinates());
        };
    };
    screen.send = [](Cell& cell) {
        auto* page = qobject_cast<AddStorePage*>(cell.session->harness.top());
        clickSuggestion(page->form()->locationField(), 0);
    };
    return screen;
}

// Forty screens against twelve faults make 480 cells. The test rows hold a screen's index in this
// list, and inThisPart() goes by the same index, so the order must be the same on every call. The
// list is built anew each time, so cells share no lambdas.
QList<Screen> screens()
{
    return {signIn(),
            catalogue(),
            search(),
            deleteService(),
            order(),
            verification(),
            codeCheck(),
            confirmation(),
            paymentRequest(),
            paymentRequestWait(),
            passwordChange(),
            ordersReport(),
            redoApproval(),
            listScreen<QueuePage>(u"queue report"_s, u"trevanda/android/fetch_agent_queue.php"_s),
            listScreen<ClientsPage>(u"clients report"_s, u"trevanda/fetch_clients.php"_s),
            listScreen<PaymentsPage>(u"transactions report"_s, u"pellarund/fetch_verified.php"_s),
            dayClose(),
            salesSummary(),
            salesOverview(),
            listScreen<AgentsPage>(u"agents list"_s, u"trevanda/fetch_employees.php"_s),
            listScreen<StaffPage>(u"staff list"_s, u"trevanda/fetch_staffs.php"_s),
            listScreen<StoresPage>(u"stores list"_s, u"trevanda/fetch_shops.php"_s),
            addService(),
            editService(),
            servicePhoto(),
            addAgent(),
            agentFormServices(),
            agentServices(),
            agentServicesLoad(),
            agentArchive(),
            addStaff(),
            staffArchive(),
            addStore(),
            updateStore(),
            deleteStore(),
            registration(),
            placeLookupSuggestions(),
            placeLookupDetails(),
            intakeStores(),
            agentSearch()};
}

// Whether this run takes the screen at that index: with TALLOWICK_TEST_PART=k/n it takes every
// n-th screen from the k-th, so that n runs share the matrix side by side; without it, all.
bool inThisPart(int screen)
{
    // An unset variable splits into a single part, which leaves k and n at 0.
    const QStringList part = qEnvironmentVariable("TALLOWICK_TEST_PART").split(u'/');
    const int k = part.size() == 2 ? part[0].toInt() : 0;
    const int n = part.size() == 2 ? part[1].toInt() : 0;
    // Catches anything that is not 1 <= k <= n, such as "0/3", "4/3" or plain text. All the
    // screens then run, and n is at least 1 below.
    if (k < 1 || k > n)
        return true;
    // With "2/3" this takes the screens at index 1, 4, 7 and so on. The three parts together cover
    // each screen once.
    return screen % n == k - 1;
}

} // namespace

// One slot runs all the cells; its data slot makes a row for each screen and fault, so each cell
// passes or fails on its own.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyScreenEveryFault_data();
    void everyScreenEveryFault();
};

void TestFaultMatrix::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestFaultMatrix::everyScreenEveryFault_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("fault");
    const QList<Screen> all = screens();
    for (int s = 0; s < all.size(); ++s) {
        // Skipped screens keep their index, so every part means the same screen by the same
        // number.
        if (!inThisPart(s))
            continue;
        for (const FaultCase& fault : faults)
            QTest::addRow("%s: %s", qPrintable(all[s].name), fault.name) << s << int(fault.fault);
    }
}

void TestFaultMatrix::everyScreenEveryFault()
{
    QFETCH(int, screen);
    QFETCH(int, fault);
    // Copied, since the list it comes from is gone at the end of the line.
    const Screen row = screens().at(screen);
    const Fault what = Fault(fault);

    Cell cell;
    // A short request timeout keeps the timeout cells fast.
    cell.session = std::make_unique<Session>(row.role, u"7"_s, 1);
    Session& s = *cell.session;
    // The home page's own catalogue fetch is over before any answer is scripted.
    QVERIFY(s.server.waitForRequest(u"trevanda/fetch_services.php"_s));
    // Without this the home page's first fetch could take an answer meant for the screen, or be
    // counted as one of its requests.
    QVERIFY(answered(s.harness, u"trevanda/fetch_services.php"_s));
    // Any path that is not scripted gets this short answer at once, so side requests neither hang
    // nor fail the connection.
    s.server.setDefaultReply(FakeServer::Reply::text("404"));
    // Both loops run before the screen opens, because many pages send requests as soon as they are
    // built.
    for (const auto& [path, reply] : row.setup)
        s.server.script(path, reply);
    for (const QString& path : row.paths)
        s.server.script(path, replyFor(what));

    // Set before open, so that it is there for the checks that read the cell's seen.
    cell.seen = seenFor(what);
    row.open(cell);
    // A failed check inside the open step returns from that lambda alone, so the failure has to be
    // asked for here. The same holds after send.
    if (QTest::currentTestFailed())
        return;
    // Opening may already have sent requests to these paths. With one sent before, the wait below
    // asks for the second, and so does not mistake the old one for the new.
    QHash<QString, qsizetype> sent;
    for (const QString& path : row.paths)
        sent.insert(path, s.server.requestsTo(path).size());
    // Done after the screen is open and filled, since that may need the server.
    if (what == Fault::Refused && row.refuseAfter.isEmpty())
        s.server.refuseConnections();
    // The screen's earlier request has to succeed first, so the server goes on listening until it
    // has received it. The path is copied into the lambda.
    if (what == Fault::Refused && !row.refuseAfter.isEmpty())
        connect(&s.server, &FakeServer::requestRecorded, &s.server, [&s, after = row.refuseAfter](const QString& path) {
            if (path == after)
                s.server.refuseConnections();
        });

    row.send(cell);
    if (QTest::currentTestFailed())
        return;
    // Checked right after sending, while the answer is still to come; that is why the send step
    // must not wait for the answer.
    if (row.loadingDialog)
        QVERIFY(loadingDialogOpen(s.window()));
    // A refused request never reaches the server and is not recorded there, so waiting for it
    // would run out.
    if (what != Fault::Refused)
        for (const QString& path : row.paths)
            QVERIFY(s.server.waitForRequest(path, 5000, int(sent.value(path)) + 1));
    // Five seconds leave room for the session's short request timeout, which is what ends a
    // hanging request.
    QTRY_VERIFY_WITH_TIMEOUT(!loadingDialogOpen(s.window()), 5000);

    const Notice expected = row.notice(seenFor(what));
    switch (expected.where) {
    case Notice::Where::Toast:
        // The notice can come slightly after the dialog closes, so its text is waited for. The
        // colour is read once the text is right, so it belongs to this toast.
        QTRY_COMPARE_WITH_TIMEOUT(toastText(s.window()), expected.text, 5000);
        QCOMPARE(toastColour(s.window()), expected.colour);
        break;
    case Notice::Where::Snackbar:
        // Goes through shows(), because some snackbars end in a reason that varies. The text found
        // is printed on failure.
        QTRY_VERIFY2_WITH_TIMEOUT(expected.shows(snackbarText(s.window())), qPrintable(snackbarText(s.window())), 5000);
        QCOMPARE(snackbarColour(s.window()), expected.colour);
        break;
    case Notice::Where::PaymentRefusal: {
        // Gives an empty text while the dialog is not there yet, so the comparison goes on trying
        // instead of using a null label.
        const auto shown = [&s] {
            auto* message = s.window()->findChild<QLabel*>(u"paymentRefusedMessage"_s);
            return message ? message->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), expected.text, 5000);
        break;
    }
    case Notice::Where::RequestPanel: {
        // The panel is looked up on each try, and its status text changes while it waits, so both
        // are read afresh.
        const auto shown = [&s] {
            auto* panel = s.window()->findChild<PaymentRequestPanel*>();
            return panel ? panel->statusText() : QString();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(expected.shows(shown()), qPrintable(shown()), 5000);
        break;
    }
    // Nothing appears to wait for in this case. The absence of a notice means something only after
    // the answers have been handled, so that is waited for first.
    case Notice::Where::Nothing: {
        // Every answer handled, the slowest (the timeout, the 20 MB body) included.
        for (const QString& path : row.paths)
            QVERIFY(answered(s.harness, path, 5000));
        const QString shown = toastText(s.window());
        // A toast from an earlier step may still be up. Any other text is a notice the screen
        // should not have given.
        QVERIFY2(shown.isEmpty() || row.earlierToasts.contains(shown), qPrintable(shown));
        QCOMPARE(snackbarText(s.window()), QString());
        break;
    }
    }
    // Closed for good, the dialog of a request that followed included.
    QVERIFY(!loadingDialogOpen(s.window()));
    // Run last, when the notice has been seen or ruled out, so the form and page are judged in the
    // state the user is left with.
    cell.kept();
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
