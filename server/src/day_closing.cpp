/*
 * Works out one store's money for one East Africa Time day, records the close of that day and
 * lists a shop's closes. dayFigures() reads the day's orders, splits what paid each of them into
 * M-Pesa and cash, adds the sums of the drawer and the till, then reads the stored close if there
 * is one. closeDay() writes such figures down together with the ids they counted. A later
 * dayFigures() gets those ids back through readClosed() and lists what the close did not count. A
 * failed statement ends the work with false, nothing or Failed, and is kept apart from a read that
 * found no rows.
 */
#include "day_closing.h"

#include "database.h"
#include "fields.h"
#include "models/east_africa_time.h"
#include "order_payments.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The stored texts that bound the moments of one East Africa Time day: from its first moment up
// to, not including, the next day's, written as the server writes times.
struct StoredDay
{
    QString from;
    QString until;
};

// The SQL compares these bounds with the stored columns as text, so both go through
// timestampText() like the stored times. East Africa Time is UTC+3 with no clock changes, so 10
// June starts at 21:00 UTC on 9 June and the next day starts 24 hours later.
StoredDay storedDay(QDate day)
{
    const QDateTime start = east_africa::wallClock(day, QTime(0, 0));
    return {timestampText(start), timestampText(start.addDays(1))};
}

// Ids as the close keeps them: "3,17,42".
QString idList(const QSet<qint64>& ids)
{
    // A QSet has no order of its own; sorting gives one set one text whatever order its ids were
    // added in.
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const qint64 id : sorted)
        texts << QString::number(id);
    // Never a null text: the column holds no NULL.
    return texts.isEmpty() ? QStringLiteral("") : texts.join(u',');
}

// The reverse of idList(). Skipping empty parts makes an empty text an empty set; otherwise its
// single empty part would be read as id 0.
QSet<qint64> idSet(const QString& text)
{
    QSet<qint64> ids;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        ids.insert(part.toLongLong());
    return ids;
}

// Appends the orders created in the range, oldest first, with the id deciding between equal times.
// False means that the statement failed; a day without orders returns true and adds nothing. The
// payment amounts, state and codes are left for dayFigures() to fill in.
bool readOrders(ServerContext& context, qint64 shop, qint64 store, const StoredDay& range, QList<DayCloseOrder>& orders)
{
    auto query = context.db.exec(
        QStringLiteral("SELECT o.id, COALESCE(o.order_no, ''), o.created_at, o.agent_name, c.phone, o.pay_mode, "
                       "o.amount_cents FROM orders o JOIN clients c ON c.id = o.client_id "
                       "WHERE o.shop_id = ? AND o.store_id = ? AND o.created_at >= ? AND o.created_at < ? "
                       "ORDER BY o.created_at, o.id"),
        {shop, store, range.from, range.until});
    if (!query)
        return false;
    while (query->next()) {
        DayCloseOrder order;
        order.id = query->value(0).toLongLong();
        order.orderNo = query->value(1).toString();
        order.createdAt = query->value(2).toString();
        order.agent = query->value(3).toString();
        order.phone = query->value(4).toString();
        order.mode = query->value(5).toString();
        // dayFigures() clamps between 0 and this total, and std::clamp is undefined when the upper
        // bound is below the lower, so a negative amount becomes 0.
        order.totalCents = std::max<qint64>(0, query->value(6).toLongLong());
        orders.append(order);
    }
    return true;
}

// SUM over no rows is NULL, which toLongLong() turns into 0, so a day without payments adds up to
// zero. Only a failed statement gives nothing, so that a failure is not mistaken for an empty
// drawer.
std::optional<qint64> sumOf(ServerContext& context, const QString& sql, const QVariantList& values)
{
    const auto sum = context.db.scalar(sql, values);
    if (!sum)
        return std::nullopt;
    return sum->isValid() ? sum->toLongLong() : 0;
}

