/*
 * Reads a SalesGroup from a parsed object or from a running reader and writes it back, all through
 * one table of keys.
 */
#include "models/sales_group.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// "summary" fills a list of nested order records; id is an integer, name and date are text.
constexpr auto kSummaryModel2Fields = std::tuple{
    json::field(u"id", &SalesGroup::id),
    json::field(u"name", &SalesGroup::name),
    json::field(u"date", &SalesGroup::date),
    json::field(u"summary", &SalesGroup::summary),
};

} // namespace

std::optional<SalesGroup> SalesGroup::fromJson(const QJsonObject& object)
{
    return json::readFields<SalesGroup>(object, kSummaryModel2Fields);
}

std::optional<SalesGroup> SalesGroup::fromJson(json::Reader& reader)
{
    return json::parseFields<SalesGroup>(reader, kSummaryModel2Fields);
}

QByteArray SalesGroup::toJson() const
{
    return json::writeFields(*this, kSummaryModel2Fields);
}
