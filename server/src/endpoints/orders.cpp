#include "orders.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "json_text.h"
#include "order_book.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int maximumCartLines = 100;

std::optional<QString> payMode(const std::optional<QString>& field)
{
    if (field == u"PaymentMethod.Before")
        return QStringLiteral("Before");
    if (field == u"PaymentMethod.After")
        return QStringLiteral("After");
    if (field == u"PaymentMethod.Redo")
        return QStringLiteral("Redo");
    return std::nullopt;
}

// The cart payload: an array of service objects; only their ids are read.
std::optional<QList<qint64>> cartServices(const std::optional<QString>& payload)
{
    if (!payload)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.isEmpty() || array.size() > maximumCartLines)
        return std::nullopt;
    QList<qint64> ids;
    for (const QJsonValue& element : array) {
        const auto id = fields::id(element.toObject().value(QStringLiteral("id")).toString());
        if (!element.isObject() || !id)
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

Reply completeOrder(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto shop = fields::id(form.value(QStringLiteral("shop")));
    const auto arrival = fields::clockTime(form.value(QStringLiteral("time")));
    const auto phone = fields::phone(form.value(QStringLiteral("phone")));
    const auto services = cartServices(form.value(QStringLiteral("json")));
    const auto agent = fields::id(form.value(QStringLiteral("id")));
    const auto store = fields::text(form.value(QStringLiteral("store")), 120);
    const auto amount = fields::cents(form.value(QStringLiteral("amount")));
    const auto mode = payMode(form.value(QStringLiteral("pay_mode")));
    // "agent" repeats the agent's name and "mode" is always "mpesa": the server reads the agent's
    // name from its own records and the total from its own prices.
    if (!shop || !arrival || !phone || !services || !agent || !store || !amount || !mode ||
        !form.value(QStringLiteral("agent")) || !form.value(QStringLiteral("mode")))
        return Reply::code(500);
    switch (recordOrder(context, {*shop, *agent, *store, *phone, *arrival, *mode, *services, context.now()})) {
    case OrderOutcome::Recorded:
        return Reply::code(201);
    case OrderOutcome::Duplicate:
        return Reply::code(403);
    case OrderOutcome::Invalid:
        return Reply::code(500);
    case OrderOutcome::Failed:
        break;
    }
    return Reply::serverError();
}

// One order of the orders answer, its keys in QJsonObject order.
void appendOrderRecord(QByteArray& out, const OrderRow& order, const QDateTime& now)
{
    using namespace json_text;
    out += "{\"agent\":";
    appendString(out, order.agentName);
    out += ",\"amount\":";
    appendString(out, moneyText(order.amountCents));
    out += ",\"approve\":";
    appendNumber(out, qint64(order.approved ? 1 : 0));
    out += ",\"date\":";
    appendString(out, order.createdAt);
    out += ",\"id\":";
    appendString(out, QString::number(order.id));
    out += ",\"jobs\":[";
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const OrderLine& line = order.lines[i];
        out += i == 0 ? "{\"client\":" : ",{\"client\":";
        appendNumber(out, order.clientId);
        out += ",\"commission\":";
        appendNumber(out, line.commission());
        out += ",\"date\":";
        appendString(out, order.createdAt);
        out += ",\"id\":";
        appendString(out, QString::number(line.serviceId));
        out += ",\"items\":";
        appendNumber(out, qint64(line.items));
        out += ",\"name\":";
        appendString(out, line.name);
        out += ",\"price\":";
        appendNumber(out, wholeShillings(line.priceCents));
        out += ",\"time\":";
        appendNumber(out, qint64(line.minutes));
        out += '}';
    }
    out += "],\"mode\":";
    appendString(out, order.payMode);
    out += ",\"order\":";
    appendString(out, order.orderNo);
    out += ",\"phone\":";
    appendString(out, order.clientPhone);
    out += ",\"status\":";
    appendString(out, order.status(now));
    out += ",\"store\":";
    appendString(out, order.storeName);
    out += ",\"time\":";
    appendNumber(out, qint64(order.minutes()));
    out += '}';
}

