/*
 * Converts a ServiceModel to and from JSON through one key table, and writes a list of them as a
 * single JSON array.
 */
#include "models/service_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// The anonymous namespace keeps this table apart from the one of the same name for Service. The
// key "commision" is matched as spelled here, so respelling it changes both reading and writing.
constexpr auto kServiceModelFields = std::tuple{
    json::field(u"id", &ServiceModel::id),
    json::field(u"name", &ServiceModel::name),
    json::field(u"date", &ServiceModel::date),
    json::field(u"shop", &ServiceModel::shop),
    json::field(u"hours", &ServiceModel::hours),
    json::field(u"minutes", &ServiceModel::minutes),
    json::field(u"amount", &ServiceModel::amount),
    json::field(u"image", &ServiceModel::image),
    json::field(u"isChecked", &ServiceModel::isChecked),
    json::field(u"commision", &ServiceModel::commision),
};

} // namespace

std::optional<ServiceModel> ServiceModel::fromJson(const QJsonObject& object)
{
    return json::readFields<ServiceModel>(object, kServiceModelFields);
}

std::optional<ServiceModel> ServiceModel::fromJson(json::Reader& reader)
{
    return json::parseFields<ServiceModel>(reader, kServiceModelFields);
}

QByteArray ServiceModel::toJson() const
{
    return json::writeFields(*this, kServiceModelFields);
}

// Overloads servicesToJson by element type and keeps the list order. The pointers must be
// non-null; an empty list gives "[]".
QByteArray servicesToJson(const QList<std::shared_ptr<const ServiceModel>>& services)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < services.size(); ++i) {
        if (i > 0)
            text += ',';
        text += services.at(i)->toJson();
    }
    text += ']';
    return text;
}
