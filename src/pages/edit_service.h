#pragma once

#include "models/service_model.h"
#include "models/user_model.h"
#include "widgets/page.h"

#include <memory>
#include <optional>

class DurationChooser;
class QPushButton;
class ServiceFields;
class ServiceFormCard;
class WaveText;

// Changes one service's name, price, commission and duration. The fields start empty: whatever is
// left untouched is sent as the service has it. A success leaves for a fresh home page.
class EditService : public Page
{
    Q_OBJECT

public:
    EditService(AppContext& context, const User& user, std::shared_ptr<const ServiceModel> service,
                QWidget* parent = nullptr);

    ServiceFields* fields() const { return m_fields; }
    DurationChooser* duration() const { return m_duration; }
    WaveText* heading() const { return m_heading; }

    void submit();
    void updateService();
    void clearTextFields();

protected:
    void applyTheme() override;

private:
    // The user the home page is rebuilt for after a success.
    User m_user;
    std::shared_ptr<const ServiceModel> m_service;
    ServiceFormCard* m_card;
    WaveText* m_heading;
    ServiceFields* m_fields;
    DurationChooser* m_duration;
    QPushButton* m_update;
    std::optional<bool> m_styledDark;
};
