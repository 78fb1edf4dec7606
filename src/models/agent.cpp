/*
 * Converts an agent to and from JSON. Both readers and the writer go through one table of keys and
 * members, so the two directions use the same keys.
 */
#include "models/agent.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// The member's type matters as well as the key: "id" is text, while "n" is a whole number.
constexpr auto kAgentsLIstFields = std::tuple{
    json::field(u"id", &Agent::id),       json::field(u"n", &Agent::n),
    json::field(u"name", &Agent::name),   json::field(u"email", &Agent::email),
    json::field(u"phone", &Agent::phone), json::field(u"date", &Agent::date),
    json::field(u"shop", &Agent::shop),   json::field(u"archived", &Agent::archived),
    json::field(u"jobs", &Agent::jobs),
};

} // namespace

std::optional<Agent> Agent::fromJson(const QJsonObject& object)
{
    return json::readFields<Agent>(object, kAgentsLIstFields);
}

std::optional<Agent> Agent::fromJson(json::Reader& reader)
{
    return json::parseFields<Agent>(reader, kAgentsLIstFields);
}

QByteArray Agent::toJson() const
{
    return json::writeFields(*this, kAgentsLIstFields);
}
