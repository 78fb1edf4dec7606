/*
 * Records a shop's orders and reads them back with their lines, totals and state in the queue.
 * recordOrder() prices the cart from the catalogue and writes the order, its lines, its client and
 * the summaries in one transaction. The loaders share one pair of queries, and the rows they
 * return work out duration, commission and status from the stored text and lines. Names, prices
 * and percentages are copied into the order when it is recorded, so reading it back needs neither
 * the catalogue nor the agents. The JSON builders at the end turn loaded rows into answers.
 */
#include "order_book.h"

#include "database.h"
#include "fields.h"
#include "models/east_africa_time.h"
#include "order_summaries.h"

#include <QHash>
#include <QJsonArray>

// A line's minutes already cover all its items: two items of 30 minutes are stored as 60, so they
// must not be multiplied by items again.
int OrderRow::minutes() const
{
    int total = 0;
    for (const OrderLine& line : lines)
        total += line.minutes;
    return total;
}

// In shillings, each line at its own percentage: 100,000 cents at 10 percent give 100. The pay
// mode plays no part, so the lines of a redo count here too.
double OrderRow::commission() const
{
    double total = 0;
    for (const OrderLine& line : lines)
        total += line.commission();
    return total;
}

QTime OrderRow::start() const
{
    // An arrival text that cannot be read counts as midnight, so the order still has a start and
    // an end.
    return fields::clockTime(arrival).value_or(QTime(0, 0));
}

QTime OrderRow::end() const
{
    // A QTime wraps at midnight: 11:30 PM plus 60 minutes gives 12:30 AM, with no sign that it is
    // the next day. Use it for display, not to compare with the present time.
    return start().addSecs(qint64(minutes()) * 60);
}

QString OrderRow::status(const QDateTime& now) const
{
    // Days are "yyyy-MM-dd" text, whose alphabetical order is also the order of the calendar, so
    // plain comparison works.
    const QString today = dayText(now.date());
    if (day < today)
        return QStringLiteral("Served");
    if (day > today || now.time() < start())
        return QStringLiteral("Waiting");
    // Built with its date, unlike end(), so a service that runs past midnight still compares as
    // later than now. The finishing moment itself already counts as served.
    const QDateTime finish = east_africa::wallClock(now.date(), start()).addSecs(qint64(minutes()) * 60);
    return now < finish ? QStringLiteral("In Service") : QStringLiteral("Served");
}

namespace {

// The shop's orders that meet filter (an SQL condition on "o", its values after the shop's).
std::optional<QList<OrderRow>> loadOrdersWhere(ServerContext& context, qint64 shop, const QString& dayFilter,
                                               const QVariantList& filterValues)
{
    // The shop fills the first placeholder and the filter's values follow in order. Both queries
    // take the same list, so a filter must use the same placeholders in each and name only the
    // alias "o".
    QVariantList values{shop};
    values += filterValues;
    // Fetches the lines of all matching orders at once rather than with a query per order. Sorting
    // by line id keeps each order's lines in the order they were inserted, which is the cart's.
    auto lines = context.db.exec(
        QStringLiteral("SELECT l.order_id, l.service_id, l.name, l.items, l.price_cents, l.minutes, l.commission "
                       "FROM order_lines l JOIN orders o ON o.id = l.order_id WHERE o.shop_id = ?") +
            dayFilter + QStringLiteral(" ORDER BY l.id"),
        values);
    auto orders = context.db.exec(
        QStringLiteral("SELECT o.id, o.shop_id, o.order_no, o.client_id, c.phone, o.agent_id, o.agent_name, "
                       "o.store_name, o.arrival, o.order_day, o.created_at, o.amount_cents, o.pay_mode, o.approved "
                       "FROM orders o JOIN clients c ON c.id = o.client_id WHERE o.shop_id = ?") +
            dayFilter +
            // Filtered, the few orders are sorted after they are found: ordered by the plain column,
            // SQLite walks the shop's whole history in the order of its index instead.
            (dayFilter.isEmpty() ? QStringLiteral(" ORDER BY o.created_at DESC, o.id DESC")
                                 : QStringLiteral(" ORDER BY o.created_at || '' DESC, o.id DESC")),
        values);
    if (!lines || !orders)
        return std::nullopt;
    QHash<qint64, QList<OrderLine>> linesByOrder;
    while (lines->next())
        linesByOrder[lines->value(0).toLongLong()].append(OrderLine{
            lines->value(1).toLongLong(),
            lines->value(2).toString(),
            lines->value(3).toInt(),
            lines->value(4).toLongLong(),
            lines->value(5).toInt(),
            lines->value(6).toDouble(),
        });
    QList<OrderRow> result;
    while (orders->next()) {
        OrderRow row;
        row.id = orders->value(0).toLongLong();
        row.shop = orders->value(1).toLongLong();
        row.orderNo = orders->value(2).toString();
        row.clientId = orders->value(3).toLongLong();
        row.clientPhone = orders->value(4).toString();
        row.agentId = orders->value(5).toLongLong();
        row.agentName = orders->value(6).toString();
        row.storeName = orders->value(7).toString();
        row.arrival = orders->value(8).toString();
        row.day = orders->value(9).toString();
        row.createdAt = orders->value(10).toString();
        row.amountCents = orders->value(11).toLongLong();
        row.payMode = orders->value(12).toString();
        row.approved = orders->value(13).toInt() != 0;
        // An order without lines gets an empty list, and its minutes and commission are then 0.
        row.lines = linesByOrder.value(row.id);
        result.append(std::move(row));
    }
    return result;
}

} // namespace

