/*
 * Paints a round floating button by hand and writes the number of entries in the shared cart on
 * it. Nothing is cached: count() asks the cart at paint time, and the state's change signal merely
 * requests a repaint. The state is held by reference, so it has to outlive the button.
 */
#include "shell/cart_button.h"

#include "controls/icons.h"
#include "controls/key_shortcuts.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QPainter>

CartButton::CartButton(const AppState& appState, QWidget* parent) : QAbstractButton(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("cartButton"));
    setFixedSize(55, 55);
    setCursor(Qt::PointingHandCursor);
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    setToolTip(keyShortcuts::named(tr("Cart"), shortcut()));
    connect(&appState, &AppState::changed, this, qOverload<>(&QWidget::update));
}

int CartButton::count() const
{
    return int(m_appState.cart().size());
}

void CartButton::paintEvent(QPaintEvent*)
{
    const bool dark = m_appState.darkMode();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow goes first and reaches 2 px lower than the face painted over it, which leaves a
    // dark rim below the button.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 27.5, 27.5);
    p.setBrush(QColor::fromRgba(dark ? theme::darkTile : theme::lightTile));
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 27.5, 27.5);
    const QColor iconColour = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    p.drawPixmap(14, 14, Icons::pixmap(u"shopping_cart", 26, iconColour, devicePixelRatioF()));
    QFont font = this->font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(dark ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
    p.drawText(QRect(width() - 24, 2, 20, 16), Qt::AlignCenter, QString::number(count()));
}
