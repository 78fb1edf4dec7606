#pragma once

#include "models/user_model.h"
#include "widgets/dialogs.h"
#include "widgets/page.h"

class QFrame;
class QLabel;
class QPushButton;
class BrandTitle;
class TextField;

// Sign-in with e-mail and password; on success the session is saved and the home page replaces
// this screen. "Create a Shop" opens company registration on top of it.
class LoginPage : public Page
{
    Q_OBJECT

public:
    explicit LoginPage(AppContext& context, QWidget* parent = nullptr);

    void signIn();
    void userLogin();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    QFrame* m_panel;
    QLabel* m_logo;
    BrandTitle* m_title;
    TextField* m_email;
    TextField* m_password;
    QPushButton* m_signIn;
    QPushButton* m_createShop;
    User m_user;
    LoadingDialogKey m_loading;
};
