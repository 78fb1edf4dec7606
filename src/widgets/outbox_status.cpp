/*
 * Keeps a small status strip in step with the app state: a notice while the server is away and a
 * badge that counts orders. The constructor builds both parts; refresh(), run once there and again
 * on each outboxChanged, reads the state afresh and settles texts and visibility. Pressing the
 * badge only emits openRequested, so whoever owns the strip decides where it leads.
 */
#include "widgets/outbox_status.h"

#include "controls/icons.h"
#include "utils/app_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

OutboxStatus::OutboxStatus(const AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_indicator(new QWidget(this)), m_indicatorIcon(new QLabel(m_indicator)),
      m_indicatorText(new QLabel(QStringLiteral("Server not answering"), m_indicator)), m_badge(new QToolButton(this))
{
    setObjectName(QStringLiteral("outboxStatus"));
    m_indicator->setObjectName(QStringLiteral("connectionIndicator"));
    m_indicator->setToolTip(tr("Requests to the server go unanswered; waiting orders are sent once it answers"));
    m_indicatorText->setObjectName(QStringLiteral("connectionIndicatorText"));
    auto* indicatorLayout = new QHBoxLayout(m_indicator);
    indicatorLayout->setContentsMargins(4, 0, 4, 0);
    indicatorLayout->setSpacing(6);
    indicatorLayout->addWidget(m_indicatorIcon);
    indicatorLayout->addWidget(m_indicatorText);
    m_badge->setObjectName(QStringLiteral("waitingOrdersBadge"));
    m_badge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_badge->setIconSize({22, 22});
    m_badge->setAutoRaise(true);
    m_badge->setCursor(Qt::PointingHandCursor);
    m_badge->setToolTip(tr("Orders waiting to be sent"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_indicator);
    layout->addWidget(m_badge);
    connect(m_badge, &QToolButton::clicked, this, &OutboxStatus::openRequested);
    connect(&appState, &AppState::outboxChanged, this, &OutboxStatus::refresh);
    // Run once by hand, since the strip must be right before the first outboxChanged arrives.
    refresh();
}

// The indicator and the badge are styled and given their icons when first shown: most starts
// show neither.
void OutboxStatus::styleIndicator()
{
    // The style sheet doubles as the "done" mark: it is empty until the first call sets it, so
    // later refreshes return here. Clearing it elsewhere would make the next refresh that shows
    // the indicator style it again.
    if (!m_indicatorText->styleSheet().isEmpty())
        return;
    m_indicatorText->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    m_indicatorIcon->setPixmap(Icons::pixmap(u"cloud_off", 20, Qt::white, 2.0));
}

void OutboxStatus::styleBadge()
{
    // Same guard as in styleIndicator(): the sheet set below marks the badge as done.
    if (!m_badge->styleSheet().isEmpty())
        return;
    m_badge->setIcon(Icons::icon(u"cloud_upload", Qt::white));
    m_badge->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; font-size: 13px;"
                                          " border: 1px solid rgba(255, 255, 255, 140); border-radius: 16px;"
                                          " padding: 3px 10px; background: rgba(255, 255, 255, 30); }"
                                          "QToolButton:hover { background: rgba(255, 255, 255, 60); }"));
}

void OutboxStatus::refresh()
{
    const bool away = m_appState.serverAway();
    const int waiting = m_appState.waitingOrders();
    const int recorded = m_appState.recordedOrders();
    if (away)
        styleIndicator();
    if (waiting > 0 || recorded > 0)
        styleBadge();
    m_indicator->setVisible(away);
    // Waiting orders take precedence over recorded ones: 2 waiting and 3 recorded read "2 orders
    // waiting", 0 and 1 read "1 order recorded". With both at zero the text becomes "0 orders
    // recorded", but the badge is hidden below.
    if (waiting > 0)
        m_badge->setText(waiting == 1 ? QStringLiteral("1 order waiting")
                                      : QStringLiteral("%1 orders waiting").arg(waiting));
    else
        m_badge->setText(recorded == 1 ? QStringLiteral("1 order recorded")
                                       : QStringLiteral("%1 orders recorded").arg(recorded));
    // Chosen by the same test as the text, so that the two agree.
    m_badge->setToolTip(waiting > 0 ? QStringLiteral("The orders not yet recorded by the server")
                                    : QStringLiteral("The receipts of the waiting orders the server has recorded"));
    m_badge->setVisible(waiting > 0 || recorded > 0);
    // Nothing to show takes no room in the bar, not even the bar's spacing.
    setVisible(away || waiting > 0 || recorded > 0);
}
