/*
 * Converts a StaffModel to and from JSON, whether it comes as a parsed object or as text in a
 * reader, through one shared key table.
 */
#include "models/staff_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// Reading and writing cover just the members listed here, so a new member needs an entry of its
// own to appear in the JSON.
constexpr auto kStaffModelFields = std::tuple{
    json::field(u"id", &StaffModel::id),       json::field(u"n", &StaffModel::n),
    json::field(u"name", &StaffModel::name),   json::field(u"email", &StaffModel::email),
    json::field(u"phone", &StaffModel::phone), json::field(u"date", &StaffModel::date),
    json::field(u"type", &StaffModel::type),   json::field(u"isArchived", &StaffModel::isArchived),
};

} // namespace

std::optional<StaffModel> StaffModel::fromJson(const QJsonObject& object)
{
    return json::readFields<StaffModel>(object, kStaffModelFields);
}

std::optional<StaffModel> StaffModel::fromJson(json::Reader& reader)
{
    return json::parseFields<StaffModel>(reader, kStaffModelFields);
}

QByteArray StaffModel::toJson() const
{
    return json::writeFields(*this, kStaffModelFields);
}
