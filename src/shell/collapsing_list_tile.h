#pragma once

#include "utils/colors.h"

#include <QWidget>
#include <functional>

// One drawer row: icon and title in a rounded box that narrows from 200 to 70 as the drawer
// collapses. The title is drawn only while the row is at least 190 wide.
class CollapsingListTile : public QWidget
{
    Q_OBJECT

public:
    CollapsingListTile(const QString& title, const QString& icon, std::function<void()> action = {},
                       QWidget* parent = nullptr);

    void setCollapsed(qreal amount); // 0 expanded, 1 collapsed
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString title() const { return m_title; }
    bool titleShown() const;
    int rowWidth() const;
    // The colour the row is drawn on (the drawer's), from which its icon takes a readable tint.
    void setBackground(Argb background);
    // The icon as drawn: the selection colour, or a pale white that reads at 4.5:1 on the drawer.
    Argb iconColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate();

    QString m_title;
    QString m_icon;
    std::function<void()> m_action;
    qreal m_collapsed = 0;
    bool m_selected = false;
    Argb m_background = 0xFF2D768C;
};