// Every order of the shop, newest first, written as the rows of one ordered query arrive: the
// history is never held twice. Each order comes as a row of its own followed by its lines, so
// that no order's text is read more than once.
Reply fetchOrders(ServerContext& context, const ApiRequest& request)
{
    const auto shopField = request.form.value(QStringLiteral("shop"));
    if (!shopField)
        return Reply::code(500);
    const auto shop = fields::id(shopField);
    if (!shop)
        return Reply::code(404);
    auto query = context.db.stream(
        QStringLiteral("SELECT o.id, 0, o.order_no, o.client_id, c.phone, o.agent_name, o.store_name, o.arrival, "
                       "o.order_day, o.created_at, o.amount_cents, o.pay_mode, o.approved, "
                       "CAST(NULL AS BIGINT), CAST(NULL AS TEXT), CAST(NULL AS INTEGER), CAST(NULL AS BIGINT), "
                       "CAST(NULL AS INTEGER), CAST(NULL AS DOUBLE PRECISION), o.created_at, CAST(0 AS BIGINT) "
                       "FROM orders o JOIN clients c ON c.id = o.client_id WHERE o.shop_id = ? "
                       "UNION ALL "
                       "SELECT o.id, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                       "l.service_id, l.name, l.items, l.price_cents, l.minutes, l.commission, o.created_at, l.id "
                       "FROM order_lines l JOIN orders o ON o.id = l.order_id WHERE o.shop_id = ? "
                       "ORDER BY 20 DESC, 1 DESC, 2, 21"),
        {*shop, *shop});
    if (!query)
        return Reply::serverError();
    const QDateTime now = context.now();
    QByteArray out = QByteArrayLiteral("{\"orders\":[");
    OrderRow order;
    bool any = false;
    const auto finish = [&] {
        if (order.id == 0)
            return;
        if (any)
            out += ',';
        appendOrderRecord(out, order, now);
        any = true;
    };
    while (query->next()) {
        const qint64 id = query->value(0).toLongLong();
        if (query->value(1).toInt() == 0) {
            finish();
            order = OrderRow();
            order.id = id;
            order.orderNo = query->value(2).toString();
            order.clientId = query->value(3).toLongLong();
            order.clientPhone = query->value(4).toString();
            order.agentName = query->value(5).toString();
            order.storeName = query->value(6).toString();
            order.arrival = query->value(7).toString();
            order.day = query->value(8).toString();
            order.createdAt = query->value(9).toString();
            order.amountCents = query->value(10).toLongLong();
            order.payMode = query->value(11).toString();
            order.approved = query->value(12).toInt() != 0;
        } else if (id == order.id) {
            order.lines.append(OrderLine{query->value(13).toLongLong(), query->value(14).toString(),
                                         query->value(15).toInt(), query->value(16).toLongLong(),
                                         query->value(17).toInt(), query->value(18).toDouble()});
        }
    }
    finish();
    if (!any)
        return Reply::code(404);
    out += "]}";
    return Reply::jsonText(std::move(out));
}

Reply updateRedo(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto order = fields::id(request.form.value(QStringLiteral("id")));
    const auto orderNo = request.form.value(QStringLiteral("order"));
    if (!shop || !order || !orderNo)
        return Reply::code(500);
    const auto changed =
        context.db.change(QStringLiteral("UPDATE orders SET approved = 1 WHERE id = ? AND shop_id = ? AND order_no = ? "
                                         "AND pay_mode = 'Redo'"),
                          {*order, *shop, *orderNo});
    if (!changed)
        return Reply::serverError();
    return Reply::code(*changed == 1 ? 201 : 500);
}

} // namespace

void addOrderRoutes(ApiServer& server, ServerContext& context)
{
    server.post(QStringLiteral("trevanda/complete_order.php"), bindEndpoint(context, completeOrder));
    server.post(QStringLiteral("trevanda/android/fetch_orders_desktop.php"), bindEndpoint(context, fetchOrders),
                ApiServer::Lane::Slow);
    server.post(QStringLiteral("trevanda/update_redo.php"), bindEndpoint(context, updateRedo));
}
