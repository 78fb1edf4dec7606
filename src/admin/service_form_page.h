#pragma once

#include "models/service.h"
#include "models/user.h"
#include "widgets/page.h"

#include <memory>
#include <optional>

class DurationChooser;
class ImagePicker;
class QLabel;
class QPushButton;
class ServiceFields;
class ServiceFormCard;
class WaveText;

// The form of one service: its name, price, commission and duration.
// - Adding ("Add Services", hosted by the home page): a photo too; every field is needed, and a
//   success empties the form for the next service, keeping the hours and minutes.
// - Editing (over the page that shows the service, with its name on the back bar): the fields
//   start empty with the service's values as hints; whatever is left untouched is sent as the
//   service has it, and a success leaves for a fresh home page.
class ServiceFormPage : public Page
{
    Q_OBJECT

public:
    // Adds a service to the user's shop.
    ServiceFormPage(AppContext& context, const User& user, QWidget* parent = nullptr);
    // Edits the stored service.
    ServiceFormPage(AppContext& context, const User& user, std::shared_ptr<const Service> service,
                    QWidget* parent = nullptr);

    bool adding() const { return !m_service; }
    ServiceFields* fields() const { return m_fields; }
    // Adding only; null when editing.
    ImagePicker* imagePicker() const { return m_picker; }
    DurationChooser* duration() const { return m_duration; }
    // Editing only; null when adding.
    WaveText* heading() const { return m_waveHeading; }

    void submit();
    void send();
    // Keeps the hours and minutes.
    void clearTextFields();

protected:
    void applyTheme() override;

private:
    ServiceFormPage(AppContext& context, const User& user, std::shared_ptr<const Service> service,
                    const QString& durationText, const QString& buttonText, QWidget* parent);
    // Shows what is wrong with what is typed, if anything, and says whether it was.
    bool refused();

    // The user of the shop, and the one the home page is rebuilt for after an edit.
    User m_user;
    // The service edited; none when adding.
    std::shared_ptr<const Service> m_service;
    ServiceFormCard* m_card;
    QLabel* m_headingIcon;
    QLabel* m_heading;
    WaveText* m_waveHeading;
    ServiceFields* m_fields;
    ImagePicker* m_picker;
    DurationChooser* m_duration;
    QPushButton* m_button;
    std::optional<bool> m_styledDark;
};
