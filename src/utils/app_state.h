#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct Service;
struct Agent;
struct Client;
struct Order;
struct Payment;
struct Store;
struct QueueLine;
struct StaffUser;

// The one application-wide state object: display flags now, the cart and the table selections
// beside them. It lives for the whole run and is never saved. Listeners connect to changed(),
// which is emitted synchronously in the call that made the change; darkModeChanged() comes
// first when the change is the theme's.
class AppState : public QObject
{
    Q_OBJECT

public:
    explicit AppState(QObject* parent = nullptr);

    bool darkMode() const { return m_darkMode; }
    // A different choice reports darkModeChanged(), then changed(); the same choice changes nothing.
    void setDarkMode(bool dark);
    // The dark-mode switch flips the theme and reports it.
    void toggleDarkMode();

    bool drawerCollapsed() const { return m_drawerCollapsed; }
    // The drawer redraws itself; listeners are not told.
    void setDrawerCollapsed(bool collapsed) { m_drawerCollapsed = collapsed; }

    void notifyListeners() { Q_EMIT changed(); }

    // Counts the changes the server has confirmed in this run. A list page that shows again after
    // one (the user comes back to it) loads its list anew. Listeners are not told.
    quint64 serverChanges() const { return m_serverChanges; }
    void noteServerChange() { ++m_serverChanges; }

    // The services chosen for the next order, one line per press, in the order they were added.
    // Records are shared with the screens that loaded them, never copied.
    const QList<std::shared_ptr<const Service>>& cart() const { return m_cart; }
    // Also makes the added service the receipt selection.
    void addToCart(std::shared_ptr<const Service> service);
    // An index outside the cart changes nothing. Emptying the cart drops its confirmed code
    // (confirmedCodeDropped).
    void removeFromCart(qsizetype index);
    void clearCart();
    // Empties the cart once its order is recorded: the confirmed code went with the order.
    void clearOrderedCart();
    // The sum of the lines' amount texts read as decimals; 0 for an empty cart. Fails on a line
    // whose amount is absent or not a finite number.
    std::optional<double> cartTotal() const;

    // The reference of the order made from the cart as it stands: made when first asked for and
    // kept until the cart changes, so that sending the same order again carries the same reference
    // and the server records it once.
    QString orderRef();
    // An M-Pesa code confirmed in the payment sheet for this cart: the order made from it is paid
    // with it. It stays with the cart through changes (the intake checks it again against the new
    // total) and is dropped when the cart is emptied or the code is removed or replaced, which
    // reports confirmedCodeDropped() so that the code is released on the server. Setting it
    // notifies. confirmedCodeCents: what the code paid, when the server said.
    const std::optional<QString>& confirmedCode() const { return m_confirmedCode; }
    std::optional<qint64> confirmedCodeCents() const { return m_confirmedCodeCents; }
    void setConfirmedCode(std::optional<QString> code, std::optional<qint64> amountCents = std::nullopt);

    // Each table page's selected row. A row counts as selected only when its record is the very
    // object held here; an equal record loaded again does not match. Every set notifies.
    const std::shared_ptr<const Agent>& selectedAgent() const { return m_selectedAgent; }
    void setSelectedAgent(std::shared_ptr<const Agent> agent);
    const std::shared_ptr<const Client>& selectedClient() const { return m_selectedClient; }
    void setSelectedClient(std::shared_ptr<const Client> client);
    const std::shared_ptr<const Order>& selectedOrder() const { return m_selectedOrder; }
    void setSelectedOrder(std::shared_ptr<const Order> order);
    const std::shared_ptr<const Payment>& selectedTransaction() const { return m_selectedTransaction; }
    void setSelectedTransaction(std::shared_ptr<const Payment> transaction);
    const std::shared_ptr<const Store>& selectedStore() const { return m_selectedStore; }
    void setSelectedStore(std::shared_ptr<const Store> store);
    const std::shared_ptr<const QueueLine>& selectedQueueLine() const { return m_selectedQueueLine; }
    void setSelectedQueueLine(std::shared_ptr<const QueueLine> line);
    const std::shared_ptr<const StaffUser>& selectedStaff() const { return m_selectedStaff; }
    void setSelectedStaff(std::shared_ptr<const StaffUser> staff);

    // How many orders of the signed-in shop wait in the outbox (queued or needing attention).
    // A different count reports outboxChanged() (not changed(): the cart's listeners need not redraw).
    int waitingOrders() const { return m_waitingOrders; }
    void setWaitingOrders(int count);
    // Orders recorded from the queue in this run whose receipts are still offered; a different
    // count reports outboxChanged().
    int recordedOrders() const { return m_recordedOrders; }
    void setRecordedOrders(int count);
    // True while the company server leaves requests unanswered, until the first answer. A change
    // reports outboxChanged().
    bool serverAway() const { return m_serverAway; }
    void setServerAway(bool away);

    // While present, the cart page offers its receipt action. Set by addToCart to the service
    // added; dropped whenever the cart becomes empty.
    const std::shared_ptr<const void>& receiptSelection() const { return m_receiptSelection; }
    void setReceiptSelection(std::shared_ptr<const void> record);

Q_SIGNALS:
    void changed();
    // Only the dark-mode choice: what restyles (style sheets, palettes, icons) listens here, so
    // that the cart and the selections cost a repaint, not a restyle.
    void darkModeChanged();
    // The waiting-order count or the server-away flag changed.
    void outboxChanged();
    // A confirmed code was dropped without an order: it is still marked used on the server.
    void confirmedCodeDropped(const QString& code);

private:
    bool m_darkMode = false;
    bool m_drawerCollapsed = false;
    quint64 m_serverChanges = 0;
    QList<std::shared_ptr<const Service>> m_cart;
    std::shared_ptr<const Agent> m_selectedAgent;
    std::shared_ptr<const Client> m_selectedClient;
    std::shared_ptr<const Order> m_selectedOrder;
    std::shared_ptr<const Payment> m_selectedTransaction;
    std::shared_ptr<const Store> m_selectedStore;
    std::shared_ptr<const QueueLine> m_selectedQueueLine;
    std::shared_ptr<const StaffUser> m_selectedStaff;
    std::shared_ptr<const void> m_receiptSelection;
    int m_waitingOrders = 0;
    int m_recordedOrders = 0;
    bool m_serverAway = false;
    QString m_orderRef;
    std::optional<QString> m_confirmedCode;
    std::optional<qint64> m_confirmedCodeCents;

    // A cart that changed is another order: its reference goes. An emptied cart drops its code.
    void forgetOrder();
    void dropConfirmedCode();
};
