#include "app/launch.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "app/main_window.h"
#include "auth/user_state.h"

#include <QTimer>

namespace {

// The longest the window waits for the catalogue request to leave: one frame.
constexpr int waitForRequestMs = 16;

} // namespace

Launch::Launch(PreferencesStore& preferences, AppState& appState, ApiClient& api, const AppSettings& settings,
               QObject* parent)
    : QObject(parent), m_preferences(preferences), m_appState(appState), m_api(api), m_settings(settings)
{}

Launch::~Launch() = default;

void Launch::start()
{
    const UserState session(m_preferences);
    const std::optional<User> user = session.getUser();
    if (!user) {
        showWindow();
        return;
    }
    m_api.setToken(session.token());
    // The first request of the home page's catalogue.
    m_api.sendAhead(endpoints::fetchServices(user->shop), [this] { showWindow(); });
    QTimer::singleShot(waitForRequestMs, this, &Launch::showWindow);
}

void Launch::showWindow()
{
    if (m_window)
        return;
    MainWindow::loadFonts();
    // Building routes to the first page, whose requests go out (or take the one sent ahead) before
    // the constructor returns; whatever was sent ahead and not taken by then is not wanted.
    m_window = std::make_unique<MainWindow>(m_preferences, m_appState, m_api, m_settings);
    m_api.dropAhead();
    m_window->show();
    Q_EMIT windowShown();
}
