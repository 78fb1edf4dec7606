#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// A store of the company.
struct Store
{
    std::optional<QString> id;
    // Ordinal number as the server counts the rows.
    std::optional<qint64> n;
    std::optional<QString> name;
    std::optional<QString> date;
    std::optional<QString> location;
    std::optional<QString> lat;
    std::optional<QString> lng;

    static std::optional<Store> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Store> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Store&) const = default;
};