// Returns true and leaves closed unset when the day has no close yet; false means only that the
// statement failed. The LEFT JOIN still finds a close whose user no longer exists. The closer is
// shown by name, or by email when the name is empty, or else as an empty text.
bool readClosed(ServerContext& context, qint64 shop, qint64 store, QDate day, std::optional<ClosedDay>& closed)
{
    auto query = context.db.exec(
        QStringLiteral(
            "SELECT d.closed_at, d.counted_cents, d.expected_cash_cents, d.mpesa_received_cents, "
            "d.mpesa_linked_cents, d.unpaid_cents, d.note, COALESCE(NULLIF(u.name, ''), u.email, ''), d.order_ids, "
            "d.cash_ids, d.mpesa_ids FROM day_closes d "
            "LEFT JOIN users u ON u.id = d.closed_by WHERE d.shop_id = ? AND d.store_id = ? AND d.day = ?"),
        {shop, store, dayText(day)});
    if (!query)
        return false;
    if (!query->next())
        return true;
    // These amounts are the ones written at the close. They are not worked out again, so they can
    // differ from the figures dayFigures() gives now.
    ClosedDay found;
    found.at = query->value(0).toString();
    found.countedCents = query->value(1).toLongLong();
    found.cashExpectedCents = query->value(2).toLongLong();
    found.mpesaReceivedCents = query->value(3).toLongLong();
    found.mpesaLinkedCents = query->value(4).toLongLong();
    found.unpaidCents = query->value(5).toLongLong();
    found.note = query->value(6).toString();
    found.by = query->value(7).toString();
    found.orderIds = idSet(query->value(8).toString());
    found.cashIds = idSet(query->value(9).toString());
    found.mpesaIds = idSet(query->value(10).toString());
    closed = found;
    return true;
}

// What the day's figures count, by id: its orders, the cash taken for them or into its drawer,
// the codes that paid its orders.
bool readCounted(ServerContext& context, qint64 shop, qint64 store, const StoredDay& range, QList<LatePayment>& cash,
                 QList<LatePayment>& mpesa, QList<qint64>& cashIds, QList<qint64>& mpesaIds)
{
    // A payment counts when it was recorded on the day or when its order was created on it. Cash
    // taken on Tuesday for a Monday order thus belongs to both days: to Monday because it paid
    // that day's order, to Tuesday because it went into that day's drawer. The OR still returns a
    // payment that meets both conditions once. The amount is net: 100000 cents received with 20000
    // in change is listed as 80000.
    auto cashQuery = context.db.exec(
        QStringLiteral("SELECT cp.id, COALESCE(o.order_no, ''), cp.received_cents - cp.change_cents, cp.recorded_at "
                       "FROM cash_payments cp JOIN orders o ON o.id = cp.order_id WHERE cp.shop_id = ? "
                       "AND o.store_id = ? AND ((cp.recorded_at >= ? AND cp.recorded_at < ?) "
                       "OR (o.created_at >= ? AND o.created_at < ?)) ORDER BY cp.recorded_at, cp.id"),
        {shop, store, range.from, range.until, range.from, range.until});
    if (!cashQuery)
        return false;
    while (cashQuery->next()) {
        // cashIds and cash grow in step, as do mpesaIds and mpesa below: dayFigures() pairs an id
        // with its payment by position.
        cashIds.append(cashQuery->value(0).toLongLong());
        cash.append({QStringLiteral("cash"), cashQuery->value(1).toString(), QString(),
                     cashQuery->value(2).toLongLong(), cashQuery->value(3).toString()});
    }
    cashQuery.reset();
    // Codes are chosen by the day of their order, whatever day they were confirmed. The inner join
    // leaves out payments linked to no order; dayFigures() reads those separately.
    auto mpesaQuery = context.db.exec(
        QStringLiteral("SELECT p.id, COALESCE(o.order_no, ''), p.trans_id, p.amount_cents - p.change_cents, "
                       "COALESCE(p.confirmed_at, '') FROM payments p JOIN orders o ON o.id = p.order_id "
                       "WHERE p.shop_id = ? AND o.store_id = ? AND o.created_at >= ? AND o.created_at < ? "
                       "ORDER BY p.confirmed_at, p.id"),
        {shop, store, range.from, range.until});
    if (!mpesaQuery)
        return false;
    while (mpesaQuery->next()) {
        mpesaIds.append(mpesaQuery->value(0).toLongLong());
        mpesa.append({QStringLiteral("mpesa"), mpesaQuery->value(1).toString(), mpesaQuery->value(2).toString(),
                      mpesaQuery->value(3).toLongLong(), mpesaQuery->value(4).toString()});
    }
    return true;
}

} // namespace

