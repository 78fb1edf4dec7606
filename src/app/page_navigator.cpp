/*
 * Builds each screen with the shared context and puts it on the context's page stack through
 * place(), which turns a Placement into a push, a replacement or a reset. Pages made by hosted()
 * go back to the caller unplaced, and a recorded order's payment works over a screen that is
 * already there. The user is handed in by the caller, except in waitingOrders(), which reads it
 * from the stored session. The context is held by reference, so its page stack must be set before
 * start() runs.
 */
#include "app/page_navigator.h"

#include "admin/add_agent_page.h"
#include "admin/add_staff.h"
#include "admin/add_store_page.h"
#include "admin/agents_page.h"
#include "admin/edit_agent_services.h"
#include "admin/edit_store.h"
#include "admin/service_form_page.h"
#include "admin/staff_page.h"
#include "admin/stores_page.h"
#include "admin/view_photo.h"
#include "auth/user_state.h"
#include "controls/toast.h"
#include "desk/cart_page.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "desk/recorded_order_payment.h"
#include "desk/search_service.h"
#include "desk/waiting_orders_page.h"
#include "models/service.h"
#include "reports/clients_page.h"
#include "reports/day_close_page.h"
#include "reports/orders_page.h"
#include "reports/payments_page.h"
#include "reports/queue_page.h"
#include "reports/sales_overview_page.h"
#include "reports/sales_summary_page.h"
#include "shell/change_password.h"
#include "shell/create_account.h"
#include "shell/home_page.h"
#include "shell/login_page.h"
#include "shell/settings_page.h"
#include "shell/splash_home.h"
#include "shell/splash_screen.h"
#include "widgets/page_stack.h"

#include <QTimer>

// Each case returns by itself and there is no default, so a new Placement needs its own case here:
// without one the page would be built but would never reach the stack.
void PageNavigator::place(QWidget* page, Placement placement)
{
    switch (placement) {
    case Placement::OnTop:
        m_context.pages.push(page);
        return;
    case Placement::InsteadOfTop:
        m_context.pages.replace(page);
        return;
    case Placement::Alone:
        m_context.pages.resetTo(page);
        return;
    }
}

void PageNavigator::start()
{
    auto* splash = new SplashScreen(m_context);
    // The splash goes on the stack before it is routed, because welcome() and signIn() replace the
    // top page and need one to be there if the route leads to them.
    place(splash, Placement::Alone);
    // Routed at once: at launch with a saved session, the home page and the requests of its first
    // page come before the window draws its first frame.
    splash->route();
}

void PageNavigator::welcome()
{
    place(new SplashHome(m_context), Placement::InsteadOfTop);
}

void PageNavigator::signIn()
{
    place(new LoginPage(m_context), Placement::InsteadOfTop);
}

void PageNavigator::sessionEnded()
{
    // Several requests may report the same ended session. Once a resuming login is on top, further
    // calls stop here, so there is one login page and one toast; a login page that does not resume
    // is no reason to stop.
    if (auto* login = qobject_cast<LoginPage*>(m_context.pages.top()); login && login->resumes())
        return;
    auto* page = new LoginPage(m_context, true);
    // Placed on top rather than instead, so the interrupted page stays beneath the login.
    place(page, Placement::OnTop);
    Toast::show(page, QStringLiteral("Your session has ended. Sign in again."), palette::red, Toast::Length::Long);
}

void PageNavigator::createAccount()
{
    place(new CreateAccount(m_context), Placement::OnTop);
}

QWidget* PageNavigator::home(const User& user, Placement placement)
{
    auto* page = new HomePage(m_context, user);
    place(page, placement);
    return page;
}

// Returns to the nearest home page below the top, closing what lies above it, or replaces the top
// with a new one. With the stack home, search, cart (depth 3) the search looks at index 1, then 0,
// and two pops leave home on top. With a single page the loop starts at -1 and does not run.
QWidget* PageNavigator::backHome(const User& user)
{
    PageStack& pages = m_context.pages;
    for (int i = pages.depth() - 2; i >= 0; --i) {
        auto* below = qobject_cast<HomePage*>(pages.widget(i));
        if (!below)
            continue;
        // A home page of another user, or of the same user with changed details, is not reused,
        // and the search goes no deeper. The user is not read after the first pop, so the
        // reference may belong to a page being closed.
        if (below->user() != user)
            break;
        while (pages.top() != below)
            pages.pop();
        // Must come before hostedPage() is asked below, which is expected to be the catalogue by
        // then. The timer has the catalogue as its context, so the refresh is dropped if that page
        // is destroyed first.
        below->showHosted(Hosted::Dashboard);
        // The catalogue as the server has it now (another desk may have changed it), asked for
        // once this press is drawn; its cards stay unless the answer differs.
        if (auto* catalogue = qobject_cast<CataloguePage*>(below->hostedPage()))
            QTimer::singleShot(0, catalogue, &CataloguePage::refresh);
        // As a page pushed afresh: the keys go to the home page, not to a field of the page closed.
        below->setFocus();
        return below;
    }
    return home(user, Placement::InsteadOfTop);
}

// Resets the whole stack to a new home page, then switches its body to the page asked for.
void PageNavigator::homeShowing(const User& user, Hosted page)
{
    auto* home = new HomePage(m_context, user);
    place(home, Placement::Alone);
    home->showHosted(page);
}

