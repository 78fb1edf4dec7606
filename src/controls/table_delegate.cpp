/*
 * Draws and handles the cells of a table whose column 0 is a tick box. Painting tints a marked
 * cell first, then leaves other columns to the base class and draws column 0 itself. A click in
 * column 0 goes to the model as a check-state change, and the box is drawn from what the model
 * then reports. The dark mode flag is read at each paint, so a repaint is enough to follow a
 * change of mode.
 */
#include "controls/table_delegate.h"

#include "controls/icons.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TableDelegate::TableDelegate(const AppState& appState, QObject* parent)
    : QStyledItemDelegate(parent), m_appState(appState)
{}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool dark = m_appState.darkMode();
    // Only the presence of a background value counts here, not its colour. The tint goes down
    // first so that the cell's content lies over it.
    if (index.data(Qt::BackgroundRole).isValid())
        painter->fillRect(option.rect, dark ? QColor(0x4A, 0xC8, 0xEA, 0x38) : QColor(0x2D, 0x76, 0x8C, 0x24));
    if (index.column() != 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Column 0 never reaches the base paint, so its bottom line is drawn here. QRect::bottom() is
    // the last pixel row inside the cell, so the line stays within it.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      dark ? QColor(255, 255, 255, 40) : QColor(0xE0, 0xE0, 0xE0));
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    const QColor accent = QColor::fromRgba(dark ? theme::selectedColor : theme::primary);
    // 15 from the left and centred in height: in a cell 40 high starting at 0, center().y() is 19,
    // so the box runs from 11 to 27.
    const QRectF box(option.rect.left() + 15.0, option.rect.center().y() - 8.0, 16, 16);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        // Grown by 1 on each side to match the unticked box, whose pen of width 2 reaches 1 beyond
        // the same rectangle.
        painter->drawRoundedRect(box.adjusted(-1, -1, 1, 1), 2, 2);
        painter->drawPixmap(box.toRect(), Icons::pixmap(u"check", 16, dark ? QColor(0x06, 0x23, 0x2C) : Qt::white,
                                                        painter->device()->devicePixelRatioF()));
    } else {
        painter->setPen(QPen(dark ? QColor(255, 255, 255, 180) : QColor(0, 0, 0, 138), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, 2, 2);
    }
    painter->restore();
}

bool TableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (index.column() != 0)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Sends Checked whatever the box shows now; clearing a tick is left to the model's
        // setData.
        model->setData(index, Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    // Press and double click are claimed but change nothing, so each click acts once, on its
    // release.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

bool TableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || index.column() == 0)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data().toString();
    // 16 allows for the cell's padding: in a column 100 wide, text wider than 84 gets the tip.
    // Otherwise any tip still up from another cell is hidden.
    if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) + 16 > option.rect.width())
        QToolTip::showText(event->globalPos(), text, view);
    else
        QToolTip::hideText();
    return true;
}