// The moment is converted before its date is taken: 22:30 UTC on 9 June is 01:30 on 10 June in
// East Africa, so the answer is 10 June.
QDate eastAfricaDay(const QDateTime& moment)
{
    return east_africa::at(moment).date();
}

// Asking for the shop as well as the id makes a store of another shop look the same as one that
// does not exist.
std::optional<std::optional<QString>> storeName(ServerContext& context, qint64 shop, qint64 store)
{
    const auto name =
        context.db.scalar(QStringLiteral("SELECT name FROM stores WHERE id = ? AND shop_id = ?"), {store, shop});
    if (!name)
        return std::nullopt;
    // The inner optional is spelled out because std::nullopt here would empty the outer one, which
    // tells the caller that the database failed.
    if (!name->isValid())
        return std::optional<QString>();
    return std::optional<QString>(name->toString());
}

// Only reads, and gives complete figures or nothing. The store's name is copied from the caller
// and not looked up here. The order of the steps matters at the end: the comparison with the close
// needs the orders, the counted payments and the stored close.
std::optional<DayFigures> dayFigures(ServerContext& context, qint64 shop, qint64 store, const QString& name, QDate day)
{
    DayFigures figures;
    figures.day = day;
    figures.storeId = store;
    figures.storeName = name;
    const StoredDay range = storedDay(day);
    if (!readOrders(context, shop, store, range, figures.orders))
        return std::nullopt;
    for (DayCloseOrder& order : figures.orders) {
        const std::optional<OrderPayments> paid = orderPayments(context, order.id);
        if (!paid)
            return std::nullopt;
        order.codes = paid->codes;
        order.state = paid->state();
        // Added before the redo check and before the limit to the order's total, so this sum can
        // be larger than paidMpesaCents.
        figures.mpesaLinkedCents += paid->mpesaCents;
        // A redo adds nothing to the charged, paid and unpaid sums, and its own split stays at
        // zero. It remains in the list of orders, and its id is counted by the close like the
        // others.
        if (paid->redo) {
            ++figures.redos;
            continue;
        }
        // What the order kept, never past its total: M-Pesa first, the rest cash.
        const qint64 kept = std::clamp<qint64>(paid->paidCents(), 0, order.totalCents);
        // With a total of 2500, paidCents() of 2800 and 2000 of it M-Pesa, kept is 2500: M-Pesa
        // 2000, cash 500, due 0. With paidCents() of 1500 and 1000 of it M-Pesa, cash is 500 and
        // 1000 is due. The three parts add up to the total in both cases.
        order.mpesaCents = std::min(paid->mpesaCents, kept);
        order.cashCents = kept - order.mpesaCents;
        order.dueCents = order.totalCents - kept;
        figures.chargedCents += order.totalCents;
        figures.paidMpesaCents += order.mpesaCents;
        figures.paidCashCents += order.cashCents;
        figures.unpaidCents += order.dueCents;
    }
    // Bound to the three drawer sums below, whose placeholders must keep this order. They go by
    // the moment the money moved, not by the day of the order, so cash taken today for yesterday's
    // order is in today's drawer.
    const QVariantList drawer{shop, store, range.from, range.until};
    const auto received = sumOf(context,
                                QStringLiteral("SELECT SUM(cp.received_cents) FROM cash_payments cp JOIN orders o "
                                               "ON o.id = cp.order_id WHERE cp.shop_id = ? AND o.store_id = ? "
                                               "AND cp.recorded_at >= ? AND cp.recorded_at < ?"),
                                drawer);
    const auto change = sumOf(context,
                              QStringLiteral("SELECT SUM(cp.change_cents) FROM cash_payments cp JOIN orders o "
                                             "ON o.id = cp.order_id WHERE cp.shop_id = ? AND o.store_id = ? "
                                             "AND cp.recorded_at >= ? AND cp.recorded_at < ?"),
                              drawer);
    // The change for an M-Pesa over-payment is handed back from the drawer when the code is linked.
    const auto mpesaChange = sumOf(context,
                                   QStringLiteral("SELECT SUM(p.change_cents) FROM payments p JOIN orders o "
                                                  "ON o.id = p.order_id WHERE p.shop_id = ? AND o.store_id = ? "
                                                  "AND p.confirmed_at >= ? AND p.confirmed_at < ?"),
                                   drawer);
    // The till is the company's: a payment that paid no order belongs to no store, and is counted
    // for every store so that none goes unseen.
    const auto till = sumOf(context,
                            QStringLiteral("SELECT SUM(p.amount_cents) FROM payments p LEFT JOIN orders o "
                                           "ON o.id = p.order_id WHERE p.shop_id = ? AND p.paid_at >= ? "
                                           "AND p.paid_at < ? AND (p.order_id IS NULL OR o.store_id = ?)"),
                            {shop, range.from, range.until, store});
    if (!received || !change || !mpesaChange || !till)
        return std::nullopt;
    figures.cashReceivedCents = *received;
    figures.cashChangeCents = *change;
    figures.mpesaChangeCents = *mpesaChange;
    figures.mpesaReceivedCents = *till;
    // These are the payments that the till sum takes in through its "order_id IS NULL" branch.
    // There is no store in the condition, so each store of the shop sees the same list.
    auto unlinked = context.db.exec(
        QStringLiteral("SELECT trans_id, amount_cents, paid_at, payer_name FROM payments WHERE shop_id = ? "
                       "AND order_id IS NULL AND paid_at >= ? AND paid_at < ? ORDER BY paid_at, id"),
        {shop, range.from, range.until});
    if (!unlinked)
        return std::nullopt;
    while (unlinked->next())
        figures.unlinked.append({unlinked->value(0).toString(), unlinked->value(1).toLongLong(),
                                 unlinked->value(2).toString(), unlinked->value(3).toString()});
    unlinked.reset();
    QList<LatePayment> cash;
    QList<LatePayment> mpesa;
    QList<qint64> cashIds;
    QList<qint64> mpesaIds;
    if (!readCounted(context, shop, store, range, cash, mpesa, cashIds, mpesaIds) ||
        !readClosed(context, shop, store, day, figures.closed))
        return std::nullopt;
    // closeDay() stores these three sets as they stand here, so they must cover what the
    // comparison below goes through; an id left out would show up as a late change right after the
    // close.
    for (const DayCloseOrder& order : figures.orders)
        figures.orderIds.insert(order.id);
    figures.cashIds = QSet<qint64>(cashIds.begin(), cashIds.end());
    figures.mpesaIds = QSet<qint64>(mpesaIds.begin(), mpesaIds.end());
    // After the close: whatever the figures count now that the close did not. Ids, not times, so
    // that what came in the second of the close is never missed.
    if (figures.closed) {
        // If the close kept orders 3, 17 and 42 and the figures now hold 3, 17, 42 and 45, order
        // 45 is listed, with its total as the amount.
        const ClosedDay& closed = *figures.closed;
        for (const DayCloseOrder& order : figures.orders)
            if (!closed.orderIds.contains(order.id))
                figures.afterClosing.append(
                    {QStringLiteral("order"), order.orderNo, QString(), order.totalCents, order.createdAt});
        for (qsizetype i = 0; i < cash.size(); ++i)
            if (!closed.cashIds.contains(cashIds.at(i)))
                figures.afterClosing.append(cash.at(i));
        for (qsizetype i = 0; i < mpesa.size(); ++i)
            if (!closed.mpesaIds.contains(mpesaIds.at(i)))
                figures.afterClosing.append(mpesa.at(i));
        // The times are compared as texts in their stored form. Entries with equal times keep the
        // order they were added in: orders, then cash, then M-Pesa.
        std::stable_sort(figures.afterClosing.begin(), figures.afterClosing.end(),
                         [](const LatePayment& a, const LatePayment& b) { return a.at < b.at; });
    }
    return figures;
}

