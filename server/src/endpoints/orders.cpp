#include "orders.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "models/east_africa_time.h"
#include "order_book.h"
#include "orders_answer.h"

#include <QDate>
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

// How far back a desk's time of the press is taken: an outbox keeps an order through a long
// outage, but not for ever. A few seconds ahead of the server are a clock's drift.
constexpr qint64 pressedAtMostDaysBack = 7;
constexpr qint64 pressedAheadToleranceSeconds = 60;

// An order sent from the desk's outbox after an outage is dated by the press ("pressed_at", ISO
// 8601 with an offset; without one, East Africa Time), so that it stays in its day. A time in the future or more than 7
// days back is not taken: the order gets the server's time and a note that says why.
void takePressTime(ServerContext& context, const std::optional<QString>& field, NewOrder& order)
{
    if (!field)
        return;
    const QDateTime now = context.now();
    const QDateTime pressed = east_africa::readTime(field->trimmed().left(40));
    if (!pressed.isValid())
        order.timeNote = QStringLiteral("the desk's time of the press could not be read");
    else if (pressed > now.addSecs(pressedAheadToleranceSeconds))
        order.timeNote =
            QStringLiteral("the desk's time of the press (%1) is in the future").arg(pressed.toString(Qt::ISODate));
    else if (pressed < now.addDays(-pressedAtMostDaysBack))
        order.timeNote = QStringLiteral("the desk's time of the press (%1) is more than 7 days back")
                             .arg(pressed.toString(Qt::ISODate));
    else
        order.createdAt = pressed;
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
    // Optional: desks that make no reference send none.
    const auto refField = form.value(QStringLiteral("ref"));
    const auto ref = fields::reference(refField);
    // "agent" repeats the agent's name and "mode" is always "mpesa": the server reads the agent's
    // name from its own records and the total from its own prices.
    if (!shop || !arrival || !phone || !services || !agent || !store || !amount || !mode ||
        !form.value(QStringLiteral("agent")) || !form.value(QStringLiteral("mode")) || (refField && !ref))
        return Reply::code(500);
    NewOrder order{*shop, *agent, *store, *phone, *arrival, *mode, *services, context.now(), ref};
    takePressTime(context, form.value(QStringLiteral("pressed_at")), order);
    switch (recordOrder(context, order)) {
    case OrderOutcome::Recorded:
    // Answered as the first time, when the order was recorded.
    case OrderOutcome::Repeated:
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

constexpr int maximumPageRows = 1000;

// A day as yyyy-MM-dd, or nothing when the field is absent; false when it is no such day.
bool readDay(const std::optional<QString>& field, QString& day)
{
    if (!field)
        return true;
    if (!QDate::fromString(*field, QStringLiteral("yyyy-MM-dd")).isValid())
        return false;
    day = *field;
    return true;
}

// A text filter, or nothing when the field is absent; false when it is too long.
bool readFilter(const std::optional<QString>& field, int maxLength, QString& value)
{
    if (!field)
        return true;
    if (field->size() > maxLength)
        return false;
    value = field->trimmed();
    return true;
}

// The page and filters a request asks for; every field is optional, and a desk that sends none
// gets every order. Nothing when a field is malformed.
std::optional<OrdersQuery> ordersQuery(const Form& form, qint64 shop)
{
    OrdersQuery query;
    query.shop = shop;
    if (const auto rows = form.value(QStringLiteral("rows"))) {
        query.rows = fields::whole(rows, 1, maximumPageRows);
        if (!query.rows)
            return std::nullopt;
    }
    if (const auto offset = form.value(QStringLiteral("offset"))) {
        const auto skipped = fields::whole(offset, 0, 100'000'000);
        if (!skipped)
            return std::nullopt;
        query.offset = *skipped;
    }
    if (const auto phone = form.value(QStringLiteral("phone"))) {
        for (const QChar c : *phone) {
            if (c.isDigit() && c.unicode() < 0x80)
                query.phoneDigits += c;
            else if (c != u'+' && c != u' ' && c != u'-')
                return std::nullopt;
        }
        if (query.phoneDigits.size() > 15)
            return std::nullopt;
    }
    if (!readFilter(form.value(QStringLiteral("order")), 40, query.orderNo) ||
        !readFilter(form.value(QStringLiteral("agent")), 120, query.agent) ||
        !readFilter(form.value(QStringLiteral("store")), 120, query.store) ||
        !readDay(form.value(QStringLiteral("from")), query.fromDay) ||
        !readDay(form.value(QStringLiteral("to")), query.toDay))
        return std::nullopt;
    return query;
}

// The shop's orders, newest first: all of them, or the page and filters asked for. A page's answer
// also carries "total", how many orders pass the filters, unless it continues from an order
// ("after"), which a reader walking the whole history sends once it knows the total.
Reply fetchOrders(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    std::optional<OrdersQuery> query = ordersQuery(request.form, shop);
    const auto afterField = request.form.value(QStringLiteral("after"));
    const auto after = fields::id(afterField);
    if (!query || (afterField && (!after || !query->paged())))
        return Reply::code(500);
    if (after) {
        bool failed = false;
        query->after = orderPosition(context.db, shop, *after, failed);
        if (failed)
            return Reply::serverError();
        if (!query->after)
            return Reply::code(404);
    }
    std::optional<qint64> total;
    if (query->paged() && !query->after) {
        if (query->filtered()) {
            total = ordersCount(context.db, *query);
        } else if (const auto totals = shopOrderTotals(context, shop)) {
            total = totals->count;
        }
        if (!total)
            return Reply::serverError();
        if (*total == 0)
            return Reply::code(404);
    }
    if (!total) {
        // The whole list (or all that pass the filters) runs with the history: it goes out as its
        // rows are read.
        return Reply::streamedJson([&db = context.db, orders = *query, now = context.now()](AnswerSink& sink) {
            const std::optional<qint64> written = writeOrdersAnswer(db, orders, now, sink);
            if (!written)
                return std::optional<Reply>(Reply::serverError());
            if (*written == 0)
                return std::optional<Reply>(Reply::code(404));
            return std::optional<Reply>();
        });
    }
    std::optional<QByteArray> answer = ordersAnswer(context.db, *query, context.now());
    if (!answer)
        return Reply::serverError();
    // A page past the last one: no orders, but the count for the pager.
    if (answer->isEmpty())
        *answer = QByteArrayLiteral("{\"orders\":[]}");
    answer->chop(1);
    *answer += ",\"total\":" + QByteArray::number(*total) + '}';
    return Reply::jsonText(std::move(*answer));
}

// The order a desk recorded with its reference, so that its receipt can carry the order number:
// {"order": {...}} in the shape of the orders answer, or 404 when the shop has no such order.
Reply orderByRef(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto ref = fields::reference(request.form.value(QStringLiteral("ref")));
    if (!shop || !ref)
        return Reply::code(500);
    const std::optional<QList<OrderRow>> orders = loadOrderByRef(context, *shop, *ref);
    if (!orders)
        return Reply::serverError();
    if (orders->isEmpty())
        return Reply::code(404);
    return Reply::jsonText("{\"order\":" + orderRecordText(orders->constFirst(), context.now()) + '}');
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

void addOrderRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/complete_order.php"), completeOrder);
    server.post(QStringLiteral("trevanda/android/fetch_orders_desktop.php"), fetchOrders, ApiServer::Lane::Streamed);
    server.post(QStringLiteral("trevanda/update_redo.php"), updateRedo);
    server.post(QStringLiteral("trevanda/order_by_ref.php"), orderByRef);
}
