#pragma once

#include "widgets/page.h"

// First screen: routes to the home page when a user is saved, else through the logo screen to
// the login screen. It asks no server.
class SplashScreen : public Page
{
    Q_OBJECT

public:
    explicit SplashScreen(AppContext& context, QWidget* parent = nullptr);

    // Replaces this screen, when it is the top one, by the next; the navigator's start() calls it
    // once the screen is placed.
    void route();
};
