#include "pages/page_routes.h"

#include "pages/add_employees.h"
#include "pages/add_services.h"
#include "pages/add_staff.h"
#include "pages/add_stores.h"
#include "pages/edit_service.h"
#include "pages/my_cart.h"
#include "pages/orders_page.h"
#include "pages/sales_overview.h"
#include "pages/sales_summary.h"
#include "pages/settings.h"
#include "pages/view_clients.h"
#include "pages/view_employess.h"
#include "pages/view_photo.h"
#include "pages/view_queue.h"
#include "pages/view_staffs.h"
#include "pages/view_stores.h"
#include "pages/view_transactions.h"
#include "widgets/page_stack.h"
#include "widgets/search_service.h"
#include "widgets/service_card.h"
#include "widgets/service_view.h"

namespace routes {

QWidget* serviceView(AppContext& context, const User& user, std::function<void()> addService)
{
    return new ServiceView(context, user, std::move(addService));
}
QWidget* addEmployees(AppContext& context, const User& user)
{
    return new AddEmployees(context, user);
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
    return new ViewClients(context, user);
}
QWidget* ordersPage(AppContext& context, const User& user)
{
    return new OrdersPage(context, user);
}
QWidget* salesSummaryPage(AppContext& context, const User& user)
{
    return new SalesSummaryPage(context, user);
}
QWidget* settings(AppContext& context, const User&)
{
    return new Settings(context);
}

QWidget* viewEmployess(AppContext& context, const User& user)
{
    return new ViewEmployess(context, user);
}
QWidget* viewStores(AppContext& context, const User& user)
{
    return new ViewStores(context, user);
}
QWidget* salesOverview(AppContext& context, const User& user)
{
    return new SalesOverview(context, user);
}
QWidget* viewQueue(AppContext& context, const User& user)
{
    return new ViewQueue(context, user);
}
QWidget* addStaff(AppContext& context, const User& user)
{
    return new AddStaff(context, user);
}
QWidget* viewStaffs(AppContext& context, const User& user)
{
    return new ViewStaffs(context, user);
}
QWidget* viewTransactions(AppContext& context, const User& user)
{
    return new ViewTransactions(context, user);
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

void showPhoto(AppContext& context, const ServiceModel& service)
{
    context.pages.push(viewPhoto(context, service.image.value_or(QString()), service.name.value_or(QString()),
                                 service.id.value_or(QString())));
}

void followServiceCard(AppContext& context, ServiceCardBase* card)
{
    QObject::connect(card, &ServiceCardBase::photoRequested, card,
                     [&context](const std::shared_ptr<const ServiceModel>& service) { showPhoto(context, *service); });
    QObject::connect(card, &ServiceCardBase::editRequested, card,
                     [&context](const std::shared_ptr<const ServiceModel>& service) {
                         context.pages.push(editService(context, service));
                     });
}

} // namespace routes
