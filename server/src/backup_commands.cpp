/*
 * Makes, restores and schedules database copies for the command line, turning each result into
 * printed lines and an exit status. The connection spec decides the route: a PostgreSQL URL goes
 * through the external pg_dump, while anything else is treated as a SQLite file and handed to the
 * backup namespace. Manual and scheduled backups share one copying step. The scheduled run keeps
 * its state on disk alone: timestamps in the copies' file names tell whether one is due, and a
 * note file carries a failure over to the next run.
 */
#include "backup_commands.h"

#include "backup.h"
#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace backup_commands {
namespace {

// The match is case-sensitive and looks at the scheme only, so a spec with neither prefix counts
// as a path to a SQLite file.
bool isPostgres(const QString& spec)
{
    return spec.startsWith(u"postgresql://") || spec.startsWith(u"postgres://");
}

// Under systemd a leading <3> gives the line the journal's priority "err".
void printError(const QString& text)
{
    const char* priority = qEnvironmentVariableIsSet("JOURNAL_STREAM") ? "<3>" : "";
    std::fprintf(stderr, "%stallowick-server: %s\n", priority, qPrintable(text));
}

const QString pgRestoreHelp = QStringLiteral(
    "On PostgreSQL, restore a copy made by pg_dump (the backup command) with pg_restore, the server stopped:\n"
    "  pg_restore --clean --if-exists --no-owner --dbname 'postgresql://USER@HOST:5432/DBNAME' FILE\n");

const QString pgDumpHelp = QStringLiteral(
    "On PostgreSQL, copies are made by pg_dump (package postgresql-client), which is not on the PATH. Install "
    "it and run this command again, or run it yourself:\n"
    "  pg_dump --format=custom --file FILE 'postgresql://USER@HOST:5432/DBNAME'\n");

// Opens its own connection to the server at url and needs all four values: one failed query gives
// no contents at all, rather than a zero that could pass for an empty table.
std::optional<backup::Contents> postgresContents(const QString& url, QString& error)
{
    const auto db = Database::open(url, error);
    if (!db)
        return std::nullopt;
    const auto version = db->scalar(QStringLiteral("SELECT version FROM schema_version"));
    const auto orders = db->scalar(QStringLiteral("SELECT COUNT(*) FROM orders"));
    const auto payments = db->scalar(QStringLiteral("SELECT COUNT(*) FROM payments"));
    const auto users = db->scalar(QStringLiteral("SELECT COUNT(*) FROM users"));
    if (!version || !orders || !payments || !users) {
        error = QStringLiteral("cannot count the orders, payments and users");
        return std::nullopt;
    }
    return backup::Contents{version->toInt(), orders->toLongLong(), payments->toLongLong(), users->toLongLong()};
}

// pg_dump's custom format into a temporary owner-only file, read back by pg_restore --list when
// it is there, then renamed to target.
std::optional<backup::Copy> postgresCopy(const QString& url, const QString& target, QString& error)
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty()) {
        error = pgDumpHelp.trimmed();
        return std::nullopt;
    }
    const QString absolute = QFileInfo(target).absoluteFilePath();
    // mkstemp replaces the six X's in this buffer, so pattern afterwards holds the real file name.
    // Being in the target's folder, the file can later be renamed into place within one file
    // system.
    QByteArray pattern = QFile::encodeName(absolute) + ".part-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        error = QStringLiteral("cannot write beside %1").arg(absolute);
        return std::nullopt;
    }
    ::close(descriptor);
    const QString temporary = QFile::decodeName(pattern);
    // From here on each failing exit has to call this, or the partial file stays beside the
    // target.
    const auto discard = [&temporary] { QFile::remove(temporary); };

    const QUrl parsed(url);
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--file"), temporary};
    // Parts the URL leaves out are not passed, so pg_dump uses its own defaults for them; port()
    // is -1 when the URL names none.
    if (!parsed.host().isEmpty())
        arguments << QStringLiteral("--host") << parsed.host();
    if (parsed.port() > 0)
        arguments << QStringLiteral("--port") << QString::number(parsed.port());
    if (!parsed.userName().isEmpty())
        arguments << QStringLiteral("--username") << parsed.userName();
    // The URL's path begins with a slash, which mid(1) drops: "/shop" becomes the database name
    // "shop". With --no-password a missing password makes pg_dump fail instead of waiting at a
    // prompt nobody may be there to answer.
    arguments << QStringLiteral("--no-password") << parsed.path().mid(1);
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, never on the command line.
    if (!parsed.password().isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), parsed.password());
    dump.setProcessEnvironment(environment);
    dump.start(pgDump, arguments);
    // -1 waits without a limit, as a large database can take far longer than the default 30
    // seconds.
    dump.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        error = QStringLiteral("pg_dump failed: %1").arg(QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
        discard();
        return std::nullopt;
    }
    const QString pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (!pgRestore.isEmpty()) {
        QProcess list;
        list.start(pgRestore, {QStringLiteral("--list"), temporary});
        list.waitForFinished(-1);
        if (list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0) {
            error = QStringLiteral("pg_restore cannot read the copy pg_dump made");
            discard();
            return std::nullopt;
        }
    }
    const auto contents = postgresContents(url, error);
    // The rename comes last, so target changes only once the dump, the listing and the counts have
    // succeeded; it replaces an existing file in one step. When the counts are what failed, their
    // own error text is kept.
    if (!contents || ::rename(pattern.constData(), QFile::encodeName(absolute).constData()) != 0) {
        if (contents)
            error = QStringLiteral("cannot write %1").arg(absolute);
        discard();
        return std::nullopt;
    }
    return backup::Copy{absolute, QFileInfo(absolute).size(), *contents};
}

