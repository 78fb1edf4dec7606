/*
 * Reads and writes a Shops record as JSON, with the keys kept in one table for all three methods.
 */
#include "models/shops_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// The table is internal to this source, so the one of the same name for Store does not clash with
// it.
constexpr auto kShopsFields = std::tuple{
    json::field(u"id", &Shops::id),
    json::field(u"n", &Shops::n),
    json::field(u"name", &Shops::name),
    json::field(u"date", &Shops::date),
    json::field(u"location", &Shops::location),
    json::field(u"lat", &Shops::lat),
    json::field(u"lng", &Shops::lng),
};

} // namespace

std::optional<Shops> Shops::fromJson(const QJsonObject& object)
{
    return json::readFields<Shops>(object, kShopsFields);
}

std::optional<Shops> Shops::fromJson(json::Reader& reader)
{
    return json::parseFields<Shops>(reader, kShopsFields);
}

QByteArray Shops::toJson() const
{
    return json::writeFields(*this, kShopsFields);
}
