/*
 * Fills two labels once from the client record and paints the box behind them; a later change to
 * the client does not reach the card.
 */
#include "reports/order_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

// A missing order number or date leaves just the prefix, so a client without an order reads
// "Order: " and nothing more.
OrderCard::OrderCard(const Client& client, QWidget* parent)
    : QWidget(parent), m_order(new QLabel(QStringLiteral("Order: ") + client.order.value_or(QString()), this)),
      m_assigned(new QLabel(QStringLiteral("Assigned: ") + client.date.value_or(QString()), this))
{
    setObjectName(QStringLiteral("orderCard"));
    m_order->setObjectName(QStringLiteral("orderCardOrder"));
    m_assigned->setObjectName(QStringLiteral("orderCardAssigned"));
    // The labels have no background of their own, so the box drawn in paintEvent() shows behind
    // the white text.
    for (QLabel* label : {m_order, m_assigned})
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_order);
    layout->addStretch(1);
    layout->addWidget(m_assigned);
}

QString OrderCard::orderText() const
{
    return m_order->text();
}

QString OrderCard::assignedText() const
{
    return m_assigned->text();
}

void OrderCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, QColor(0xFF757575));
}
