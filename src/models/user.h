#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Staff roles as the staff form sends them ("Roles.FrontOffice") and as user records carry them
// in "type" ("FrontOffice").
enum class Roles
{
    FrontOffice,
    Admin,
    SuperAdmin
};

namespace roles {
inline constexpr QStringView superAdmin = u"SuperAdmin";
inline constexpr QStringView admin = u"Admin";
inline constexpr QStringView frontOffice = u"FrontOffice";
QStringView wireName(Roles role);
} // namespace roles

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
// The sign-in token beside "userdata" in a login or registration answer; empty when the server
// gives none.
QString sessionTokenFromJson(const QByteArray& body);
