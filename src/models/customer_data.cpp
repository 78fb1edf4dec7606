/*
 * Converts two records, Detail and CustomerData, to and from JSON. Each has its own table of keys
 * and members, which its two readers and its writer share, so a key is changed in one place.
 */
#include "models/customer_data.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// JSON keys are case-sensitive, so "TransID" has to keep its capitals.
constexpr auto kDetailFields = std::tuple{
    json::field(u"paid", &Detail::paid),       json::field(u"amount", &Detail::amount),
    json::field(u"phone", &Detail::phone),     json::field(u"name", &Detail::name),
    json::field(u"TransID", &Detail::TransID),
};
constexpr auto kCustomerDataFields = std::tuple{
    json::field(u"id", &CustomerData::id),
    json::field(u"shop", &CustomerData::shop),
    json::field(u"date_confirmed", &CustomerData::date_confirmed),
    json::field(u"details", &CustomerData::details),
};

} // namespace

// Works on an object already parsed, while the overload below takes its input from a reader.
// Either can return nothing, so callers must check.
std::optional<Detail> Detail::fromJson(const QJsonObject& object)
{
    return json::readFields<Detail>(object, kDetailFields);
}

std::optional<Detail> Detail::fromJson(json::Reader& reader)
{
    return json::parseFields<Detail>(reader, kDetailFields);
}

QByteArray Detail::toJson() const
{
    return json::writeFields(*this, kDetailFields);
}

std::optional<CustomerData> CustomerData::fromJson(const QJsonObject& object)
{
    return json::readFields<CustomerData>(object, kCustomerDataFields);
}

std::optional<CustomerData> CustomerData::fromJson(json::Reader& reader)
{
    return json::parseFields<CustomerData>(reader, kCustomerDataFields);
}

QByteArray CustomerData::toJson() const
{
    return json::writeFields(*this, kCustomerDataFields);
}
