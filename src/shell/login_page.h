#pragma once

#include "models/user.h"
#include "widgets/page.h"

class QFrame;
class QLabel;
class QPushButton;
class BrandTitle;
class TextField;

// Sign-in with e-mail and password; on success the session is saved and the home page replaces
// this screen. "Create a Shop" opens company registration on top of it. A staff user's first
// sign-in also carries the invitation code their administrator handed them: a link opens its
// field, which is sent only when filled.
//
// Opened over the current page after the server ended the session (sessionEnded set), it signs
// the ended session out at once; signing in again as the same user then returns to
// the page below as it was left, another user gets a fresh home page alone.
class LoginPage : public Page
{
    Q_OBJECT

public:
    explicit LoginPage(AppContext& context, bool sessionEnded = false, QWidget* parent = nullptr);

    bool resumes() const { return m_resumedUser.has_value(); }
    // The invitation code to send: the field's text once it is open and filled.
    std::optional<QString> invitation() const;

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
    QPushButton* m_invitationLink;
    TextField* m_invitation;
    QPushButton* m_signIn;
    QPushButton* m_createShop;
    User m_user;
    // The id of the user whose session ended, whose pages lie below.
    std::optional<QString> m_resumedUser;
};
