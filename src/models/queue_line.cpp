/*
 * Reads and writes one QueueLine as JSON, with a single key table behind all three methods.
 */
#include "models/queue_line.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// id is text while n is a 64-bit integer, and "orders" fills a list of nested order records.
constexpr auto kQueueLineFields = std::tuple{
    json::field(u"id", &QueueLine::id),         json::field(u"n", &QueueLine::n),
    json::field(u"name", &QueueLine::name),     json::field(u"status", &QueueLine::status),
    json::field(u"orders", &QueueLine::orders),
};

} // namespace

std::optional<QueueLine> QueueLine::fromJson(const QJsonObject& object)
{
    return json::readFields<QueueLine>(object, kQueueLineFields);
}

std::optional<QueueLine> QueueLine::fromJson(json::Reader& reader)
{
    return json::parseFields<QueueLine>(reader, kQueueLineFields);
}

QByteArray QueueLine::toJson() const
{
    return json::writeFields(*this, kQueueLineFields);
}
