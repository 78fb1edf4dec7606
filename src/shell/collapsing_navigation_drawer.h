#pragma once

#include "models/drawer_item.h"
#include "models/user.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppState;
class CollapsingListTile;
class QToolButton;
class QVBoxLayout;

// The drawer on the left of the home page: a header with the user's name, "Log Out" while
// expanded, the items of the user's role and the collapse toggle. It is 210 wide expanded and 70
// collapsed. Each new drawer starts expanded and collapses by itself two seconds after it is
// first shown.
class CollapsingNavigationDrawer : public QWidget
{
    Q_OBJECT

public:
    CollapsingNavigationDrawer(std::optional<User> user, QList<DrawerItem> items, AppState& appState,
                               QWidget* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // Selects the item at index and runs its action, as a tap does.
    void select(int index);
    void toggle();
    bool collapsed() const;
    QList<CollapsingListTile*> itemTiles() const { return m_tiles; }
    CollapsingListTile* logOutTile() const { return m_logOut; }

    static constexpr int expandedWidth = 210;
    static constexpr int collapsedWidth = 70;

Q_SIGNALS:
    void logOutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyCollapse();

    AppState& m_appState;
    QList<DrawerItem> m_items;
    QList<CollapsingListTile*> m_tiles;
    CollapsingListTile* m_header;
    CollapsingListTile* m_logOut;
    QToolButton* m_toggle;
    int m_selectedIndex = 0;
    bool m_autoCollapseArmed = false;
};
