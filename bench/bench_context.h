// The application's shared objects without a window or a server, for the benchmarks that build one
// page or table on their own. Requests go to an address that refuses at once, and the user is a
// SuperAdmin of shop 7.
#pragma once

#include "api/api_client.h"
#include "api/outbox.h"
#include "api/settings.h"
#include "app/page_navigator.h"
#include "auth/preferences_store.h"
#include "models/user.h"
#include "utils/app_state.h"
#include "widgets/app_context.h"
#include "widgets/page_stack.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace bench {

struct ContextFixture
{
    ContextFixture()
        : settings(refusingSettings()), preferences(dir.filePath(QStringLiteral("prefs.ini"))), api(network, settings),
          navigator(context), outbox(api, preferences, appState, dir.filePath(QStringLiteral("outbox.sqlite"))),
          context{appState, preferences, api, pages, navigator, outbox, settings}
    {
        user.name = QStringLiteral("Amina");
        user.type = QStringLiteral("SuperAdmin");
        user.shop = QStringLiteral("7");
    }

    static AppSettings refusingSettings()
    {
        AppSettings settings;
        settings.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        return settings;
    }

    QTemporaryDir dir;
    AppSettings settings;
    AppState appState;
    PreferencesStore preferences;
    QNetworkAccessManager network;
    ApiClient api;
    PageStack pages;
    PageNavigator navigator;
    Outbox outbox;
    AppContext context;
    User user;
};

} // namespace bench
