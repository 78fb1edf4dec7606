#include "server_options.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>

QString defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tallowick-server/tallowick.sqlite");
}

std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    QHostAddress address;
    if (host == u"localhost")
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host))
        return std::nullopt;
    return std::make_pair(address, quint16(port));
}

ParsedCommandLine parseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallowick company server.\n\n"
                       "  tallowick-server [options]                    serve the API\n"
                       "  tallowick-server set-password EMAIL [--db ..] set a staff user's password"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Optional: set-password EMAIL"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite file, or postgresql://user@host:port/dbname (the password "
                                               "from PGPASSWORD or ~/.pgpass). Default: %1")
                                    .arg(defaultDatabasePath()),
                                QStringLiteral("path|url"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to bind (default 127.0.0.1:8585)."),
                                    QStringLiteral("host:port"));
    const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                       QStringLiteral("Base URL clients reach this server at (for photo addresses)."),
                                       QStringLiteral("url"));
    const QCommandLineOption placesKey(
        QStringLiteral("places-key"),
        QStringLiteral("Require this key on place lookups (or TALLOWICK_SERVER_PLACES_KEY)."), QStringLiteral("key"));
    const QCommandLineOption c2bToken(
        QStringLiteral("c2b-token"),
        QStringLiteral("Require ?token= on payment callbacks (or TALLOWICK_SERVER_C2B_TOKEN)."),
        QStringLiteral("token"));
    const QCommandLineOption seedDemo(QStringLiteral("seed-demo"),
                                      QStringLiteral("Fill an empty database with the demo company."));
    const QCommandLineOption iterations(QStringLiteral("pbkdf2-iterations"),
                                        QStringLiteral("PBKDF2 iterations for new password hashes (default 600000)."),
                                        QStringLiteral("count"));
    parser.addOptions({db, listen, publicUrl, placesKey, c2bToken, seedDemo, iterations});

    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        result.exitAtOnce = true;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("tallowick-server %s\n", TALLOWICK_VERSION);
        result.exitAtOnce = true;
        return result;
    }

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ServerOptions& options = result.options;
    options.database = parser.isSet(db) ? parser.value(db) : defaultDatabasePath();
    if (parser.isSet(listen)) {
        const auto address = parseListenAddress(parser.value(listen));
        if (!address) {
            result.error = QStringLiteral("--listen expects HOST:PORT, for example 127.0.0.1:8585");
            return result;
        }
        options.host = address->first;
        options.port = address->second;
    }
    if (parser.isSet(publicUrl)) {
        options.publicUrl = QUrl(parser.value(publicUrl));
        if (!options.publicUrl.isValid() || options.publicUrl.scheme().isEmpty()) {
            result.error = QStringLiteral("--public-url expects an absolute URL");
            return result;
        }
        if (!options.publicUrl.path().endsWith(u'/'))
            options.publicUrl.setPath(options.publicUrl.path() + u'/');
    }
    options.placesKey = parser.isSet(placesKey) ? parser.value(placesKey)
                                                : environment.value(QStringLiteral("TALLOWICK_SERVER_PLACES_KEY"));
    options.c2bToken = parser.isSet(c2bToken) ? parser.value(c2bToken)
                                              : environment.value(QStringLiteral("TALLOWICK_SERVER_C2B_TOKEN"));
    options.seedDemo = parser.isSet(seedDemo);
    if (parser.isSet(iterations)) {
        bool ok = false;
        options.passwordIterations = parser.value(iterations).toInt(&ok);
        if (!ok || options.passwordIterations < 1000) {
            result.error = QStringLiteral("--pbkdf2-iterations expects a whole number of at least 1000");
            return result;
        }
    }

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        if (positional.first() != u"set-password" || positional.size() != 2) {
            result.error = QStringLiteral("unknown command; expected: set-password EMAIL");
            return result;
        }
        result.command = positional.first();
        result.email = positional.at(1);
    }
    return result;
}
