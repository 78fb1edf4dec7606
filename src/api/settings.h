#pragma once

#include "utils/receipt.h"

#include <QString>
#include <QUrl>

class QCommandLineParser;
class QProcessEnvironment;

// Deployment settings. Rising precedence: built-in defaults (a server on this machine), the INI
// config file, TALLOWICK_* environment variables, command-line options.
struct AppSettings
{
    QUrl apiBaseUrl;
    QUrl paymentsBaseUrl;
    QUrl placesBaseUrl;
    QString placesApiKey;
    QString mpesaTillNumber;
    int requestTimeoutS = 30;
    // An answer body above this size fails the request instead of being read into memory.
    qint64 maxAnswerBytes = qint64{64} * 1024 * 1024;
    // The closing line of every receipt.
    QString receiptFooter = defaultReceiptFooter.toString();
    ReceiptPaper receiptPaper = ReceiptPaper::Roll80mm;
    // A PEM file of the company's own certificate authority, trusted besides the system's for
    // https:// servers; empty: the system's only.
    QString caFile;
    QString preferencesFile;
    // Where the order journal and the kept catalogues live: the application's data folder unless
    // "--data-dir" or TALLOWICK_DATA_DIR names another.
    QString dataDir;
    QString configFile;
};

void addSettingsOptions(QCommandLineParser& parser);
AppSettings resolveSettings(const QCommandLineParser& parser, const QProcessEnvironment& environment);

// Endpoint paths are appended to a base, so a base always ends in exactly one slash.
QUrl withTrailingSlash(const QUrl& url);
