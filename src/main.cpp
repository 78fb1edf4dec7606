#include "api/api_client.h"
#include "api/settings.h"
#include "app/my_app.h"
#include "auth/preferences_store.h"
#include "utils/appstate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallowick"));
    QApplication::setApplicationName(QStringLiteral("tallowick"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tallowick front office"));
    parser.addHelpOption();
    parser.addVersionOption();
    addSettingsOptions(parser);
    parser.process(app);
    const AppSettings settings = resolveSettings(parser, QProcessEnvironment::systemEnvironment());

    MyApp::loadFonts();
    PreferencesStore preferences(settings.preferencesFile);
    AppState appState;
    QNetworkAccessManager network;
    ApiClient api(network, settings);
    MyApp root(preferences, appState, api, settings);
    root.show();
    return app.exec();
}
