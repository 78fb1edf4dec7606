/*
 * Turns the command line into either a one-off operator command or a running server, and the
 * result into the exit status. main() parses the arguments first and leaves at once for usage
 * errors (2) or for a command (0 on success, 1 on failure in the commands shown here). The
 * commands here build a TallowickServer without calling listen(), which gives them its context and
 * database without opening a port. Serving raises the descriptor limit, creates the server,
 * listens, installs the signal handlers, prints the address and then runs the event loop until a
 * signal ends it. Failures go to stderr, results to stdout.
 */
#include "backup_commands.h"
#include "database.h"
#include "ledger.h"
#include "mpesa_express_settings.h"
#include "server_options.h"
#include "staff_accounts.h"
#include "tallowick_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Index 0 is written by the signal handler, index 1 is read by the event loop. The pair is global
// because a signal handler receives nothing but the signal number.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where few calls are allowed: write() is one of them,
// QCoreApplication::quit() is not. The byte carries the news over to the event loop, which does
// the quitting.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the database closes cleanly.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair no handler is installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // One signal is enough to quit. A second one still runs onSignal, but its byte stays
        // unread.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    // The handlers come last, when both ends and the notifier exist, so that the first signal
    // already has somewhere to write. A signal that arrives before exec() leaves its byte waiting
    // and ends the loop as soon as it runs.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// One line from the terminal without echo; from a pipe, one line as it comes.
std::optional<QString> readSecretLine(const char* prompt)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved = {};
    if (terminal) {
        // The prompt goes to stderr so that it still shows when stdout is redirected. Input from a
        // pipe gets no prompt.
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Clears just the echo bit in a copy, so line editing such as backspace keeps working and
        // the saved settings can be put back unchanged.
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    // Fails when the input ends before any character. An empty line succeeds with an empty string,
    // and a last line without a newline still counts.
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor is moved to a new line here.
        std::fputs("\n", stderr);
    }
    // Checked after the terminal is restored, so that an ended input does not leave the shell
    // without echo.
    if (!ok)
        return std::nullopt;
    return QString::fromStdString(line);
}

// Creates the server before asking, so that a bad configuration shows up before anything is typed.
// The password is used as read, spaces included, and its length is checked before it is handed to
// setStaffPassword().
int setPassword(const ServerOptions& options, const QString& email)
{
    QString error;
    auto server = TallowickServer::create(options, error);
    if (!server) {
        std::fprintf(stderr, "tallowick-server: %s\n", qPrintable(error));
        return 1;
    }
    const auto password = readSecretLine("New password: ");
    if (!password) {
        std::fputs("tallowick-server: no password given\n", stderr);
        return 1;
    }
    // A typing slip is invisible without echo, so a terminal is asked twice. A pipe supplies the
    // password as a single line.
    if (::isatty(STDIN_FILENO)) {
        const auto again = readSecretLine("Repeat it: ");
        // An input that ends before the repeat counts as a different password.
        if (!again || *again != *password) {
            std::fputs("tallowick-server: the passwords differ\n", stderr);
            return 1;
        }
    }
    if (password->size() < PasswordHasher::minimumPasswordLength ||
        password->size() > PasswordHasher::maximumPasswordLength) {
        std::fprintf(stderr, "tallowick-server: a password needs %d to %d characters\n",
                     PasswordHasher::minimumPasswordLength, PasswordHasher::maximumPasswordLength);
        return 1;
    }
    if (!setStaffPassword(server->context(), email, *password)) {
        std::fprintf(stderr, "tallowick-server: no staff user has the e-mail address %s\n", qPrintable(email));
        return 1;
    }
    std::printf("Password set for %s\n", qPrintable(email.trimmed().toLower()));
    return 0;
}

