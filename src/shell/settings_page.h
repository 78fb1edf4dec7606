#pragma once

#include "models/user.h"
#include "widgets/page.h"

class CardGlide;
class DropShadow;
class QFrame;
class QLabel;
class QPushButton;
class SettingsBar;
class WaveText;

// Dark mode and the way to the password change, hosted in the home page's body.
class SettingsPage : public Page
{
    Q_OBJECT

public:
    SettingsPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    // Whether the dark theme is in use (on the first run nothing is stored and it is).
    bool getDark() const;
    SettingsBar* darkModeBar() const { return m_darkMode; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    void toggleDarkMode();
    void openChangePassword();
    QRect cardGeometry() const;

    User m_user;
    QFrame* m_card;
    DropShadow* m_shadow = nullptr;
    QLabel* m_gear;
    QFrame* m_titleBox;
    WaveText* m_title;
    SettingsBar* m_darkMode;
    QPushButton* m_changePassword;
    CardGlide* m_cardAnimation;
    // The window's size when the card was last placed; invalid before the first placement.
    QSize m_placedForWindow;
};
