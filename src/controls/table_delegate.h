#pragma once

#include <QStyledItemDelegate>

class AppState;

// Draws the tick box in the mode's colours and tints the selected row; the style's own indicator
// is near invisible on the dark card. A release anywhere in the tick cell toggles it.
class TableDelegate : public QStyledItemDelegate
{
public:
    TableDelegate(const AppState& appState, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A cell cut short by its column shows its whole text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const AppState& m_appState;
};