std::optional<backup::Copy> makeCopy(const ServerOptions& options, const QString& target, QString& error)
{
    if (isPostgres(options.database))
        return postgresCopy(options.database, target, error);
    return backup::copyDatabaseFile(options.database, target, error);
}

QString copyText(const backup::Copy& copy)
{
    return QStringLiteral("%1: %2, %3")
        .arg(copy.path, backup::sizeText(copy.bytes), backup::contentsText(copy.contents));
}

// Decides which files the schedule regards as its own. The anchors shut out unfinished files such
// as "tallowick-20240305-020000.sqlite.part-ab12cd" and copies an operator named differently, so
// neither is counted or thinned out. Capture 1 is the timestamp that timeOf() parses.
const QRegularExpression& copyName()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^tallowick-(\d{8}-\d{6})\.(sqlite|dump)$)"));
    return pattern;
}

// The copies in the folder, oldest first (their names sort by time).
QStringList copiesIn(const QDir& folder)
{
    QStringList copies;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        if (copyName().match(name).hasMatch())
            copies << name;
    return copies;
}

// Expects a name that copiesIn() let through. The stamp is read as local time, matching the local
// clock time it was written from: "tallowick-20240305-020000.sqlite" gives 5 March 2024, 02:00:00.
QDateTime timeOf(const QString& copy)
{
    return QDateTime::fromString(copyName().match(copy).captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
}

// Replaces an earlier note, so the file holds the latest failure only. The added newline keeps the
// byte count above zero even for an empty text.
bool writeNote(const QString& path, const QString& text)
{
    QFile note(path);
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    note.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return note.write(text.toUtf8() + '\n') > 0;
}

} // namespace

// Exits with 0 for a copy made, 2 when PostgreSQL's pg_dump is not installed, and 1 for other
// failures.
int backup(const ServerOptions& options, const QString& file)
{
    QString error;
    const auto copy = makeCopy(options, file, error);
    if (!copy) {
        printError(QStringLiteral("no backup made: %1").arg(error));
        // Looks for pg_dump again because makeCopy() returns only a text, which does not tell a
        // missing tool from a failed dump.
        if (isPostgres(options.database) && QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty())
            return 2;
        return 1;
    }
    std::printf("Backed up to %s\n", qPrintable(copyText(*copy)));
    if (isPostgres(options.database))
        std::printf("pg_dump made the copy (custom format, for pg_restore); only its owner can read it.\n");
    else
        std::printf("The copy passed the integrity check; only its owner can read it.\n");
    return 0;
}

int restore(const ServerOptions& options, const QString& file)
{
    // Answered before anything is opened or changed: this command replaces database files, which
    // does not apply to a PostgreSQL server.
    if (isPostgres(options.database)) {
        std::fputs(qPrintable(pgRestoreHelp), stderr);
        return 2;
    }
    QString error;
    const auto restored = backup::restoreDatabase(file, options.database, QDateTime::currentDateTime(), error);
    if (!restored) {
        printError(QStringLiteral("nothing restored: %1").arg(error));
        return 1;
    }
    std::printf("Restored %s into %s: %s\n", qPrintable(file),
                qPrintable(QFileInfo(options.database).absoluteFilePath()),
                qPrintable(backup::contentsText(restored->contents)));
    if (!restored->keptPath.isEmpty())
        std::printf("The database it replaced is kept as %s\n", qPrintable(restored->keptPath));
    if (restored->contents.schemaVersion < Database::newestSchemaVersion())
        std::printf("The server migrates it to schema version %d when it starts (after copying it).\n",
                    Database::newestSchemaVersion());
    return 0;
}

