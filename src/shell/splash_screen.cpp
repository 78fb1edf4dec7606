/*
 * Shows a busy indicator until route() reads the session from the stored preferences and picks the
 * next page: home for a saved user, welcome otherwise.
 */
#include "shell/splash_screen.h"

#include "api/api_client.h"
#include "auth/user_state.h"
#include "controls/busy_indicator.h"
#include "utils/theme.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"

#include <QVBoxLayout>

SplashScreen::SplashScreen(AppContext& context, QWidget* parent)
    : Page(context, theme::darkPanel, theme::primary, parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new BusyIndicator(context.appState, this), 0, Qt::AlignCenter);
}

void SplashScreen::route()
{
    // Something else may have taken the window meanwhile; only the screen on top routes on.
    if (context().pages.top() != this)
        return;
    const UserState session(context().preferences);
    const std::optional<User> user = session.getUser();
    if (user) {
        // The token is set before the home page is opened, so that it is in place by the time that
        // page can send requests.
        context().api.setToken(session.token());
        context().navigator.home(*user, Navigator::Placement::InsteadOfTop);
    } else {
        context().navigator.welcome();
    }
}
