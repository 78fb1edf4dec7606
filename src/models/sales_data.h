#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// The shop's sales figures.
struct SalesData
{
    std::optional<qint64> id;
    std::optional<qint64> today;
    std::optional<qint64> total;

    static std::optional<SalesData> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<SalesData> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const SalesData&) const = default;
};

// Reads the record from the object under "sales" of a whole answer body; the writer above is flat.
std::optional<SalesData> salesDataFromJson(const QByteArray& body);
