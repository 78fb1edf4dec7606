/*
 * Gives screens their themed background, a back bar wired to the page stack and navigator, and a
 * restyling hook. Colours are picked at paint time from the current mode, so a change of mode or
 * colour needs only update().
 */
#include "widgets/page.h"

#include "utils/app_state.h"
#include "utils/heap_trim.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QPainter>
#include <QTimer>

// applyTheme() is virtual: called directly from here it would reach the base's empty version, so
// the first call waits for the event loop.
Page::Page(AppContext& context, Argb darkBackground, Argb lightBackground, QWidget* parent)
    : QWidget(parent), m_context(context), m_dark(darkBackground), m_light(lightBackground)
{
    connect(&context.appState, &AppState::darkModeChanged, this, [this] {
        applyTheme();
        update();
    });
    // Subclasses finish building before their first restyle.
    QTimer::singleShot(0, this, [this] { applyTheme(); });
    // What the page held goes back to the system once the desk is quiet.
    connect(this, &QObject::destroyed, [] { heap::trimSoon(); });
}

TitleBar* Page::createBackBar(const QString& title, bool centred)
{
    auto* bar = new TitleBar(m_context.appState, title, centred, this);
    // Passing the page itself means a page that is no longer on top is not closed.
    connect(bar, &TitleBar::backRequested, this, [this] { m_context.pages.popPage(this); });
    connect(bar, &TitleBar::waitingOrdersRequested, this, [this] { m_context.navigator.waitingOrders(); });
    return bar;
}

bool Page::darkMode() const
{
    return m_context.appState.darkMode();
}

void Page::setBackground(Argb dark, Argb light)
{
    m_dark = dark;
    m_light = light;
    update();
}

void Page::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(darkMode() ? m_dark : m_light));
}
