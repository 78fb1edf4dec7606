/*
 * Lays out and paints the coloured bar of a page and keeps its title clear of the buttons. The
 * constructor puts the back button, the outbox status and the row of actions into one layout and
 * passes presses on as signals, leaving the owner to act on them. A title that is not centred
 * belongs to that layout. A centred one is positioned by hand, so a new action, a new text, a
 * resize and an outbox change each end in placeTitle().
 */
#include "widgets/title_bar.h"

#include "controls/icons.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/outbox_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

// The application state is kept by reference, so it must outlive the bar. m_actions starts without
// a parent and gets an owner only when addLayout() takes it into the bar's layout.
TitleBar::TitleBar(const AppState& appState, const QString& title, bool centred, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_back(new QToolButton(this)), m_title(new QLabel(title, this)),
      m_actions(new QHBoxLayout), m_status(new OutboxStatus(appState, this)), m_centred(centred)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(56);
    // The style's hover panel is nearly white, which hid the white icons: a faint white wash instead.
    setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 18px; padding: 6px; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 46); }"
                       "QToolButton:pressed { background: rgba(255, 255, 255, 82); }"));
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(Icons::icon(u"arrow_back", Qt::white));
    m_back->setIconSize({24, 24});
    m_back->setAutoRaise(true);
    m_back->setToolTip(tr("Back"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("titleBarText"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 500;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_back);
    layout->addSpacing(12);
    // A centred title is placed by placeTitle(), outside the layout.
    if (!centred)
        layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_status);
    layout->addLayout(m_actions);
    connect(m_back, &QToolButton::clicked, this, &TitleBar::backRequested);
    connect(m_status, &OutboxStatus::openRequested, this, &TitleBar::waitingOrdersRequested);
    // The badge and the indicator come and go: a centred title makes room for them.
    connect(&appState, &AppState::outboxChanged, this, &TitleBar::placeTitle);
}

QToolButton* TitleBar::addAction(const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setIcon(Icons::icon(iconName, Qt::white));
    button->setIconSize({24, 24});
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    m_actions->addWidget(button);
    placeTitle();
    return button;
}

void TitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
    placeTitle();
}

void TitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTitle();
}

void TitleBar::placeTitle()
{
    if (!m_centred)
        return;
    // Qt normally applies layout changes later, on an event. Activating here brings the geometries
    // read below up to date first.
    layout()->activate();
    const int gap = 12;
    // QRect::right() is the last column inside the rectangle, hence the + 1.
    const int left = m_back->geometry().right() + 1 + gap;
    const QRect actions = m_actions->geometry();
    int right = (actions.isValid() && actions.width() > 0 ? actions.left() : width() - 8) - gap;
    if (m_status->isVisibleTo(this))
        right = qMin(right, m_status->geometry().left() - gap);
    const int textWidth = qMin(m_title->sizeHint().width(), qMax(0, right - left));
    // On a bar 400 wide with left 56 and right 344, a title 100 wide sits at 150, the true centre.
    // If the status starts at 300, right drops to 288: a title wanting 240 is cut to 232 and
    // starts at 56. The inner qMax keeps the upper bound from falling below the lower one.
    const int x = qBound(left, (width() - textWidth) / 2, qMax(left, right - textWidth));
    m_title->setGeometry(x, 0, textWidth, height());
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(m_appState.darkMode() ? theme::darkPage : theme::primary));
}
