/*
 * Works out the deployment settings in effect. One table gives each setting its config file key,
 * environment variable and help text; it is used once to declare the command-line options and
 * again to look the values up. The parser must therefore have been given the options and have
 * parsed the arguments before the settings are resolved. Paths of the config file, preferences and
 * data folder are resolved outside the table, from the command line, the environment or a default.
 */
#include "api/settings.h"

#include "auth/preferences_store.h"

#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <array>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tallowick.settings", QtInfoMsg)

struct Setting
{
    // Written with underscores for the file; optionName() derives the option from it, so
    // "request_timeout_s" is given as --request-timeout-s.
    const char* key;         // config file key and command-line option
    const char* environment; // environment variable
    const char* help;
};

// resolveSettings() picks entries by position, so a new setting goes at the end; inserting or
// reordering one shifts the indexes there and reads values under the wrong key.
constexpr std::array<Setting, 10> settings{{
    {"api_base_url", "TALLOWICK_API_BASE_URL", "Base URL of the company server."},
    {"payments_base_url", "TALLOWICK_PAYMENTS_BASE_URL", "Base URL of the payments server."},
    {"places_base_url", "TALLOWICK_PLACES_BASE_URL", "Base URL of the Places web API."},
    {"places_api_key", "TALLOWICK_PLACES_API_KEY", "Key for the Places web API."},
    {"mpesa_till_number", "TALLOWICK_MPESA_TILL_NUMBER", "M-Pesa till number shown for payments."},
    {"request_timeout_s", "TALLOWICK_REQUEST_TIMEOUT_S", "Seconds before a silent request fails."},
    {"max_answer_mb", "TALLOWICK_MAX_ANSWER_MB", "Largest answer body read, in MiB; a larger one fails."},
    {"receipt_footer", "TALLOWICK_RECEIPT_FOOTER", "Closing line of printed receipts."},
    {"receipt_paper", "TALLOWICK_RECEIPT_PAPER", "Receipt paper: 80mm, 58mm or a4."},
    {"ca_file", "TALLOWICK_CA_FILE", "PEM file of a certificate authority trusted for https:// servers."},
}};

const QString localServer = QStringLiteral("http://127.0.0.1:8585/");

QString optionName(const char* key)
{
    return QString::fromLatin1(key).replace(u'_', u'-');
}

// The folder depends on the organisation and application names, so these must be set before the
// settings are resolved.
QString defaultConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tallowick.conf");
}

} // namespace

void addSettingsOptions(QCommandLineParser& parser)
{
    // These three stand outside the table because they are not looked up in the config file.
    parser.addOption(
        {QStringLiteral("config"), QStringLiteral("Read settings from this INI file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("prefs"), QStringLiteral("Keep the session and preferences in this file."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("data-dir"),
                      QStringLiteral("Keep waiting orders and the last catalogue in this folder."),
                      QStringLiteral("folder")});
    for (const Setting& setting : settings)
        parser.addOption({optionName(setting.key), QString::fromLatin1(setting.help), QStringLiteral("value")});
}

AppSettings resolveSettings(const QCommandLineParser& parser, const QProcessEnvironment& environment)
{
    AppSettings result;
    // Settled first, since every table setting may come from this file.
    result.configFile = parser.isSet(QStringLiteral("config"))
                            ? parser.value(QStringLiteral("config"))
                            : environment.value(QStringLiteral("TALLOWICK_CONFIG"), defaultConfigFile());
    // A file that does not exist simply has no keys, so the fallbacks apply.
    const QSettings file(result.configFile, QSettings::IniFormat);

    // Later sources overwrite earlier ones. A variable or option that is set but empty still
    // counts, and replaces the file's value with an empty one.
    auto value = [&](const Setting& setting, const QString& fallback) {
        QString v = file.value(QString::fromLatin1(setting.key), fallback).toString();
        const QString fromEnvironment = QString::fromLatin1(setting.environment);
        if (environment.contains(fromEnvironment))
            v = environment.value(fromEnvironment);
        if (parser.isSet(optionName(setting.key)))
            v = parser.value(optionName(setting.key));
        return v;
    };

    result.apiBaseUrl = withTrailingSlash(QUrl(value(settings[0], localServer)));
    result.paymentsBaseUrl = withTrailingSlash(QUrl(value(settings[1], localServer)));
    result.placesBaseUrl = withTrailingSlash(QUrl(value(settings[2], QStringLiteral("https://maps.googleapis.com/"))));
    result.placesApiKey = value(settings[3], QString());
    result.mpesaTillNumber = value(settings[4], QString());
    bool ok = false;
    // Text that is no number, zero or a negative count gives 30 seconds: "abc" clears ok, "0"
    // fails the range test.
    const int timeout = value(settings[5], QStringLiteral("30")).toInt(&ok);
    result.requestTimeoutS = ok && timeout > 0 ? timeout : 30;
    // Read as 64-bit so that the conversion to bytes below is too: "64" becomes 67108864. Anything
    // unusable falls back to 64 MiB.
    const qint64 maxAnswerMb = value(settings[6], QStringLiteral("64")).toLongLong(&ok);
    // Up to 1 TiB, so that the byte count cannot overflow.
    result.maxAnswerBytes =
        (ok && maxAnswerMb > 0 && maxAnswerMb <= qint64{1024} * 1024 ? maxAnswerMb : 64) * 1024 * 1024;

    result.receiptFooter = value(settings[7], defaultReceiptFooter.toString());
    const QString paper = value(settings[8], receiptPaperText(ReceiptPaper::Roll80mm));
    // An unknown paper leaves the struct's own default standing, so a typing mistake costs a
    // warning and not the start.
    if (const std::optional<ReceiptPaper> chosen = receiptPaperFromText(paper))
        result.receiptPaper = *chosen;
    else
        qCWarning(lcSettings, "receipt_paper \"%s\" is not 80mm, 58mm or a4: receipts use 80mm", qUtf8Printable(paper));

    result.caFile = value(settings[9], QString());
    result.preferencesFile =
        parser.isSet(QStringLiteral("prefs"))
            ? parser.value(QStringLiteral("prefs"))
            : environment.value(QStringLiteral("TALLOWICK_PREFS"), PreferencesStore::defaultFilePath());
    result.dataDir = parser.isSet(QStringLiteral("data-dir"))
                         ? parser.value(QStringLiteral("data-dir"))
                         : environment.value(QStringLiteral("TALLOWICK_DATA_DIR"),
                                             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return result;
}

QUrl withTrailingSlash(const QUrl& url)
{
    if (url.isEmpty() || url.path().endsWith(u'/'))
        return url;
    QUrl fixed = url;
    fixed.setPath(url.path() + u'/');
    return fixed;
}
