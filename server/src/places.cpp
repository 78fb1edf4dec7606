/*
 * Answers place autocomplete and place details requests from a list of Kenyan places held in
 * memory, in the JSON shape of the Google Places web service. The list is parsed once from CSV
 * text into an index, and each place gets an id made from its name and area. Autocomplete ranks
 * the places that match the typed words and sends out their ids; details looks such an id up
 * again. Both routes read the index in place, so it must stay alive and unchanged while they are
 * served.
 */
#include "places.h"

#include "api_server.h"
#include "server_options.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Each run of other characters becomes one hyphen, so "Murang'a Town" gives "murang-a-town". The
// end hyphens go because an empty area leaves a trailing space in the text that fromCsv passes.
QString slug(const QString& text)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    return text.toLower().replace(other, QStringLiteral("-")).remove(QRegularExpression(QStringLiteral("^-|-$")));
}

// Commas separate like spaces, so a pasted description splits into the same words as typed text;
// input of separators alone gives an empty list.
QStringList words(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

QJsonObject substring(qsizetype offset, qsizetype length)
{
    return QJsonObject{{QStringLiteral("offset"), qint64(offset)}, {QStringLiteral("length"), qint64(length)}};
}

QJsonArray types(const PlaceIndex::Place& place)
{
    return place.town ? QJsonArray{QStringLiteral("locality"), QStringLiteral("political"), QStringLiteral("geocode")}
                      : QJsonArray{QStringLiteral("sublocality_level_1"), QStringLiteral("sublocality"),
                                   QStringLiteral("political"), QStringLiteral("geocode")};
}

QJsonObject prediction(const PlaceIndex::Place& place, const QString& input)
{
    // Highlights only when the whole typed text begins the name; a place found by its area or by
    // words in another order has nothing marked. The one length serves both the description and
    // the main text, because the description starts with the name.
    const qsizetype matched = place.name.startsWith(input.trimmed(), Qt::CaseInsensitive) ? input.trimmed().size() : 0;
    QJsonArray terms;
    qsizetype offset = 0;
    for (const QString& term : place.description().split(QStringLiteral(", "))) {
        terms.append(QJsonObject{{QStringLiteral("offset"), qint64(offset)}, {QStringLiteral("value"), term}});
        // The 2 is the ", " that split() removed: "Westlands, Nairobi, Kenya" has its terms at 0,
        // 11 and 20.
        offset += term.size() + 2;
    }
    return QJsonObject{
        {QStringLiteral("description"), place.description()},
        {QStringLiteral("matched_substrings"), matched > 0 ? QJsonArray{substring(0, matched)} : QJsonArray()},
        {QStringLiteral("place_id"), place.id},
        {QStringLiteral("reference"), place.id},
        {QStringLiteral("structured_formatting"),
         QJsonObject{
             {QStringLiteral("main_text"), place.name},
             {QStringLiteral("main_text_matched_substrings"),
              matched > 0 ? QJsonArray{substring(0, matched)} : QJsonArray()},
             {QStringLiteral("secondary_text"), place.secondaryText()},
         }},
        {QStringLiteral("terms"), terms},
        {QStringLiteral("types"), types(place)},
    };
}

QJsonObject point(double lat, double lng)
{
    return QJsonObject{{QStringLiteral("lat"), lat}, {QStringLiteral("lng"), lng}};
}

QJsonObject details(const PlaceIndex::Place& place)
{
    // A viewport of about a kilometre for a neighbourhood, five for a town.
    const double half = place.town ? 0.025 : 0.006;
    return QJsonObject{
        {QStringLiteral("formatted_address"), place.description()},
        {QStringLiteral("geometry"),
         QJsonObject{
             {QStringLiteral("location"), point(place.lat, place.lng)},
             {QStringLiteral("viewport"),
              QJsonObject{{QStringLiteral("northeast"), point(place.lat + half, place.lng + half)},
                          {QStringLiteral("southwest"), point(place.lat - half, place.lng - half)}}},
         }},
        {QStringLiteral("name"), place.name},
        {QStringLiteral("place_id"), place.id},
        {QStringLiteral("types"), types(place)},
    };
}

} // namespace

QString PlaceIndex::Place::description() const
{
    return name + QStringLiteral(", ") + secondaryText();
}

// An area equal to the name is left out, so a town listed under itself reads "Nairobi, Kenya" and
// not "Nairobi, Nairobi, Kenya".
QString PlaceIndex::Place::secondaryText() const
{
    return area.isEmpty() || area == name ? QStringLiteral("Kenya") : area + QStringLiteral(", Kenya");
}

// Expects name, area, latitude, longitude and kind on each line. There is no quoting, so a comma
// inside a name makes six parts and the line is skipped; a bad line never stops the rest from
// loading.
PlaceIndex PlaceIndex::fromCsv(const QByteArray& csv)
{
    PlaceIndex index;
    for (const QByteArray& rawLine : csv.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u',');
        if (parts.size() != 5)
            continue;
        bool latOk = false;
        bool lngOk = false;
        Place place;
        place.name = parts[0].trimmed();
        place.area = parts[1].trimmed();
        // The C locale keeps the dot as the decimal sign whatever the machine's locale is.
        place.lat = QLocale::c().toDouble(parts[2].trimmed(), &latOk);
        place.lng = QLocale::c().toDouble(parts[3].trimmed(), &lngOk);
        place.town = parts[4].trimmed() == u"town";
        if (!latOk || !lngOk || place.name.isEmpty())
            continue;
        // Made from the text and not from the row's position, so reordering the file keeps ids
        // that clients hold, while renaming a place changes its id. Rows with the same slug share
        // an id, and find() returns the first of them.
        place.id = QStringLiteral("ke-") + slug(place.name + u' ' + place.area);
        index.m_places.append(place);
    }
    return index;
}

