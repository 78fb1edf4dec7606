/*
 * Converts a SummaryModel2 to and from JSON, with one key table for both ways of reading and for
 * writing.
 */
#include "models/summary_model2.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// "summary" fills a QList, so unlike the optional members it cannot tell an absent list from an
// empty one.
constexpr auto kSummaryModel2Fields = std::tuple{
    json::field(u"id", &SummaryModel2::id),
    json::field(u"name", &SummaryModel2::name),
    json::field(u"date", &SummaryModel2::date),
    json::field(u"summary", &SummaryModel2::summary),
};

} // namespace

std::optional<SummaryModel2> SummaryModel2::fromJson(const QJsonObject& object)
{
    return json::readFields<SummaryModel2>(object, kSummaryModel2Fields);
}

std::optional<SummaryModel2> SummaryModel2::fromJson(json::Reader& reader)
{
    return json::parseFields<SummaryModel2>(reader, kSummaryModel2Fields);
}

QByteArray SummaryModel2::toJson() const
{
    return json::writeFields(*this, kSummaryModel2Fields);
}
