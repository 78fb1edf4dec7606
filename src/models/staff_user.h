#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// A staff user.
struct StaffUser
{
    std::optional<QString> id;
    std::optional<qint64> n;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> date;
    // Role.
    std::optional<QString> type;
    std::optional<bool> isArchived;
    // The one-time code of a user just invited, which the bundled server sends once, on the
    // first staff list after the addition; absent otherwise.
    std::optional<QString> invitation;

    static std::optional<StaffUser> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<StaffUser> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    // Compares member by member: two unset values are equal, but an unset text differs from an
    // empty one.
    bool operator==(const StaffUser&) const = default;
};
