/*
 * Ties the fields of Order to their JSON keys in one table that both readers and the writer share,
 * so reading and writing cannot disagree on a key.
 */
#include "models/order.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// A new field of Order needs an entry here, or it is neither read nor written. The quoted key is
// the wire's name, so a member can be renamed without changing the format.
constexpr auto kOrdersModelFields = std::tuple{
    json::field(u"id", &Order::id),           json::field(u"phone", &Order::phone),
    json::field(u"order", &Order::order),     json::field(u"agent", &Order::agent),
    json::field(u"date", &Order::date),       json::field(u"status", &Order::status),
    json::field(u"time", &Order::time),       json::field(u"amount", &Order::amount),
    json::field(u"store", &Order::store),     json::field(u"mode", &Order::mode),
    json::field(u"approve", &Order::approve), json::field(u"jobs", &Order::jobs),
    json::field(u"ref", &Order::ref),         json::field(u"payment", &Order::payment),
    json::field(u"paid", &Order::paid),       json::field(u"due", &Order::due),
    json::field(u"mpesa", &Order::mpesa),     json::field(u"cash", &Order::cash),
    json::field(u"codes", &Order::codes),
};

} // namespace

std::optional<Order> Order::fromJson(const QJsonObject& object)
{
    return json::readFields<Order>(object, kOrdersModelFields);
}

std::optional<Order> Order::fromJson(json::Reader& reader)
{
    return json::parseFields<Order>(reader, kOrdersModelFields);
}

QByteArray Order::toJson() const
{
    return json::writeFields(*this, kOrdersModelFields);
}
