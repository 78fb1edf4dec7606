/*
 * Shows the cart held by AppState as a scrolling column of checkout cards and keeps the two in
 * step. The card list, the layout and the cart share one numbering, so a card's index is also its
 * cart position. A card asks for its removal through a callback: the cart line goes first, then
 * the card, then the later cards are renumbered. Added lines are picked up from AppState::changed,
 * while emptying the cart leaves the cards alone and relies on CartPage to delete the whole
 * widget.
 */
#include "desk/cart_lines.h"

#include "controls/icons.h"
#include "controls/style_sheet_parts.h"
#include "controls/toast.h"
#include "desk/service_checkout_card.h"
#include "models/service.h"
#include "utils/app_state.h"
#include "utils/colors.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

CartLines::CartLines(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_bin(new QToolButton(this)), m_scroll(new QScrollArea(this)),
      m_list(new QWidget), m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("cartLinesPanel"));
    m_bin->setObjectName(QStringLiteral("clearCartButton"));
    m_bin->setAutoRaise(true);
    m_bin->setIcon(Icons::icon(u"delete", QColor::fromRgba(palette::red)));
    m_bin->setIconSize({28, 28});
    m_bin->setToolTip(tr("Empty the cart"));
    m_bin->setCursor(Qt::PointingHandCursor);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    forgetViewportWhenGone(m_scroll);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(12);
    // Cards are inserted ahead of this stretch, which stays last and holds a short list at the
    // top.
    m_listLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_bin);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_scroll);
    layout->addStretch(1);

    connect(m_bin, &QToolButton::clicked, this, [this] { m_context.appState.clearCart(); });
    connect(&context.appState, &AppState::changed, this, &CartLines::follow);
    fetchProductsFromAppstate();
}

void CartLines::fetchProductsFromAppstate()
{
    const qsizetype lines = m_context.appState.cart().size();
    if (lines == 0 || !m_cartLines.isEmpty())
        return;
    for (int i = 0; i < lines; ++i)
        m_cartLines.append(makeCard(i));
}

ServiceCheckoutCard* CartLines::makeCard(int position)
{
    auto* card = new ServiceCheckoutCard(
        m_context, position, [this](int at) { removeLine(at); }, m_list);
    connect(card, &ServiceCheckoutCard::photoRequested, this, &CartLines::photoRequested);
    m_listLayout->insertWidget(position, card);
    // A fifth of the window but at least 90: a height of 1000 gives 200, a height of 400 gives 90
    // rather than 80. resizeEvent applies the same rule later.
    card->setFixedHeight(qMax(90, window()->height() * 20 / 100));
    return card;
}

void CartLines::removeLine(int position)
{
    const auto& cart = m_context.appState.cart();
    if (position < 0 || position >= cart.size())
        return;
    // The name is copied now, because the line has left the cart by the time the toast needs it.
    const QString name = cart.at(position)->name.value_or(QString());
    m_context.appState.removeFromCart(position);
    removeItem(position);
    Toast::show(this, name + QStringLiteral(" removed from cart"), palette::green);
}

void CartLines::removeItem(int position)
{
    if (position < 0 || position >= m_cartLines.size())
        return;
    ServiceCheckoutCard* card = m_cartLines.takeAt(position);
    card->hide();
    // The request comes from a callback held by this very card, so deletion waits for the event
    // loop.
    card->deleteLater();
    // With four cards and position 1 taken out, the old cards 2 and 3 become 1 and 2; a stale
    // number would point at the wrong cart line.
    for (int i = position; i < m_cartLines.size(); ++i)
        m_cartLines.at(i)->setPosition(i);
}

// Lines can only be added from pages below this one, so the list meets a longer cart only if
// such a page ran while it was open; it then shows the new lines too.
void CartLines::follow()
{
    const qsizetype lines = m_context.appState.cart().size();
    // While removeLine runs there may be more cards than lines; nothing is dropped here, as
    // removeItem does that.
    while (m_cartLines.size() < lines && !m_cartLines.isEmpty())
        m_cartLines.append(makeCard(int(m_cartLines.size())));
}

void CartLines::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* top = window();
    m_scroll->setFixedHeight(qMax(120, top->height() * 60 / 100));
    for (ServiceCheckoutCard* card : std::as_const(m_cartLines))
        card->setFixedHeight(qMax(90, top->height() * 20 / 100));
}
