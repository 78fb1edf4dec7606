/*
 * Paints one drawer row, an icon with a title beside it, and runs a stored action when the row is
 * clicked or chosen by key. The collapse amount, 0 for open and 1 for folded, drives the geometry:
 * rowWidth() turns it into a width, and the size hint, the painted box and the title's visibility
 * follow from that. Mouse and key input both end in activate().
 */
#include "commons/collapsing_list_tile.h"

#include "utils/theme.h"
#include "widgets/icons.h"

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
    // A row without an action is a plain label, so Tab skips it and no focus ring is painted.
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
    if (m_action)
        setCursor(Qt::PointingHandCursor);
    setToolTip(title);
}

int CollapsingListTile::rowWidth() const
{
    // Linear between the two widths: 0 gives 200, 0.5 gives 135 and 1 gives 70.
    return qRound(expandedWidth - (expandedWidth - collapsedWidth) * m_collapsed);
}

bool CollapsingListTile::titleShown() const
{
    // The title goes early in the fold: at 0.05 the row is 194 wide and keeps it, at 0.1 it is 187
    // and shows the icon alone.
    return rowWidth() >= 190;
}

void CollapsingListTile::setCollapsed(qreal amount)
{
    m_collapsed = amount;
    // The size hint depends on the amount, so the layout has to ask for it again; a repaint alone
    // would keep the old size.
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
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 16, 16);
    }
    const QColor iconColour = m_selected ? QColor::fromRgba(theme::selectedColor) : QColor(255, 255, 255, 77);
    const int iconX = box.x() + padding;
    p.drawPixmap(iconX, box.y() + (box.height() - iconSize) / 2,
                 Icons::pixmap(m_icon, iconSize, iconColour, devicePixelRatioF()));
    if (!titleShown())
        return;
    const int gap = qRound(10 * (1 - m_collapsed));
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(m_selected ? QColor(Qt::white) : QColor(255, 255, 255, 179));
    const QRect text(iconX + iconSize + gap, box.y(), box.right() - (iconX + iconSize + gap) - padding, box.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
}

void CollapsingListTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the click.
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
    // Calling an empty std::function throws, hence the test.
    if (m_action)
        m_action();
}
