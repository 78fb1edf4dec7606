/*
 * Takes a user and a session token out of answer bodies, writes a user back as JSON and gives
 * roles their wire text. userFromJson unwraps "userdata" and passes it to User::fromJson. The keys
 * stand in both fromJson and toJson, so a new member must be added to each.
 */
#include "models/user.h"

#include "models/json_fields.h"

#include <QJsonDocument>

// Falls back to name only when user is set but empty; with user unset the result is empty,
// whatever name holds.
QString User::displayName() const
{
    if (user && user->isEmpty())
        return name.value_or(QString());
    return user.value_or(QString());
}

std::optional<User> User::fromJson(const QJsonObject& object)
{
    User u;
    // The chain stops at the first member that is refused, and the partly filled user is then
    // dropped.
    const bool ok =
        json::readText(object.value(u"id"), u.id) && json::readText(object.value(u"name"), u.name) &&
        json::readText(object.value(u"email"), u.email) && json::readText(object.value(u"phone"), u.phone) &&
        json::readText(object.value(u"location"), u.location) && json::readText(object.value(u"date"), u.date) &&
        json::readText(object.value(u"lat"), u.lat) && json::readText(object.value(u"lng"), u.lng) &&
        json::readText(object.value(u"type"), u.type) && json::readText(object.value(u"shop"), u.shop) &&
        json::readText(object.value(u"commission"), u.commission) && json::readText(object.value(u"user"), u.user) &&
        json::readFlag(object.value(u"isArchived"), u.isArchived);
    if (!ok)
        return std::nullopt;
    return u;
}

QByteArray User::toJson() const
{
    return json::ObjectWriter()
        .add(u"id", id)
        .add(u"name", name)
        .add(u"email", email)
        .add(u"phone", phone)
        .add(u"location", location)
        .add(u"date", date)
        .add(u"lat", lat)
        .add(u"lng", lng)
        .add(u"type", type)
        .add(u"shop", shop)
        .add(u"commission", commission)
        .add(u"user", user)
        .add(u"isArchived", isArchived)
        .finish();
}

std::optional<User> userFromJson(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue userdata = document.object().value(u"userdata");
    if (!userdata.isObject())
        return std::nullopt;
    return User::fromJson(userdata.toObject());
}

// Unreadable JSON, a missing token and a token that is not a string all give an empty string.
QString sessionTokenFromJson(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object().value(u"token").toString();
}

// The views point at string literals, so they stay valid after the call.
QStringView roles::wireName(Roles role)
{
    switch (role) {
    case Roles::FrontOffice:
        return u"Roles.FrontOffice";
    case Roles::Admin:
        return u"Roles.Admin";
    case Roles::SuperAdmin:
        return u"Roles.SuperAdmin";
    }
    // Reached only by a value outside the three cases above.
    return u"Roles.FrontOffice";
}
