#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// An agent found by name.
struct AgentMatch
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> date;
    std::optional<QString> shop;

    static std::optional<AgentMatch> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<AgentMatch> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const AgentMatch&) const = default;
};
