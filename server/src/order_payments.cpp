/*
 * Works out what an order has been paid with, and records new payments against what it still owes.
 * Reads pass through loadOrder, which finds the order row, and sumPayments, which adds its M-Pesa
 * and cash rows onto it. linkMpesaPayment and recordCashPayment each open a transaction, get the
 * amount due through orderPayments, store the payment's own change beside it and commit. Amounts
 * are whole cents and become text only in paymentAnswer.
 */
#include "order_payments.h"

#include "database.h"
#include "fields.h"

#include <QSqlQuery>

QString OrderPayments::state() const
{
    // Tested first: a zero total has nothing due and would otherwise read as paid, and a redo that
    // carries an amount would read as unpaid.
    if (redo || totalCents == 0)
        return QStringLiteral("no_charge");
    if (dueCents() == 0)
        return QStringLiteral("paid");
    // With a total of 1000, 400 kept leaves 600 due and reads partly_paid; nothing kept reads
    // unpaid.
    return paidCents() > 0 ? QStringLiteral("partly_paid") : QStringLiteral("unpaid");
}

namespace {

// The order comes by value with its sums still zero, because the amounts are added onto them. No
// payments gives zero sums; an empty result means a query failed.
std::optional<OrderPayments> sumPayments(ServerContext& context, OrderPayments order)
{
    // Read row by row instead of with SUM, since each code is needed too. The id settles the order
    // of payments confirmed at the same time.
    auto mpesa = context.db.exec(QStringLiteral("SELECT trans_id, amount_cents, change_cents FROM payments "
                                                "WHERE order_id = ? ORDER BY confirmed_at, id"),
                                 {order.orderId});
    if (!mpesa)
        return std::nullopt;
    while (mpesa->next()) {
        order.codes << mpesa->value(0).toString();
        order.mpesaCents += mpesa->value(1).toLongLong();
        order.changeCents += mpesa->value(2).toLongLong();
    }
    auto cash = context.db.exec(
        QStringLiteral("SELECT COALESCE(SUM(received_cents), 0), COALESCE(SUM(change_cents), 0) FROM cash_payments "
                       "WHERE order_id = ?"),
        {order.orderId});
    // An aggregate without GROUP BY gives one row even when no cash was taken, so a missing row is
    // a failure and not an empty sum.
    if (!cash || !cash->next())
        return std::nullopt;
    order.cashCents = cash->value(0).toLongLong();
    // Added to the M-Pesa change already there. For a total of 1000, M-Pesa 700 and cash 500 with
    // 200 back keep 700 + 500 - 200 = 1000.
    order.changeCents += cash->value(1).toLongLong();
    return order;
}

// The outer optional is empty when the database fails, the inner one when no order matches. The
// where text is joined into the SQL as it stands, so it must be fixed text with one question mark
// per value, in the order of values.
std::optional<std::optional<OrderPayments>> loadOrder(ServerContext& context, const QString& where,
                                                      const QVariantList& values)
{
    auto query = context.db.exec(
        QStringLiteral("SELECT id, COALESCE(ref, ''), amount_cents, pay_mode FROM orders WHERE ") + where, values);
    if (!query)
        return std::nullopt;
    if (!query->next())
        return std::optional<OrderPayments>();
    OrderPayments order;
    order.orderId = query->value(0).toLongLong();
    order.ref = query->value(1).toString();
    order.totalCents = query->value(2).toLongLong();
    order.redo = query->value(3).toString() == u"Redo";
    // Everything needed has been copied into order, so this query can be let go before sumPayments
    // runs its own.
    query.reset();
    const std::optional<OrderPayments> summed = sumPayments(context, order);
    if (!summed)
        return std::nullopt;
    return std::optional<OrderPayments>(*summed);
}

} // namespace

std::optional<OrderPayments> orderPayments(ServerContext& context, qint64 orderId)
{
    const auto found = loadOrder(context, QStringLiteral("id = ?"), {orderId});
    // An unknown id and a failed query both come back as nothing here; orderPaymentsOf keeps the
    // two apart.
    if (!found || !*found)
        return std::nullopt;
    return **found;
}

