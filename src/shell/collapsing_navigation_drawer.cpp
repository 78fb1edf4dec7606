/*
 * Builds the home page's side drawer and keeps its rows, toggle button and width in step with one
 * collapsed flag. That flag lives in the shared AppState, not here: the constructor, toggle() and
 * the timer write it and then call applyCollapse(), which reads it back and passes it on, so a new
 * place that changes the flag must make that call too. Item rows report their index to select(),
 * which relies on the tiles and the items having the same order. Logging out is only signalled,
 * for the owner to carry out.
 */
#include "shell/collapsing_navigation_drawer.h"

#include "controls/icons.h"
#include "shell/collapsing_list_tile.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Filled from its own palette rather than a style sheet: a style sheet gives every line a style
// of its own to build and polish, a cost the drawer's start paid once per line.
QFrame* divider(QWidget* parent, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // The Window colour set above is painted only when the widget fills its own background.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

// Without a user the header falls back to a fixed title. It is given an empty action, so it
// neither takes focus nor reacts to clicks. The app state is written to as well as read, and has
// to outlive the drawer.
CollapsingNavigationDrawer::CollapsingNavigationDrawer(std::optional<User> user, QList<DrawerItem> items,
                                                       AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_items(std::move(items)),
      m_header(new CollapsingListTile(user ? user->displayName() : QStringLiteral("Kelvora"), QStringLiteral("home"),
                                      {}, this)),
      m_logOut(new CollapsingListTile(
          QStringLiteral("Log Out"), QStringLiteral("logout"), [this] { Q_EMIT logOutRequested(); }, this)),
      m_toggle(new QToolButton(this))
{
    setObjectName(QStringLiteral("navigationDrawer"));
    m_header->setObjectName(QStringLiteral("drawerHeader"));
    m_logOut->setObjectName(QStringLiteral("drawerLogOut"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_logOut);
    layout->addWidget(divider(this, QColor(0x9E, 0x9E, 0x9E)));

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 4, 0, 4);
    listLayout->setSpacing(0);
    // Tile i stands for item i, and the index is captured by value for select(). Adding or
    // skipping a tile in this loop would break that pairing. Dividers go between items, so none
    // precedes the first.
    for (int i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            listLayout->addWidget(divider(list, QColor(255, 255, 255, 30)));
        auto* tile = new CollapsingListTile(
            m_items[i].title, m_items[i].icon, [this, i] { select(i); }, list);
        m_tiles.append(tile);
        listLayout->addWidget(tile);
    }
    listLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The drawer's own fill shows through. Left unfilled rather than styled: a style sheet here
    // would have every tile below it restyled and polished at each start.
    scroll->viewport()->setAutoFillBackground(false);
    // Must stay after setWidget(), which switches this property on for the widget it is given.
    list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    m_toggle->setObjectName(QStringLiteral("drawerToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize({50, 50});
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_toggle, &QToolButton::clicked, this, &CollapsingNavigationDrawer::toggle);
    const auto colourTiles = [this] {
        const Argb background = m_appState.darkMode() ? theme::drawerBackgroundDark : theme::drawerBackgroundColor;
        m_header->setBackground(background);
        m_logOut->setBackground(background);
        for (CollapsingListTile* tile : std::as_const(m_tiles))
            tile->setBackground(background);
    };
    // Called once by hand because the signal reports only later changes. The tiles must already be
    // in the list, or they would keep their default background until the mode changes.
    colourTiles();
    connect(&appState, &AppState::darkModeChanged, this, colourTiles);
    layout->addWidget(m_toggle, 0, Qt::AlignHCenter);
    layout->addSpacing(50);

    if (!m_tiles.isEmpty())
        m_tiles.first()->setSelected(true);
    // Every drawer is first shown expanded, whatever the drawer before it was left as.
    m_appState.setDrawerCollapsed(false);
    // Also gives the drawer its first width and the toggle button its first icon and tooltip,
    // which are set nowhere else.
    applyCollapse();
}

bool CollapsingNavigationDrawer::collapsed() const
{
    return m_appState.drawerCollapsed();
}

void CollapsingNavigationDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again each time the drawer reappears, for instance after being hidden;
    // the flag lets only the first one start the timer.
    if (m_autoCollapseArmed)
        return;
    m_autoCollapseArmed = true;
    // With this as the context, the call is dropped if the drawer is destroyed first. It sets the
    // flag rather than flipping it, so a drawer collapsed by hand within the two seconds stays
    // collapsed.
    QTimer::singleShot(2000, this, [this] {
        m_appState.setDrawerCollapsed(true);
        applyCollapse();
    });
}

void CollapsingNavigationDrawer::toggle()
{
    m_appState.setDrawerCollapsed(!m_appState.drawerCollapsed());
    applyCollapse();
}

// The index must be valid for the item list, as it is not checked. The selection is updated before
// the action runs, so an action that asks for selectedIndex() gets the new one.
void CollapsingNavigationDrawer::select(int index)
{
    m_selectedIndex = index;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setSelected(i == index);
    if (m_items[index].action)
        m_items[index].action();
}

// The collapse has no duration: width, gap and titles change at once.
void CollapsingNavigationDrawer::applyCollapse()
{
    const bool isCollapsed = collapsed();
    const qreal amount = isCollapsed ? 1.0 : 0.0;
    m_header->setCollapsed(amount);
    m_logOut->setCollapsed(amount);
    m_logOut->setVisible(!isCollapsed);
    for (CollapsingListTile* tile : std::as_const(m_tiles))
        tile->setCollapsed(amount);
    m_toggle->setIcon(Icons::icon(isCollapsed ? u"menu" : u"menu_open", QColor::fromRgba(theme::selectedColor), 50));
    m_toggle->setToolTip(isCollapsed ? tr("Expand") : tr("Collapse"));
    // These are the drawer's own widths, 210 and 70, which differ from the row widths used inside
    // the tiles.
    setFixedWidth(isCollapsed ? collapsedWidth : expandedWidth);
    update();
}

// The fill comes first, then six one-pixel columns of black over it: alpha 50 at the outermost,
// falling by 8 a step to 10 at the sixth.
void CollapsingNavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(),
               QColor::fromRgba(m_appState.darkMode() ? theme::drawerBackgroundDark : theme::drawerBackgroundColor));
    // Raised above the body: a soft edge on the right.
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(width() - 1 - i, 0, 1, height()), QColor(0, 0, 0, 10 + 8 * (5 - i)));
}
