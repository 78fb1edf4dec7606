#pragma once

#include "models/user_model.h"
#include "widgets/app_context.h"
#include "widgets/navigator.h"

#include <functional>
#include <memory>

class QWidget;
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
QWidget* editService(AppContext& context, const User& user, std::shared_ptr<const ServiceModel> service);
// image: the service's photo address as it stands.
QWidget* viewPhoto(AppContext& context, const User& user, const QString& image, const QString& name, const QString& id);

} // namespace routes

// The window's navigator: builds each screen (with the routes above for the home page's ones)
// and places it on the context's page stack. It is part of the context it builds pages with, so
// it keeps only a reference to it and reads it once a screen is asked for.
class PageNavigator final : public Navigator
{
public:
    explicit PageNavigator(AppContext& context) : m_context(context) {}

    void start() override;
    void welcome() override;
    void signIn() override;
    void createAccount() override;
    void sessionEnded() override;
    QWidget* home(const User& user, Placement placement) override;
    QWidget* hosted(Hosted page, const User& user, std::function<void()> addService) override;
    void open(Screen screen, const User& user, Placement placement) override;
    void waitingOrders() override;
    void staffAdded(const User& user, const QString& note) override;
    void agentServices(const User& user, std::shared_ptr<const Agent> agent, bool addMode,
                       Placement placement) override;
    void editStore(const User& user, std::shared_ptr<const Store> store) override;
    void changePassword(const User& user) override;
    void servicePhoto(const User& user, const ServiceModel& service) override;
    void editService(const User& user, std::shared_ptr<const ServiceModel> service) override;
    void followCard(CatalogueCardBase* card, const User& user) override;

private:
    void place(QWidget* page, Placement placement);

    AppContext& m_context;
};
