#include "reports.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "json_text.h"
#include "list_window.h"
#include "models/order_takings.h"
#include "order_book.h"
#include "order_payments.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSqlError>
#include <algorithm>

namespace {

// Today's orders per agent, each agent's in the order of arrival.
Reply fetchQueue(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    // One reading of the clock serves the whole answer, so the day that selects the orders and the
    // status given to each cannot fall on different sides of midnight.
    const QDateTime now = context.now();
    const auto orders = loadOrders(context, shop, dayText(now.date()));
    auto agents =
        context.db.exec(QStringLiteral("SELECT id, name, archived FROM agents WHERE shop_id = ? ORDER BY id"), {shop});
    if (!orders || !agents)
        return Reply::serverError();
    // Without an order today the answer is 404 even when the shop has agents; idle agents are
    // listed only once someone has an order.
    if (orders->isEmpty())
        return Reply::code(404);
    QHash<qint64, QList<OrderRow>> byAgent;
    for (const OrderRow& order : *orders)
        byAgent[order.agentId].append(order);
    QJsonArray queue;
    while (agents->next()) {
        const qint64 agent = agents->value(0).toLongLong();
        // A sorted copy, empty for an agent without orders. An active agent with an empty list is
        // still written, as "Available".
        QList<OrderRow> own = byAgent.value(agent);
        // Archived agents appear only while they still have orders of today.
        if (agents->value(2).toInt() != 0 && own.isEmpty())
            continue;
        // Orders that start together fall back to their id, which keeps the positions the same
        // from one request to the next: ids 7 and 5 both starting at 10:00 come out as 5, 7.
        std::sort(own.begin(), own.end(), [](const OrderRow& a, const OrderRow& b) {
            return a.start() != b.start() ? a.start() < b.start() : a.id < b.id;
        });
        QJsonArray records;
        bool busy = false;
        for (const OrderRow& order : own) {
            // One order in service is enough to make the agent busy, whatever the later ones say.
            busy = busy || order.status(now) == u"In Service";
            records.append(queueOrderRecord(order, int(records.size()) + 1, now));
        }
        // "n" numbers the agents written, not the rows read: when the second of three agents is
        // skipped, the third gets 2.
        queue.append(QJsonObject{
            {QStringLiteral("id"), QString::number(agent)},
            {QStringLiteral("n"), queue.size() + 1},
            {QStringLiteral("name"), agents->value(1).toString()},
            {QStringLiteral("status"), busy ? QStringLiteral("Busy") : QStringLiteral("Available")},
            {QStringLiteral("orders"), records},
        });
    }
    return Reply::list(QStringLiteral("queue"), queue);
}

Reply fetchSales(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const auto known = context.db.scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {shop});
    const auto totals = shopOrderTotals(context, shop);
    const auto today = context.db.scalar(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) FROM orders "
                                                        "WHERE shop_id = ? AND pay_mode <> 'Redo' AND order_day = ?"),
                                         {shop, dayText(context.now().date())});
    if (!known || !totals || !today)
        return Reply::serverError();
    if (!known->isValid())
        return Reply::code(404);
    return Reply::json(
        QJsonObject{{QStringLiteral("sales"), QJsonObject{
                                                  {QStringLiteral("id"), shop},
                                                  {QStringLiteral("today"), wholeShillings(today->toLongLong())},
                                                  {QStringLiteral("total"), wholeShillings(totals->salesCents)},
                                              }}});
}

// Today's sales per agent with the commission each order owes (price x the service's commission).
Reply fetchSummary(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const QDateTime now = context.now();
    const QString today = dayText(now.date());
    const auto orders = loadOrders(context, shop, today);
    if (!orders)
        return Reply::serverError();
    QList<qint64> agentOrder;
    QHash<qint64, QJsonArray> summaries;
    QHash<qint64, QString> names;
    // Backwards by iterators: clang 14 cannot build std::views::reverse over libstdc++ 12.
    // NOLINTNEXTLINE(modernize-loop-convert)
    for (auto it = orders->crbegin(); it != orders->crend(); ++it) {
        if (!it->isSale())
            continue;
        // This test has to come before summaries[...] below, which inserts the missing key.
        if (!summaries.contains(it->agentId)) {
            agentOrder.append(it->agentId);
            names.insert(it->agentId, it->agentName);
        }
        QJsonArray& list = summaries[it->agentId];
        list.append(queueOrderRecord(*it, int(list.size()) + 1, now));
    }
    QJsonArray analysis;
    // QHash keeps no order of its own, so agentOrder decides the sequence.
    for (const qint64 agent : agentOrder)
        analysis.append(QJsonObject{
            {QStringLiteral("id"), agent},
            {QStringLiteral("name"), names.value(agent)},
            {QStringLiteral("date"), today},
            {QStringLiteral("summary"), summaries.value(agent)},
        });
    return Reply::list(QStringLiteral("analysis"), analysis);
}