// list-unassigned-payments and assign-payment TRANSID SHOP.
int unassignedPayments(ServerContext& context, const ParsedCommandLine& command)
{
    if (command.command == u"list-unassigned-payments") {
        const auto lines = listUnassignedPayments(context);
        if (!lines) {
            std::fputs("tallowick-server: cannot read the payments\n", stderr);
            return 1;
        }
        for (const QString& line : *lines)
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    // The lookup and the messages use the code that transactionCode() returns, not the raw
    // argument; an empty result means that the text is no transaction code.
    const auto code = transactionCode(command.transId);
    if (!code) {
        std::fputs("tallowick-server: a transaction code has 6 to 20 letters and digits\n", stderr);
        return 1;
    }
    // There is no default, so a compiler that checks enum switches can point out a new Assignment
    // value. A value without a case would end in the failure message below the switch, with status
    // 1.
    switch (assignPayment(context, *code, command.shop)) {
    case Assignment::Assigned:
        std::printf("Payment %s now belongs to shop %lld\n", qPrintable(*code), command.shop);
        return 0;
    case Assignment::UnknownPayment:
        std::fprintf(stderr, "tallowick-server: no payment has the code %s\n", qPrintable(*code));
        return 1;
    case Assignment::AlreadyAssigned:
        std::fprintf(stderr, "tallowick-server: payment %s belongs to a shop already\n", qPrintable(*code));
        return 1;
    case Assignment::UnknownShop:
        std::fprintf(stderr, "tallowick-server: no shop has the id %lld\n", command.shop);
        return 1;
    case Assignment::Failed:
        break;
    }
    std::fputs("tallowick-server: the payment could not be assigned\n", stderr);
    return 1;
}

// add-short-code, remove-short-code and list-short-codes.
int shortCodes(const ParsedCommandLine& command)
{
    // main() sends every command here that it does not handle itself, so they share one server
    // creation.
    QString error;
    auto server = TallowickServer::create(command.options, error);
    if (!server) {
        std::fprintf(stderr, "tallowick-server: %s\n", qPrintable(error));
        return 1;
    }
    // Decided before the short code is looked at, because the payment commands work with a
    // transaction code instead.
    if (command.command == u"list-unassigned-payments" || command.command == u"assign-payment")
        return unassignedPayments(server->context(), command);
    if (command.command == u"list-short-codes") {
        const auto lines = listShortCodes(server->context());
        if (!lines) {
            std::fputs("tallowick-server: cannot read the short codes\n", stderr);
            return 1;
        }
        for (const QString& line : *lines)
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    // The add and remove steps below get the text that shortCodeText() returns, and nothing is
    // written for an argument it refuses.
    const auto code = shortCodeText(command.shortCode);
    if (!code) {
        std::fputs("tallowick-server: a till or paybill number has 5 to 10 digits\n", stderr);
        return 1;
    }
    if (command.command == u"add-short-code") {
        if (!addShortCode(server->context(), *code, command.shop)) {
            std::fprintf(stderr, "tallowick-server: no shop has the id %lld\n", command.shop);
            return 1;
        }
        std::printf("Payments to %s now belong to shop %lld\n", qPrintable(*code), command.shop);
        return 0;
    }
    // Whatever command name is left at this point is treated as remove-short-code, so a new
    // command routed here needs its own branch above.
    if (!removeShortCode(server->context(), *code, command.shop)) {
        std::fprintf(stderr, "tallowick-server: %s is not registered for shop %lld\n", qPrintable(*code), command.shop);
        return 1;
    }
    std::printf("Payments to %s no longer belong to shop %lld\n", qPrintable(*code), command.shop);
    return 0;
}

// Each connection takes a file descriptor; the soft limit that processes start with (often 1024)
// is raised to the hard one, so that the connection caps, not the descriptors, run out first.
void raiseDescriptorLimit()
{
    // With a soft limit of 1024 and a hard one of 4096 the soft limit becomes 4096; when both are
    // equal there is nothing to do. A process may raise its soft limit this far without special
    // rights.
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    // A refusal is reported but does not stop the start: the server then runs with the old limit.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        std::perror("tallowick-server: cannot raise the open-file limit");
}

// Asks for each value of a company's M-Pesa Express account, the secrets without echo, and keeps
// them in the owner-only accounts file. Nothing asked is printed.
int setMpesaExpress(const ParsedCommandLine& command)
{
    QString error;
    auto server = TallowickServer::create(command.options, error);
    if (!server) {
        std::fprintf(stderr, "tallowick-server: %s\n", qPrintable(error));
        return 1;
    }
    // Checked before the questions, so that nobody types eight answers for a shop that does not
    // exist. An empty optional and an invalid value both count as no shop.
    if (!server->database()
             .scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {command.shop})
             .value_or(QVariant())
             .isValid()) {
        std::fprintf(stderr, "tallowick-server: no shop has the id %lld\n", command.shop);
        return 1;
    }
    // Reads a visible answer and trims it. It uses std::cin just as readSecretLine() does, so the
    // two share one buffer and piped answers arrive one per line in the order of the questions.
    const auto line = [](const char* prompt) -> std::optional<QString> {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        std::string text;
        if (!std::getline(std::cin, text))
            return std::nullopt;
        return QString::fromStdString(text).trimmed();
    };
    MpesaExpressAccount account;
    const auto base = line("Provider address (sandbox: https://sandbox.safaricom.co.ke/): ");
    const auto shortCode = line("Business short code: ");
    const auto kind = line("Till or paybill (till/paybill): ");
    const auto number = line("Till or paybill number the client pays: ");
    const auto callback = line("Public https address of this server, as the provider reaches it: ");
    const auto key = readSecretLine("Consumer key: ");
    const auto secret = readSecretLine("Consumer secret: ");
    const auto passkey = readSecretLine("Passkey: ");
    // Once the input has ended, the later reads come back empty too, so one check after the last
    // question covers them all. A blank answer is not missing; it goes on to account.problem().
    if (!base || !shortCode || !kind || !number || !callback || !key || !secret || !passkey) {
        std::fputs("tallowick-server: a value is missing; nothing was changed\n", stderr);
        return 1;
    }
    account.baseUrl = QUrl(*base);
    // An empty path becomes "/", "/pay" becomes "/pay/", and "/pay/" stays as it is.
    if (!account.baseUrl.path().endsWith(u'/'))
        account.baseUrl.setPath(account.baseUrl.path() + u'/');
    account.shortCode = *shortCode;
    // Letter case does not matter: "PayBill" gives Paybill. Every other answer gives Till.
    account.kind = kind->compare(u"paybill", Qt::CaseInsensitive) == 0 ? MpesaExpressAccount::Kind::Paybill
                                                                       : MpesaExpressAccount::Kind::Till;
    account.number = *number;
    account.callbackBase = QUrl(*callback);
    // MpesaExpress resolves a relative path against this address, which replaces whatever follows
    // the last slash: without the closing one, "/pay" would lose its "pay".
    if (!account.callbackBase.path().endsWith(u'/'))
        account.callbackBase.setPath(account.callbackBase.path() + u'/');
    // readSecretLine() keeps the line whole, so blanks pasted around a key are removed here.
    account.consumerKey = key->trimmed();
    account.consumerSecret = secret->trimmed();
    account.passkey = passkey->trimmed();
    // The account is checked as a whole before the file is touched. MpesaExpress applies the same
    // check at start and leaves out an account that fails it.
    const QString problem = account.problem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "tallowick-server: %s; nothing was changed\n", qPrintable(problem));
        return 1;
    }
    if (!saveMpesaExpressAccount(command.options.mpesaExpressFile, command.shop, account, error)) {
        std::fprintf(stderr, "tallowick-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Shop %lld can send payment requests (restart the server to use them); kept in %s\n", command.shop,
                qPrintable(command.options.mpesaExpressFile));
    // A reminder, not a failure: the account is already saved, so the status stays 0.
    if (command.options.c2bToken.isEmpty())
        std::puts("Set the payment callback token too (--c2b-token or TALLOWICK_SERVER_C2B_TOKEN): without it the "
                  "server cannot hear the results and offers no payment requests.");
    return 0;
}

