#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

struct sqlite3;

// Copies of a SQLite database and their return: made while servers read and write it, checked
// before they count as a copy, and put in place whole or not at all.
namespace backup {

// What a copy holds, for the operator to compare with what they expect.
struct Contents
{
    int schemaVersion = 0;
    qint64 orders = 0;
    qint64 payments = 0;
    qint64 users = 0;
};

struct Copy
{
    QString path;
    qint64 bytes = 0;
    Contents contents;
};

// A consistent copy of the database open on source, made with SQLite's online backup API in one
// step: one read of the database as it stood when the copy began, while other connections go on
// writing. It is written to a temporary owner-only file beside target, passes PRAGMA
// integrity_check there and is then renamed to target; on any failure target is left as it was.
std::optional<Copy> copyDatabase(sqlite3* source, const QString& target, QString& error);
// The same from a database file, opened read-only for the copy.
std::optional<Copy> copyDatabaseFile(const QString& sourcePath, const QString& target, QString& error);

// Whether the file is a sound database of this server: it passes the integrity check and has a
// schema version from 1 to the newest this server knows. Its contents when it is.
std::optional<Contents> checkDatabaseFile(const QString& path, QString& error);

struct Restored
{
    Contents contents;
    // Where the replaced database now is; empty when there was none.
    QString keptPath;
};

// Puts the copy in file in the place of the database at databasePath. Refuses while any server
// uses that database (the use lock), and refuses a file that checkDatabaseFile() refuses. The
// replaced database (with its write-ahead log) stays beside the new one, named after now.
std::optional<Restored> restoreDatabase(const QString& file, const QString& databasePath, const QDateTime& now,
                                        QString& error);

// "12.4 MB", "830 kB", "512 bytes".
QString sizeText(qint64 bytes);
// "5 orders, 2 payments, 3 users (schema version 5)"
QString contentsText(const Contents& contents);

} // namespace backup