Reply salesOverview(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const auto dayField = request.form.value(QStringLiteral("today"));
    const QDate day =
        dayField && dayField->size() == 8 ? QDate::fromString(*dayField, QStringLiteral("yyyyMMdd")) : QDate();
    if (!day.isValid())
        return Reply::code(500);
    const auto orders = loadOrders(context, shop, dayText(day));
    if (!orders)
        return Reply::serverError();
    // The cash each of the day's orders kept, as the day's takings count it.
    QHash<qint64, qint64> cashKept;
    const bool read = forEachOrderPaymentSums(
        context, shop, std::pair(dayText(day), dayText(day.addDays(1))), [&cashKept](const OrderPaymentSums& order) {
            cashKept.insert(
                order.orderId,
                orderTakings(order.totalCents, order.mpesaCents, order.cashCents, order.changeCents).cashCents);
        });
    if (!read)
        return Reply::serverError();
    QJsonArray overview;
    // Backwards by iterators: clang 14 cannot build std::views::reverse over libstdc++ 12.
    // NOLINTNEXTLINE(modernize-loop-convert)
    for (auto it = orders->crbegin(); it != orders->crend(); ++it) {
        if (!it->isSale())
            continue;
        QJsonArray lines;
        for (const OrderLine& line : it->lines)
            lines.append(orderLineRecord(line, *it));
        overview.append(QJsonObject{
            {QStringLiteral("id"), it->id},
            {QStringLiteral("order"), it->orderNo},
            {QStringLiteral("name"), it->agentName},
            {QStringLiteral("phone"), it->clientPhone},
            {QStringLiteral("date"), it->createdAt},
            {QStringLiteral("cart_summary"), lines},
            {QStringLiteral("cash"), moneyText(cashKept.value(it->id))},
        });
    }
    return Reply::list(QStringLiteral("overview"), overview);
}

// The ways a phone of the shop's client may have been written: as typed, and for a Kenyan
// mobile number its other forms ("+254712345678", "254712345678", "0712345678").
QVariantList phoneForms(const QString& phone)
{
    QVariantList forms{phone};
    QString national;
    if (phone.startsWith(u"+254") && phone.size() == 13)
        national = phone.mid(4);
    else if (phone.startsWith(u"254") && phone.size() == 12)
        national = phone.mid(3);
    else if (phone.startsWith(u'0') && phone.size() == 10)
        national = phone.mid(1);
    if (national.size() == 9 && (national.startsWith(u'7') || national.startsWith(u'1')))
        for (const QString& form :
             {QStringLiteral("+254") + national, QStringLiteral("254") + national, QStringLiteral("0") + national})
            if (form != phone)
                forms.append(form);
    while (forms.size() < 4)
        forms.append(phone);
    return forms;
}

