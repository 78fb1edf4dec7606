#pragma once

#include <QList>
#include <QString>
#include <optional>

class ApiServer;
struct ServerOptions;

// Offline place lookup over a bundled list of Kenyan towns and neighbourhoods, answering in the
// shape of the Places web API's autocomplete and details so the location fields work without
// the internet.
class PlaceIndex
{
public:
    struct Place
    {
        QString id;
        QString name;
        // The county or city the place lies in.
        QString area;
        double lat = 0;
        double lng = 0;
        bool town = false;

        QString description() const;
        QString secondaryText() const;
    };

    // Reads "name,area,lat,lng,kind" lines (kind "town" or "area"); lines starting with "#" are comments.
    static PlaceIndex fromCsv(const QByteArray& csv);
    static PlaceIndex bundled();

    // Up to limit places whose words begin with every word of input, best first.
    QList<const Place*> search(const QString& input, int limit = 5) const;
    const Place* find(const QString& id) const;
    qsizetype size() const { return m_places.size(); }

    void addRoutes(ApiServer& server, const ServerOptions& options) const;

private:
    QList<Place> m_places;
};
