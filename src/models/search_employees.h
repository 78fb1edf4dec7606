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
struct SearchEmployess
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> date;
    std::optional<QString> shop;

    static std::optional<SearchEmployess> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<SearchEmployess> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const SearchEmployess&) const = default;
};