// A returning client, by phone: when the shop last saw them, how often, and the name M-Pesa gave
// for them when one of their payments carried it. "404" for a phone the shop does not know.
Reply findClient(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const auto phone = fields::phone(request.form.value(QStringLiteral("phone")));
    if (!phone)
        return Reply::code(500);
    const QVariantList forms = phoneForms(*phone);
    auto client = context.db.exec(
        QStringLiteral("SELECT c.id, c.phone, (SELECT COUNT(*) FROM orders o WHERE o.client_id = c.id), "
                       "(SELECT MAX(o.created_at) FROM orders o WHERE o.client_id = c.id) FROM clients c "
                       "WHERE c.shop_id = ? AND c.phone IN (?, ?, ?, ?) ORDER BY c.id LIMIT 1"),
        {shop, forms[0], forms[1], forms[2], forms[3]});
    if (!client)
        return Reply::serverError();
    if (!client->next() || client->value(2).toLongLong() == 0)
        return Reply::code(404);
    const qint64 id = client->value(0).toLongLong();
    QJsonObject found{{QStringLiteral("phone"), client->value(1).toString()},
                      {QStringLiteral("visits"), client->value(2).toLongLong()},
                      {QStringLiteral("last_visit"), client->value(3).toString()}};
    // The name on the latest M-Pesa payment of one of the client's orders, else of their phone.
    const auto name = context.db.scalar(
        QStringLiteral("SELECT p.payer_name FROM payments p LEFT JOIN orders o ON o.id = p.order_id "
                       "WHERE p.shop_id = ? AND p.payer_name <> '' AND (o.client_id = ? OR p.msisdn IN (?, ?, ?, ?)) "
                       "ORDER BY CASE WHEN o.client_id = ? THEN 0 ELSE 1 END, p.id DESC LIMIT 1"),
        {shop, id, forms[0], forms[1], forms[2], forms[3], id});
    if (!name)
        return Reply::serverError();
    if (name->isValid() && !name->toString().trimmed().isEmpty())
        found.insert(QStringLiteral("name"), name->toString().trimmed());
    return Reply::json(QJsonObject{{QStringLiteral("client"), found}});
}

// The clients a search finds: those whose phone holds its digits, or, for any other search, those
// with an order whose number holds it. Every client without a search.
QString clientConditions(const ListWindow& window, qint64 shop, QVariantList& values)
{
    QString sql = QStringLiteral("c.shop_id = ?");
    values.append(shop);
    if (window.search.isEmpty())
        return sql;
    const QString digits = window.phoneDigits();
    if (!digits.isEmpty())
        return sql + QStringLiteral(" AND ") + containsCondition(QStringLiteral("c.phone"), digits, values);
    return sql + QStringLiteral(" AND EXISTS (SELECT 1 FROM orders s WHERE s.client_id = c.id AND ") +
           containsCondition(QStringLiteral("s.order_no"), window.search, values) + u')';
}

// Each client with the last visit: its time, amount, order number and services; newest visit
// first, then the clients without a visit, newest first. One ordered query, written as its rows
// arrive, and sent as it is written: the list runs with the history. Asked for a page ("rows",
// "offset") the answer also carries "total", how many clients the search ("search") finds.
Reply fetchClients(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const std::optional<ListWindow> window = readListWindow(request.form);
    if (!window)
        return Reply::code(500);
    QVariantList values;
    const QString conditions = clientConditions(*window, shop, values);
    std::optional<qint64> total;
    if (auto failure = countForPage(context.db, *window, QStringLiteral("clients c"), conditions, values, total))
        return *failure;
    // The clients of the page are chosen first, in the order of the index of their last visits
    // (those without one, at '' and 0, come last), then their last visit's services joined.
    const QString sql =
        QStringLiteral("SELECT p.id, p.phone, p.created_at, o.id, o.arrival, o.created_at, o.amount_cents, "
                       "o.order_no, l.service_id, l.name, l.price_cents FROM (SELECT c.id, c.phone, c.created_at, "
                       "c.last_visit_at, c.last_order_id FROM clients c WHERE ") +
        conditions + QStringLiteral(" ORDER BY c.last_visit_at DESC, c.last_order_id DESC, c.id DESC") +
        window->limitClause() +
        QStringLiteral(") p LEFT JOIN orders o ON o.id = p.last_order_id LEFT JOIN order_lines l ON l.order_id = o.id "
                       "ORDER BY p.last_visit_at DESC, p.last_order_id DESC, p.id DESC, l.id");
    return Reply::streamedJson([&db = context.db, sql, values, total](AnswerSink& sink) -> std::optional<Reply> {
        auto query = db.stream(sql, values);
        if (!query)
            return Reply::serverError();
        using namespace json_text;
        QByteArray out = QByteArrayLiteral("{\"clients\":[");
        qint64 client = 0;
        bool firstJob = true;
        bool open = false;
        // The keys after "jobs", once the client's services are written.
        QByteArray tail;
        while (query->next()) {
            const qint64 id = query->value(0).toLongLong();
            if (id != client) {
                if (open) {
                    out += ']' + tail + '}';
                    // Handed on between clients, in pieces of about 64 KiB.
                    if (out.size() >= 64 * 1024) {
                        if (!sink.write(out))
                            return std::nullopt;
                        out.resize(0);
                    }
                }
                out += open ? ",{\"amount\":" : "{\"amount\":";
                open = true;
                client = id;
                firstJob = true;
                const bool visited = !query->isNull(3);
                appendString(out, visited ? moneyText(query->value(6).toLongLong()) : QStringLiteral("0"));
                out += ",\"date\":";
                appendString(out, query->value(visited ? 5 : 2).toString());
                out += ",\"id\":";
                appendNumber(out, id);
                out += ",\"jobs\":[";
                tail.clear();
                if (visited) {
                    tail += ",\"order\":";
                    appendString(tail, query->value(7).toString());
                }
                tail += ",\"phone\":";
                appendString(tail, query->value(1).toString());
                tail += ",\"time\":";
                appendString(tail, visited ? query->value(4).toString() : QStringLiteral(""));
            }
            if (query->isNull(8))
                continue;
            out += firstJob ? "{\"id\":" : ",{\"id\":";
            firstJob = false;
            appendString(out, QString::number(query->value(8).toLongLong()));
            out += ",\"name\":";
            appendString(out, query->value(9).toString());
            out += ",\"price\":";
            appendString(out, moneyText(query->value(10).toLongLong()));
            out += '}';
        }
        // A query that stops before its last row says so only in its error.
        if (query->lastError().isValid())
            return Reply::serverError();
        if (open)
            out += ']' + tail + '}';
        return finishStreamedList(sink, out, "clients", open, total);
    });
}

