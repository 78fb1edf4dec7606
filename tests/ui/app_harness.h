#pragma once

// Builds the whole application as main() does, over a temporary preferences file and
// settings that point both server bases wherever the test says (usually the fake server).

#include "api/api_client.h"
#include "api/settings.h"
#include "app/launch.h"
#include "app/main_window.h"
#include "auth/preferences_store.h"
#include "auth/user_state.h"
#include "utils/app_state.h"
#include "widgets/page_stack.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

class AppHarness
{
public:
    explicit AppHarness(const QUrl& serverBase = QUrl(QStringLiteral("http://127.0.0.1:9/")))
    {
        MainWindow::loadFonts();
        settings.apiBaseUrl = serverBase;
        settings.paymentsBaseUrl = serverBase;
        settings.placesBaseUrl = serverBase;
        settings.requestTimeoutS = 5;
        settings.preferencesFile = dir.filePath(QStringLiteral("prefs.ini"));
        settings.dataDir = dir.filePath(QStringLiteral("data"));
        preferences = std::make_unique<PreferencesStore>(settings.preferencesFile);
    }

    // Saves a logged-in session before start(), as a previous run would have left it; with the
    // server's sign-in token when one is given.
    void saveSession(const QString& name, const QString& type, const QString& shop = QStringLiteral("1"),
                     const QString& token = {})
    {
        User user;
        user.id = QStringLiteral("42");
        user.name = name;
        user.type = type;
        user.shop = shop;
        user.user = QString();
        UserState(*preferences).saveUser(user, token);
    }

    MainWindow& start()
    {
        api = std::make_unique<ApiClient>(network, settings);
        app = std::make_unique<MainWindow>(*preferences, appState, *api, settings);
        app->resize(1366, 768);
        app->show();
        return *app;
    }

    // Opens the window the way main() does: with a saved session the catalogue is asked for
    // before the window is built, so window() stays null for a moment.
    Launch& launch()
    {
        api = std::make_unique<ApiClient>(network, settings);
        launcher = std::make_unique<Launch>(*preferences, appState, *api, settings);
        launcher->start();
        return *launcher;
    }

    MainWindow* window() const { return app ? app.get() : launcher ? launcher->window() : nullptr; }
    QWidget* top() const { return window() ? window()->pages().top() : nullptr; }
    QString topName() const { return top() ? top()->objectName() : QString(); }

    QTemporaryDir dir;
    AppSettings settings;
    std::unique_ptr<PreferencesStore> preferences;
    AppState appState;
    QNetworkAccessManager network;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<MainWindow> app;
    std::unique_ptr<Launch> launcher;
};