std::optional<QList<OrderRow>> loadOrders(ServerContext& context, qint64 shop, const std::optional<QString>& day)
{
    // The day is compared with the stored order_day, fixed when the order was recorded, so no time
    // zone is worked out here.
    if (day)
        return loadOrdersWhere(context, shop, QStringLiteral(" AND o.order_day = ?"), {*day});
    return loadOrdersWhere(context, shop, QString(), {});
}

std::optional<OrderCounts::Counted> shopOrderTotals(ServerContext& context, qint64 shop)
{
    // Only orders with ids above the last one counted are read. With 40 orders kept up to id 90,
    // new orders 93 and 95 make the count 42 and the last id 95, and the next call starts from
    // there.
    OrderCounts::Counted counted = context.orderCounts->get(shop);
    // "+shop_id" keeps SQLite from walking the shop's index (the whole history) instead of the
    // few ids above the last one counted.
    auto rows = context.db.exec(
        QStringLiteral("SELECT COUNT(*), MAX(id), COALESCE(SUM(CASE WHEN pay_mode <> 'Redo' THEN amount_cents "
                       "ELSE 0 END), 0) FROM orders WHERE id > ? AND +shop_id = ?"),
        {counted.lastId, shop});
    if (!rows || !rows->next())
        return std::nullopt;
    counted.count += rows->value(0).toLongLong();
    counted.salesCents += rows->value(2).toLongLong();
    // MAX is null when the shop has no newer order. Taking it as 0 would reset the last id, and
    // the next call would add the whole history to the totals again.
    if (!rows->value(1).isNull())
        counted.lastId = rows->value(1).toLongLong();
    context.orderCounts->put(shop, counted);
    return counted;
}

// An unknown reference gives an empty list; nullopt means that a query failed.
std::optional<QList<OrderRow>> loadOrderByRef(ServerContext& context, qint64 shop, const QString& ref)
{
    return loadOrdersWhere(context, shop, QStringLiteral(" AND o.ref = ?"), {ref});
}

namespace {

// One service of the catalogue for a single item, its hours and minutes joined into minutes.
struct ServiceRow
{
    QString name;
    qint64 priceCents = 0;
    int minutes = 0;
    double commission = 0;
};

} // namespace

