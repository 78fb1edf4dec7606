#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// A service that the shop sells.
struct Service
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> date;
    // Id of the shop that owns the service.
    std::optional<QString> shop;
    // Whole hours of the duration.
    std::optional<QString> hours;
    // Further minutes of the duration.
    std::optional<QString> minutes;
    // The price as decimal text.
    std::optional<QString> amount;
    // Address of the photo.
    std::optional<QString> image;
    // Selection flag used while choosing an agent's services.
    std::optional<bool> isChecked;
    // Commission percentage. The server spells this key with one "s", while the requests that create
    // and update a service send "commission".
    std::optional<QString> commision;

    static std::optional<Service> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Service> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Service&) const = default;
};

// The cart payload of an order: a JSON array of the services in cart order, each written by toJson.
QByteArray servicesToJson(const QList<std::shared_ptr<const Service>>& services);
