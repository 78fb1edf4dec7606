/*
 * Reads and writes a Store as JSON through one key table that its three methods share.
 */
#include "models/store.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// lat and lng are kept as text, so no conversion to a number takes place here; n is the one
// integer.
constexpr auto kShopsFields = std::tuple{
    json::field(u"id", &Store::id),
    json::field(u"n", &Store::n),
    json::field(u"name", &Store::name),
    json::field(u"date", &Store::date),
    json::field(u"location", &Store::location),
    json::field(u"lat", &Store::lat),
    json::field(u"lng", &Store::lng),
};

} // namespace

std::optional<Store> Store::fromJson(const QJsonObject& object)
{
    return json::readFields<Store>(object, kShopsFields);
}

std::optional<Store> Store::fromJson(json::Reader& reader)
{
    return json::parseFields<Store>(reader, kShopsFields);
}

QByteArray Store::toJson() const
{
    return json::writeFields(*this, kShopsFields);
}
