/*
 * Shows the registration form, checks it, creates the shop on the server and logs the new user in.
 * A click on the create button runs submit(), which shows one message and stops if something is
 * wrong, and otherwise calls createNewShop(). When the answer holds a user record, the user and
 * the session token are stored, the token goes to the API client and the home page replaces the
 * page stack; other answers end in a snackbar. The phone number takes its own path: it is copied
 * into a member whenever the phone input reports a change, and the checks and the request use that
 * copy.
 */
#include "shell/create_account.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/field_rules.h"
#include "api/password_rules.h"
#include "auth/user_state.h"
#include "controls/brand_title.h"
#include "controls/logo.h"
#include "controls/phone_input.h"
#include "controls/scroll_bar_style.h"
#include "controls/snackbar.h"
#include "controls/submit_hold.h"
#include "controls/text_field.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/location_field.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The fields, labels and buttons made here without a parent get one, and with it an owner, when
// the layouts they are added to are installed below.
CreateAccount::CreateAccount(AppContext& context, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_panel(new QFrame(this)),
      m_scroll(new QScrollArea(m_panel)), m_logo(new QLabel), m_title(new BrandTitle(QStringLiteral("Register"))),
      m_companyName(
          new TextField(QStringLiteral("Company Name"), QStringLiteral("XYZ Company"), QStringLiteral("shop"))),
      m_companyEmail(new TextField(QStringLiteral("E-mail Address"), QStringLiteral("info@xyzcompany.co.ke"),
                                   QStringLiteral("email"))),
      m_phone(new PhoneInput), m_location(new LocationField(context)),
      m_password(new TextField(QStringLiteral("Create Password"), QStringLiteral("*****************"),
                               QStringLiteral("lock"))),
      m_confirmPassword(new TextField(QStringLiteral("Confirm Password"), QStringLiteral("*****************"),
                                      QStringLiteral("lock"))),
      m_createShop(new QPushButton(QStringLiteral("Create Shop"))), m_login(new QPushButton(QStringLiteral("Login")))
{
    setObjectName(QStringLiteral("createAccount"));
    m_panel->setObjectName(QStringLiteral("createAccountPanel"));
    m_scroll->setObjectName(QStringLiteral("createAccountScroll"));
    m_companyName->lineEdit()->setObjectName(QStringLiteral("companyNameField"));
    m_companyEmail->lineEdit()->setObjectName(QStringLiteral("companyEmailField"));
    m_companyEmail->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone->lineEdit()->setObjectName(QStringLiteral("companyPhoneField"));
    m_password->lineEdit()->setObjectName(QStringLiteral("passwordField"));
    m_password->setSecret(true);
    m_confirmPassword->lineEdit()->setObjectName(QStringLiteral("confirmPasswordField"));
    m_confirmPassword->setSecret(true);
    m_createShop->setObjectName(QStringLiteral("createShopButton"));
    m_login->setObjectName(QStringLiteral("backToLoginButton"));
    // These colours are the same in both themes, so they are set once here and applyTheme() leaves
    // them alone.
    for (QPushButton* button : {m_createShop, m_login}) {
        button->setFixedSize(140, 40);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: #616161; border: none;"
                                             " border-radius: 10px; font-size: 14px; }"
                                             "QPushButton:hover { background-color: #757575; }"));
    }
    m_logo->setAlignment(Qt::AlignCenter);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("createAccountColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 8, 28, 8);
    layout->setSpacing(0);
    // Puts a stretch and 4 px above each widget. With the closing stretch below, eight widgets
    // give nine equal stretches that share the spare height; when there is none they shrink to
    // nothing, the 4 px remain and the column scrolls.
    const auto addEvenly = [layout](QWidget* widget, Qt::Alignment alignment = {}) {
        layout->addStretch(1);
        layout->addSpacing(4);
        layout->addWidget(widget, 0, alignment);
    };
    addEvenly(m_logo, Qt::AlignHCenter);
    addEvenly(m_title);
    addEvenly(m_companyName);
    addEvenly(m_companyEmail);
    addEvenly(m_phone);
    addEvenly(m_location);
    addEvenly(m_password);
    addEvenly(m_confirmPassword);
    layout->addStretch(1);
    m_scroll->setWidget(column);
    // Lets the column grow to the height of the viewport; at its own natural height the stretches
    // would have nothing to share.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 8, 0, 8);
    panelLayout->addWidget(m_scroll, 1);
    // The buttons stay in view below the fields, however short the window: the fields scroll.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(28, 6, 28, 4);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    buttons->addWidget(m_createShop);
    buttons->addWidget(m_login);
    buttons->addStretch(1);
    panelLayout->addLayout(buttons);

    // The member stays unset until the input first reports a number, and submit() takes that as a
    // missing phone number.
    connect(m_phone, &PhoneInput::changed, this, [this](const QString& number) { m_companyPhone = number; });
    connect(m_createShop, &QPushButton::clicked, this, &CreateAccount::submit);
    submit::ignoreDoubleClicks(m_createShop);
    // Goes through the button, so Return does nothing while the button is disabled.
    connect(m_confirmPassword->lineEdit(), &QLineEdit::returnPressed, m_createShop, &QPushButton::click);
    // Nothing new is opened: taking this page off the stack uncovers the login screen beneath it.
    connect(m_login, &QPushButton::clicked, this, [this] { this->context().pages.popPage(this); });
}