std::optional<std::optional<OrderPayments>> orderPaymentsByRef(ServerContext& context, qint64 shop, const QString& ref)
{
    return loadOrder(context, QStringLiteral("shop_id = ? AND ref = ?"), {shop, ref});
}

std::optional<std::optional<OrderPayments>> orderPaymentsOf(ServerContext& context, qint64 shop, qint64 orderId)
{
    return loadOrder(context, QStringLiteral("shop_id = ? AND id = ?"), {shop, orderId});
}

QString orderPaymentSumColumns()
{
    // Separate subqueries, because joining both payment tables would repeat rows: two M-Pesa and
    // three cash payments would make six, counting each M-Pesa amount three times. Readers take
    // these columns by position, so their order must stay.
    return QStringLiteral("COALESCE((SELECT SUM(p.amount_cents) FROM payments p WHERE p.order_id = o.id), 0), "
                          "COALESCE((SELECT SUM(p.change_cents) FROM payments p WHERE p.order_id = o.id), 0), "
                          "COALESCE((SELECT SUM(k.received_cents) FROM cash_payments k WHERE k.order_id = o.id), 0), "
                          "COALESCE((SELECT SUM(k.change_cents) FROM cash_payments k WHERE k.order_id = o.id), 0)");
}

bool forEachOrderPaymentSums(ServerContext& context, qint64 shop,
                             const std::optional<std::pair<QString, QString>>& days,
                             const std::function<void(const OrderPaymentSums&)>& take)
{
    QVariantList values{shop};
    QString range;
    if (days) {
        // The second day is left out: the first of May and the first of June give the whole of
        // May. Days compare as text, which works because yyyy-MM-dd sorts by date. The two values
        // follow the shop, as their question marks do.
        range = QStringLiteral(" AND o.order_day >= ? AND o.order_day < ?");
        values << days->first << days->second;
    }
    auto query = context.db.exec(QStringLiteral("SELECT o.id, o.order_day, o.amount_cents, o.pay_mode, ") +
                                     orderPaymentSumColumns() + QStringLiteral(" FROM orders o WHERE o.shop_id = ?") +
                                     range + QStringLiteral(" ORDER BY o.order_day, o.id"),
                                 values);
    if (!query)
        return false;
    // Columns 4 to 7 come from orderPaymentSumColumns: M-Pesa, its change, cash, its change. Hence
    // 5 and 7 are added for the total change. take runs while the query is still open.
    while (query->next())
        take(OrderPaymentSums{query->value(0).toLongLong(), query->value(1).toString(), query->value(3).toString(),
                              query->value(2).toLongLong(), query->value(4).toLongLong(), query->value(6).toLongLong(),
                              query->value(5).toLongLong() + query->value(7).toLongLong()});
    return true;
}

QJsonObject paymentAnswer(int code, const OrderPayments& order, qint64 amountCents, qint64 changeCents)
{
    // Paid, due and state come from the order as passed, so they include a new payment only if the
    // order was loaded after it was recorded.
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("ref"), order.ref},
                       {QStringLiteral("amount"), moneyText(amountCents)},
                       {QStringLiteral("total"), moneyText(order.totalCents)},
                       {QStringLiteral("paid"), moneyText(order.paidCents())},
                       {QStringLiteral("due"), moneyText(order.dueCents())},
                       {QStringLiteral("change"), moneyText(changeCents)},
                       {QStringLiteral("state"), order.state()}};
}

