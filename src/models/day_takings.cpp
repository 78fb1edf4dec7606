/*
 * Reads one day's takings from the answer text, matching keys through a field table.
 */
#include "models/day_takings.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

// No key is required: those an older server does not send stay absent, and amounts remain text.
constexpr auto kDayFields = std::tuple{
    json::field(u"day", &DayTakingsRecord::day),       json::field(u"takings", &DayTakingsRecord::takings),
    json::field(u"mpesa", &DayTakingsRecord::mpesa),   json::field(u"cash", &DayTakingsRecord::cash),
    json::field(u"unpaid", &DayTakingsRecord::unpaid), json::field(u"redo", &DayTakingsRecord::redo),
};

} // namespace

std::optional<DayTakingsRecord> DayTakingsRecord::fromJson(json::Reader& reader)
{
    return json::parseFields<DayTakingsRecord>(reader, kDayFields);
}
