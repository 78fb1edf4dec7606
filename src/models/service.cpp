/*
 * Converts a Service to and from JSON through one key table, and joins several services into the
 * array that an order sends as its cart.
 */
#include "models/service.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// isChecked is listed like the rest, so the selection flag is handed to the writer too.
constexpr auto kServiceModelFields = std::tuple{
    json::field(u"id", &Service::id),
    json::field(u"name", &Service::name),
    json::field(u"date", &Service::date),
    json::field(u"shop", &Service::shop),
    json::field(u"hours", &Service::hours),
    json::field(u"minutes", &Service::minutes),
    json::field(u"amount", &Service::amount),
    json::field(u"image", &Service::image),
    json::field(u"isChecked", &Service::isChecked),
    json::field(u"commision", &Service::commision),
};

} // namespace

std::optional<Service> Service::fromJson(const QJsonObject& object)
{
    return json::readFields<Service>(object, kServiceModelFields);
}

std::optional<Service> Service::fromJson(json::Reader& reader)
{
    return json::parseFields<Service>(reader, kServiceModelFields);
}

QByteArray Service::toJson() const
{
    return json::writeFields(*this, kServiceModelFields);
}

// An empty list gives "[]". Every pointer must be non-null, since each one is dereferenced without
// a test.
QByteArray servicesToJson(const QList<std::shared_ptr<const Service>>& services)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < services.size(); ++i) {
        // The comma goes before each element but the first, so two services give "[A,B]" with none
        // trailing.
        if (i > 0)
            text += ',';
        text += services.at(i)->toJson();
    }
    text += ']';
    return text;
}
