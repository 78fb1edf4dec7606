/*
 * Converts a ClientsDataModel to and from JSON, with both readers and the writer sharing one table
 * of keys and members.
 */
#include "models/clients_data_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// The keys and member types mirror those of Client, whose table has the same name; the unnamed
// namespace keeps the two apart at link time.
constexpr auto kClientsDataModelFields = std::tuple{
    json::field(u"id", &ClientsDataModel::id),         json::field(u"phone", &ClientsDataModel::phone),
    json::field(u"time", &ClientsDataModel::time),     json::field(u"date", &ClientsDataModel::date),
    json::field(u"amount", &ClientsDataModel::amount), json::field(u"order", &ClientsDataModel::order),
    json::field(u"jobs", &ClientsDataModel::jobs),
};

} // namespace

std::optional<ClientsDataModel> ClientsDataModel::fromJson(const QJsonObject& object)
{
    return json::readFields<ClientsDataModel>(object, kClientsDataModelFields);
}

std::optional<ClientsDataModel> ClientsDataModel::fromJson(json::Reader& reader)
{
    return json::parseFields<ClientsDataModel>(reader, kClientsDataModelFields);
}

QByteArray ClientsDataModel::toJson() const
{
    return json::writeFields(*this, kClientsDataModelFields);
}
