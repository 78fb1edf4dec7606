/*
 * Converts the sales figures through one key table, and also unwraps them from a whole answer
 * body.
 */
#include "models/sales_data.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

constexpr auto kSalesDataFields = std::tuple{
    json::field(u"id", &SalesData::id),
    json::field(u"today", &SalesData::today),
    json::field(u"total", &SalesData::total),
};

} // namespace

std::optional<SalesData> SalesData::fromJson(const QJsonObject& object)
{
    return json::readFields<SalesData>(object, kSalesDataFields);
}

std::optional<SalesData> SalesData::fromJson(json::Reader& reader)
{
    return json::parseFields<SalesData>(reader, kSalesDataFields);
}

QByteArray SalesData::toJson() const
{
    return json::writeFields(*this, kSalesDataFields);
}

// Walks the top-level object and skips the other members. A valid body without "sales" gives
// nothing, and a repeated "sales" replaces the earlier result.
std::optional<SalesData> salesDataFromJson(const QByteArray& body)
{
    json::Reader reader(body);
    if (!reader.beginObject())
        return std::nullopt;
    std::optional<SalesData> sales;
    json::Key key;
    while (reader.nextMember(key)) {
        if (key == u"sales")
            sales = SalesData::fromJson(reader);
        else
            reader.skipValue();
        if (reader.failed())
            return std::nullopt;
    }
    // Figures already read count only if the reader has reached the end of the body.
    if (!reader.atEnd())
        return std::nullopt;
    return sales;
}
