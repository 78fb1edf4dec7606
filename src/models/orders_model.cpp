/*
 * Converts an OrdersModel from JSON and back. One table pairs each key with its member, and both
 * readers and the writer are handed that table, so the three agree on the keys.
 */
#include "models/orders_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// A member missing here still compiles but is neither read nor written, though the defaulted
// operator== goes on comparing it.
constexpr auto kOrdersModelFields = std::tuple{
    json::field(u"id", &OrdersModel::id),           json::field(u"phone", &OrdersModel::phone),
    json::field(u"order", &OrdersModel::order),     json::field(u"agent", &OrdersModel::agent),
    json::field(u"date", &OrdersModel::date),       json::field(u"status", &OrdersModel::status),
    json::field(u"time", &OrdersModel::time),       json::field(u"amount", &OrdersModel::amount),
    json::field(u"store", &OrdersModel::store),     json::field(u"mode", &OrdersModel::mode),
    json::field(u"approve", &OrdersModel::approve), json::field(u"jobs", &OrdersModel::jobs),
};

} // namespace

std::optional<OrdersModel> OrdersModel::fromJson(const QJsonObject& object)
{
    return json::readFields<OrdersModel>(object, kOrdersModelFields);
}

std::optional<OrdersModel> OrdersModel::fromJson(json::Reader& reader)
{
    return json::parseFields<OrdersModel>(reader, kOrdersModelFields);
}

QByteArray OrdersModel::toJson() const
{
    return json::writeFields(*this, kOrdersModelFields);
}
