#include "models/day_takings.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

constexpr auto kDayFields = std::tuple{
    json::field(u"day", &DayTakingsRecord::day),
    json::field(u"takings", &DayTakingsRecord::takings),
    json::field(u"mpesa", &DayTakingsRecord::mpesa),
};

} // namespace

std::optional<DayTakingsRecord> DayTakingsRecord::fromJson(json::Reader& reader)
{
    return json::parseFields<DayTakingsRecord>(reader, kDayFields);
}