// Writes the figures as they were passed in and does not read the day again, so the caller should
// hand over figures it has just fetched. The counted cash is stored beside the expected cash
// without being compared with it.
CloseOutcome closeDay(ServerContext& context, qint64 shop, const DayFigures& figures, qint64 closedBy,
                      qint64 countedCents, const QString& note)
{
    const QVariantList key{shop, figures.storeId, dayText(figures.day)};
    const QString findSql = QStringLiteral("SELECT id FROM day_closes WHERE shop_id = ? AND store_id = ? AND day = ?");
    // Answers the ordinary second attempt before an insert is tried, so it does not have to end in
    // a failed statement.
    const auto existing = context.db.scalar(findSql, key);
    if (!existing)
        return CloseOutcome::Failed;
    if (existing->isValid())
        return CloseOutcome::AlreadyClosed;
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO day_closes (shop_id, store_id, store_name, day, closed_by, closed_at, "
                       "counted_cents, expected_cash_cents, mpesa_received_cents, mpesa_linked_cents, unpaid_cents, "
                       "note, order_ids, cash_ids, mpesa_ids) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "RETURNING id"),
        {shop, figures.storeId, figures.storeName, dayText(figures.day), closedBy, timestampText(context.now()),
         countedCents, figures.expectedCashCents(), figures.mpesaReceivedCents, figures.mpesaLinkedCents,
         figures.unpaidCents, note.isNull() ? QStringLiteral("") : note, idList(figures.orderIds),
         idList(figures.cashIds), idList(figures.mpesaIds)});
    // A failed insert does not say why it failed, so the lookup is repeated: a row that is there
    // now means the day is closed, while no row or another failure means Failed.
    if (inserted)
        return CloseOutcome::Closed;
    // Another manager closed it a moment ago (the table holds one close per store and day).
    const auto again = context.db.scalar(findSql, key);
    return again && again->isValid() ? CloseOutcome::AlreadyClosed : CloseOutcome::Failed;
}