QString failureNotePath(const ServerOptions& options)
{
    if (isPostgres(options.database))
        return QDir(options.backupFolder).filePath(QStringLiteral("last-backup-failed"));
    return QFileInfo(options.database).absoluteFilePath() + QStringLiteral(".backup-failed");
}

// No value means that no note could be read, which is the normal state after a successful run.
std::optional<QString> lastFailure(const ServerOptions& options)
{
    if (isPostgres(options.database) && options.backupFolder.isEmpty())
        return std::nullopt;
    QFile note(failureNotePath(options));
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(note.readAll()).trimmed();
}

ScheduledOutcome scheduledBackup(const ServerOptions& options, const QDateTime& now, QStringList& report)
{
    // Read first, since this run will either overwrite the note with its own failure or remove it.
    if (const auto previous = lastFailure(options))
        report << QStringLiteral("error: the previous scheduled backup failed: %1").arg(*previous);
    // Reports and notes a failure, then hands back Failed so that callers can return its result
    // directly. If the note cannot be written either, that adds a line but leaves the outcome the
    // same.
    const auto failed = [&](const QString& why) {
        report << QStringLiteral("error: the scheduled backup failed: %1").arg(why);
        if (!writeNote(failureNotePath(options),
                       QStringLiteral("at %1: %2").arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), why)))
            report << QStringLiteral("error: cannot note the failure in %1").arg(failureNotePath(options));
        return ScheduledOutcome::Failed;
    };
    if (options.backupFolder.isEmpty())
        return failed(QStringLiteral("no backup folder is set (TALLOWICK_SERVER_BACKUP_DIR or --backup-dir)"));
    QDir folder(options.backupFolder);
    if (!QDir().mkpath(folder.absolutePath()))
        return failed(QStringLiteral("cannot create the folder %1").arg(folder.absolutePath()));
    // What a run that stopped half-way left behind.
    for (const QString& name : folder.entryList({QStringLiteral("tallowick-*.part-*")}, QDir::Files))
        folder.remove(name);

    QStringList copies = copiesIn(folder);
    // The latest scheduled moment not after now. With backupHour 2, a run on 5 March at 01:30
    // finds 02:00 still ahead and steps back to 4 March 02:00; at 02:00 exactly, today's hour
    // counts.
    QDateTime due(now.date(), QTime(options.backupHour, 0));
    if (due > now)
        due = due.addDays(-1);
    // Any copy since that moment satisfies the schedule, so repeated runs do nothing, while a run
    // after a missed hour catches up. Returning here leaves the old copies and an existing note
    // alone.
    if (!copies.isEmpty() && timeOf(copies.last()) >= due) {
        report << QStringLiteral("The newest copy (%1) is from after %2: none is due.")
                      .arg(copies.last(), due.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        return ScheduledOutcome::NotDue;
    }
    // The name has to keep matching copyName() and the format in timeOf(); otherwise later runs
    // would not see this copy, and would neither skip nor thin out because of it.
    const QString name = QStringLiteral("tallowick-%1.%2")
                             .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                  isPostgres(options.database) ? QStringLiteral("dump") : QStringLiteral("sqlite"));
    QString error;
    const auto copy = makeCopy(options, folder.filePath(name), error);
    if (!copy)
        return failed(error);
    report << QStringLiteral("Backed up to %1").arg(copyText(*copy));
    QFile::remove(failureNotePath(options));

    // Listed again so that the new copy counts among those kept. Thinning comes only after a
    // success, so failing runs never use up the older copies.
    copies = copiesIn(folder);
    // Removes from the oldest end: with 9 copies and backupKeep 7, i takes 0 and 1. A file that
    // cannot be removed does not fail the run and is tried again after the next copy made.
    for (qsizetype i = 0; i + options.backupKeep < copies.size(); ++i) {
        if (folder.remove(copies.at(i)))
            report << QStringLiteral("Removed the old copy %1").arg(copies.at(i));
    }
    return ScheduledOutcome::Made;
}

int scheduledBackupCommand(const ServerOptions& options)
{
    QStringList report;
    const ScheduledOutcome outcome = scheduledBackup(options, QDateTime::currentDateTime(), report);
    for (const QString& line : report) {
        // The "error: " prefix set by scheduledBackup() picks the stream; its 7 characters are cut
        // off because printError() adds its own lead-in.
        if (line.startsWith(u"error: "))
            printError(line.mid(7));
        else
            std::printf("%s\n", qPrintable(line));
    }
    // A run with nothing due exits with 0 like a successful one, so the timer's unit is marked
    // failed only for a real failure.
    return outcome == ScheduledOutcome::Failed ? 1 : 0;
}

} // namespace backup_commands
