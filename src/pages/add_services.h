#pragma once

#include "models/user_model.h"
#include "widgets/page.h"

#include <optional>

class DurationChooser;
class ImagePicker;
class QLabel;
class QPushButton;
class ServiceFields;
class ServiceFormCard;

// "Add Services", hosted by the home page: creates a service of the user's shop with a name, a
// price, a commission, a photo and a duration. A success empties the form for the next service.
class AddServices : public Page
{
    Q_OBJECT

public:
    AddServices(AppContext& context, const User& user, QWidget* parent = nullptr);

    ServiceFields* fields() const { return m_fields; }
    ImagePicker* imagePicker() const { return m_picker; }
    DurationChooser* duration() const { return m_duration; }

    void submit();
    void createService();
    // Keeps the hours and minutes.
    void clearTextFields();

protected:
    void applyTheme() override;

private:
    User m_user;
    ServiceFormCard* m_card;
    QLabel* m_headingIcon;
    QLabel* m_heading;
    ServiceFields* m_fields;
    ImagePicker* m_picker;
    DurationChooser* m_duration;
    QPushButton* m_add;
    std::optional<bool> m_styledDark;
};
