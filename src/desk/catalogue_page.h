#pragma once

#include "models/service.h"
#include "models/user.h"
#include "widgets/app_context.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppState;
class ConfirmDialog;
class LazyGrid;
class QLabel;
class QStackedLayout;
class QPushButton;

// The catalogue: the company's services as a grid of cards, four per row, hosted in the home page's
// body. Loads once when created. Shows the busy indicator while it has no card and has not been
// told that there are none, and the empty notice with "Add Service" once it has.
// Every catalogue the server gives is kept on disk for the shop. When the server does not answer,
// the kept one shows under a notice saying it is offline and when it was saved; without one, the
// page says the server cannot be reached and offers "Retry".
class CataloguePage : public QWidget
{
    Q_OBJECT

public:
    enum class Showing
    {
        Busy,
        Grid,
        Empty,
        // No answer and no kept catalogue: "Retry".
        Unreachable
    };

    // addServiceAction: the home page's, which makes "Add Services" the hosted page.
    CataloguePage(AppContext& context, const User& user, std::function<void()> addServiceAction = {},
                  QWidget* parent = nullptr);

    void fetchServices();
    // Asks for the catalogue again (the home page does when it comes back after an order): the
    // cards stay as they are unless the answer differs from what they show.
    void refresh();
    // One card entry per service, after those already shown; cards are built as they scroll into view.
    void createServiceWidget(const QList<std::shared_ptr<const Service>>& services);
    // Deletes on the server. The card is already out of the grid; it comes back unless the answer
    // is 201, since a service the server kept must stay on show.
    void deleteService(AppState& appState, const std::shared_ptr<const Service>& service,
                       QPointer<ConfirmDialog> dialog);
    // Takes the card of the service out of the grid; it can be put back where it stood.
    void removeItem(const std::shared_ptr<const Service>& service);

    bool isLoading() const { return m_isLoading; }
    // Deletions sent whose answer has not come yet.
    int pendingDeletions() const { return int(m_removed.size()); }
    Showing showing() const;
    // The services whose cards stand in the grid, in order.
    QList<std::shared_ptr<const Service>> shownServices() const;
    LazyGrid* grid() const { return m_grid; }
    // Showing the kept catalogue because the server did not answer.
    bool offline() const { return m_offline; }
    // Null until the page first shows the kept catalogue.
    QLabel* offlineNotice() const { return m_offlineText; }
    bool retrying() const { return m_retrying; }

Q_SIGNALS:
    void addServiceRequested();

private:
    struct Entry
    {
        std::shared_ptr<const Service> service;
        // Place in the order received, to put a card back where it stood.
        int order = 0;
    };
    struct Removed
    {
        Entry entry;
        QWidget* card = nullptr;
    };

    QWidget* buildCard(int position);
    void restore(const std::shared_ptr<const Service>& service);
    void forget(const std::shared_ptr<const Service>& service);
    void updateShowing();
    // The server did not answer: the kept catalogue, or the way to try again.
    void showKept();
    // "Retry": the buttons say it is trying, and a toast what came of it.
    void retry();
    // The server is back while the page shows the kept catalogue or cannot reach it: the
    // server's own catalogue is asked for without a word.
    void serverMayBeBack();
    void setRetrying(bool retrying);
    void showRetrying(QPushButton* button) const;
    QPushButton* retryButton(QWidget* parent, const char* name);
    void buildOfflineBar();
    void buildUnreachable();
    void buildEmpty();
    // Keeps the shop's whole agent list for the agent search of a desk without its server.
    void keepAgentList();
    // No card shown any more, and no answer they stand for.
    void clearCards();

    AppContext& m_context;
    User m_user;
    std::function<void()> m_addService;
    QList<Entry> m_serviceCards;
    // The server's answer the cards show; empty when they show a kept catalogue or none.
    QString m_shownAnswer;
    QHash<const Service*, Removed> m_removed;
    int m_received = 0;
    bool m_isLoading = true;
    bool m_unreachable = false;
    bool m_offline = false;
    // A fetch of the catalogue is out.
    bool m_fetching = false;
    // That fetch came from "Retry".
    bool m_retrying = false;
    QList<QPushButton*> m_retryButtons;
    QStackedLayout* m_stack;
    QWidget* m_busy;
    LazyGrid* m_grid;
    QWidget* m_empty;
    QPushButton* m_addButton = nullptr;
    QWidget* m_unreachableBox;
    QWidget* m_offlineBar;
    QLabel* m_offlineText = nullptr;
};
