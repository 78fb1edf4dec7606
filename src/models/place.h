#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;

// One suggestion of the Places web API's autocomplete answer.
struct Place
{
    std::optional<QString> mainText;
    std::optional<QString> secondaryText;
    std::optional<QString> placeId;

    // One element of the answer's "predictions" list; a text of another JSON kind is unreadable.
    static std::optional<Place> fromJson(const QJsonObject& object);
    // The places of a whole autocomplete answer, in answer order; nothing when the body is not an
    // object with a "predictions" array of readable elements.
    static std::optional<QList<Place>> parseLocationList(const QByteArray& body);

    bool operator==(const Place&) const = default;
};

struct Coordinates
{
    double latitude = 0.0;
    double longitude = 0.0;

    bool operator==(const Coordinates&) const = default;
};

// A Places answer whose "status" says that the lookup itself is refused ("REQUEST_DENIED", a key
// that is wrong or not allowed, or "OVER_QUERY_LIMIT"), with its "error_message" (empty when none).
struct PlaceLookupRefusal
{
    QString status;
    QString errorMessage;
};
std::optional<PlaceLookupRefusal> placeLookupRefusal(const QByteArray& body);

// "result" -> "geometry" -> "location" of a place details answer. "lat" and "lng" are read from
// their text form, so a number and a numeric string both read.
std::optional<Coordinates> placeCoordinates(const QByteArray& body);
