#pragma once

#include "models/place.h"
#include "widgets/app_context.h"

#include <QList>
#include <QWidget>
#include <optional>

class QListWidget;
class TextField;

// The location field of every form that takes a place ("Store Location"), with its suggestion
// panel. Each edit asks the Places web API for suggestions at once; only the answer to the latest
// text is shown. Picking a suggestion sets the field to its main text, removes the panel and asks
// for the place's coordinates, which are filled in when that answer arrives. Failed or unreadable
// answers change nothing. A lookup refused as such (a denied key, the quota spent) is logged as a
// warning and told to the user once.
class LocationField : public QWidget
{
    Q_OBJECT

public:
    explicit LocationField(AppContext& context, QWidget* parent = nullptr);

    TextField* field() const { return m_field; }
    QListWidget* suggestionPanel() const { return m_panel; }

    // The text typed or picked; absent until then.
    std::optional<QString> location() const { return m_location; }
    const QList<Place>& suggestions() const { return m_suggestions; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    // 0.0 in either coordinate means that no place has been located yet.
    bool hasCoordinates() const { return m_latitude != 0.0 && m_longitude != 0.0; }

    void getPlaces(const QString& text);
    void decodeLocation(const QString& placeId);
    // The suggestion at row becomes the location.
    void pick(int row);
    // Empty field, no location, no suggestions, coordinates 0.0; answers still under way are dropped.
    void clear();
    // background: what the field is drawn on, when known (its hint keeps 4.5:1 there).
    void setColours(bool darkMode, const QColor& text, const QColor& accent, const QColor& background = {});

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSuggestions(QList<Place> places);
    // True when the answer is a refusal of the lookup itself, which is then reported.
    bool refused(const QByteArray& body);
    void sizePanel();

    AppContext& m_context;
    TextField* m_field;
    QListWidget* m_panel;
    std::optional<QString> m_location;
    QList<Place> m_suggestions;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    // Each request counts up its own generation; an answer from an older one is dropped.
    quint64 m_placesGeneration = 0;
    quint64 m_detailsGeneration = 0;
    bool m_dark = false;
    bool m_refusalReported = false;
};
