#pragma once

#include "models/user.h"
#include "widgets/app_context.h"
#include "widgets/navigator.h"

#include <functional>
#include <memory>

class QWidget;
struct Service;

// The window's navigator: builds each screen and places it on the context's page stack. It is part of the context it
// builds pages with, so it keeps only a reference to it and reads it once a screen is asked for.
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
    QWidget* backHome(const User& user) override;
    void homeShowing(const User& user, Hosted page) override;
    QWidget* hosted(Hosted page, const User& user, std::function<void()> addService) override;
    void open(Screen screen, const User& user, Placement placement) override;
    void waitingOrders() override;
    void staffAdded(const User& user, const QString& note) override;
    void agentServices(const User& user, std::shared_ptr<const Agent> agent, bool addMode,
                       Placement placement) override;
    void editStore(const User& user, std::shared_ptr<const Store> store) override;
    void changePassword(const User& user) override;
    void servicePhoto(const User& user, const Service& service) override;
    void editService(const User& user, std::shared_ptr<const Service> service) override;
    void followCard(CatalogueCardBase* card, const User& user) override;
    void payRecordedOrder(const User& user, const OrderToPay& order, QWidget* screen,
                          std::function<void()> done) override;

private:
    void place(QWidget* page, Placement placement);

    AppContext& m_context;
};
