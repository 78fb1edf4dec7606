#pragma once

#include "server_options.h"

#include <QDateTime>
#include <QString>

// The operator's commands around copies of the database: backup, restore and the nightly
// scheduled backup that the packaged timer runs. Each prints what it did, or why not, and answers
// the process's exit status.
namespace backup_commands {

// backup FILE: a consistent copy while servers run (SQLite), or pg_dump's (PostgreSQL).
int backup(const ServerOptions& options, const QString& file);
// restore FILE: puts a copy back in the database's place, keeping the replaced one beside it.
int restore(const ServerOptions& options, const QString& file);

enum class ScheduledOutcome
{
    Made,
    // The newest copy in the folder is from after the last scheduled hour.
    NotDue,
    Failed,
};

// One run of the scheduled backup at now: a copy named tallowick-yyyyMMdd-HHmmss.sqlite (.dump on
// PostgreSQL) in options.backupFolder when none was made since the last options.backupHour:00,
// then only the newest options.backupKeep copies kept. A failure is also noted (failureNotePath),
// and the next run and the next server start show the note; a success removes it. report gets the
// lines to print.
ScheduledOutcome scheduledBackup(const ServerOptions& options, const QDateTime& now, QStringList& report);
int scheduledBackupCommand(const ServerOptions& options);

// Beside a SQLite database (written even when the backup folder is what failed); in the backup
// folder for PostgreSQL.
QString failureNotePath(const ServerOptions& options);
// The note of the last scheduled backup's failure, if the last one failed.
std::optional<QString> lastFailure(const ServerOptions& options);

} // namespace backup_commands
