/*
 * Turns the program's arguments and environment into one ParsedCommandLine: the server's options,
 * plus a maintenance command with its operands when one is named. parseCommandLine() declares the
 * options, parses them, answers help and version, then checks the values and last the command.
 * Where a setting has both sources, the command line wins over the environment. The first problem
 * ends the work with a message in error, which the caller has to look at before using the options,
 * as they may be filled only in part by then. Nothing here opens the database, binds an address or
 * carries out a command.
 */
#include "server_options.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>

// The generic data folder belongs to the user who runs the program, so the same command under
// another account names another file. It holds no application name of its own, hence the subfolder
// given here. The path is only put together; no folder is created.
QString defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tallowick-server/tallowick.sqlite");
}

// Splits HOST:PORT and gives nothing when either half cannot be used. The host has to be a numeric
// address or exactly "localhost", since no name is looked up; the port has to be a number, and 0
// passes.
std::optional<std::pair<QHostAddress, quint16>> parseListenAddress(const QString& text)
{
    // The last colon is the one before the port, because an IPv6 host has colons of its own:
    // "[::1]:8585" splits at position 5 into "[::1]" and "8585". A result of -1 means no colon and
    // 0 means no host; both are refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    // QHostAddress reads an IPv6 address without its brackets, so "[::1]" becomes "::1".
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // The range has to be checked before the port is narrowed to 16 bits below: 65536 would
    // otherwise wrap round to 0.
    if (!ok || port > 65535)
        return std::nullopt;
    QHostAddress address;
    // setAddress() reads only numeric addresses, so this one name is translated by hand, to the
    // IPv4 loopback address.
    if (host == u"localhost")
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host))
        return std::nullopt;
    return std::make_pair(address, quint16(port));
}

