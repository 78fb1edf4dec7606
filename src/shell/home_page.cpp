/*
 * Builds the signed-in user's main window and keeps one page at a time in its body. The user's
 * type picks both the drawer tiles and the overflow menu entries. Drawer tiles run host(), which
 * swaps the page inside the body, while menu entries, search, cart and the waiting-orders status
 * open separate screens through the navigator. m_hosted and m_current hold the page shown, and
 * layoutBody() fits it whenever it or the window changes. Logging out passes through logOut(),
 * which may ask first, and ends in endSession(), which clears the session and starts the navigator
 * again.
 */
#include "shell/home_page.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/outbox.h"
#include "auth/user_state.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/key_shortcuts.h"
#include "shell/cart_button.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/navigator.h"
#include "widgets/outbox_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// The title is more than a caption: showHosted() finds a page's tile by comparing it with the
// tile's title, so two items must not share one.
struct HostedItem
{
    const char16_t* title;
    const char16_t* icon;
    HomePage::Hosted page;
};

constexpr HostedItem dashboard{u"Dashboard", u"insert_chart", HomePage::Hosted::Dashboard};
constexpr HostedItem addAgent{u"Add Agent", u"add", HomePage::Hosted::AddAgent};
constexpr HostedItem addServices{u"Add Services", u"storefront", HomePage::Hosted::AddServices};
constexpr HostedItem addStore{u"Add Store", u"house", HomePage::Hosted::AddStore};
constexpr HostedItem viewClients{u"View Clients", u"people", HomePage::Hosted::Clients};
constexpr HostedItem orders{u"Orders", u"attach_file", HomePage::Hosted::Orders};
constexpr HostedItem salesSummary{u"Sales Summary", u"attach_money", HomePage::Hosted::SalesSummary};
constexpr HostedItem settingsItem{u"Settings", u"settings", HomePage::Hosted::Settings};

// Unlike a HostedItem, this opens a screen of its own through the navigator and leaves the hosted
// page and m_current as they are.
struct MenuItem
{
    Navigator::Screen screen;
    const char16_t* title;
};

constexpr MenuItem viewAgents{Navigator::Screen::Agents, u"View Agents"};
constexpr MenuItem viewStores{Navigator::Screen::Stores, u"View Stores"};
constexpr MenuItem salesOverview{Navigator::Screen::SalesOverview, u"Sales Overview"};
constexpr MenuItem viewQueue{Navigator::Screen::Queue, u"View Queue"};
constexpr MenuItem addStaff{Navigator::Screen::AddStaff, u"Add Staff"};
constexpr MenuItem viewAllStaffs{Navigator::Screen::Staff, u"View All Staff"};
constexpr MenuItem viewTransactions{Navigator::Screen::Payments, u"View Transactions"};
constexpr MenuItem closeTheDay{Navigator::Screen::DayClose, u"Close the Day"};

// The drawer's tiles of the chosen pages, each hosting its page when pressed.
QList<DrawerItem> drawerItemsOf(const QList<HostedItem>& chosen, const std::function<void(HomePage::Hosted)>& host)
{
    QList<DrawerItem> items;
    for (const HostedItem& item : chosen) {
        // The page is copied because the lambda outlives both the loop and the list that item
        // refers to.
        const HomePage::Hosted page = item.page;
        items.append({QString::fromUtf16(item.title), QString::fromUtf16(item.icon), [host, page] { host(page); }});
    }
    return items;
}

// The side inset applies on both sides, so a body 1200 wide leaves 1070 for the hosted page.
constexpr int bodySideInset = 65;
constexpr int bodyVerticalInset = 10;
constexpr int appBarHeight = 56;

} // namespace

