#pragma once

#include "server_context.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// One service of an order, as it was sold: a service bought twice in one order is one line of two
// items.
struct OrderLine
{
    qint64 serviceId = 0;
    QString name;
    int items = 0;
    // The line's price: unit price times items.
    qint64 priceCents = 0;
    int minutes = 0;
    // Percentage of the price owed to the agent.
    double commissionPercent = 0;

    double commission() const { return double(priceCents) * commissionPercent / 10000.0; }
};

struct OrderRow
{
    qint64 id = 0;
    qint64 shop = 0;
    QString orderNo;
    qint64 clientId = 0;
    QString clientPhone;
    qint64 agentId = 0;
    QString agentName;
    QString storeName;
    // The client's arrival time, "09:05 AM".
    QString arrival;
    QString day;
    QString createdAt;
    qint64 amountCents = 0;
    // "Before", "After" or "Redo".
    QString payMode;
    bool approved = false;
    QList<OrderLine> lines;

    int minutes() const;
    double commission() const;
    QTime start() const;
    QTime end() const;
    // "Waiting" before the arrival time, "In Service" until the services' time is over, then
    // "Served"; orders of earlier days are served. now: in East Africa Time, as ServerContext::now()
    // gives it (no conversion here: the orders answer asks once per order).
    QString status(const QDateTime& now) const;
    // A redo brings no money: it repeats a service already paid for.
    bool isSale() const { return payMode != u"Redo"; }
};

// The shop's orders, newest first; only those of one day ("yyyy-MM-dd") when day is given.
std::optional<QList<OrderRow>> loadOrders(ServerContext& context, qint64 shop, const std::optional<QString>& day);
// The shop's order recorded with the desk's reference: one order or none.
// How many orders the shop has and what they charged (a redo charges nothing), counted on from
// the totals kept for it (OrderCounts).
std::optional<OrderCounts::Counted> shopOrderTotals(ServerContext& context, qint64 shop);

std::optional<QList<OrderRow>> loadOrderByRef(ServerContext& context, qint64 shop, const QString& ref);

struct NewOrder
{
    qint64 shop = 0;
    qint64 agent = 0;
    QString store;
    QString phone;
    QTime arrival;
    QString payMode;
    // Service ids in cart order, repeats included.
    QList<qint64> services;
    // When the order was taken: the time of the press at the desk, or the server's time.
    QDateTime createdAt;
    // The desk's reference for the order (fields::reference), when it sent one.
    std::optional<QString> ref;
    // Why createdAt is the server's time though the desk sent its own; empty otherwise.
    QString timeNote = {};
};

enum class OrderOutcome
{
    Recorded,
    // The shop already has the order with this reference: the desk sent it again.
    Repeated,
    // The same client with the same agent at the same arrival time today: a second press.
    Duplicate,
    Invalid,
    Failed
};

// Records the order, its lines and, when new, its client in one transaction: all of it or nothing.
OrderOutcome recordOrder(ServerContext& context, const NewOrder& order, qint64* id = nullptr);

// The order-line shape shared by the orders, the queue, the analysis and the cash sales.
QJsonObject orderLineRecord(const OrderLine& line, const OrderRow& order);
// The order shape of the queue and the analysis ("id" and "shop" as numbers).
QJsonObject queueOrderRecord(const OrderRow& order, int n, const QDateTime& now);
