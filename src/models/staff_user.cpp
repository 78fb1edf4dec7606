/*
 * One key table drives all three conversions: both fromJson overloads and toJson hand it to the
 * shared json helpers, so reading and writing use the same key for a given member.
 */
#include "models/staff_user.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// A member missing from this tuple would be neither read nor written by these methods, though
// operator== would still compare it.
constexpr auto kStaffModelFields = std::tuple{
    json::field(u"id", &StaffUser::id),
    json::field(u"n", &StaffUser::n),
    json::field(u"name", &StaffUser::name),
    json::field(u"email", &StaffUser::email),
    json::field(u"phone", &StaffUser::phone),
    json::field(u"date", &StaffUser::date),
    json::field(u"type", &StaffUser::type),
    json::field(u"isArchived", &StaffUser::isArchived),
    json::field(u"invitation", &StaffUser::invitation),
};

} // namespace

std::optional<StaffUser> StaffUser::fromJson(const QJsonObject& object)
{
    return json::readFields<StaffUser>(object, kStaffModelFields);
}

std::optional<StaffUser> StaffUser::fromJson(json::Reader& reader)
{
    return json::parseFields<StaffUser>(reader, kStaffModelFields);
}

QByteArray StaffUser::toJson() const
{
    return json::writeFields(*this, kStaffModelFields);
}