// Expects the program's name as the first argument, which the parser skips. On return, either
// error holds a message, or exitAtOnce is set because help or version was printed, or the options
// are complete and command names the maintenance task, if there is one.
ParsedCommandLine parseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallowick company server.\n\n"
                       "  tallowick-server [options]                    serve the API\n"
                       "  tallowick-server set-password EMAIL [--db ..] set a staff user's password\n"
                       "  tallowick-server add-short-code CODE SHOP     payments to this till or paybill number\n"
                       "                                                belong to shop SHOP (a paybill several\n"
                       "                                                shops share: the payer's account reference\n"
                       "                                                picks the shop)\n"
                       "  tallowick-server remove-short-code CODE SHOP  undo add-short-code\n"
                       "  tallowick-server list-short-codes             the registered numbers\n"
                       "  tallowick-server backup FILE                  a copy of the database while servers run\n"
                       "  tallowick-server restore FILE                 put a copy back (the servers stopped); the\n"
                       "                                                replaced database is kept beside it\n"
                       "  tallowick-server scheduled-backup             the day's copy in the backup folder, if due\n"
                       "  tallowick-server list-unassigned-payments     payments kept without a shop\n"
                       "  tallowick-server assign-payment TRANSID SHOP  gives such a payment to a shop\n"

                       "  tallowick-server set-mpesa-express SHOP       set up payment requests on the client's\n"
                       "                                                phone for shop SHOP (asks for each value;\n"
                       "                                                the secrets without echo)"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("Optional: set-password EMAIL, add-short-code CODE SHOP, remove-short-code CODE SHOP, "
                       "list-short-codes, backup FILE, restore FILE, scheduled-backup, list-unassigned-payments, "
                       "assign-payment TRANSID SHOP, set-mpesa-express SHOP"));
    // The default is only shown in the help text and is not given to the parser as the option's
    // default value; the code after parsing applies it when the option is absent.
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite file, or postgresql://user@host:port/dbname (the password "
                                               "from PGPASSWORD or ~/.pgpass). Default: %1")
                                    .arg(defaultDatabasePath()),
                                QStringLiteral("path|url"));
    // The defaults quoted in the help for this option, the idle days, the workers, the iterations
    // and the backup numbers are plain text. When such an option is absent the field keeps the
    // value ServerOptions starts with, so a changed default has to be changed in the text as well.
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to bind (default 127.0.0.1:8585)."),
                                    QStringLiteral("host:port"));
    const QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                       QStringLiteral("Base URL clients reach this server at (for photo addresses)."),
                                       QStringLiteral("url"));
    const QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("Speak HTTPS with this PEM certificate (the server's own first, then its chain). Needs "
                       "--tls-key."),
        QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("The unencrypted PEM private key of --tls-cert."),
                                    QStringLiteral("file"));
    const QCommandLineOption placesKey(
        QStringLiteral("places-key"),
        QStringLiteral("Require this key on place lookups (or TALLOWICK_SERVER_PLACES_KEY)."), QStringLiteral("key"));
    const QCommandLineOption c2bToken(
        QStringLiteral("c2b-token"),
        QStringLiteral("Require ?token= on payment callbacks (or TALLOWICK_SERVER_C2B_TOKEN). Without a token "
                       "payment callbacks are refused."),
        QStringLiteral("token"));
    // Having no value name makes this a plain flag: only its presence counts, and the parser
    // reports an error when a value is attached with "=".
    const QCommandLineOption openCallbacks(
        QStringLiteral("c2b-accept-unauthenticated"),
        QStringLiteral("Accept payment callbacks without a token (a test bench only: anyone who reaches the "
                       "server can then record payments)."));
    const QCommandLineOption claimedShops(
        QStringLiteral("accept-claimed-shops"),
        QStringLiteral("Serve requests without a sign-in token for the shop they name (a test bench for old clients "
                       "only: anyone who reaches the server can then act for any company)."));
    const QCommandLineOption sessionDays(QStringLiteral("session-idle-days"),
                                         QStringLiteral("Days after which an unused sign-in token ends (default 30)."),
                                         QStringLiteral("days"));
    const QCommandLineOption seedDemo(QStringLiteral("seed-demo"),
                                      QStringLiteral("Fill an empty database with the demo company."));
    const QCommandLineOption seedVolume(
        QStringLiteral("seed-volume"),
        QStringLiteral("Add orders to the first shop until it holds N of them (three lines each, about a hundred a "
                       "day back from today), to measure the server on a long history. Use with --seed-demo on a "
                       "new database."),
        QStringLiteral("N"));
    const QCommandLineOption workers(
        QStringLiteral("workers"),
        QStringLiteral("Threads for slow requests (password hashing, whole-history reports, photos); quick requests "
                       "have four of their own. Default: one per processor, 2 to 8."),
        QStringLiteral("count"));
    const QCommandLineOption iterations(QStringLiteral("pbkdf2-iterations"),
                                        QStringLiteral("PBKDF2 iterations for new password hashes (default 600000)."),
                                        QStringLiteral("count"));
    const QCommandLineOption mpesaExpress(
        QStringLiteral("mpesa-express"),
        QStringLiteral("The companies' M-Pesa Express accounts, readable by the owner only (set-mpesa-express "
                       "writes it). Default: %1")
            .arg(defaultMpesaExpressFile()),
        QStringLiteral("file"));
    const QCommandLineOption backupDir(
        QStringLiteral("backup-dir"),
        QStringLiteral("Folder of scheduled-backup's copies (or TALLOWICK_SERVER_BACKUP_DIR)."),
        QStringLiteral("path"));
    const QCommandLineOption backupKeep(
        QStringLiteral("backup-keep"),
        QStringLiteral("Copies scheduled-backup keeps, the newest (or TALLOWICK_SERVER_BACKUP_KEEP; default 14)."),
        QStringLiteral("count"));
    const QCommandLineOption backupHour(
        QStringLiteral("backup-hour"),
        QStringLiteral("Hour of the day (0-23) from which scheduled-backup makes the day's copy (or "
                       "TALLOWICK_SERVER_BACKUP_HOUR; default 2)."),
        QStringLiteral("hour"));
    // An option has to be in this list before parse() runs, or the parser rejects it as unknown. A
    // new one therefore needs three steps: its declaration above, its place here and the code
    // below that reads it.
    parser.addOptions({db, listen, publicUrl, tlsCert, tlsKey, placesKey, c2bToken, openCallbacks, claimedShops,
                       sessionDays, seedDemo, seedVolume, workers, iterations, backupDir, backupKeep, backupHour,
                       mpesaExpress});

    // parse() reports a mistake through its return value, whereas process() would print it and end
    // the program itself. That is also why help and version have to be handled by hand below. An
    // unknown option is an error even beside --help, as this check comes first.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    // Help and version return before any value is checked, so they still work when another option
    // or an environment variable holds a bad value. With both given, only the help is printed.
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
    options.mpesaExpressFile = parser.isSet(mpesaExpress) ? parser.value(mpesaExpress) : defaultMpesaExpressFile();
    // Without --listen the host and port stay as ServerOptions sets them.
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
        // A text without a scheme can still be a valid relative URL, so validity alone would let a
        // bare path such as "/shop" through.
        if (!options.publicUrl.isValid() || options.publicUrl.scheme().isEmpty()) {
            result.error = QStringLiteral("--public-url expects an absolute URL");
            return result;
        }
        // Resolving a relative path against a URL replaces whatever follows its last slash. With
        // the base path "/shop", "photos/1" would become "/photos/1"; with "/shop/" it becomes
        // "/shop/photos/1". An empty path becomes "/".
        if (!options.publicUrl.path().endsWith(u'/'))
            options.publicUrl.setPath(options.publicUrl.path() + u'/');
    }
    // True when exactly one of the two is given; both or neither pass.
    if (parser.isSet(tlsCert) != parser.isSet(tlsKey)) {
        result.error = QStringLiteral("--tls-cert and --tls-key go together");
        return result;
    }
    // Neither option has a default value, so both file names are empty when TLS was not asked for.
    options.tlsCertFile = parser.value(tlsCert);
    options.tlsKeyFile = parser.value(tlsKey);
    // The variable is read only when the option is absent. Giving a key through the environment
    // keeps it out of the process's argument list.
    options.placesKey = parser.isSet(placesKey) ? parser.value(placesKey)
                                                : environment.value(QStringLiteral("TALLOWICK_SERVER_PLACES_KEY"));
    options.c2bToken = parser.isSet(c2bToken) ? parser.value(c2bToken)
                                              : environment.value(QStringLiteral("TALLOWICK_SERVER_C2B_TOKEN"));
    options.acceptUnauthenticatedCallbacks = parser.isSet(openCallbacks);
    options.acceptClaimedShops = parser.isSet(claimedShops);
    if (parser.isSet(sessionDays)) {
        bool ok = false;
        // toInt() stores 0 when the text is not a number, so on failure the default is already
        // overwritten; returning the error keeps that 0 from being used.
        options.sessionIdleDays = parser.value(sessionDays).toInt(&ok);
        if (!ok || options.sessionIdleDays < 1 || options.sessionIdleDays > 3650) {
            result.error = QStringLiteral("--session-idle-days expects a whole number from 1 to 3650");
            return result;
        }
    }
    options.seedDemo = parser.isSet(seedDemo);
    if (parser.isSet(seedVolume)) {
        bool ok = false;
        options.seedVolume = parser.value(seedVolume).toInt(&ok);
        // The check runs only when the option is given, so the field's starting value need not lie
        // within 1 to 10000000.
        if (!ok || options.seedVolume < 1 || options.seedVolume > 10'000'000) {
            result.error = QStringLiteral("--seed-volume expects a whole number from 1 to 10000000");
            return result;
        }
    }
    if (parser.isSet(workers)) {
        bool ok = false;
        options.slowWorkers = parser.value(workers).toInt(&ok);
        if (!ok || options.slowWorkers < 1 || options.slowWorkers > 64) {
            result.error = QStringLiteral("--workers expects a whole number from 1 to 64");
            return result;
        }
    }
    if (parser.isSet(iterations)) {
        bool ok = false;
        options.passwordIterations = parser.value(iterations).toInt(&ok);
        // There is no upper limit of its own here, but a count beyond the range of int makes
        // toInt() fail and is refused with the same message.
        if (!ok || options.passwordIterations < 1000) {
            result.error = QStringLiteral("--pbkdf2-iterations expects a whole number of at least 1000");
            return result;
        }
    }

    options.backupFolder = parser.isSet(backupDir) ? parser.value(backupDir)
                                                   : environment.value(QStringLiteral("TALLOWICK_SERVER_BACKUP_DIR"));
    // Reads a whole number from the option or, failing that, from the variable, and checks it
    // against low and high, both included. It returns false after setting error, and the caller
    // then has to stop. On failure value may already hold the bad number.
    const auto number = [&](const QCommandLineOption& option, const char* variable, int low, int high, int& value) {
        const QString text =
            parser.isSet(option) ? parser.value(option) : environment.value(QLatin1StringView(variable));
        // No text means the setting was not given, so value keeps its default. A variable that is
        // set but empty counts as not given too.
        if (text.isEmpty())
            return true;
        bool ok = false;
        value = text.toInt(&ok);
        if (!ok || value < low || value > high) {
            // The message names both sources, as the bad number may come from either: for the hour
            // it reads "--backup-hour (TALLOWICK_SERVER_BACKUP_HOUR) expects a whole number from 0
            // to 23".
            result.error = QStringLiteral("--%1 (%2) expects a whole number from %3 to %4")
                               .arg(option.names().first(), QLatin1StringView(variable))
                               .arg(low)
                               .arg(high);
            return false;
        }
        return true;
    };
    // Both numbers are checked whatever the command is, so a bad variable stops the server and
    // every maintenance command, not just scheduled-backup. When the first check fails the second
    // is skipped, which leaves the first message in place.
    if (!number(backupKeep, "TALLOWICK_SERVER_BACKUP_KEEP", 1, 1000, options.backupKeep) ||
        !number(backupHour, "TALLOWICK_SERVER_BACKUP_HOUR", 0, 23, options.backupHour))
        return result;

    // Options may stand before or after the command, as the parser takes them out wherever they
    // are: "set-password EMAIL --db FILE" leaves two positional arguments. With none at all the
    // result has no command, which means serving the API.
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return result;
    // Each branch tests the number of arguments together with the name, counting the command
    // itself, so "backup FILE" has size 2. Commands without operands have an empty branch below,
    // which only keeps them from ending up as unknown.
    const QString command = positional.first();
    if (command == u"set-password" && positional.size() == 2) {
        result.email = positional.at(1);
    } else if ((command == u"add-short-code" || command == u"remove-short-code") && positional.size() == 3) {
        bool ok = false;
        result.shortCode = positional.at(1);
        result.shop = positional.at(2).toLongLong(&ok);
        // Shop ids start at 1. "abc" fails the conversion, while "0" and "-3" convert and are
        // refused by the second test. Whether such a shop exists is not looked up here.
        if (!ok || result.shop <= 0) {
            result.error = QStringLiteral("%1 expects a till or paybill number and a shop id").arg(command);
            return result;
        }
    } else if ((command == u"backup" || command == u"restore") && positional.size() == 2) {
        result.file = positional.at(1);
    } else if (command == u"assign-payment" && positional.size() == 3) {
        bool ok = false;
        result.transId = positional.at(1);
        result.shop = positional.at(2).toLongLong(&ok);
        if (!ok || result.shop <= 0) {
            result.error = QStringLiteral("assign-payment expects a transaction code and a shop id");
            return result;
        }
    } else if (command == u"set-mpesa-express" && positional.size() == 2) {
        bool ok = false;
        result.shop = positional.at(1).toLongLong(&ok);
        if (!ok || result.shop <= 0) {
            result.error = QStringLiteral("set-mpesa-express expects a shop id");
            return result;
        }
    } else if ((command == u"list-short-codes" || command == u"scheduled-backup" ||
                command == u"list-unassigned-payments") &&
               positional.size() == 1) {
    } else {
        // A known command with too few or too many arguments ends up here as well, so the message
        // lists each command with its operands. A new command has to be added to this text, to the
        // help texts above and to the branches.
        result.error = QStringLiteral("unknown command; expected: set-password EMAIL, add-short-code CODE SHOP, "
                                      "remove-short-code CODE SHOP, list-short-codes, backup FILE, restore FILE, "
                                      "scheduled-backup, list-unassigned-payments, assign-payment TRANSID SHOP or "
                                      "set-mpesa-express SHOP");
        return result;
    }
    // Set only once the operands have passed their checks, so a result that carries an error never
    // names a command to run.
    result.command = command;
    return result;
}