// Days are compared as texts, which relies on dayText() giving texts that sort like dates. The
// upper bound is left out: for the whole of June, pass 1 June and 1 July.
std::optional<QList<DayCloseEntry>> dayCloses(ServerContext& context, qint64 shop, QDate first, QDate next)
{
    auto query = context.db.exec(
        // A store renamed since goes by its name of now; one deleted since, by the name it had then.
        QStringLiteral("SELECT d.day, d.store_id, COALESCE(s.name, d.store_name) AS shown_name, "
                       "COALESCE(NULLIF(u.name, ''), u.email, ''), d.closed_at, d.counted_cents, "
                       "d.expected_cash_cents FROM day_closes d LEFT JOIN users u ON u.id = d.closed_by "
                       "LEFT JOIN stores s ON s.id = d.store_id AND s.shop_id = d.shop_id "
                       "WHERE d.shop_id = ? AND d.day >= ? AND d.day < ? ORDER BY d.day, shown_name"),
        {shop, dayText(first), dayText(next)});
    if (!query)
        return std::nullopt;
    QList<DayCloseEntry> closes;
    while (query->next())
        closes.append({query->value(0).toString(), query->value(1).toLongLong(), query->value(2).toString(),
                       query->value(3).toString(), query->value(4).toString(), query->value(5).toLongLong(),
                       query->value(6).toLongLong()});
    return closes;
}
