/*
 * Keeps the run's shared state and reports changes to it through separate signals. Cart, code and
 * selection setters emit changed() even for an equal value, while the theme and outbox setters
 * return early when nothing differs. Each change to the cart passes through forgetOrder(), which
 * ends the order reference and, once the cart is empty, the confirmed code as well.
 */
#include "utils/app_state.h"

#include "models/service.h"
#include "utils/cart_total.h"

#include <QUuid>
#include <utility>

AppState::AppState(QObject* parent) : QObject(parent) {}

void AppState::setDarkMode(bool dark)
{
    if (dark == m_darkMode)
        return;
    m_darkMode = dark;
    Q_EMIT darkModeChanged();
    notifyListeners();
}

void AppState::toggleDarkMode()
{
    setDarkMode(!m_darkMode);
}

void AppState::addToCart(std::shared_ptr<const Service> service)
{
    // Copied before the move on the next line, which leaves service null.
    m_receiptSelection = service;
    m_cart.append(std::move(service));
    forgetOrder();
    notifyListeners();
}

void AppState::removeFromCart(qsizetype index)
{
    if (index < 0 || index >= m_cart.size())
        return;
    m_cart.removeAt(index);
    if (m_cart.isEmpty())
        m_receiptSelection.reset();
    forgetOrder();
    notifyListeners();
}

void AppState::clearCart()
{
    m_cart.clear();
    m_receiptSelection.reset();
    forgetOrder();
    notifyListeners();
}

void AppState::clearOrderedCart()
{
    // Reset directly instead of through dropConfirmedCode(), so that clearCart() finds no code
    // left and confirmedCodeDropped() is not emitted for a code the order has used.
    m_confirmedCode.reset();
    m_confirmedCodeCents.reset();
    clearCart();
}

QString AppState::orderRef()
{
    if (m_orderRef.isEmpty())
        m_orderRef = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_orderRef;
}

void AppState::setConfirmedCode(std::optional<QString> code, std::optional<qint64> amountCents)
{
    // Replacing code A with B emits confirmedCodeDropped(A) before B is stored. Setting A again
    // emits no drop and only updates the amount.
    if (m_confirmedCode != code)
        dropConfirmedCode();
    m_confirmedCode = std::move(code);
    // An amount passed without a code is discarded, so an amount is held only beside a code.
    m_confirmedCodeCents = m_confirmedCode ? amountCents : std::nullopt;
    notifyListeners();
}

void AppState::forgetOrder()
{
    m_orderRef.clear();
    // Callers change m_cart before calling forgetOrder(), because this test looks at what is left
    // in it.
    if (m_cart.isEmpty())
        dropConfirmedCode();
}

void AppState::dropConfirmedCode()
{
    // The field is emptied before the signal goes out, so a slot that reads confirmedCode() finds
    // none, and a nested drop does not report the same code twice.
    const std::optional<QString> dropped = std::exchange(m_confirmedCode, std::nullopt);
    m_confirmedCodeCents.reset();
    if (dropped)
        Q_EMIT confirmedCodeDropped(*dropped);
}

std::optional<double> AppState::cartTotal() const
{
    // The leading :: reaches the free function, which this method's own name would otherwise hide.
    return ::cartTotal(m_cart);
}

void AppState::setSelectedAgent(std::shared_ptr<const Agent> agent)
{
    m_selectedAgent = std::move(agent);
    notifyListeners();
}

void AppState::setSelectedClient(std::shared_ptr<const Client> client)
{
    m_selectedClient = std::move(client);
    notifyListeners();
}

void AppState::setSelectedOrder(std::shared_ptr<const Order> order)
{
    m_selectedOrder = std::move(order);
    notifyListeners();
}

void AppState::setSelectedTransaction(std::shared_ptr<const Payment> transaction)
{
    m_selectedTransaction = std::move(transaction);
    notifyListeners();
}

void AppState::setSelectedStore(std::shared_ptr<const Store> store)
{
    m_selectedStore = std::move(store);
    notifyListeners();
}

void AppState::setSelectedQueueLine(std::shared_ptr<const QueueLine> line)
{
    m_selectedQueueLine = std::move(line);
    notifyListeners();
}

void AppState::setSelectedStaff(std::shared_ptr<const StaffUser> staff)
{
    m_selectedStaff = std::move(staff);
    notifyListeners();
}

void AppState::setReceiptSelection(std::shared_ptr<const void> record)
{
    m_receiptSelection = std::move(record);
    notifyListeners();
}

void AppState::setWaitingOrders(int count)
{
    if (count == m_waitingOrders)
        return;
    m_waitingOrders = count;
    Q_EMIT outboxChanged();
}

void AppState::setRecordedOrders(int count)
{
    if (count == m_recordedOrders)
        return;
    m_recordedOrders = count;
    Q_EMIT outboxChanged();
}

void AppState::setServerAway(bool away)
{
    if (away == m_serverAway)
        return;
    m_serverAway = away;
    Q_EMIT outboxChanged();
}
