#pragma once

#include <QObject>
#include <memory>

class ApiClient;
class AppState;
class MainWindow;
class PreferencesStore;
struct AppSettings;

// Opens the window. With a saved session the home page's catalogue is asked for first, and the
// window is built once that request is on its way, or a frame later at most: the request's body
// is handed over from this thread, which building the window keeps busy, so the round trip then
// overlaps the building instead of following it.
class Launch : public QObject
{
    Q_OBJECT

public:
    Launch(PreferencesStore& preferences, AppState& appState, ApiClient& api, const AppSettings& settings,
           QObject* parent = nullptr);
    ~Launch() override;

    void start();
    // Null until the window is built.
    MainWindow* window() const { return m_window.get(); }

Q_SIGNALS:
    void windowShown();

private:
    void showWindow();

    PreferencesStore& m_preferences;
    AppState& m_appState;
    ApiClient& m_api;
    const AppSettings& m_settings;
    std::unique_ptr<MainWindow> m_window;
};
