/*
 * Converts a SearchEmployess between its record and JSON form, using one key table for reading and
 * writing.
 */
#include "models/search_employees.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// All six members are optional text, the id included.
constexpr auto kSearchEmployessFields = std::tuple{
    json::field(u"id", &SearchEmployess::id),       json::field(u"name", &SearchEmployess::name),
    json::field(u"email", &SearchEmployess::email), json::field(u"phone", &SearchEmployess::phone),
    json::field(u"date", &SearchEmployess::date),   json::field(u"shop", &SearchEmployess::shop),
};

} // namespace

std::optional<SearchEmployess> SearchEmployess::fromJson(const QJsonObject& object)
{
    return json::readFields<SearchEmployess>(object, kSearchEmployessFields);
}

// Works on a reader that the caller has already started, so a record can be taken from the middle
// of a longer text.
std::optional<SearchEmployess> SearchEmployess::fromJson(json::Reader& reader)
{
    return json::parseFields<SearchEmployess>(reader, kSearchEmployessFields);
}

QByteArray SearchEmployess::toJson() const
{
    return json::writeFields(*this, kSearchEmployessFields);
}
