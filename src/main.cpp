/*
 * Reads the command line, resolves the settings, creates the long-lived objects and runs the event
 * loop. Requests for help or version text take a short path that needs no display. The store,
 * state, network manager and client are locals declared before the Launch that uses them, so they
 * are destroyed after it.
 */
#include "api/api_client.h"
#include "api/certificate_trust.h"
#include "api/settings.h"
#include "app/launch.h"
#include "auth/preferences_store.h"
#include "utils/app_state.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>

namespace {

// Both paths call this before parsing, because the version option prints the name and version set
// here.
void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tallowick"));
    QCoreApplication::setApplicationName(QStringLiteral("tallowick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));
}

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Tallowick front office"));
    parser.addHelpOption();
    parser.addVersionOption();
    addSettingsOptions(parser);
}

// --help and --version only print text, so they must work where there is no display.
bool asksOnlyForText(int argc, char* argv[])
{
    // Starts at 1 to skip the program's own name. Only these exact spellings match.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        // The same options are described on both paths, so the help text lists the settings
        // options too.
        describeOptions(parser);
        // Prints the text and exits.
        parser.process(core);
        return 0;
    }

    QApplication app(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(app);
    const AppSettings settings = resolveSettings(parser, QProcessEnvironment::systemEnvironment());

    if (!settings.caFile.isEmpty()) {
        // Done before the network objects exist, so no request precedes it. A refused file is
        // logged and startup goes on.
        if (const std::optional<QString> refused = trustCertificateAuthorities(settings.caFile))
            qWarning("ca_file: %s; only the system's certificate authorities are trusted", qUtf8Printable(*refused));
    }
    PreferencesStore preferences(settings.preferencesFile);
    AppState appState;
    QNetworkAccessManager network;
    ApiClient api(network, settings);
    Launch launch(preferences, appState, api, settings);
    launch.start();
    return app.exec();
}
