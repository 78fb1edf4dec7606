#include "reports.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "json_text.h"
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
    const QDateTime now = context.now();
    const auto orders = loadOrders(context, shop, dayText(now.date()));
    auto agents =
        context.db.exec(QStringLiteral("SELECT id, name, archived FROM agents WHERE shop_id = ? ORDER BY id"), {shop});
    if (!orders || !agents)
        return Reply::serverError();
    if (orders->isEmpty())
        return Reply::code(404);
    QHash<qint64, QList<OrderRow>> byAgent;
    for (const OrderRow& order : *orders)
        byAgent[order.agentId].append(order);
    QJsonArray queue;
    while (agents->next()) {
        const qint64 agent = agents->value(0).toLongLong();
        QList<OrderRow> own = byAgent.value(agent);
        // Archived agents appear only while they still have orders of today.
        if (agents->value(2).toInt() != 0 && own.isEmpty())
            continue;
        std::sort(own.begin(), own.end(), [](const OrderRow& a, const OrderRow& b) {
            return a.start() != b.start() ? a.start() < b.start() : a.id < b.id;
        });
        QJsonArray records;
        bool busy = false;
        for (const OrderRow& order : own) {
            busy = busy || order.status(now) == u"In Service";
            records.append(queueOrderRecord(order, int(records.size()) + 1, now));
        }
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
        if (!summaries.contains(it->agentId)) {
            agentOrder.append(it->agentId);
            names.insert(it->agentId, it->agentName);
        }
        QJsonArray& list = summaries[it->agentId];
        list.append(queueOrderRecord(*it, int(list.size()) + 1, now));
    }
    QJsonArray analysis;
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
        });
    }
    return Reply::list(QStringLiteral("overview"), overview);
}

// Each client with the last visit: its time, amount, order number and services; newest visit
// first, then the clients without a visit, newest first. One ordered query, written as its rows
// arrive, and sent as it is written: the list runs with the history.
Reply fetchClients(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    return Reply::streamedJson([&db = context.db, shop](AnswerSink& sink) -> std::optional<Reply> {
        auto query = db.stream(
            QStringLiteral("SELECT c.id, c.phone, c.created_at, o.id, o.arrival, o.created_at, o.amount_cents, "
                           "o.order_no, l.service_id, l.name, l.price_cents FROM clients c "
                           "LEFT JOIN orders o ON o.id = (SELECT last.id FROM orders last WHERE last.client_id = c.id "
                           "ORDER BY last.created_at DESC, last.id DESC LIMIT 1) "
                           "LEFT JOIN order_lines l ON l.order_id = o.id WHERE c.shop_id = ? "
                           "ORDER BY CASE WHEN o.id IS NULL THEN 1 ELSE 0 END, o.created_at DESC, o.id DESC, "
                           "c.id DESC, l.id"),
            {shop});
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
        if (!open)
            return Reply::code(404);
        out += ']' + tail + "}]}";
        sink.write(out);
        return std::nullopt;
    });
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
    const auto monthField = request.form.value(QStringLiteral("month"));
    const QDate first =
        monthField ? QDate::fromString(*monthField + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!first.isValid())
        return Reply::code(500);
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
    server.post(QStringLiteral("android/sales_overview.php"), salesOverview);
    server.post(QStringLiteral("trevanda/fetch_clients.php"), fetchClients, ApiServer::Lane::Streamed);
}
