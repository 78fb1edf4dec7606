#pragma once

#include <QList>
#include <QString>

class Database;

// What the clients list and the sales of a range read instead of the orders, so that they cost the
// same however long the history: each client's last visit (clients.last_order_id, last_visit_at),
// and per day and agent the sales and redos (daily_agent_sales) and the prices of the lines sold per
// commission rate (daily_commissions). Kept in the transaction that writes the order.

// A line of an order as its commission reads it: the line's price and the percentage of it owed.
struct CommissionedLine
{
    qint64 priceCents = 0;
    double commissionPercent = 0;
};

// An order just written, as it was written.
struct SummarizedOrder
{
    qint64 id = 0;
    qint64 shop = 0;
    qint64 clientId = 0;
    qint64 agentId = 0;
    QString agentName;
    // "yyyy-MM-dd", the day the order counts for.
    QString day;
    QString createdAt;
    qint64 amountCents = 0;
    bool redo = false;
    QList<CommissionedLine> lines;
};

// Counts the order in: the client's last visit when it is the latest, and the day's sums.
bool countRecordedOrder(Database& db, const SummarizedOrder& order);

// Sets the shop's summaries anew from its orders, for orders written in bulk.
bool recountShopOrders(Database& db, qint64 shop);
