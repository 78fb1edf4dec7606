/*
 * Reads a cash sale from a parsed object or straight from answer text, and writes it back, with
 * one field table serving all three.
 */
#include "models/cash_sale.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// A sale without a "cart_summary" list is refused, while the other keys may be missing or null.
constexpr auto kCashSales2Fields = std::tuple{
    json::field(u"id", &CashSale::id),     json::field(u"order", &CashSale::order),
    json::field(u"name", &CashSale::name), json::field(u"phone", &CashSale::phone),
    json::field(u"date", &CashSale::date), json::field(u"cart_summary", &CashSale::cart_summary),
    json::field(u"cash", &CashSale::cash),
};

} // namespace

std::optional<CashSale> CashSale::fromJson(const QJsonObject& object)
{
    return json::readFields<CashSale>(object, kCashSales2Fields);
}

std::optional<CashSale> CashSale::fromJson(json::Reader& reader)
{
    return json::parseFields<CashSale>(reader, kCashSales2Fields);
}

QByteArray CashSale::toJson() const
{
    return json::writeFields(*this, kCashSales2Fields);
}
