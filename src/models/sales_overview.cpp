/*
 * Maps CashSales2 to and from JSON; the object reader, the text reader and the writer take their
 * keys from the same table.
 */
#include "models/sales_overview.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// Changing a key string here changes what is read and what is written together; the member names
// do not follow it.
constexpr auto kCashSales2Fields = std::tuple{
    json::field(u"id", &CashSales2::id),     json::field(u"order", &CashSales2::order),
    json::field(u"name", &CashSales2::name), json::field(u"phone", &CashSales2::phone),
    json::field(u"date", &CashSales2::date), json::field(u"cart_summary", &CashSales2::cart_summary),
};

} // namespace

std::optional<CashSales2> CashSales2::fromJson(const QJsonObject& object)
{
    return json::readFields<CashSales2>(object, kCashSales2Fields);
}

std::optional<CashSales2> CashSales2::fromJson(json::Reader& reader)
{
    return json::parseFields<CashSales2>(reader, kCashSales2Fields);
}

QByteArray CashSales2::toJson() const
{
    return json::writeFields(*this, kCashSales2Fields);
}