// Builds a page for the home page's body and leaves placing and owning it to the caller. The
// addService action reaches the catalogue alone; for the other pages it is dropped.
QWidget* PageNavigator::hosted(Hosted page, const User& user, std::function<void()> addService)
{
    switch (page) {
    case Hosted::Dashboard:
        return new CataloguePage(m_context, user, std::move(addService));
    case Hosted::AddAgent:
        return new AddAgentPage(m_context, user);
    case Hosted::AddServices:
        return new ServiceFormPage(m_context, user);
    case Hosted::AddStore:
        return new AddStorePage(m_context, user);
    case Hosted::Clients:
        return new ClientsPage(m_context, user);
    case Hosted::Orders:
        return new OrdersPage(m_context, user);
    case Hosted::SalesSummary:
        return new SalesSummaryPage(m_context, user);
    case Hosted::Settings:
        return new SettingsPage(m_context, user);
    }
    // Reached only by a value that matches no case above; the catalogue stands in, so the caller
    // still gets a widget.
    return new CataloguePage(m_context, user, std::move(addService));
}

void PageNavigator::open(Screen screen, const User& user, Placement placement)
{
    QWidget* page = nullptr;
    switch (screen) {
    case Screen::Agents:
        page = new AgentsPage(m_context, user);
        break;
    case Screen::Stores:
        page = new StoresPage(m_context, user);
        break;
    case Screen::SalesOverview:
        page = new SalesOverviewPage(m_context, user);
        break;
    case Screen::Queue:
        page = new QueuePage(m_context, user);
        break;
    case Screen::AddStaff:
        page = new AddStaff(m_context, user);
        break;
    case Screen::Staff:
        page = new StaffPage(m_context, user);
        break;
    case Screen::Payments:
        page = new PaymentsPage(m_context, user);
        break;
    case Screen::Cart:
        page = new CartPage(m_context, user);
        break;
    case Screen::Search:
        page = new SearchService(m_context, user);
        break;
    case Screen::WaitingOrders:
        page = new WaitingOrdersPage(m_context, user);
        break;
    case Screen::DayClose:
        page = new DayClosePage(m_context, user);
        break;
    }
    // A screen without a case above leaves the pointer null, and the stack stays as it is.
    if (page)
        place(page, placement);
}

// Takes no user, so it can be called from where none is at hand. It does nothing when the waiting
// orders are already on top, which keeps repeated calls from piling up pages, or when no session
// is stored.
void PageNavigator::waitingOrders()
{
    if (qobject_cast<WaitingOrdersPage*>(m_context.pages.top()))
        return;
    if (const std::optional<User> user = UserState(m_context.preferences).getUser())
        place(new WaitingOrdersPage(m_context, *user), Placement::OnTop);
}

// The list replaces the top page, so going back from it does not lead to that page again.
void PageNavigator::staffAdded(const User& user, const QString& note)
{
    place(new StaffPage(m_context, user, note), Placement::InsteadOfTop);
}

void PageNavigator::agentServices(const User& user, std::shared_ptr<const Agent> agent, bool addMode,
                                  Placement placement)
{
    place(new EditAgentServices(m_context, std::move(agent), user, addMode), placement);
}

void PageNavigator::editStore(const User& user, std::shared_ptr<const Store> store)
{
    place(new EditStore(m_context, user, std::move(store)), Placement::OnTop);
}

void PageNavigator::changePassword(const User& user)
{
    place(new ChangePassword(m_context, user), Placement::OnTop);
}

// Passes on three strings and not the service itself, with an empty string for each absent value,
// so the service need not outlive the call.
void PageNavigator::servicePhoto(const User& user, const Service& service)
{
    place(new ViewPhoto(m_context, user, service.image.value_or(QString()), service.name.value_or(QString()),
                        service.id.value_or(QString())),
          Placement::OnTop);
}

// Uses the same form page as Hosted::AddServices; the service passed as third argument is what
// sets editing apart.
void PageNavigator::editService(const User& user, std::shared_ptr<const Service> service)
{
    place(new ServiceFormPage(m_context, user, std::move(service)), Placement::OnTop);
}

// The card is the context of both connections, so they end with it. The user is captured by copy
// because a press may come long after the caller's reference is gone, while the navigator is
// captured by pointer and must outlive the card.
void PageNavigator::followCard(CatalogueCardBase* card, const User& user)
{
    // The service is dereferenced here, so the signal must carry a non-null pointer.
    QObject::connect(card, &CatalogueCardBase::photoRequested, card,
                     [this, user](const std::shared_ptr<const Service>& service) { servicePhoto(user, *service); });
    QObject::connect(card, &CatalogueCardBase::editRequested, card,
                     [this, user](const std::shared_ptr<const Service>& service) { editService(user, service); });
}

// Starts a payment for an order that is already recorded and calls done when it finishes. Without
// a screen it returns at once and done is not called.
void PageNavigator::payRecordedOrder(const User& user, const OrderToPay& order, QWidget* screen,
                                     std::function<void()> done)
{
    if (!screen)
        return;
    RecordedOrder recorded;
    recorded.ref = order.ref;
    recorded.total = order.total;
    auto* payment = new RecordedOrderPayment(m_context, user, recorded, screen);
    // Connected before payment is asked for, so that a finish during that call is heard too. The
    // screen is the context: if it is destroyed first, done is not called. The payment is released
    // with deleteLater because this runs inside its own signal.
    QObject::connect(payment, &RecordedOrderPayment::finished, screen, [payment, done = std::move(done)] {
        payment->deleteLater();
        if (done)
            done();
    });
    payment->askForPayment(order.number, order.due);
}
