#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>

// A scrolling grid of square cells, a fixed number per row, whose cell widgets are built only when
// their row first scrolls into view (one row ahead) and kept afterwards. A grid of a thousand
// entries costs, until scrolled, what the rows in view cost.
class LazyGrid : public QScrollArea
{
    Q_OBJECT

public:
    // Builds the widget of the cell at a position; the grid parents and places it.
    using Factory = std::function<QWidget*(int position)>;

    explicit LazyGrid(int columns = 4, int spacing = 12, QWidget* parent = nullptr);

    void setFactory(Factory factory) { m_factory = std::move(factory); }
    // Drops every cell and starts again with count unbuilt ones.
    void reset(int count);
    // Appends count unbuilt cells.
    void append(int count);
    int count() const { return int(m_cells.size()); }

    // Takes the cell at position out of the grid, hidden but alive, and returns its widget (null if
    // it was never built); the cells after it move up.
    QWidget* take(int position);
    // Puts a cell back at position, with the widget that take() returned (or null).
    void insert(int position, QWidget* widget);

    // The cell's widget, or null while it has not been built.
    QWidget* widgetAt(int position) const;
    int builtCount() const;
    int cellSide() const { return m_side; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void buildVisible();
    QRect cellRect(int position) const;

    int m_columns;
    int m_spacing;
    int m_side = 0;
    Factory m_factory;
    QWidget* m_content;
    QList<QPointer<QWidget>> m_cells;
};
