/*
 * Lays out a card with a gear, a title, a dark-mode bar and a password button, and sizes them from
 * the window rather than from the page. The constructor sets what stays fixed; resizeEvent() sets
 * sizes and the card's place, then has applyTheme() set colours and corner radii, some of which
 * depend on those sizes. A press on the bar writes the preference and then flips AppState, whose
 * signals carry the change to its listeners. The password button hands the page's own copy of the
 * user to the navigator.
 */
#include "shell/settings_page.h"

#include "auth/preferences_store.h"
#include "controls/card_glide.h"
#include "controls/drop_shadow.h"
#include "controls/icons.h"
#include "controls/wave_text.h"
#include "shell/settings_bar.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Members are initialised in the order the header declares them, not in the order written here.
// m_card must stay declared before the widgets and the glide that receive it, and m_titleBox
// before m_title, or they would be given an unset pointer.
SettingsPage::SettingsPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_card(new QFrame(this)),
      m_gear(new QLabel(m_card)), m_titleBox(new QFrame(m_card)),
      m_title(new WaveText(QStringLiteral("Tallowick Settings"), m_titleBox)),
      m_darkMode(new SettingsBar(
          QStringLiteral("Dark Mode"), getDark(), [this] { toggleDarkMode(); }, m_card)),
      m_changePassword(new QPushButton(QStringLiteral("Change Password"), m_card)),
      m_cardAnimation(new CardGlide(m_card, this))
{
    setObjectName(QStringLiteral("settings"));
    // applyTheme() selects the card, the title box and the button by these object names. A name
    // changed here alone would leave that widget without its background and rounded corners.
    m_card->setObjectName(QStringLiteral("settingsCard"));
    m_titleBox->setObjectName(QStringLiteral("settingsTitleBox"));
    m_changePassword->setObjectName(QStringLiteral("changePasswordButton"));
    m_changePassword->setCursor(Qt::PointingHandCursor);
    m_gear->setAlignment(Qt::AlignCenter);
    m_shadow = DropShadow::attach(m_card, 12, 4, QColor(0, 0, 0, 90), 0);

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    titleFont.setPixelSize(16);
    m_title->setFont(titleFont);
    auto* titleLayout = new QVBoxLayout(m_titleBox);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(m_title, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(16, 16, 16, 16);
    // The stretches split the spare height into six parts: one above each of the four items and
    // two below the last, so the column sits slightly above the middle. With 120 px to spare, each
    // item gets 20 px above it and the button 40 px below.
    layout->addStretch(1);
    layout->addWidget(m_gear, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_titleBox, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_darkMode, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_changePassword, 0, Qt::AlignHCenter);
    layout->addStretch(2);

    connect(m_changePassword, &QPushButton::clicked, this, &SettingsPage::openChangePassword);
}

bool SettingsPage::getDark() const
{
    return context().appState.darkMode();
}

// The stored choice is written before the change is reported: the root re-reads it when it rebuilds.
void SettingsPage::toggleDarkMode()
{
    AppState& state = context().appState;
    // Worked out once, before either write, so that the stored preference and the flipped state
    // end up with the same value.
    const bool dark = !state.darkMode();
    context().preferences.setDarkMode(dark);
    state.toggleDarkMode();
}

void SettingsPage::openChangePassword()
{
    context().navigator.changePassword(m_user);
}

// The size comes from the window, but the centring is within the page. In a 1200 by 800 window
// with a page of 1000 by 700, the card is 600 by 640 at (200, 30). A page smaller than the card
// gives negative offsets, so the card overhangs both sides equally.
QRect SettingsPage::cardGeometry() const
{
    const QSize window = this->window()->size();
    const QSize card(int(window.width() * 0.5), int(window.height() * 0.8));
    return {QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card};
}

void SettingsPage::resizeEvent(QResizeEvent*)
{
    const QSize window = this->window()->size();
    m_gear->setPixmap(Icons::pixmap(u"settings", qMax(16, int(window.height() * 0.10)),
                                    darkMode() ? QColor(Qt::white) : QColor::fromRgba(theme::primary),
                                    devicePixelRatioF()));
    m_titleBox->setFixedSize(int(window.width() * 0.4), 45);
    m_darkMode->setFixedSize(int(window.width() * 0.4), 62);
    // The minimums of 160 by 32 px hold in small windows: a window 400 px high would give a width
    // of 152 and gets 160.
    m_changePassword->setFixedSize(qMax(160, int(window.height() * 0.38)), qMax(32, int(window.width() * 0.04)));
    // The card follows a resize of the window in a smooth move. Placing the page (hosting it,
    // laying out the home page's body) puts the card in place at once.
    const bool windowResized = m_placedForWindow.isValid() && m_placedForWindow != window;
    // Stored only after the comparison above; stored earlier, the two sizes would be equal on
    // every call and the card would never glide.
    m_placedForWindow = window;
    m_cardAnimation->moveTo(cardGeometry(), windowResized && isVisible());
    // Must follow the sizing, because the button's corner radius is taken from its new height.
    applyTheme();
}

void SettingsPage::applyTheme()
{
    const bool dark = darkMode();
    const int windowWidth = window()->width();
    const QString cardColour = QColor::fromRgba(dark ? theme::darkCard : theme::lightPage).name();
    const QString tileColour = QColor::fromRgba(dark ? theme::darkTile : palette::silver).name();
    // The same formula as the card's border-radius below, so that the shadow keeps the card's
    // corners: 30 px for a window 1000 px wide. Change both together.
    m_shadow->setRadius(int(windowWidth * 0.03));
    // Each arg() fills the lowest-numbered marker still left, so the calls must keep the order %1
    // to %7. The title box's radius stops at 22, just under half its fixed height of 45, and the
    // button's at half its own height or 25, whichever is less.
    m_card->setStyleSheet(QStringLiteral("QFrame#settingsCard { background-color: %1; border-radius: %2px; }"
                                         "QFrame#settingsTitleBox { background-color: %3; border-radius: %4px; }"
                                         "QPushButton#changePasswordButton { background-color: %5; border-radius: "
                                         "%6px; color: %7; font-size: 14px; }")
                              .arg(cardColour)
                              .arg(int(windowWidth * 0.03))
                              .arg(QColor::fromRgba(dark ? theme::darkTitleBox : palette::silver).name())
                              .arg(qMin(int(windowWidth * 0.05), 22))
                              .arg(tileColour)
                              .arg(qMin(25, m_changePassword->height() / 2))
                              .arg(theme::textColorName(dark)));
    m_title->setColour(QColor::fromRgba(theme::textColor(dark)));
    m_darkMode->setColours(QColor(tileColour), QColor::fromRgba(theme::textColor(dark)));
    // The colour is part of the pixmap, so a change of theme needs a new one even when the size is
    // the same.
    m_gear->setPixmap(Icons::pixmap(u"settings", qMax(16, int(window()->height() * 0.10)),
                                    dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary), devicePixelRatioF()));
}
