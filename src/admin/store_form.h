#pragma once

#include "api/answer_readers.h"
#include "widgets/answer_notice.h"
#include "widgets/app_context.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class LocationField;
class TextField;

// The fields of a store: the "Add Store" heading, "Store Name", "Store Location" with its
// suggestions, and the form's button. The page that shows it sends the store when the button
// is pressed.
class StoreForm : public QWidget
{
    Q_OBJECT

public:
    StoreForm(AppContext& context, const QString& buttonText, QWidget* parent = nullptr);

    std::optional<QString> storeName() const;
    // What the form's check finds wrong with the typed values, as the form says it: a name of
    // spaces only, a name or location too long, a location typed but not picked from the
    // suggestions (or picked but not located yet). With required, a name and a location must be
    // given; without it, what was not typed is sent as stored.
    std::optional<QString> problem(bool required) const;
    TextField* nameField() const { return m_name; }
    LocationField* locationField() const { return m_location; }
    QPushButton* button() const { return m_button; }

    // Empties both fields; the name and the location become absent and the coordinates 0.0.
    void clearText();
    void setHeading(const QString& text);
    // Shows a store's current name and location in the empty fields, as their hints.
    void showCurrent(const QString& name, const QString& location);
    // The heading's plus icon and text, in pixels.
    void setHeadingSize(int iconSize, int textSize);
    void applyTheme(bool darkMode);

Q_SIGNALS:
    void submitted();

private:
    void drawHeading();

    QLabel* m_plus;
    QLabel* m_heading;
    TextField* m_name;
    LocationField* m_location;
    QPushButton* m_button;
    int m_iconSize = 32;
    bool m_dark = false;
    bool m_styled = false;
};

// What a store change's answer shows: 201 "SUCCESS" in green, 500 and another HTTP status
// "AN ERROR OCCURRED: " and the body in red, no answer the red snackbar "Some error occurred: "
// and the error; other codes nothing.
AnswerNotices storeNotices();
