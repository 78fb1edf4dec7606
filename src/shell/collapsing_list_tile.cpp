/*
 * Draws one row by hand and turns clicks and keys into a call of its action. The owner pushes in
 * the collapse amount, the selection and the background; the setters store them and ask for a
 * repaint, and painting derives the rest from them. A click does not select the row by itself:
 * that is left to whoever supplied the action.
 */
#include "shell/collapsing_list_tile.h"

#include "controls/icons.h"
#include "utils/contrast.h"
#include "utils/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int expandedWidth = 200;
constexpr int collapsedWidth = 70;
constexpr int sideMargin = 8;
constexpr int padding = 8;
constexpr int iconSize = 38;
} // namespace

CollapsingListTile::CollapsingListTile(const QString& title, const QString& icon, std::function<void()> action,
                                       QWidget* parent)
    : QWidget(parent), m_title(title), m_icon(icon), m_action(std::move(action))
{
    setObjectName(QStringLiteral("drawerItem_") + title);
    setAccessibleName(title);
    // Tests the member, since the parameter of similar name has been moved from by now. A row
    // without an action takes no keyboard focus.
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
    if (m_action)
        setCursor(Qt::PointingHandCursor);
    setToolTip(title);
}

int CollapsingListTile::rowWidth() const
{
    // Runs linearly between the two widths: 0 gives 200, 0.5 gives 135 and 1 gives 70.
    return qRound(expandedWidth - (expandedWidth - collapsedWidth) * m_collapsed);
}

bool CollapsingListTile::titleShown() const
{
    return rowWidth() >= 190;
}

void CollapsingListTile::setCollapsed(qreal amount)
{
    m_collapsed = amount;
    // The size hint depends on the amount, so the layout has to be told; update() alone would
    // repaint at the old size.
    updateGeometry();
    update();
}

void CollapsingListTile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize CollapsingListTile::sizeHint() const
{
    // Expanded this asks for 200 + 16 = 216 px. A narrower tile is allowed, as painting cuts the
    // box to fit: in a tile 70 px wide it is 54, exactly the icon with its padding on both sides.
    return {rowWidth() + 2 * sideMargin, iconSize + 2 * padding + 4};
}

void CollapsingListTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The row keeps its nominal width but never spills past the drawer's edge.
    const QRect box(sideMargin, 2, qMin(rowWidth(), width() - 2 * sideMargin), height() - 4);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 77));
        p.drawRoundedRect(box, 16, 16);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(theme::selectedColor), 1.5));
        // Without this a selected row would be filled a second time, as the brush set above is
        // still active.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 16, 16);
    }
    const QColor iconColour = QColor::fromRgba(this->iconColour());
    const int iconX = box.x() + padding;
    p.drawPixmap(iconX, box.y() + (box.height() - iconSize) / 2,
                 Icons::pixmap(m_icon, iconSize, iconColour, devicePixelRatioF()));
    if (!titleShown())
        return;
    // The gap closes as the row collapses. Expanded in a tile 210 px wide, the text starts at 8 +
    // 8 + 38 + 10 = 64 and has 129 px.
    const int gap = qRound(10 * (1 - m_collapsed));
    const QRect text(iconX + iconSize + gap, box.y(), box.right() - (iconX + iconSize + gap) - padding, box.height());
    // A title too long for the row at 15 px is set a little smaller, down to 13 px, and past that
    // on two lines, so that it is read in full.
    // Drawn in the theme's text font, as the labels are.
    QFont font = QApplication::font("QLabel");
    font.setWeight(QFont::DemiBold);
    int size = 15;
    font.setPixelSize(size);
    while (size > 13 && QFontMetrics(font).horizontalAdvance(m_title) > text.width())
        font.setPixelSize(--size);
    int flags = Qt::AlignVCenter | Qt::AlignLeft;
    // Can hold only at 13 px, as the loop stops earlier once the title fits. Wrapped text need not
    // fit on one line, so it goes back up to 14 px.
    if (QFontMetrics(font).horizontalAdvance(m_title) > text.width()) {
        font.setPixelSize(14);
        flags |= Qt::TextWordWrap;
    }
    p.setFont(font);
    p.setPen(m_selected ? QColor(Qt::white) : QColor(255, 255, 255, 179));
    p.drawText(text, flags, m_title);
}

void CollapsingListTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the row, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void CollapsingListTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CollapsingListTile::activate()
{
    // Calling an empty std::function would throw.
    if (m_action)
        m_action();
}

void CollapsingListTile::setBackground(Argb background)
{
    if (background == m_background)
        return;
    m_background = background;
    update();
}

Argb CollapsingListTile::iconColour() const
{
    if (m_selected)
        return theme::selectedColor;
    // A dimmed white, as far from the drawer's colour as reading it needs.
    return readableOn(composite(0xB3FFFFFF, m_background), m_background, 4.5);
}
