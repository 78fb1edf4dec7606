/*
 * Lays out a centred card with three password fields, checks them on the spot and sends the change
 * to the server. A click on the button runs submit(), which stops with a toast at the first check
 * that fails and otherwise hands over to updatePassword(). The code of the answer then picks the
 * notice, and 201 leads to the home page. Both resizeEvent() and applyTheme() end up in
 * styleCard(), because the card's style sheet mixes corner radii taken from the page size with
 * colours taken from the theme.
 */
#include "shell/change_password.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/drop_shadow.h"
#include "controls/icons.h"
#include "controls/submit_hold.h"
#include "controls/text_field.h"
#include "controls/toast.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ChangePassword::ChangePassword(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_card(new QFrame(this)),
      m_badge(new QLabel(m_card)),
      m_current(new TextField(QStringLiteral("Current Password"), QString(), QStringLiteral("lock"), m_card)),
      m_password(new TextField(QStringLiteral("Password"), QString(), QStringLiteral("lock_open"), m_card)),
      m_confirm(new TextField(QStringLiteral("Confirm Password"), QString(), QStringLiteral("lock_open"), m_card)),
      m_update(new QPushButton(QStringLiteral("Update Password"), m_card))
{
    setObjectName(QStringLiteral("changePassword"));
    auto* bar = createBackBar(QStringLiteral("Change Password"), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addStretch(1);

    m_card->setObjectName(QStringLiteral("changePasswordCard"));
    m_current->lineEdit()->setObjectName(QStringLiteral("currentPasswordField"));
    m_current->setSecret(true);
    m_password->lineEdit()->setObjectName(QStringLiteral("newPasswordField"));
    m_confirm->lineEdit()->setObjectName(QStringLiteral("confirmPasswordField"));
    m_password->setSecret(true);
    m_confirm->setSecret(true);
    m_update->setObjectName(QStringLiteral("updatePasswordButton"));
    m_update->setCursor(Qt::PointingHandCursor);
    m_badge->setFixedSize(72, 72);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setPixmap(Icons::pixmap(u"lock", 40, QColor::fromRgba(theme::primary), devicePixelRatioF()));
    // Attached before the first resize can arrive, since resizeEvent() uses the pointer unchecked.
    // The corner radius is set there, to the same 3 % of the page width as the card's own, so that
    // the two outlines match.
    m_shadow = DropShadow::attach(m_card, 12, 4, QColor(0, 0, 0, 90), 0);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(32, 20, 32, 20);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_badge, 0, Qt::AlignHCenter);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_current);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_password);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_confirm);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_update, 0, Qt::AlignHCenter);
    cardLayout->addStretch(1);

    connect(m_update, &QPushButton::clicked, this, &ChangePassword::submit);
    submit::ignoreDoubleClicks(m_update);
    // Return goes through click() rather than straight to submit(): click() does nothing on a
    // disabled button, so the key obeys the button's state.
    connect(m_confirm->lineEdit(), &QLineEdit::returnPressed, m_update, &QPushButton::click);
    connect(m_current->lineEdit(), &QLineEdit::returnPressed, m_password->lineEdit(), qOverload<>(&QWidget::setFocus));
}

void ChangePassword::submit()
{
    const bool hasPassword = m_password->value().has_value();
    const bool hasConfirm = m_confirm->value().has_value();
    if (!hasPassword && !hasConfirm) {
        Toast::show(this,
                    form_checks::missingFieldsText({QStringLiteral("Password"), QStringLiteral("Confirm Password")}),
                    palette::red);
        return;
    }
    // At least one of the two is present by now, so this holds when exactly one is missing. Two
    // present values are not compared here: both are sent, and a 403 answer brings up the same
    // message.
    if (hasPassword != hasConfirm) {
        Toast::show(this, QStringLiteral("Passwords don't match"), palette::red);
        return;
    }
    // An absent value and an empty string both count as missing here.
    if (!m_current->value() || m_current->value()->isEmpty()) {
        Toast::show(this, QStringLiteral("Enter your current password"), palette::red, Toast::Length::Long);
        return;
    }
    updatePassword();
}

void ChangePassword::updatePassword()
{
    submit::hold(m_update);
    const Request request =
        endpoints::updatePass(m_user.id, m_password->value(), m_confirm->value(), m_current->value());
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        const submit::ReleaseAtEnd release(m_update);
        // The 201 action works from the shared context and a copy of the user, without capturing
        // this, so going home does not need the page to still exist.
        AppContext& shared = context();
        const User user = m_user;
        AnswerNotices notices = changeNotices();
        // The common notices serve as the base, and the two codes with a meaning particular to
        // this request are added on top.
        notices.codes.insert(403, AnswerNotice::toast(QStringLiteral("Passwords don't match"), QStringLiteral("red")));
        notices.codes.insert(
            401, AnswerNotice::longToast(QStringLiteral("The current password is not right"), QStringLiteral("red")));
        notifyAnswer(this, readCheckedCode(answer), notices, {{201, [&shared, user] { shared.navigator.home(user); }}});
    });
}

void ChangePassword::resizeEvent(QResizeEvent* event)
{
    const QSize window = size();
    // The card is centred in the space below the top 56 px. On a page of 1000 by 800 it is 600 by
    // 520, at x = 200 and y = 56 + (800 - 56 - 520) / 2 = 168.
    const QSize card(int(window.width() * 0.6), int(window.height() * 0.65));
    m_card->setGeometry((window.width() - card.width()) / 2, 56 + (window.height() - 56 - card.height()) / 2,
                        card.width(), card.height());
    // The width follows the page's height and the height follows its width, with 170 by 34 as the
    // floor: 1000 by 800 gives 304 by 40.
    m_update->setFixedSize(qMax(170, int(window.height() * 0.38)), qMax(34, int(window.width() * 0.04)));
    m_shadow->setRadius(int(width() * 0.03));
    Page::resizeEvent(event);
    // Has to come after the button is resized, because the button's corner radius is worked out
    // from its new height.
    styleCard();
}

void ChangePassword::applyTheme()
{
    const bool dark = darkMode();
    styleCard();
    // The radius is half the badge's fixed 72 px, which turns the white square into a circle.
    m_badge->setStyleSheet(QStringLiteral("background-color: white; border-radius: 36px; border: %1;")
                               .arg(dark ? QStringLiteral("none") : QStringLiteral("1px solid #DDDDDD")));
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_current->setColours(text, accent);
    m_password->setColours(text, accent);
    m_confirm->setColours(text, accent);
}

// The card's colours and its rounded corners, which follow the page's size.
void ChangePassword::styleCard()
{
    const bool dark = darkMode();
    // The selectors carry object names because a QLabel is a QFrame too: a rule for plain QFrame
    // would also reach the badge inside the card. The button's radius is half its height up to 25
    // px, so a button 40 px high gets 20 and has fully round ends.
    m_card->setStyleSheet(
        QStringLiteral("QFrame#changePasswordCard { background-color: %1; border-radius: %2px; }"
                       "QPushButton#updatePasswordButton { background-color: %3; border-radius: %4px; color: %5; "
                       "font-size: 14px; }")
            .arg(QColor::fromRgba(dark ? theme::darkCard : theme::lightPage).name())
            .arg(int(width() * 0.03))
            .arg(QColor::fromRgba(dark ? theme::darkTile : palette::silver).name())
            .arg(qMin(25, m_update->height() / 2))
            .arg(theme::textColorName(dark)));
}
