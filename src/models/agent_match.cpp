/*
 * Converts an agent found by a search to and from JSON, with one table of keys and members behind
 * both readers and the writer.
 */
#include "models/agent_match.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// These keys also occur in the full Agent record, which adds "n", "archived" and "jobs".
constexpr auto kSearchAgentsFields = std::tuple{
    json::field(u"id", &AgentMatch::id),       json::field(u"name", &AgentMatch::name),
    json::field(u"email", &AgentMatch::email), json::field(u"phone", &AgentMatch::phone),
    json::field(u"date", &AgentMatch::date),   json::field(u"shop", &AgentMatch::shop),
};

} // namespace

std::optional<AgentMatch> AgentMatch::fromJson(const QJsonObject& object)
{
    return json::readFields<AgentMatch>(object, kSearchAgentsFields);
}

std::optional<AgentMatch> AgentMatch::fromJson(json::Reader& reader)
{
    return json::parseFields<AgentMatch>(reader, kSearchAgentsFields);
}

QByteArray AgentMatch::toJson() const
{
    return json::writeFields(*this, kSearchAgentsFields);
}
