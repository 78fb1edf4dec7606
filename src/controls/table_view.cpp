/*
 * A table view that passes copy, tick and resize to callbacks its owner may set, and measures cell
 * text through the style. A callback left unset is skipped.
 */
#include "controls/table_view.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

int TableView::cellWidth(const QString& text, bool bold) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (bold)
        option.font.setBold(true);
    // The option's metrics do not follow its font, so they are taken anew once bold is set.
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    // Without this flag the style would leave the text out of the size.
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.widget = this;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (onResized)
        onResized();
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (onCopy)
            onCopy();
        // Accepted even with no callback, so the base class never runs its own copy.
        event->accept();
        return;
    }
    // With no current cell the key goes on to the base class.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && currentIndex().isValid()) {
        if (onTick)
            onTick(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
