/*
 * Keeps the clients' last visits and the daily sales and commission sums in step with the orders.
 * countRecordedOrder adds one order to what is stored, so it must run once per order, while
 * recountShopOrders rebuilds a shop's figures and can be repeated. In both, a redo is counted but
 * adds no sales and no commission. Neither opens a transaction, and a failure leaves the earlier
 * statements done, so the caller's transaction must hold them together.
 */
#include "order_summaries.h"

#include "database.h"

// An order older than the stored visit changes no client row, which is not a failure: only a
// statement that fails ends the count here.
bool countRecordedOrder(Database& db, const SummarizedOrder& order)
{
    // A newer order has a higher id: it is the last visit unless one pressed later came first.
    if (!db.change(QStringLiteral("UPDATE clients SET last_order_id = ?, last_visit_at = ? "
                                  "WHERE id = ? AND last_visit_at <= ?"),
                   {order.id, order.createdAt, order.clientId, order.createdAt}))
        return false;
    // A new key inserts the row; an existing one has this order added to it. A row with 3 orders,
    // 1 redo and 9000 becomes 3, 2 and 9000 after a redo. The agent's name is part of the key, so
    // a renamed agent starts a new row.
    if (!db.exec(
            QStringLiteral("INSERT INTO daily_agent_sales (shop_id, order_day, agent_id, agent_name, orders, redo, "
                           "sales_cents) VALUES (?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT (shop_id, order_day, agent_id, agent_name) DO UPDATE SET "
                           "orders = daily_agent_sales.orders + excluded.orders, "
                           "redo = daily_agent_sales.redo + excluded.redo, "
                           "sales_cents = daily_agent_sales.sales_cents + excluded.sales_cents"),
            {order.shop, order.day, order.agentId, order.agentName, order.redo ? 0 : 1, order.redo ? 1 : 0,
             order.redo ? 0 : order.amountCents}))
        return false;
    // A redo owes no commission.
    if (order.redo)
        return true;
    // Lines with the same rate share a row: 500 and 300 at 10 percent add 800. Prices are summed
    // here, not the commission owed.
    for (const CommissionedLine& line : order.lines)
        if (!db.exec(QStringLiteral("INSERT INTO daily_commissions (shop_id, order_day, agent_id, commission, "
                                    "price_cents) VALUES (?, ?, ?, ?, ?) "
                                    "ON CONFLICT (shop_id, order_day, agent_id, commission) "
                                    "DO UPDATE SET price_cents = daily_commissions.price_cents + excluded.price_cents"),
                     {order.shop, order.day, order.agentId, line.commissionPercent, line.priceCents}))
            return false;
    return true;
}

bool recountShopOrders(Database& db, qint64 shop)
{
    const QVariantList values{shop};
    // The chain stops at the first failure, and each DELETE must precede its INSERT, which has no
    // conflict clause. A client without orders gets 0 and an empty last visit, which sorts before
    // any time, so countRecordedOrder accepts the first order that follows.
    return db.change(
               QStringLiteral("UPDATE clients SET "
                              "last_order_id = COALESCE((SELECT o.id FROM orders o WHERE o.client_id = clients.id "
                              "ORDER BY o.created_at DESC, o.id DESC LIMIT 1), 0), "
                              "last_visit_at = COALESCE((SELECT MAX(o.created_at) FROM orders o "
                              "WHERE o.client_id = clients.id), '') WHERE shop_id = ?"),
               values) &&
           db.change(QStringLiteral("DELETE FROM daily_agent_sales WHERE shop_id = ?"), values) &&
           db.exec(QStringLiteral("INSERT INTO daily_agent_sales (shop_id, order_day, agent_id, agent_name, orders, "
                                  "redo, sales_cents) SELECT shop_id, order_day, agent_id, agent_name, "
                                  "SUM(CASE WHEN pay_mode <> 'Redo' THEN 1 ELSE 0 END), "
                                  "SUM(CASE WHEN pay_mode = 'Redo' THEN 1 ELSE 0 END), "
                                  "SUM(CASE WHEN pay_mode <> 'Redo' THEN amount_cents ELSE 0 END) FROM orders "
                                  "WHERE shop_id = ? GROUP BY shop_id, order_day, agent_id, agent_name"),
                   values) &&
           db.change(QStringLiteral("DELETE FROM daily_commissions WHERE shop_id = ?"), values) &&
           db.exec(QStringLiteral("INSERT INTO daily_commissions (shop_id, order_day, agent_id, commission, "
                                  "price_cents) SELECT o.shop_id, o.order_day, o.agent_id, l.commission, "
                                  "SUM(l.price_cents) FROM order_lines l JOIN orders o ON o.id = l.order_id "
                                  "WHERE o.shop_id = ? AND o.pay_mode <> 'Redo' "
                                  "GROUP BY o.shop_id, o.order_day, o.agent_id, l.commission"),
                   values);
}
