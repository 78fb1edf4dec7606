#pragma once

#include "models/user.h"

#include <QString>
#include <functional>
#include <memory>

class CatalogueCardBase;
class QWidget;
struct Agent;
struct Service;
struct Store;

// The ways from one screen to another, named by where they lead. Pages and widgets ask the
// navigator of their context for the screen they lead to; the application builds the screens
// (app/page_navigator.h), so that no page includes another page and no widget includes a page.
class Navigator
{
public:
    // Where a screen goes in the window's history.
    enum class Placement
    {
        OnTop,        // over the current page; "back" returns to it
        InsteadOfTop, // in place of the current page, which goes
        Alone         // every page goes; the new one is the only one
    };

    // The pages the home page hosts in its body, one at a time.
    enum class Hosted
    {
        Dashboard,
        AddAgent,
        AddServices,
        AddStore,
        Clients,
        Orders,
        SalesSummary,
        Settings
    };

    // The pages the home page opens over itself.
    enum class Screen
    {
        Agents,
        Stores,
        SalesOverview,
        Queue,
        AddStaff,
        Staff,
        Payments,
        Cart,
        Search,
        // The desk's orders that wait in the outbox.
        WaitingOrders,
        // A store's day: its figures and its close.
        DayClose
    };

    virtual ~Navigator() = default;

    // The way in. start(): the splash screen alone, which goes on to the saved session's home page
    // or to the welcome screen (after a log-out). welcome() and signIn() take the current page's
    // place; createAccount() opens over it.
    virtual void start() = 0;
    virtual void welcome() = 0;
    virtual void signIn() = 0;
    virtual void createAccount() = 0;
    // The sign-in screen over the current page, saying that the server ended the session: signing
    // in again as the same user returns to that page as it was left (the cart is kept in any
    // case); another user gets a fresh home page. Once, however many requests were refused.
    virtual void sessionEnded() = 0;

    // A fresh home page of the user, which fetches everything anew; returned for a greeting on it.
    virtual QWidget* home(const User& user, Placement placement = Placement::Alone) = 0;
    // Back to the user's home page beneath the current page, every page above it closed, with its
    // Dashboard shown and its catalogue kept, asked for again behind the scenes (another desk may
    // have changed it); a fresh home page in place of the current one when no home page of the
    // user lies beneath.
    virtual QWidget* backHome(const User& user) = 0;
    // A fresh home page of the user, alone, showing this page in its body with its drawer item
    // chosen (the setup pages a new company is sent to from the desk: Add Store, Add Agent).
    virtual void homeShowing(const User& user, Hosted page) = 0;

    // A new page for the home page's body, owned by the caller. addService: the action that makes
    // "Add Services" the hosted page, for the dashboard's own "Add Service".
    virtual QWidget* hosted(Hosted page, const User& user, std::function<void()> addService = {}) = 0;
    virtual void open(Screen screen, const User& user, Placement placement = Placement::OnTop) = 0;
    // The signed-in user's waiting orders over the current page, unless they are on top already.
    virtual void waitingOrders() = 0;

    // The staff list in place of the current page, with a note about the staff user just added.
    virtual void staffAdded(const User& user, const QString& note) = 0;
    // The form of the services one agent performs: addMode for an agent that has none yet.
    virtual void agentServices(const User& user, std::shared_ptr<const Agent> agent, bool addMode,
                               Placement placement) = 0;
    virtual void editStore(const User& user, std::shared_ptr<const Store> store) = 0;
    virtual void changePassword(const User& user) = 0;

    // An order the server recorded that still owes part of its total or all of it.
    struct OrderToPay
    {
        // The reference it was recorded with: every payment is recorded against it.
        QString ref;
        // Its number, as the user knows it ("ORD00029").
        QString number;
        double total = 0;
        double due = 0;
    };
    // The desk's payment of a recorded order over the window: cash received (with the change to
    // give), an M-Pesa code, or, where the company offers it, a payment request to the client's
    // phone. done() once the user has closed it, whatever was recorded.
    virtual void payRecordedOrder(const User& user, const OrderToPay& order, QWidget* screen,
                                  std::function<void()> done) = 0;

    // A service's photo page and its form, over the current page.
    virtual void servicePhoto(const User& user, const Service& service) = 0;
    virtual void editService(const User& user, std::shared_ptr<const Service> service) = 0;
    // Makes the card's photo and edit requests open those pages over the current page.
    virtual void followCard(CatalogueCardBase* card, const User& user) = 0;

    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

protected:
    Navigator() = default;
};
