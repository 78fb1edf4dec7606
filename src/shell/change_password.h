#pragma once

#include "models/user.h"
#include "widgets/page.h"

class DropShadow;
class QFrame;
class QLabel;
class QPushButton;
class TextField;

// Sends a new password, twice, for the logged-in user, with the current one: the server takes
// no new password without it, so that a stolen session alone cannot take the account.
class ChangePassword : public Page
{
    Q_OBJECT

public:
    ChangePassword(AppContext& context, const User& user, QWidget* parent = nullptr);

    void submit();
    void updatePassword();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    void styleCard();

    User m_user;
    QFrame* m_card;
    DropShadow* m_shadow = nullptr;
    QLabel* m_badge;
    TextField* m_current;
    TextField* m_password;
    TextField* m_confirm;
    QPushButton* m_update;
};
