#pragma once

// What each order was paid with: the M-Pesa payments linked to it (each to exactly one order) and
// the cash taken for it at the desk, with the change given back. An order reads paid only when
// what it kept covers its total; over-payment is change, never takings.

#include "server_context.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

struct OrderPayments
{
    qint64 orderId = 0;
    QString ref;
    qint64 totalCents = 0;
    bool redo = false;
    // What the client handed over, by kind, and what went back as change.
    qint64 mpesaCents = 0;
    qint64 cashCents = 0;
    qint64 changeCents = 0;
    // The M-Pesa codes linked to the order, oldest first.
    QStringList codes;

    // What the order kept.
    qint64 paidCents() const { return mpesaCents + cashCents - changeCents; }
    qint64 dueCents() const { return totalCents > paidCents() ? totalCents - paidCents() : 0; }
    // "no_charge" (a redo), "paid", "partly_paid" or "unpaid".
    QString state() const;
};

// The order's payments, found by its id; nothing when the database fails.
std::optional<OrderPayments> orderPayments(ServerContext& context, qint64 orderId);
// The shop's order with this reference: nothing when the database fails, an empty value when the
// shop has no such order.
std::optional<std::optional<OrderPayments>> orderPaymentsByRef(ServerContext& context, qint64 shop, const QString& ref);

// The same for the shop's order with this id.
std::optional<std::optional<OrderPayments>> orderPaymentsOf(ServerContext& context, qint64 shop, qint64 orderId);

// One order's sums for the takings: its day ("yyyy-MM-dd") and pay mode, what it charged, what was
// handed over for it by M-Pesa and in cash, and the change given back for both.
struct OrderPaymentSums
{
    qint64 orderId = 0;
    QString day;
    QString payMode;
    qint64 totalCents = 0;
    qint64 mpesaCents = 0;
    qint64 cashCents = 0;
    qint64 changeCents = 0;
};

// The columns, for a query that reads orders o, of what paid each order: the M-Pesa received for
// it, the change given back of that, the cash received for it and the change given back of that,
// each 0 when there was none.
QString orderPaymentSumColumns();

// Hands each of the shop's orders to take with its sums, by day and then id; with days, only the
// orders from the first day up to before the second ("yyyy-MM-dd"). False when the database fails.
bool forEachOrderPaymentSums(ServerContext& context, qint64 shop,
                             const std::optional<std::pair<QString, QString>>& days,
                             const std::function<void(const OrderPaymentSums&)>& take);

// The answer of a payment endpoint asked for its amounts: the answer code, the order's figures as
// decimal texts ("total", "paid", "due", "change" given for this payment, "amount" of this payment)
// and its "state".
QJsonObject paymentAnswer(int code, const OrderPayments& order, qint64 amountCents, qint64 changeCents);

enum class OrderPaymentOutcome
{
    Recorded,
    // The order kept its whole total already: nothing is taken.
    AlreadyPaid,
    // The code pays another order, or is not the shop's to give.
    NotFree,
    Failed
};

// Links the shop's M-Pesa payment (free, or confirmed at the desk for a cart and not yet linked) to
// the order; what it pays beyond the amount still due is recorded as change given.
OrderPaymentOutcome linkMpesaPayment(ServerContext& context, qint64 shop, qint64 paymentId, qint64 orderId,
                                     qint64 confirmedBy, qint64& changeCents);

// Records cash handed over for the order; the change is what it pays beyond the amount still due.
// attemptKey: the desk's key for this handing over; cash already recorded under it for this order
// is not recorded again (Recorded, with the change given then), and under it for another order is
// NotFree.
OrderPaymentOutcome recordCashPayment(ServerContext& context, qint64 shop, qint64 orderId, qint64 receivedCents,
                                      std::optional<qint64> recordedBy, qint64& changeCents,
                                      const std::optional<QString>& attemptKey = std::nullopt);
