/*
 * Turns a client record into JSON and back, from a parsed object or from running text, through one
 * shared field table.
 */
#include "models/client.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// Table order is the order of the written keys. Only "jobs" must be present, though it may be
// empty.
constexpr auto kClientsDataModelFields = std::tuple{
    json::field(u"id", &Client::id),     json::field(u"phone", &Client::phone),   json::field(u"time", &Client::time),
    json::field(u"date", &Client::date), json::field(u"amount", &Client::amount), json::field(u"order", &Client::order),
    json::field(u"jobs", &Client::jobs),
};

} // namespace

std::optional<Client> Client::fromJson(const QJsonObject& object)
{
    return json::readFields<Client>(object, kClientsDataModelFields);
}

std::optional<Client> Client::fromJson(json::Reader& reader)
{
    return json::parseFields<Client>(reader, kClientsDataModelFields);
}

QByteArray Client::toJson() const
{
    return json::writeFields(*this, kClientsDataModelFields);
}
