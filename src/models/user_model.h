#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The logged-in staff member and the company (shop) it belongs to.
struct User
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> location;
    std::optional<QString> date;
    std::optional<QString> lat;
    std::optional<QString> lng;
    std::optional<QString> type;
    std::optional<QString> shop;
    std::optional<QString> commission;
    std::optional<QString> user;
    std::optional<bool> isArchived;

    // The name screens greet with: "user", unless it is the empty text, then "name".
    QString displayName() const;

    // Reads the object under "userdata" of a whole answer body.
    static std::optional<User> fromJson(const class QJsonObject& object);
    QByteArray toJson() const;

    bool operator==(const User&) const = default;
};

std::optional<User> userFromJson(const QByteArray& body);