// The order of the steps matters: the number's update comes first for its lock, the reference is
// looked up before anything is validated, and the summaries are updated before the commit. Each
// early return after the transaction opens leaves it uncommitted, so the number taken and any
// client added are not kept.
OrderOutcome recordOrder(ServerContext& context, const NewOrder& order, qint64* id)
{
    if (order.services.isEmpty() || !order.arrival.isValid())
        return OrderOutcome::Invalid;
    // Everything read below is read inside the write transaction, so it still holds when the
    // order is written, whoever else records an order at the same moment.
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return OrderOutcome::Failed;
    // The shop's next order number, taken first: on PostgreSQL this locks the shop's row, so a
    // second order of the same shop waits here until this one is committed or undone, and the
    // checks below hold. Undone with the transaction when the order is not recorded.
    const auto number = context.db.scalar(
        QStringLiteral("UPDATE shops SET orders_numbered = orders_numbered + 1 WHERE id = ? RETURNING orders_numbered"),
        {order.shop});
    // Two different failures are told apart here and below: no result at all means the query
    // failed, while an invalid value means it found no row. Here the latter is a shop that does
    // not exist.
    if (!number)
        return OrderOutcome::Failed;
    if (!number->isValid())
        return OrderOutcome::Invalid;
    // Looked up before the agent, store and services, so an order sent again is answered as
    // repeated even if its agent has been archived or a service removed since.
    if (order.ref) {
        const auto known = context.db.scalar(QStringLiteral("SELECT id FROM orders WHERE shop_id = ? AND ref = ?"),
                                             {order.shop, *order.ref});
        if (!known)
            return OrderOutcome::Failed;
        if (known->isValid()) {
            if (id)
                *id = known->toLongLong();
            return OrderOutcome::Repeated;
        }
    }
    // An archived agent is not found and so makes the order invalid. The name is read because the
    // order keeps its own copy.
    const auto agent =
        context.db.scalar(QStringLiteral("SELECT name FROM agents WHERE id = ? AND shop_id = ? AND archived = 0"),
                          {order.agent, order.shop});
    // On PostgreSQL the store's row is held until the order is committed, so that a rename waits
    // for it (and renames its name too), or comes first and the order finds no such store.
    const auto store = context.db.scalar(
        QStringLiteral("SELECT id FROM stores WHERE shop_id = ? AND name = ?") +
            (context.db.dialect() == Database::Dialect::Postgres ? QStringLiteral(" FOR SHARE") : QString()),
        {order.shop, order.store});
    auto services = context.db.exec(
        QStringLiteral("SELECT id, name, amount_cents, hours, minutes, commission FROM services WHERE shop_id = ?"),
        {order.shop});
    if (!agent || !store || !services)
        return OrderOutcome::Failed;
    if (!agent->isValid() || !store->isValid())
        return OrderOutcome::Invalid;
    const QString agentName = agent->toString();
    QHash<qint64, ServiceRow> known;
    while (services->next())
        known.insert(services->value(0).toLongLong(),
                     {services->value(1).toString(), services->value(2).toLongLong(),
                      services->value(3).toInt() * 60 + services->value(4).toInt(), services->value(5).toDouble()});

    // The prices are the catalogue's, not the ones the client sent along.
    QList<OrderLine> lines;
    // Groups the cart by service, in the order of first appearance: ids 7, 9, 7 become a line of
    // two items for 7 and a line of one for 9. At 500 shillings each, the line for 7 costs 1,000.
    for (const qint64 serviceId : order.services) {
        const auto it = known.constFind(serviceId);
        // One service unknown to this shop refuses the whole order; nothing is left out silently.
        if (it == known.constEnd())
            return OrderOutcome::Invalid;
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [serviceId](const OrderLine& l) { return l.serviceId == serviceId; });
        if (line == lines.end()) {
            lines.append({serviceId, it->name, 0, 0, 0, it->commission});
            // Appending may move the list's storage, so the iterator is taken again instead of
            // reusing the old one.
            line = lines.end() - 1;
        }
        // Price and minutes grow with each item, while the commission stays a percentage and is
        // not added up.
        line->items += 1;
        line->priceCents += it->priceCents;
        line->minutes += it->minutes;
    }
    // A redo repeats a service already paid for: it charges nothing, whatever its lines cost.
    qint64 amount = 0;
    // Only the order's amount becomes zero; the lines keep their prices, from which the commission
    // is worked out.
    if (order.payMode != u"Redo")
        for (const OrderLine& line : lines)
            amount += line.priceCents;

    // The day is East Africa's, three hours ahead of UTC: an order taken at 22:30 UTC belongs to
    // the next day.
    const QString day = dayText(east_africa::at(order.createdAt).date());
    // Kept as text in one fixed form, because the duplicate check compares it for equality and
    // OrderRow::start() reads it back.
    const QString arrival = twelveHourText(order.arrival);
    // Compares by phone rather than client id, since a new client has no row yet. A duplicate
    // leaves id untouched, unlike a repeated reference, which returns the earlier order's id.
    const auto duplicate = context.db.scalar(
        QStringLiteral("SELECT o.id FROM orders o JOIN clients c ON c.id = o.client_id WHERE o.shop_id = ? "
                       "AND c.phone = ? AND o.order_day = ? AND o.arrival = ? AND o.agent_id = ?"),
        {order.shop, order.phone, day, arrival, order.agent});
    if (!duplicate)
        return OrderOutcome::Failed;
    if (duplicate->isValid())
        return OrderOutcome::Duplicate;

    // Two desks may bring the same new client at once: the second one finds the first one's row.
    const QString now = timestampText(order.createdAt);
    const auto clientId = [&]() -> std::optional<qint64> {
        if (!context.db.exec(QStringLiteral("INSERT INTO clients (shop_id, phone, created_at) VALUES (?, ?, ?) "
                                            "ON CONFLICT (shop_id, phone) DO NOTHING"),
                             {order.shop, order.phone, now}))
            return std::nullopt;
        // The insert adds nothing when the client exists, so the id is read separately, which
        // serves new and known clients alike.
        const auto client = context.db.scalar(QStringLiteral("SELECT id FROM clients WHERE shop_id = ? AND phone = ?"),
                                              {order.shop, order.phone});
        if (!client || !client->isValid())
            return std::nullopt;
        return client->toLongLong();
    }();
    if (!clientId)
        return OrderOutcome::Failed;

    // Without a reference a typed null is stored. Nulls do not conflict with each other in a
    // unique key, so any number of orders may come without one.
    const QVariant ref = order.ref ? QVariant(*order.ref) : QVariant(QMetaType::fromType<QString>());
    // The order number is padded to five digits, 42 giving "ORD00042"; a longer number is kept
    // whole. The agent's and store's names go in beside their ids.
    auto inserted = context.db.exec(
        QStringLiteral("INSERT INTO orders (shop_id, client_id, agent_id, agent_name, store_id, store_name, arrival, "
                       "order_day, created_at, amount_cents, pay_mode, channel, approved, ref, order_no, time_note, "
                       "recorded_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'mpesa', 0, ?, ?, ?, ?) "
                       "ON CONFLICT (shop_id, ref) DO NOTHING RETURNING id"),
        {order.shop, *clientId, order.agent, agentName, store->toLongLong(), order.store, arrival, day, now, amount,
         order.payMode, ref, QStringLiteral("ORD%1").arg(number->toLongLong(), 5, 10, QLatin1Char('0')),
         order.timeNote.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(order.timeNote),
         order.recordedBy > 0 ? QVariant(order.recordedBy) : QVariant(QMetaType::fromType<qint64>())});
    if (!inserted)
        return OrderOutcome::Failed;
    // No returned row means that the reference was already taken, so the insert did nothing.
    if (!inserted->next()) {
        // Another server on the same database recorded this reference a moment ago.
        const auto other =
            context.db.scalar(QStringLiteral("SELECT id FROM orders WHERE shop_id = ? AND ref = ?"), {order.shop, ref});
        if (!other || !other->isValid())
            return OrderOutcome::Failed;
        if (id)
            *id = other->toLongLong();
        return OrderOutcome::Repeated;
    }
    const qint64 orderId = inserted->value(0).toLongLong();
    for (const OrderLine& line : lines)
        if (!context.db.exec(QStringLiteral("INSERT INTO order_lines (order_id, service_id, name, items, price_cents, "
                                            "minutes, commission) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {orderId, line.serviceId, line.name, line.items, line.priceCents, line.minutes,
                              line.commissionPercent}))
            return OrderOutcome::Failed;
    // The summaries get each line's price and percentage, since one order may mix services with
    // different commissions.
    QList<CommissionedLine> commissioned;
    for (const OrderLine& line : lines)
        commissioned.append({line.priceCents, line.commissionPercent});
    // Counted inside the same transaction, so the summaries cannot include an order that was
    // undone or miss one that was committed.
    if (!countRecordedOrder(context.db, {orderId, order.shop, *clientId, order.agent, agentName, day, now, amount,
                                         order.payMode == u"Redo", commissioned}))
        return OrderOutcome::Failed;
    if (!transaction.commit())
        return OrderOutcome::Failed;
    // Set only after the commit, so a caller never receives the id of a new order that was not
    // kept.
    if (id)
        *id = orderId;
    return OrderOutcome::Recorded;
}

