#pragma once

#include "models/user.h"
#include "widgets/page.h"

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class BrandTitle;
class LocationField;
class PhoneInput;
class TextField;

// Registration of a new company, opened over the login screen. The server answers with the new
// owner's user record, which becomes the session; the home page then replaces both screens.
class CreateAccount : public Page
{
    Q_OBJECT

public:
    explicit CreateAccount(AppContext& context, QWidget* parent = nullptr);

    // The checks of "Create Shop", in order, then createNewShop.
    void submit();
    void createNewShop();

    LocationField* locationField() const { return m_location; }
    PhoneInput* phoneInput() const { return m_phone; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    QFrame* m_panel;
    QScrollArea* m_scroll;
    QLabel* m_logo;
    BrandTitle* m_title;
    TextField* m_companyName;
    TextField* m_companyEmail;
    PhoneInput* m_phone;
    LocationField* m_location;
    TextField* m_password;
    TextField* m_confirmPassword;
    QPushButton* m_createShop;
    QPushButton* m_login;
    // The number last reported by the phone input.
    std::optional<QString> m_companyPhone;
    User m_user;
    std::optional<bool> m_styledDark;
};
