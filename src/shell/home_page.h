#pragma once

#include "models/drawer_item.h"
#include "models/user.h"
#include "widgets/navigator.h"
#include "widgets/page.h"

class CartButton;
class CollapsingNavigationDrawer;
class QMenu;
class QToolButton;

// The frame of the working day: application bar with search and the role's menu, the drawer with
// the role's pages, the hosted page in the body and the floating cart button.
class HomePage : public Page
{
    Q_OBJECT

public:
    using Hosted = Navigator::Hosted;

    HomePage(AppContext& context, const User& user, QWidget* parent = nullptr);

    const User& user() const { return m_user; }
    Hosted current() const { return m_current; }
    QWidget* hostedPage() const { return m_hosted; }
    CollapsingNavigationDrawer* drawer() const { return m_drawer; }
    QMenu* overflowMenu() const { return m_menu; }

    // Hosts the page as its drawer item would, choosing the item; a page the role's drawer lacks
    // is hosted all the same.
    void showHosted(Hosted page);

    // The eight drawer items of the "SuperAdmin" role.
    QList<DrawerItem> createAdminNav();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    QList<DrawerItem> drawerItems();
    void buildMenu();
    void host(Hosted page);
    void showAddServices();
    // Logs out, after saying how many orders still wait when some do.
    void logOut();
    void endSession();
    void layoutBody();

    User m_user;
    QList<DrawerItem> m_adminNav;
    QWidget* m_appBar;
    QToolButton* m_search;
    QToolButton* m_more;
    QMenu* m_menu;
    QWidget* m_body;
    QWidget* m_hosted = nullptr;
    Hosted m_current = Hosted::Dashboard;
    CollapsingNavigationDrawer* m_drawer;
    CartButton* m_cart;
};