// A payment confirmed earlier keeps its first confirmed_at and confirmed_by through COALESCE, so
// linking it later does not move its code in the order's list.
OrderPaymentOutcome linkMpesaPayment(ServerContext& context, qint64 shop, qint64 paymentId, qint64 orderId,
                                     qint64 confirmedBy, qint64& changeCents)
{
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return OrderPaymentOutcome::Failed;
    const std::optional<OrderPayments> order = orderPayments(context, orderId);
    const auto amount = context.db.scalar(
        QStringLiteral("SELECT amount_cents FROM payments WHERE id = ? AND shop_id = ? AND order_id IS NULL"),
        {paymentId, shop});
    if (!order || !amount)
        return OrderPaymentOutcome::Failed;
    // The query worked but found no row: the payment is unknown, another shop's or already linked.
    if (!amount->isValid())
        return OrderPaymentOutcome::NotFree;
    // An order with a zero total ends here as well, since nothing is due.
    if (order->dueCents() == 0)
        return OrderPaymentOutcome::AlreadyPaid;
    const qint64 due = order->dueCents();
    // With 600 due, a payment of 1000 gives 400 change and one of 500 gives 0. The caller's
    // variable is set before the update, so it counts only when the outcome is Recorded.
    changeCents = std::max<qint64>(0, amount->toLongLong() - due);
    // "order_id IS NULL" makes the check and the link one step: of two desks that give the same
    // code at once, one links it.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payments SET used = 1, confirmed_at = COALESCE(confirmed_at, ?), order_id = ?, "
                       "confirmed_by = COALESCE(confirmed_by, ?), change_cents = ? WHERE id = ? AND order_id IS NULL"),
        {timestampText(context.now()), orderId, confirmedBy, changeCents, paymentId});
    if (!changed)
        return OrderPaymentOutcome::Failed;
    if (*changed != 1)
        return OrderPaymentOutcome::NotFree;
    return transaction.commit() ? OrderPaymentOutcome::Recorded : OrderPaymentOutcome::Failed;
}

OrderPaymentOutcome recordCashPayment(ServerContext& context, qint64 shop, qint64 orderId, qint64 receivedCents,
                                      std::optional<qint64> recordedBy, qint64& changeCents,
                                      const std::optional<QString>& attemptKey)
{
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return OrderPaymentOutcome::Failed;
    // Looked up before the amount due: the first attempt may have paid the order in full, and its
    // repeat must answer Recorded, not AlreadyPaid.
    if (attemptKey) {
        auto earlier = context.db.exec(QStringLiteral("SELECT order_id, change_cents FROM cash_payments "
                                                      "WHERE shop_id = ? AND attempt_key = ?"),
                                       {shop, *attemptKey});
        if (!earlier)
            return OrderPaymentOutcome::Failed;
        if (earlier->next()) {
            if (earlier->value(0).toLongLong() != orderId)
                return OrderPaymentOutcome::NotFree;
            changeCents = earlier->value(1).toLongLong();
            // Nothing was written on this path, so there is nothing to commit.
            return OrderPaymentOutcome::Recorded;
        }
    }
    const std::optional<OrderPayments> order = orderPayments(context, orderId);
    if (!order)
        return OrderPaymentOutcome::Failed;
    if (order->dueCents() == 0)
        return OrderPaymentOutcome::AlreadyPaid;
    // The row stores the full receivedCents next to the change. paidCents subtracts the change
    // itself, so storing the net amount would take it off twice.
    changeCents = std::max<qint64>(0, receivedCents - order->dueCents());
    // A QVariant with a type but no value binds as SQL NULL, so a missing recorder or key is not
    // stored as 0 or empty text.
    const QVariant by = recordedBy ? QVariant(*recordedBy) : QVariant(QMetaType::fromType<qint64>());
    const QVariant key = attemptKey ? QVariant(*attemptKey) : QVariant(QMetaType::fromType<QString>());
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO cash_payments (shop_id, order_id, received_cents, change_cents, recorded_by, "
                       "recorded_at, attempt_key) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {shop, orderId, receivedCents, changeCents, by, timestampText(context.now()), key});
    if (!inserted)
        return OrderPaymentOutcome::Failed;
    return transaction.commit() ? OrderPaymentOutcome::Recorded : OrderPaymentOutcome::Failed;
}