// An unreadable resource gives an empty index: searches then find nothing, and the server still
// runs.
PlaceIndex PlaceIndex::bundled()
{
    QFile file(QStringLiteral(":/server/data/kenya_places.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return PlaceIndex();
    return fromCsv(file.readAll());
}

// The pointers returned lead into m_places, so they hold only while the index lives and its list
// is not changed.
QList<const PlaceIndex::Place*> PlaceIndex::search(const QString& input, int limit) const
{
    const QStringList wanted = words(input);
    if (wanted.isEmpty())
        return {};
    const QString whole = input.trimmed().toLower();
    struct Hit
    {
        int rank;
        const Place* place;
    };
    QList<Hit> hits;
    for (const Place& place : m_places) {
        // The country is added because descriptions end with it: typing "Westlands, Nairobi,
        // Kenya" in full must still match.
        const QStringList have = words(place.name + u' ' + place.area + QStringLiteral(" Kenya"));
        // Every typed word must begin some word of the place, in any order, so "nai west" finds
        // Westlands in Nairobi.
        const bool all = std::all_of(wanted.cbegin(), wanted.cend(), [&have](const QString& word) {
            return std::any_of(have.cbegin(), have.cend(), [&word](const QString& h) { return h.startsWith(word); });
        });
        if (!all)
            continue;
        const QString name = place.name.toLower();
        // For Westlands in Nairobi, "westl" ranks 0, "west nai" ranks 1 and "nai west" ranks 2.
        // Calling first() holds for both lists: wanted was checked above, and fromCsv keeps only
        // names that are not empty and have no comma.
        const int rank = name.startsWith(whole) ? 0 : words(name).first().startsWith(wanted.first()) ? 1 : 2;
        hits.append({rank, &place});
    }
    // Within a rank towns come before neighbourhoods, then names in order; the stable sort leaves
    // places with equal names in file order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.place->town != b.place->town)
            return a.place->town;
        return a.place->name < b.place->name;
    });
    QList<const Place*> result;
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        result.append(hits[i].place);
    return result;
}

const PlaceIndex::Place* PlaceIndex::find(const QString& id) const
{
    for (const Place& place : m_places)
        if (place.id == id)
            return &place;
    return nullptr;
}

// The handlers capture this but copy the key: the index must outlive the server and stay at its
// address, while options may go after the call.
void PlaceIndex::addRoutes(ApiServer& server, const ServerOptions& options) const
{
    const QString key = options.placesKey;
    // The refusal carries the empty list its route's callers expect: the named one for
    // autocomplete, html_attributions when listKey is null.
    const auto denied = [](const char* listKey) {
        QJsonObject answer{{QStringLiteral("error_message"), QStringLiteral("The provided API key is invalid.")},
                           {QStringLiteral("status"), QStringLiteral("REQUEST_DENIED")}};
        if (listKey)
            answer.insert(QString::fromLatin1(listKey), QJsonArray());
        else
            answer.insert(QStringLiteral("html_attributions"), QJsonArray());
        return Reply::json(answer);
    };
    server.get(QStringLiteral("maps/api/place/autocomplete/json"), [this, key, denied](ServerContext&,
                                                                                       const ApiRequest& request) {
        // An empty configured key turns the check off; otherwise a missing key is refused like a
        // wrong one.
        if (!key.isEmpty() && request.form.value(QStringLiteral("key")) != key)
            return denied("predictions");
        // Absent input is an invalid request, whereas input without any word, such as a lone
        // comma, gets ZERO_RESULTS.
        const auto input = request.form.value(QStringLiteral("input"));
        if (!input)
            return Reply::json(QJsonObject{{QStringLiteral("predictions"), QJsonArray()},
                                           {QStringLiteral("status"), QStringLiteral("INVALID_REQUEST")}});
        QJsonArray predictions;
        // The cut to 200 characters bounds the words that search() compares with every place.
        for (const Place* place : search(input->left(200)))
            predictions.append(prediction(*place, *input));
        return Reply::json(QJsonObject{
            {QStringLiteral("predictions"), predictions},
            {QStringLiteral("status"), predictions.isEmpty() ? QStringLiteral("ZERO_RESULTS") : QStringLiteral("OK")}});
    });
    server.get(QStringLiteral("maps/api/place/details/json"),
               [this, key, denied](ServerContext&, const ApiRequest& request) {
                   if (!key.isEmpty() && request.form.value(QStringLiteral("key")) != key)
                       return denied(nullptr);
                   // "placeid" is the older spelling of "place_id"; both are accepted.
                   auto id = request.form.value(QStringLiteral("placeid"));
                   if (!id)
                       id = request.form.value(QStringLiteral("place_id"));
                   if (!id)
                       return Reply::json(QJsonObject{{QStringLiteral("html_attributions"), QJsonArray()},
                                                      {QStringLiteral("status"), QStringLiteral("INVALID_REQUEST")}});
                   const Place* place = find(*id);
                   if (!place)
                       return Reply::json(QJsonObject{{QStringLiteral("html_attributions"), QJsonArray()},
                                                      {QStringLiteral("status"), QStringLiteral("NOT_FOUND")}});
                   return Reply::json(QJsonObject{{QStringLiteral("html_attributions"), QJsonArray()},
                                                  {QStringLiteral("result"), details(*place)},
                                                  {QStringLiteral("status"), QStringLiteral("OK")}});
               });
}
