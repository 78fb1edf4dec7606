#pragma once

#include "models/line_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

namespace agent_record {
struct JobTag;
using Job = ServiceLine<JobTag>;
} // namespace agent_record

// An agent: the person who performs services.
struct Agent
{
    std::optional<QString> id;
    std::optional<qint64> n;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> date;
    std::optional<QString> shop;
    std::optional<bool> archived;
    // The services the agent performs.
    QList<agent_record::Job> jobs;

    static std::optional<Agent> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Agent> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Agent&) const = default;
};
