#pragma once

#include "app/app_context.h"
#include "models/user_model.h"

#include <functional>
#include <memory>

class QWidget;
class CatalogueCardBase;
struct ServiceModel;

// Builds the screens the home page hosts in its body or opens on top of itself. Each builder
// returns a new widget owned by the caller.
namespace routes {

// Hosted in the home page's body.
// addService: the home page's action that makes "Add Services" the hosted page.
QWidget* serviceView(AppContext& context, const User& user, std::function<void()> addService = {});
QWidget* addAgents(AppContext& context, const User& user);
QWidget* addServices(AppContext& context, const User& user);
QWidget* addStores(AppContext& context, const User& user);
QWidget* viewClients(AppContext& context, const User& user);
QWidget* ordersPage(AppContext& context, const User& user);
QWidget* salesSummaryPage(AppContext& context, const User& user);
QWidget* settings(AppContext& context, const User& user);

// Opened on top of the home page; "back" returns to it.
QWidget* viewAgents(AppContext& context, const User& user);
QWidget* viewStores(AppContext& context, const User& user);
QWidget* salesOverview(AppContext& context, const User& user);
QWidget* viewQueue(AppContext& context, const User& user);
QWidget* addStaff(AppContext& context, const User& user);
QWidget* viewStaffs(AppContext& context, const User& user);
QWidget* viewTransactions(AppContext& context, const User& user);
QWidget* myCart(AppContext& context, const User& user);
QWidget* searchService(AppContext& context, const User& user);

// Opened on top of the page that shows a service.
QWidget* editService(AppContext& context, std::shared_ptr<const ServiceModel> service);
// image: the service's photo address as it stands.
QWidget* viewPhoto(AppContext& context, const QString& image, const QString& name, const QString& id);

// Pushes the service's photo page over the current page.
void showPhoto(AppContext& context, const ServiceModel& service);
// Makes the card's photo and edit requests open those pages over the current page.
void followServiceCard(AppContext& context, CatalogueCardBase* card);

} // namespace routes
