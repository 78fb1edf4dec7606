/*
 * Reads Places web API answers: autocomplete suggestions, refused lookups and the coordinates of
 * one place. An answer without the expected shape gives nullopt, so a caller that must tell a
 * refusal from an unreadable answer passes the same body to placeLookupRefusal.
 */
#include "models/place.h"

#include "models/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Accepts a JSON number or a numeric string, with spaces around it allowed: " -1.25 " gives -1.25,
// while "12,5", an empty text or a boolean gives nothing.
std::optional<double> decimalFromText(const QJsonValue& value)
{
    QString text;
    // 17 significant digits are enough for a double to come back unchanged from its text.
    if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.isString())
        text = value.toString();
    else
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

std::optional<Place> Place::fromJson(const QJsonObject& object)
{
    Place place;
    const QJsonValue formatting = object.value(u"structured_formatting");
    // A missing or null "structured_formatting" leaves both texts unset and the place still reads;
    // a value of another kind refuses the place.
    if (formatting.isObject()) {
        const QJsonObject texts = formatting.toObject();
        if (!json::readText(texts.value(u"main_text"), place.mainText) ||
            !json::readText(texts.value(u"secondary_text"), place.secondaryText))
            return std::nullopt;
    } else if (!formatting.isUndefined() && !formatting.isNull()) {
        return std::nullopt;
    }
    if (!json::readText(object.value(u"place_id"), place.placeId))
        return std::nullopt;
    return place;
}

std::optional<QList<Place>> Place::parseLocationList(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    QList<Place> places;
    if (!json::readList(document.object().value(u"predictions"), places))
        return std::nullopt;
    return places;
}

std::optional<PlaceLookupRefusal> placeLookupRefusal(const QByteArray& body)
{
    // A body that is not JSON becomes an empty object here, so its status is empty and no refusal
    // is reported.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QString status = answer.value(QStringLiteral("status")).toString();
    if (status != u"REQUEST_DENIED" && status != u"OVER_QUERY_LIMIT")
        return std::nullopt;
    return PlaceLookupRefusal{status, answer.value(QStringLiteral("error_message")).toString()};
}

std::optional<Coordinates> placeCoordinates(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Each toObject turns a missing or wrong step into an empty object, so a broken path ends in
    // an undefined location.
    const QJsonValue location =
        document.object().value(u"result").toObject().value(u"geometry").toObject().value(u"location");
    if (!document.isObject() || !location.isObject())
        return std::nullopt;
    const std::optional<double> lat = decimalFromText(location.toObject().value(u"lat"));
    const std::optional<double> lng = decimalFromText(location.toObject().value(u"lng"));
    if (!lat || !lng)
        return std::nullopt;
    return Coordinates{*lat, *lng};
}
