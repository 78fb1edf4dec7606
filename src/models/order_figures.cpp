/*
 * Maps OrderFigures to and from JSON through a single table of keys, used alike for a parsed
 * object, a running reader and the writer.
 */
#include "models/order_figures.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// Amounts pass through as text, with no conversion here; a field left out of this table would be
// lost in both directions.
constexpr auto kOrderFiguresFields = std::tuple{
    json::field(u"id", &OrderFigures::id),       json::field(u"day", &OrderFigures::day),
    json::field(u"total", &OrderFigures::total), json::field(u"mpesa", &OrderFigures::mpesa),
    json::field(u"cash", &OrderFigures::cash),   json::field(u"change", &OrderFigures::change),
    json::field(u"mode", &OrderFigures::mode),
};

} // namespace

std::optional<OrderFigures> OrderFigures::fromJson(const QJsonObject& object)
{
    return json::readFields<OrderFigures>(object, kOrderFiguresFields);
}

std::optional<OrderFigures> OrderFigures::fromJson(json::Reader& reader)
{
    return json::parseFields<OrderFigures>(reader, kOrderFiguresFields);
}

QByteArray OrderFigures::toJson() const
{
    return json::writeFields(*this, kOrderFiguresFields);
}
