/*
 * Turns the shared context and the few values a screen needs into a page. No parent is passed, so
 * whoever asked for the page has to place it in a stack, in a layout or under a parent. The plain
 * builders only construct; showPhoto and followServiceCard also act, by pushing a page made by a
 * builder onto context.pages. The lambdas in followServiceCard hold the context by reference, so
 * it has to outlive the card.
 */
#include "pages/page_routes.h"

#include "pages/add_agent_page.h"
#include "pages/add_services.h"
#include "pages/add_staff.h"
#include "pages/add_stores.h"
#include "pages/edit_service.h"
#include "pages/my_cart.h"
#include "pages/orders_page.h"
#include "pages/sales_overview.h"
#include "pages/sales_summary.h"
#include "pages/settings.h"
#include "pages/clients_page.h"
#include "pages/agents_page.h"
#include "pages/view_photo.h"
#include "pages/queue_page.h"
#include "pages/staff_page.h"
#include "pages/stores_page.h"
#include "pages/payments_page.h"
#include "widgets/page_stack.h"
#include "widgets/search_service.h"
#include "widgets/catalogue_card.h"
#include "widgets/service_view.h"

namespace routes {

// addService may be an empty std::function, which is its default, and it is moved on to the page
// as it came.
QWidget* serviceView(AppContext& context, const User& user, std::function<void()> addService)
{
    return new ServiceView(context, user, std::move(addService));
}
QWidget* addAgents(AppContext& context, const User& user)
{
    return new AddAgentPage(context, user);
}
QWidget* addServices(AppContext& context, const User& user)
{
    return new AddServices(context, user);
}
QWidget* addStores(AppContext& context, const User& user)
{
    return new AddStores(context, user);
}
QWidget* viewClients(AppContext& context, const User& user)
{
    return new ClientsPage(context, user);
}
QWidget* ordersPage(AppContext& context, const User& user)
{
    return new OrdersPage(context, user);
}
QWidget* salesSummaryPage(AppContext& context, const User& user)
{
    return new SalesSummaryPage(context, user);
}
// The user goes unnamed because Settings is built from the context alone, while the signature
// stays in line with the other pages hosted in the home page's body.
QWidget* settings(AppContext& context, const User&)
{
    return new Settings(context);
}

QWidget* viewAgents(AppContext& context, const User& user)
{
    return new AgentsPage(context, user);
}
QWidget* viewStores(AppContext& context, const User& user)
{
    return new StoresPage(context, user);
}
QWidget* salesOverview(AppContext& context, const User& user)
{
    return new SalesOverview(context, user);
}
QWidget* viewQueue(AppContext& context, const User& user)
{
    return new QueuePage(context, user);
}
QWidget* addStaff(AppContext& context, const User& user)
{
    return new AddStaff(context, user);
}
QWidget* viewStaffs(AppContext& context, const User& user)
{
    return new StaffPage(context, user);
}
QWidget* viewTransactions(AppContext& context, const User& user)
{
    return new PaymentsPage(context, user);
}
QWidget* myCart(AppContext& context, const User& user)
{
    return new MyCart(context, user);
}
QWidget* searchService(AppContext& context, const User& user)
{
    return new SearchService(context, user);
}

QWidget* editService(AppContext& context, std::shared_ptr<const ServiceModel> service)
{
    return new EditService(context, std::move(service));
}
QWidget* viewPhoto(AppContext& context, const QString& image, const QString& name, const QString& id)
{
    return new ViewPhoto(context, image, name, id);
}

// A missing image, name or id becomes an empty string, so the photo page opens even for a service
// without a photo.
void showPhoto(AppContext& context, const ServiceModel& service)
{
    context.pages.push(viewPhoto(context, service.image.value_or(QString()), service.name.value_or(QString()),
                                 service.id.value_or(QString())));
}

void followServiceCard(AppContext& context, CatalogueCardBase* card)
{
    // The card is also the context object of the connection, so the connection ends with the card.
    // The service is dereferenced here, so the signal must carry a non-null pointer.
    QObject::connect(card, &CatalogueCardBase::photoRequested, card,
                     [&context](const std::shared_ptr<const ServiceModel>& service) { showPhoto(context, *service); });
    QObject::connect(card, &CatalogueCardBase::editRequested, card,
                     [&context](const std::shared_ptr<const ServiceModel>& service) {
                         context.pages.push(editService(context, service));
                     });
}

} // namespace routes