HomePage::HomePage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_appBar(new QWidget(this)),
      m_search(new QToolButton(m_appBar)), m_more(new QToolButton(m_appBar)), m_menu(new QMenu(this)),
      m_body(new QWidget(this))
{
    setObjectName(QStringLiteral("homePage"));
    // Must be filled before drawerItems() runs further down, which hands this list to a super
    // admin's drawer.
    m_adminNav = createAdminNav();

    m_appBar->setObjectName(QStringLiteral("homeAppBar"));
    m_appBar->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QLabel(QStringLiteral("Tallowick"), m_appBar);
    title->setObjectName(QStringLiteral("homeTitle"));
    m_search->setObjectName(QStringLiteral("searchButton"));
    // White, as the bar's other icons: grey on the bar's colour does not read.
    m_search->setIcon(Icons::icon(u"search", Qt::white));
    m_search->setIconSize({24, 24});
    m_search->setAutoRaise(true);
    m_search->setShortcut(QKeySequence::Find);
    // Reads the shortcut back from the button, so the shortcut has to be set first.
    m_search->setToolTip(keyShortcuts::named(tr("Search services"), m_search->shortcut()));
    m_more->setObjectName(QStringLiteral("overflowMenuButton"));
    m_more->setIcon(Icons::icon(u"more_vert", Qt::white));
    m_more->setIconSize({24, 24});
    m_more->setAutoRaise(true);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(m_menu);
    m_more->setToolTip(tr("More"));
    m_menu->setObjectName(QStringLiteral("overflowMenu"));
    // The popup takes the mouse, so the button never sees it leave: drop the hover look once the
    // menu closes.
    connect(m_menu, &QMenu::aboutToHide, m_more, [this] {
        m_more->setAttribute(Qt::WA_UnderMouse, false);
        m_more->setDown(false);
        m_more->update();
    });
    auto* bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(16, 0, 8, 0);
    bar->addWidget(title);
    bar->addStretch(1);
    auto* status = new OutboxStatus(context.appState, m_appBar);
    // The lambdas run long after the constructor, so they ask the page for its context through
    // this->context() and do not use the constructor's parameter of the same name.
    connect(status, &OutboxStatus::openRequested, this,
            [this] { this->context().navigator.open(Navigator::Screen::WaitingOrders, m_user); });
    bar->addWidget(status);
    bar->addWidget(m_search);
    bar->addWidget(m_more);
    connect(m_search, &QToolButton::clicked, this,
            [this] { this->context().navigator.open(Navigator::Screen::Search, m_user); });
    buildMenu();

    // The drawer has to exist before host() is called below, because layoutBody() uses it without
    // a null check.
    m_drawer = new CollapsingNavigationDrawer(m_user, drawerItems(), context.appState, m_body);
    connect(m_drawer, &CollapsingNavigationDrawer::logOutRequested, this, &HomePage::logOut);

    m_cart = new CartButton(context.appState, this);
    connect(m_cart, &CartButton::clicked, this,
            [this] { this->context().navigator.open(Navigator::Screen::Cart, m_user); });

    // m_current already says Dashboard here, but m_hosted is still null, so host() does not return
    // early and the first page is created.
    host(Hosted::Dashboard);
}

QList<DrawerItem> HomePage::createAdminNav()
{
    return drawerItemsOf({dashboard, addAgent, addServices, addStore, viewClients, orders, salesSummary, settingsItem},
                         [this](Hosted page) { host(page); });
}

QList<DrawerItem> HomePage::drawerItems()
{
    // A user without a type falls through the same comparisons as one with an unlisted type and
    // gets the shortest list: Dashboard, Orders and Settings.
    const QString type = m_user.type.value_or(QString());
    if (type == roles::superAdmin)
        return m_adminNav;
    QList<HostedItem> chosen;
    if (type == roles::admin)
        chosen = {dashboard, orders, salesSummary, settingsItem};
    else
        chosen = {dashboard, orders, settingsItem};
    return drawerItemsOf(chosen, [this](Hosted page) { host(page); });
}

void HomePage::buildMenu()
{
    // The final branch serves types not named here as well as users without one. It differs from
    // the admin menu only in lacking "Close the Day".
    const QString type = m_user.type.value_or(QString());
    QList<MenuItem> items;
    if (type == roles::superAdmin)
        items = {viewAgents, viewStores,    salesOverview,    viewQueue,
                 addStaff,   viewAllStaffs, viewTransactions, closeTheDay};
    else if (type == roles::frontOffice)
        items = {viewQueue};
    else if (type == roles::admin)
        items = {viewAgents, salesOverview, viewQueue, viewTransactions, closeTheDay};
    else
        items = {viewAgents, salesOverview, viewQueue, viewTransactions};
    for (const MenuItem& item : items) {
        QAction* action = m_menu->addAction(QString::fromUtf16(item.title));
        // Copied for the action's lambda, as items is gone once this method returns.
        const Navigator::Screen screen = item.screen;
        connect(action, &QAction::triggered, this, [this, screen] { context().navigator.open(screen, m_user); });
    }
}

// A page that replaces another starts fresh; choosing the page already shown leaves it as is.
void HomePage::host(Hosted page)
{
    // Both tests are needed: m_current has a value even before a page exists, so it counts only
    // once m_hosted is set.
    if (m_hosted && page == m_current)
        return;
    QWidget* next = context().navigator.hosted(page, m_user, [this] { showAddServices(); });
    // The request to switch can come from the old page itself, through the showAddServices()
    // callback, so it is deleted later from the event loop and not while its own code is still
    // running.
    if (m_hosted)
        m_hosted->deleteLater();
    m_current = page;
    m_hosted = next;
    // Changing a widget's parent hides it, hence the show() that follows. It also puts the page
    // above its siblings, which is why layoutBody() raises the drawer again.
    m_hosted->setParent(m_body);
    m_hosted->show();
    layoutBody();
}

