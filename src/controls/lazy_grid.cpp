/*
 * Keeps one entry per cell in m_cells, null until the cell is built, and computes positions from
 * the index alone. Changes to the list and resizes go through relayout(), which sizes the content,
 * places the built cells and calls buildVisible(); scrolling calls buildVisible() directly.
 * Setting the factory builds nothing by itself, so it belongs before reset() or append() if cells
 * are to appear at once.
 */
#include "controls/lazy_grid.h"

#include "controls/scroll_bar_style.h"
#include "controls/style_sheet_parts.h"

#include <QResizeEvent>
#include <QScrollBar>

LazyGrid::LazyGrid(int columns, int spacing, QWidget* parent)
    : QScrollArea(parent), m_columns(qMax(1, columns)), m_spacing(spacing), m_content(new QWidget)
{
    setObjectName(QStringLiteral("lazyGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("lazyGridContent"));
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    forgetViewportWhenGone(this);
    m_content->setAutoFillBackground(false);
    // Styled on the scroll bar alone: a style sheet on the area would restyle and polish every
    // cell through it.
    verticalScrollBar()->setStyleSheet(thinScrollBarStyle());
    verticalScrollBar()->setSingleStep(40);
}

void LazyGrid::reset(int count)
{
    for (const QPointer<QWidget>& cell : std::as_const(m_cells)) {
        // Deferred deletion lets a cell's own signal handler call reset().
        if (cell)
            cell->deleteLater();
    }
    m_cells = QList<QPointer<QWidget>>(qMax(0, count));
    relayout();
}

void LazyGrid::append(int count)
{
    for (int i = 0; i < count; ++i)
        m_cells.append(QPointer<QWidget>());
    relayout();
}

QWidget* LazyGrid::take(int position)
{
    if (position < 0 || position >= m_cells.size())
        return nullptr;
    // Once out of the list, the widget is no longer deleted by reset(), but it stays a child of
    // m_content and goes with the grid unless it is given another parent.
    QWidget* widget = m_cells.takeAt(position);
    if (widget)
        widget->hide();
    relayout();
    return widget;
}

void LazyGrid::insert(int position, QWidget* widget)
{
    // A position past the end appends: 99 in a grid of 5 becomes 5.
    position = qBound(0, position, int(m_cells.size()));
    m_cells.insert(position, widget);
    if (widget) {
        widget->setParent(m_content);
        widget->show();
    }
    relayout();
}

QWidget* LazyGrid::widgetAt(int position) const
{
    return position >= 0 && position < m_cells.size() ? m_cells.at(position).data() : nullptr;
}

int LazyGrid::builtCount() const
{
    return int(std::count_if(m_cells.begin(), m_cells.end(), [](const QPointer<QWidget>& cell) { return cell; }));
}

QRect LazyGrid::cellRect(int position) const
{
    const int row = position / m_columns;
    const int column = position % m_columns;
    return {m_spacing + column * (m_side + m_spacing), m_spacing + row * (m_side + m_spacing), m_side, m_side};
}

void LazyGrid::relayout()
{
    const int width = viewport()->width();
    // The side is set before the content is resized, because a shrinking content can move the
    // scroll bar and so reach buildVisible(), which uses it. A width of 500 with 4 columns and
    // spacing 12 gives (500 - 60) / 4 = 110; 9 cells then take 3 rows and a height of 12 + 3 * 122
    // = 378.
    m_side = qMax(1, (width - m_spacing * (m_columns + 1)) / m_columns);
    const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
    m_content->resize(width, rows > 0 ? m_spacing + rows * (m_side + m_spacing) : 0);
    for (int i = 0; i < m_cells.size(); ++i) {
        if (QWidget* cell = m_cells.at(i))
            cell->setGeometry(cellRect(i));
    }
    buildVisible();
}

void LazyGrid::buildVisible()
{
    if (!m_factory || m_cells.isEmpty())
        return;
    const int rowHeight = m_side + m_spacing;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // One extra row is built on either side of the view. With rows of 122, a scroll value of 300
    // and a viewport 400 high, rows 1 to 6 are covered, which is cells 4 to 27 at 4 columns.
    const int firstRow = qMax(0, top / rowHeight - 1);
    const int lastRow = bottom / rowHeight + 1;
    const int first = firstRow * m_columns;
    const int last = qMin(int(m_cells.size()) - 1, (lastRow + 1) * m_columns - 1);
    for (int i = first; i <= last; ++i) {
        if (m_cells.at(i))
            continue;
        QWidget* cell = m_factory(i);
        // A null from the factory leaves the cell unbuilt, and the factory is asked again on the
        // next pass over it.
        if (!cell)
            continue;
        cell->setParent(m_content);
        cell->setGeometry(cellRect(i));
        cell->show();
        m_cells[i] = cell;
    }
}

void LazyGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void LazyGrid::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}