// Says how payment callbacks are guarded, so that an open callback never goes unnoticed.
void reportCallbackGuard(const ServerOptions& options)
{
    // A configured token wins: with one set, the option to accept unauthenticated callbacks
    // changes nothing in this report.
    if (!options.c2bToken.isEmpty())
        std::fputs("Payment callbacks require their token.\n", stderr);
    else if (options.acceptUnauthenticatedCallbacks)
        std::fputs("WARNING: payment callbacks are accepted without a token: anyone who reaches this server can "
                   "record payments (--c2b-accept-unauthenticated).\n",
                   stderr);
    else
        std::fputs("Payment callbacks are refused: no callback token is configured (--c2b-token or "
                   "TALLOWICK_SERVER_C2B_TOKEN).\n",
                   stderr);
}

// Accepting claimed shops must never go unnoticed.
void reportClaimedShops(const ServerOptions& options)
{
    if (options.acceptClaimedShops)
        std::fputs("WARNING: requests without a sign-in token act for the shop they name "
                   "(--accept-claimed-shops): anyone who reaches this server can read and change any company's "
                   "data. Use this on a test bench for old clients only.\n",
                   stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before anything can log, so that every message has the same form: the time, then
    // "warning" or "error" where it applies, then the text.
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss} %{if-warning}warning %{endif}"
                                      "%{if-critical}error %{endif}%{message}"));
    // Must exist before arguments() is read below, and before the notifier that quitOnSignals()
    // hangs on it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallowick-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));

    const ParsedCommandLine command = parseCommandLine(QCoreApplication::arguments());
    if (command.exitAtOnce)
        return 0;
    // Status 2 lets scripts tell a mistaken command line from a command that ran and failed with
    // 1.
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "tallowick-server: %s (see --help)\n", qPrintable(command.error));
        return 2;
    }
    if (command.command == u"set-password")
        return setPassword(command.options, command.email);
    if (command.command == u"backup")
        return backup_commands::backup(command.options, command.file);
    if (command.command == u"restore")
        return backup_commands::restore(command.options, command.file);
    if (command.command == u"scheduled-backup")
        return backup_commands::scheduledBackupCommand(command.options);
    if (command.command == u"set-mpesa-express")
        return setMpesaExpress(command);
    if (command.command != u"serve")
        return shortCodes(command);

    // Done before the server exists, so that the higher limit is in force by the time it accepts
    // connections.
    raiseDescriptorLimit();
    QString error;
    auto server = TallowickServer::create(command.options, error);
    // The order matters: listen() is not reached when creation failed, and whichever step fails
    // explains itself in error.
    if (!server || !server->listen(error)) {
        std::fprintf(stderr, "tallowick-server: %s\n", qPrintable(error));
        return 1;
    }
    quitOnSignals(app);
    reportCallbackGuard(command.options);
    reportClaimedShops(command.options);
    if (const auto failure = backup_commands::lastFailure(command.options))
        qCritical().noquote() << "the last scheduled backup failed" << *failure
                              << "- see: journalctl -u tallowick-server-backup";
    // Scripts read the address from this line when the port was chosen by the system.
    std::printf("Listening on %s\n", qPrintable(server->baseUrl().toString()));
    // stdout is fully buffered when it is not a terminal, so without the flush a script waiting
    // for this line could wait until the server ends.
    std::fflush(stdout);
    const int status = QCoreApplication::exec();
    // The server is destroyed while app still exists, because its Qt objects should not outlive
    // the application object.
    server.reset();
    return status;
}