// The catalogue's "Add Service" leads where the drawer's "Add Services" item does.
void HomePage::showAddServices()
{
    showHosted(Hosted::AddServices);
}

void HomePage::showHosted(Hosted page)
{
    // Stays empty for a page outside the eight listed items, and the loop below then matches no
    // tile.
    QString title;
    for (const HostedItem& known :
         {dashboard, addAgent, addServices, addStore, viewClients, orders, salesSummary, settingsItem})
        if (known.page == page)
            title = QString::fromUtf16(known.title);
    const QList<CollapsingListTile*> tiles = m_drawer->itemTiles();
    for (int i = 0; i < tiles.size(); ++i) {
        if (!title.isEmpty() && tiles[i]->title() == title) {
            // The drawer is left to act on the choice, so host() is not called here. For an admin,
            // Orders has a tile and ends here, while Add Store is not among that role's items and
            // goes to host() directly.
            m_drawer->select(i);
            return;
        }
    }
    host(page);
}

void HomePage::logOut()
{
    // Waiting orders stay in the journal for this shop and user; the desk is told how many.
    const int waiting = context().outbox.waiting();
    if (waiting > 0) {
        auto* dialog =
            new ConfirmDialog(window(), darkMode(),
                              waiting == 1 ? QStringLiteral("1 order is still waiting to be sent")
                                           : QStringLiteral("%1 orders are still waiting to be sent").arg(waiting),
                              ConfirmDialog::Entrance::SlideDown);
        dialog->setObjectName(QStringLiteral("logOutWaitingDialog"));
        auto* note = new QLabel(QStringLiteral("They stay on this computer and are sent once you sign in again."));
        note->setObjectName(QStringLiteral("logOutWaitingNote"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(theme::textColorName(darkMode())));
        dialog->setBody(note);
        dialog->setButtonTexts(QStringLiteral("Log out"), QStringLiteral("Stay"));
        // With orders waiting, the session ends only from this handler. Choosing to stay leaves
        // the token and the saved user untouched.
        connect(dialog, &ConfirmDialog::confirmed, this, [this, dialog] {
            dialog->accept();
            endSession();
        });
        dialog->open();
        return;
    }
    endSession();
}

void HomePage::endSession()
{
    // The server forgets the session when the request reaches it; nobody waits for the answer.
    ApiClient& api = context().api;
    // This comes before the token is cleared; in the other order the test would fail and the
    // server would not be told. The empty handler ignores the outcome, so logging out also works
    // without a connection.
    if (!api.token().isEmpty())
        api.send(endpoints::logOut(), nullptr, [](const Answer&) {});
    api.setToken(QString());
    // The token in memory and the saved user are separate, so both are cleared before the
    // navigator starts again.
    UserState(context().preferences).logOut();
    context().navigator.start();
}

void HomePage::resizeEvent(QResizeEvent*)
{
    // In a window of 1200 by 800 the bar takes the top 56 pixels and the body the remaining 744.
    // The cart button is a child of the page, not of the body, so it is placed from the window's
    // lower right corner and raised above the body.
    m_appBar->setGeometry(0, 0, width(), appBarHeight);
    m_body->setGeometry(0, appBarHeight, width(), height() - appBarHeight);
    m_cart->move(width() - m_cart->width() - 16, height() - m_cart->height() - 16);
    m_cart->raise();
    layoutBody();
}

// The drawer lies over the left edge of the body, above the hosted page.
void HomePage::layoutBody()
{
    // In that same window the page gets 1070 by 724 pixels, starting at 65, 10 within the body.
    if (m_hosted)
        m_hosted->setGeometry(
            m_body->rect().adjusted(bodySideInset, bodyVerticalInset, -bodySideInset, -bodyVerticalInset));
    // Only the height follows the body; the drawer keeps whatever width it has at that moment.
    m_drawer->setGeometry(0, 0, m_drawer->width(), m_body->height());
    m_drawer->raise();
}

void HomePage::applyTheme()
{
    // The bar's buttons light up in translucent white, which keeps their white icons readable.
    m_appBar->setStyleSheet(
        QStringLiteral("QWidget#homeAppBar { background-color: %1; }"
                       "QLabel#homeTitle { color: white; font-size: 20px; font-weight: 500; }"
                       "QToolButton { border: none; border-radius: 18px; padding: 6px;"
                       " background: transparent; }"
                       "QToolButton:hover, QToolButton:pressed { background: rgba(255, 255, 255, 45); }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(QColor::fromRgba(darkMode() ? theme::darkPage : theme::primary).name()));
    m_drawer->update();
}
