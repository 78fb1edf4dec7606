/*
 * Converts an EmployeesLIst to and from JSON, with one table of keys and members serving both
 * readers and the writer.
 */
#include "models/employees_model.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// The keys and plain field types are the same as in Agent's table; only the job type differs, so a
// change to the format concerns both.
constexpr auto kEmployeesLIstFields = std::tuple{
    json::field(u"id", &EmployeesLIst::id),       json::field(u"n", &EmployeesLIst::n),
    json::field(u"name", &EmployeesLIst::name),   json::field(u"email", &EmployeesLIst::email),
    json::field(u"phone", &EmployeesLIst::phone), json::field(u"date", &EmployeesLIst::date),
    json::field(u"shop", &EmployeesLIst::shop),   json::field(u"archived", &EmployeesLIst::archived),
    json::field(u"jobs", &EmployeesLIst::jobs),
};

} // namespace

std::optional<EmployeesLIst> EmployeesLIst::fromJson(const QJsonObject& object)
{
    return json::readFields<EmployeesLIst>(object, kEmployeesLIstFields);
}

std::optional<EmployeesLIst> EmployeesLIst::fromJson(json::Reader& reader)
{
    return json::parseFields<EmployeesLIst>(reader, kEmployeesLIstFields);
}

QByteArray EmployeesLIst::toJson() const
{
    return json::writeFields(*this, kEmployeesLIstFields);
}