void CreateAccount::submit()
{
    const std::optional<QString> password = m_password->value();
    // Missing fields are gathered so that one message can name them together, while the checks
    // after this stop at the first problem. The e-mail address is not on the list; it is checked
    // for length alone.
    QStringList missing;
    if (!form_checks::filled(m_companyName->value()))
        missing.append(QStringLiteral("Company Name"));
    if (!m_companyPhone)
        missing.append(QStringLiteral("Phone Number"));
    if (!form_checks::filled(m_location->location()))
        missing.append(QStringLiteral("Store Location"));
    if (!password)
        missing.append(QStringLiteral("Create Password"));
    if (!m_confirmPassword->value())
        missing.append(QStringLiteral("Confirm Password"));
    if (!missing.isEmpty()) {
        showSnackbar(this, form_checks::missingFieldsText(missing), u"red");
        return;
    }
    // Both values can be dereferenced here, since a missing one has already led to the return
    // above.
    if (*m_confirmPassword->value() != *password) {
        showSnackbar(this, QStringLiteral("Your passwords don't match."), u"blue");
        return;
    }
    // The server refuses a shorter password without saying why.
    if (password->size() < password_rules::minimumLength) {
        // The number shown is the constant used in the test, so the text and the rule cannot drift
        // apart. A password of exactly that length passes; size() counts UTF-16 units, so a
        // character outside the basic plane, such as an emoji, counts as two or more.
        showSnackbar(this,
                     QStringLiteral("The password must have at least %1 characters").arg(password_rules::minimumLength),
                     u"red");
        return;
    }
    // From here on an empty optional means no problem so far. Each later check runs only while it
    // is still empty, so the user sees the first problem in this order: name, e-mail address,
    // location, coordinates.
    std::optional<QString> problem = form_checks::tooLong(QStringLiteral("The company name"), m_companyName->value(),
                                                          field_rules::companyNameLength);
    if (!problem)
        problem = form_checks::tooLong(QStringLiteral("The e-mail address"), m_companyEmail->value(),
                                       field_rules::emailLength);
    if (!problem)
        problem =
            form_checks::tooLong(QStringLiteral("The location"), m_location->location(), field_rules::locationLength);
    // A place typed but not picked, or picked but not located yet, has no coordinates to send.
    if (!problem && !m_location->hasCoordinates())
        problem = QStringLiteral("Pick the location from the suggestions");
    if (problem) {
        showSnackbar(this, *problem, u"red");
        return;
    }
    createNewShop();
}

