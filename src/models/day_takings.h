#pragma once

#include <QString>
#include <optional>

namespace json {
class Reader;
}

// One day's takings as the server adds them up: what the day's orders charged and what the
// M-Pesa payments confirmed that day brought in, both as money text ("1500.50").
struct DayTakingsRecord
{
    std::optional<QString> day;
    std::optional<QString> takings;
    std::optional<QString> mpesa;
    // From a server that counts what paid each order: the cash kept, what is still due, the redos.
    std::optional<QString> cash;
    std::optional<QString> unpaid;
    std::optional<qint64> redo;

    // Reads the object that comes next in the text.
    static std::optional<DayTakingsRecord> fromJson(json::Reader& reader);

    bool operator==(const DayTakingsRecord&) const = default;
};
