/*
 * Shows the sign-in form, sends the login and decides where a successful one leads. The button and
 * the Enter key both reach signIn(), which checks that the fields are filled, and userLogin(),
 * which sends the request and handles the answer. An answer holding a user record is saved as the
 * session; other answers become a notice and leave the form open. m_resumedUser is set only when
 * the page was opened because a session ended, and it decides between returning to the page below
 * and opening a new home page.
 */
#include "shell/login_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/password_rules.h"
#include "auth/user_state.h"
#include "controls/brand_title.h"
#include "controls/logo.h"
#include "controls/submit_hold.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginPage::LoginPage(AppContext& context, bool sessionEnded, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_panel(new QFrame(this)), m_logo(new QLabel(m_panel)),
      m_title(new BrandTitle(QStringLiteral("Login"), m_panel)),
      m_email(new TextField(QStringLiteral("E-mail"), QStringLiteral("Your email Address"), QStringLiteral("email"),
                            m_panel)),
      m_password(
          new TextField(QStringLiteral("Password"), QStringLiteral("Password"), QStringLiteral("lock"), m_panel)),
      m_invitationLink(new QPushButton(QStringLiteral("First sign-in? Enter your invitation code"), m_panel)),
      m_invitation(new TextField(QStringLiteral("Invitation code"), QStringLiteral("As your administrator gave it"),
                                 QStringLiteral("lock_open"), m_panel)),
      m_signIn(new QPushButton(QStringLiteral("Sign In"), m_panel)),
      m_createShop(new QPushButton(QStringLiteral("Create a Shop"), m_panel))
{
    setObjectName(QStringLiteral("loginPage"));
    m_panel->setObjectName(QStringLiteral("loginPanel"));
    m_email->lineEdit()->setObjectName(QStringLiteral("loginEmailField"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password->lineEdit()->setObjectName(QStringLiteral("loginPasswordField"));
    m_password->setSecret(true);
    m_invitationLink->setObjectName(QStringLiteral("invitationLink"));
    m_invitationLink->setFlat(true);
    m_invitationLink->setCursor(Qt::PointingHandCursor);
    m_invitation->lineEdit()->setObjectName(QStringLiteral("loginInvitationField"));
    // Hidden until the link is pressed; invitation() sends nothing while it stays hidden.
    m_invitation->setVisible(false);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setFixedSize(100, 40);
    m_signIn->setCursor(Qt::PointingHandCursor);
    m_createShop->setObjectName(QStringLiteral("createShopLink"));
    m_createShop->setFlat(true);
    m_createShop->setCursor(Qt::PointingHandCursor);
    m_logo->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(28, 12, 28, 12);
    // Puts a stretch of equal weight before each widget. With the last one added after the calls
    // there are seven, which share the spare height equally.
    const auto addEvenly = [layout](QWidget* widget, Qt::Alignment alignment = {}) {
        layout->addStretch(1);
        layout->addWidget(widget, 0, alignment);
    };
    addEvenly(m_logo, Qt::AlignHCenter);
    addEvenly(m_title);
    addEvenly(m_email);
    addEvenly(m_password);
    // Added without a stretch, so that the link, and the field that takes its place, stay close
    // under the password.
    layout->addWidget(m_invitationLink, 0, Qt::AlignHCenter);
    layout->addWidget(m_invitation);
    addEvenly(m_signIn, Qt::AlignHCenter);
    addEvenly(m_createShop, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_signIn, &QPushButton::clicked, this, &LoginPage::signIn);
    submit::ignoreDoubleClicks(m_signIn);
    // Enter runs what the button runs, and nothing while the button is held.
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, m_signIn, &QPushButton::click);
    // setFocus() is overloaded, and qOverload<>() picks the form without arguments, which is the
    // slot that fits this signal.
    connect(m_email->lineEdit(), &QLineEdit::returnPressed, m_password->lineEdit(), qOverload<>(&QWidget::setFocus));
    connect(m_createShop, &QPushButton::clicked, this, [this] { this->context().navigator.createAccount(); });
    // The field replaces the link for the rest of this page's life, as nothing here shows the link
    // again.
    connect(m_invitationLink, &QPushButton::clicked, this, [this] {
        m_invitationLink->setVisible(false);
        m_invitation->setVisible(true);
        m_invitation->lineEdit()->setFocus();
    });
    connect(m_invitation->lineEdit(), &QLineEdit::returnPressed, m_signIn, &QPushButton::click);

    if (sessionEnded) {
        UserState session(context.preferences);
        // The id is read before logOut() ends the saved session. Without a saved user or id this
        // becomes an empty string, not an empty optional, so resumes() still reports true but no
        // login can match it.
        m_resumedUser = session.getUser().value_or(User()).id.value_or(QString());
        session.logOut();
        context.api.setToken(QString());
    }
}

void LoginPage::signIn()
{
    // The invitation code is not checked, because it is optional.
    if (!m_email->value() || !m_password->value()) {
        Toast::show(this, QStringLiteral("Login details required"), palette::white, Toast::Length::Long);
        return;
    }
    userLogin();
}

std::optional<QString> LoginPage::invitation() const
{
    const std::optional<QString> typed = m_invitation->value();
    // isHidden() tells whether this field itself was hidden; isVisible() would also be false
    // whenever the page around it is not showing. A typed " AB12 " is sent as "AB12", and only
    // spaces count as no code.
    if (m_invitation->isHidden() || !typed || typed->trimmed().isEmpty())
        return std::nullopt;
    return typed->trimmed();
}

void LoginPage::userLogin()
{
    // Held before sending, so that a second press or Enter cannot start another login while this
    // one is under way.
    submit::hold(m_signIn);
    const std::optional<QString> code = invitation();
    Dialogs::sendWithLoading(
        context().api, this, endpoints::login(m_email->value(), m_password->value(), code), this,
        [this, invited = code.has_value()](const Answer& answer) {
            // A local object, so it ends at each return below, whichever way the answer is
            // handled.
            const submit::ReleaseAtEnd release(m_signIn);
            const CodeAnswer code = readCheckedCode(answer);
            const AnswerNotice connectionError =
                AnswerNotice::longToast(QStringLiteral("CONNECTION ERROR"), QStringLiteral("green"));
            // Code 500 means refused login details here, and its text mentions the invitation code
            // only if one was sent. That is why the handler captures whether there was a code.
            const AnswerNotices notices{
                .codes = {{500, AnswerNotice::longToast(
                                    invited ? QStringLiteral("Invalid email, password or invitation code")
                                            : QStringLiteral("Invalid email or password"),
                                    QStringLiteral("white"))},
                          {404, AnswerNotice::longToast(QStringLiteral("NO account found"), QStringLiteral("white"))},
                          {403, AnswerNotice::toast(QStringLiteral("This account is archived"), QStringLiteral("red"))},
                          // A first sign-in, whose password is being chosen.
                          {411, AnswerNotice::toast(QStringLiteral("The password must have at least %1 characters")
                                                        .arg(password_rules::minimumLength),
                                                    QStringLiteral("red"))}},
                .unreadable = connectionError,
                .serverError = AnswerNotice::toast(QStringLiteral("Server Error"), QStringLiteral("red")),
                .otherStatus = AnswerNotice::toast(QStringLiteral("Connection Error "), QStringLiteral("red")),
                .noAnswer = connectionError,
                .change = false};
            // Only an answer that is not a plain code is tried as a user record. Code 404, for
            // example, leaves user empty and shows "NO account found", as does any failed reading
            // with its own notice.
            const std::optional<User> user =
                code.kind == CodeAnswer::Kind::NotANumber ? userFromJson(answer.body.toUtf8()) : std::nullopt;
            if (!user) {
                notifyAnswer(this, code, notices);
                return;
            }
            m_user = *user;
            const QString token = sessionTokenFromJson(answer.body.toUtf8());
            // Saved and handed to the API client before a page is opened or uncovered, so that
            // none of them starts with the token still cleared.
            UserState(context().preferences).saveUser(m_user, token);
            context().api.setToken(token);
            const QString greeting = QStringLiteral("Welcome ") + m_user.displayName() + u' ';
            // If user 7's session ended and 7 signs in, this page is popped and the one below
            // appears as it was; user 9 goes on to a new home page. The empty check keeps an
            // unknown earlier user from matching a record with an empty id.
            if (m_resumedUser && !m_resumedUser->isEmpty() && m_user.id == *m_resumedUser) {
                PageStack& pages = context().pages;
                pages.popPage(this);
                // Shown on the page now on top, since this one has just left the stack.
                Toast::show(pages.top(), greeting, palette::green);
                return;
            }
            // After an ended session the old pages belong to someone else or to an unknown user,
            // so home stands alone. On an ordinary login it only takes this page's place.
            QWidget* home = context().navigator.home(m_user, m_resumedUser ? Navigator::Placement::Alone
                                                                           : Navigator::Placement::InsteadOfTop);
            Toast::show(home, greeting, palette::green);
        });
}

void LoginPage::resizeEvent(QResizeEvent*)
{
    const QSize window = size();
    // The share drops at 800 pixels: a window 799 wide gives a panel of 439, one 800 wide gives
    // 240.
    const int width = int(window.width() * (window.width() >= 800 ? 0.30 : 0.55));
    const int height = int(window.height() * 0.65);
    m_panel->setGeometry((window.width() - width) / 2, (window.height() - height) / 2, width, height);
    // Below 13 pixels of window height the product truncates to 0, so qMax keeps the size at 1 or
    // more.
    m_logo->setPixmap(Logo::pixmap(qMax(1, int(window.height() * 0.08))));
}

void LoginPage::applyTheme()
{
    const QColor panel = QColor::fromRgba(darkMode() ? theme::darkPanel : theme::primary);
    // The object name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would
    // also give the panel's labels its background and corners.
    m_panel->setStyleSheet(QStringLiteral("QFrame#loginPanel { background-color: %1; border-radius: 12px; }"
                                          "QPushButton#signInButton { color: black; font-weight: bold;"
                                          " background-color: rgba(255, 255, 255, 179); border-radius: 10px; }"
                                          "QPushButton#createShopLink { color: white; border: none; }"
                                          "QPushButton#invitationLink { color: white; border: none;"
                                          " text-decoration: underline; }")
                               .arg(panel.name()));
    m_email->setColours(Qt::white, Qt::white, panel);
    m_password->setColours(Qt::white, Qt::white, panel);
    m_invitation->setColours(Qt::white, Qt::white, panel);
    m_title->setColour(Qt::white);
}