// The service id is sent as text but the client id as a number. The date is the order's, as lines
// have none of their own.
QJsonObject orderLineRecord(const OrderLine& line, const OrderRow& order)
{
    return QJsonObject{
        {QStringLiteral("id"), QString::number(line.serviceId)},
        {QStringLiteral("items"), line.items},
        {QStringLiteral("name"), line.name},
        {QStringLiteral("price"), wholeShillings(line.priceCents)},
        {QStringLiteral("date"), order.createdAt},
        {QStringLiteral("time"), line.minutes},
        {QStringLiteral("commission"), line.commission()},
        {QStringLiteral("client"), order.clientId},
    };
}

// The caller supplies n, the order's position, and now, which must be East Africa Time as status()
// expects.
QJsonObject queueOrderRecord(const OrderRow& order, int n, const QDateTime& now)
{
    QJsonArray cart;
    for (const OrderLine& line : order.lines)
        cart.append(orderLineRecord(line, order));
    // Worked out once, so "status" and "given" agree within a record.
    const QString status = order.status(now);
    return QJsonObject{
        {QStringLiteral("id"), order.id},
        {QStringLiteral("n"), n},
        {QStringLiteral("order"), order.orderNo},
        {QStringLiteral("amount"), moneyText(order.amountCents)},
        {QStringLiteral("date"), order.createdAt},
        {QStringLiteral("shop"), order.shop},
        {QStringLiteral("customer"), order.clientPhone},
        {QStringLiteral("agent"), order.agentName},
        {QStringLiteral("status"), status},
        {QStringLiteral("sales"), moneyText(order.isSale() ? order.amountCents : 0)},
        {QStringLiteral("client"), QString::number(order.clientId)},
        {QStringLiteral("time"), order.minutes()},
        {QStringLiteral("commission"), order.commission()},
        {QStringLiteral("start"), twelveHourText(order.start())},
        {QStringLiteral("end"), twelveHourText(order.end())},
        {QStringLiteral("given"), status == u"Served"},
        {QStringLiteral("cart"), cart},
    };
}
