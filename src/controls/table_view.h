#pragma once

#include <QTableView>
#include <functional>

// The view of a paged table: Ctrl+C, the space bar and resizes are handed to the table through
// its callbacks, and it says how wide a cell's text is drawn.
class TableView : public QTableView
{
public:
    using QTableView::QTableView;

    std::function<void()> onCopy;
    std::function<void(int row)> onTick;
    std::function<void()> onResized;

    // The width a cell needs for the text, as the delegate would size it (padding included).
    int cellWidth(const QString& text, bool bold) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