// A day as yyyy-MM-dd.
std::optional<QDate> dayField(const std::optional<QString>& field)
{
    if (!field || field->size() != 10)
        return std::nullopt;
    const QDate day = QDate::fromString(*field, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// The sales and the commissions owed of the days from "from" to "to" (yyyy-MM-dd, both included),
// summed by the database from the sums kept per day:
// {"range":{"from":"2026-12-01","to":"2026-12-31","orders":12,"redo":1,"sales":"15000",
// "commission":"1500.5","agents":[{"id":3,"name":"Njeri","orders":5,"sales":"7000",
// "commission":"700"},...]}}, the agent owed most first. "orders" counts the sales (a redo charges
// nothing and owes no commission; "redo" counts them apart). A range without orders answers
// zeros and no agents; a shop that does not exist "404". Money in the orders' form ("1500.5"),
// summed in cents.
Reply salesRange(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const std::optional<QDate> from = dayField(request.form.value(QStringLiteral("from")));
    const std::optional<QDate> to = dayField(request.form.value(QStringLiteral("to")));
    if (!from || !to || *to < *from)
        return Reply::code(500);
    const auto known = context.db.scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {shop});
    if (!known)
        return Reply::serverError();
    if (!known->isValid())
        return Reply::code(404);
    const QVariantList values{shop, dayText(*from), dayText(*to)};
    // A month costs the same however long the history (order_summaries.h).
    const QString inRange = QStringLiteral("shop_id = ? AND order_day >= ? AND order_day <= ?");
    auto sales =
        context.db.exec(QStringLiteral("SELECT agent_id, MAX(agent_name), SUM(orders), SUM(sales_cents), SUM(redo) "
                                       "FROM daily_agent_sales WHERE ") +
                            inRange + QStringLiteral(" GROUP BY agent_id"),
                        values);
    // A line owes its price times its percentage; the cents are rounded once per agent.
    auto owed = context.db.exec(QStringLiteral("SELECT agent_id, SUM(price_cents * commission) FROM daily_commissions "
                                               "WHERE ") +
                                    inRange + QStringLiteral(" GROUP BY agent_id"),
                                values);
    if (!sales || !owed)
        return Reply::serverError();
    QHash<qint64, qint64> commissionCents;
    while (owed->next())
        commissionCents.insert(owed->value(0).toLongLong(), qRound64(owed->value(1).toDouble() / 100.0));
    struct AgentSales
    {
        qint64 id = 0;
        QString name;
        qint64 orders = 0;
        qint64 salesCents = 0;
        qint64 commissionCents = 0;
    };
    QList<AgentSales> agents;
    qint64 orders = 0;
    qint64 redo = 0;
    qint64 salesCents = 0;
    qint64 owedCents = 0;
    while (sales->next()) {
        AgentSales agent{sales->value(0).toLongLong(), sales->value(1).toString(), sales->value(2).toLongLong(),
                         sales->value(3).toLongLong(), 0};
        agent.commissionCents = commissionCents.value(agent.id);
        redo += sales->value(4).toLongLong();
        orders += agent.orders;
        salesCents += agent.salesCents;
        owedCents += agent.commissionCents;
        if (agent.orders > 0)
            agents.append(agent);
    }
    std::sort(agents.begin(), agents.end(), [](const AgentSales& a, const AgentSales& b) {
        if (a.commissionCents != b.commissionCents)
            return a.commissionCents > b.commissionCents;
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    QJsonArray records;
    for (const AgentSales& agent : agents)
        records.append(QJsonObject{{QStringLiteral("id"), agent.id},
                                   {QStringLiteral("name"), agent.name},
                                   {QStringLiteral("orders"), agent.orders},
                                   {QStringLiteral("sales"), moneyText(agent.salesCents)},
                                   {QStringLiteral("commission"), moneyText(agent.commissionCents)}});
    return Reply::json(QJsonObject{{QStringLiteral("range"), QJsonObject{
                                                                 {QStringLiteral("from"), dayText(*from)},
                                                                 {QStringLiteral("to"), dayText(*to)},
                                                                 {QStringLiteral("orders"), orders},
                                                                 {QStringLiteral("redo"), redo},
                                                                 {QStringLiteral("sales"), moneyText(salesCents)},
                                                                 {QStringLiteral("commission"), moneyText(owedCents)},
                                                                 {QStringLiteral("agents"), records},
                                                             }}});
}

} // namespace

// The takings of each day of a month ("month": yyyy-MM) that had any, from what paid each order:
// {"days":[{"day":"2024-03-18","takings":"1500.50","mpesa":"800.00","cash":"700.50","unpaid":"0.00",
// "redo":0},...]}, the first day first. "takings" is what the day's orders charged (a redo charges
// nothing); "mpesa" what M-Pesa paid of them and "cash" the cash they kept, change taken off, so that
// an order never counts for more than it charged; "unpaid" what is still due; "redo" the redo
// orders. "404" when the month had no order.
Reply dailyTakings(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const auto month = fields::month(request.form.value(QStringLiteral("month")));
    if (!month)
        return Reply::code(500);
    const QDate first = *month;
    const QDate next = first.addMonths(1);
    struct Day
    {
        qint64 charged = 0;
        qint64 mpesa = 0;
        qint64 cash = 0;
        qint64 unpaid = 0;
        int redo = 0;
    };
    QMap<QDate, Day> days;
    const bool read = forEachOrderPaymentSums(
        context, shop, std::pair(dayText(first), dayText(next)), [&days](const OrderPaymentSums& order) {
            const QDate date = QDate::fromString(order.day.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid())
                return;
            Day& day = days[date];
            if (order.payMode == u"Redo") {
                ++day.redo;
                return;
            }
            const OrderTakings kept =
                orderTakings(order.totalCents, order.mpesaCents, order.cashCents, order.changeCents);
            day.charged += std::max<qint64>(order.totalCents, 0);
            day.mpesa += kept.mpesaCents;
            day.cash += kept.cashCents;
            day.unpaid += kept.unpaidCents;
        });
    if (!read)
        return Reply::serverError();
    QJsonArray records;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        records.append(QJsonObject{{QStringLiteral("day"), dayText(it.key())},
                                   {QStringLiteral("takings"), moneyText(it->charged)},
                                   {QStringLiteral("mpesa"), moneyText(it->mpesa)},
                                   {QStringLiteral("cash"), moneyText(it->cash)},
                                   {QStringLiteral("unpaid"), moneyText(it->unpaid)},
                                   {QStringLiteral("redo"), it->redo}});
    return Reply::list(QStringLiteral("days"), records);
}

void addReportRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/android/daily_takings.php"), dailyTakings);
    server.post(QStringLiteral("trevanda/android/fetch_agent_queue.php"), fetchQueue);
    server.post(QStringLiteral("trevanda/android/fetch_sales.php"), fetchSales);
    server.post(QStringLiteral("trevanda/android/summary.php"), fetchSummary);
    server.post(QStringLiteral("trevanda/android/sales_range.php"), salesRange);
    server.post(QStringLiteral("android/sales_overview.php"), salesOverview);
    server.post(QStringLiteral("trevanda/fetch_clients.php"), fetchClients, ApiServer::Lane::Streamed);
    server.post(QStringLiteral("trevanda/find_client.php"), findClient);
}