void CreateAccount::createNewShop()
{
    // Expects the checks in submit() to have passed, as the fields are sent here without another
    // look. The button is held before the request goes out, so that the form is not sent twice
    // while the answer is awaited.
    submit::hold(m_createShop);
    const Request request =
        endpoints::createShop(m_companyName->value(), m_companyEmail->value(), m_companyPhone, m_location->location(),
                              m_password->value(), m_location->latitude(), m_location->longitude());
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        // Tied to the scope rather than written as a call at the end, so that it covers the two
        // early returns as well.
        const submit::ReleaseAtEnd release(m_createShop);
        const RecordAnswer<User> reply = readRecord<User>(answer, userFromJson);
        // The bundled server takes a few registrations an hour from one address.
        if (!answer.failed && answer.status == 429) {
            // Answered before the general notices below, which would give the status but not the
            // advice to wait.
            showSnackbar(this,
                         QStringLiteral("Too many companies were registered from this address in the last hour. "
                                        "Please try again later."),
                         u"red");
            return;
        }
        if (reply.kind != RecordAnswer<User>::Kind::Record) {
            const QString failure = QStringLiteral("Some error occurred: ");
            // One notice serves both serverError and otherStatus: the common opening words
            // followed by the status. The codes 403 and 500 have texts of their own.
            const AnswerNotice status =
                AnswerNotice::snackbar(failure, QStringLiteral("red"), AnswerNotice::Adds::Status);
            notifyAnswer(this, reply,
                         {.codes = {{403, AnswerNotice::snackbar(QStringLiteral("Company is already registered"),
                                                                 QStringLiteral("blue"))},
                                    {500, AnswerNotice::snackbar(QStringLiteral("AN ERROR OCCURRED. PLEASE TRY AGAIN"),
                                                                 QStringLiteral("red"))}},
                          .unreadable = AnswerNotice::snackbar(
                              failure + QStringLiteral("the answer is not a user record"), QStringLiteral("red")),
                          .serverError = status,
                          .otherStatus = status,
                          .noAnswer = AnswerNotice::snackbar(failure, QStringLiteral("red"), AnswerNotice::Adds::Error),
                          .change = false});
            return;
        }
        // The record is present here, because any other kind of reply has returned above.
        m_user = *reply.record;
        // The token is read from the same answer body in a second pass, as the user record and the
        // session token are handled separately.
        const QString token = sessionTokenFromJson(answer.body.toUtf8());
        UserState(context().preferences).saveUser(m_user, token);
        // The client gets the token before the home page is opened, so that requests made by that
        // page already belong to the new session.
        context().api.setToken(token);
        // Put together before the switch, because this page leaves the stack in home(). For the
        // same reason the snackbar is shown on the page that home() returns. A user without a name
        // is greeted with the bare welcome.
        const QString greeting = QStringLiteral("Welcome ") + m_user.name.value_or(QString());
        // The login screen below goes too: a fresh stack holds only the home page.
        QWidget* home = context().navigator.home(m_user, Navigator::Placement::Alone);
        showSnackbar(home, greeting, u"green");
    });
}

void CreateAccount::resizeEvent(QResizeEvent*)
{
    const QSize window = size();
    // The page has no layout of its own, so the panel is placed by hand in the middle. A window of
    // 1000 by 800 gives a panel of 500 by 616 at (250, 92). The share drops at 800 px, so the
    // panel is 439 px wide in a window of 799 px and 400 in one of 800.
    const int width = int(window.width() * (window.width() >= 800 ? 0.50 : 0.55));
    const int height = int(window.height() * 0.77);
    m_panel->setGeometry((window.width() - width) / 2, (window.height() - height) / 2, width, height);
    // The logo's size is 8 % of the height, 64 for a window 800 px high. Below 13 px that would
    // round down to 0, hence the floor of 1.
    m_logo->setPixmap(Logo::pixmap(qMax(1, int(window.height() * 0.08))));
}

void CreateAccount::applyTheme()
{
    const bool dark = darkMode();
    // A repeated call in the same mode skips rebuilding the style sheet, so only things that
    // depend on nothing but the mode belong below this line.
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    const QColor panel = QColor::fromRgba(dark ? theme::darkPanel : theme::primary);
    // The scroll area and its column are made transparent so that the panel's colour and rounded
    // corners show through. The scroll bar style is appended after arg() has run, so its text is
    // not searched for placeholders.
    m_panel->setStyleSheet(QStringLiteral("QFrame#createAccountPanel { background-color: %1; border-radius: 12px; }"
                                          "QScrollArea#createAccountScroll, QWidget#createAccountColumn"
                                          " { background: transparent; }")
                               .arg(panel.name()) +
                           thinScrollBarStyle(QStringLiteral("rgba(255, 255, 255, 110)")));
    // The fields stand on a coloured panel in both modes, so their text stays white and only the
    // panel colour handed to them changes.
    for (TextField* field : {m_companyName, m_companyEmail, m_password, m_confirmPassword})
        field->setColours(Qt::white, Qt::white, panel);
    m_phone->setColours(Qt::white, Qt::white, panel);
    m_location->setColours(dark, Qt::white, Qt::white, panel);
    m_title->setColour(Qt::white);
}
