#include "backup.h"

#include "migrations.h"
#include "use_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {
namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One SQLite connection of this file's own, closed when it goes.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr) != SQLITE_OK) {
            m_error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("out of memory");
            sqlite3_close(m_handle);
            m_handle = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~Connection() { sqlite3_close(m_handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_handle; }
    QString error() const { return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : m_error; }

    // The first column of every row, as text; nothing when the statement fails.
    std::optional<QStringList> column(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        QStringList rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            return std::nullopt;
        return rows;
    }

    std::optional<qint64> number(const char* sql) const
    {
        const auto rows = column(sql);
        if (!rows || rows->isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 value = rows->first().toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }

private:
    sqlite3* m_handle = nullptr;
    QString m_error;
};

// A file made by mkstemp (owner-only whatever the umask), removed unless kept.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString& besides)
    {
        QByteArray pattern = QFile::encodeName(besides) + ".part-XXXXXX";
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0) {
            m_error = systemError();
            return;
        }
        ::close(descriptor);
        m_path = QFile::decodeName(pattern);
    }
    ~TemporaryFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    void keep() { m_path.clear(); }

private:
    QString m_path;
    QString m_error;
};

// Writes the file's pages to the disk a slice at a time before the final fsync: a copy of several
// hundred megabytes flushed at once would hold up, for a second or more, every commit the running
// server makes on the same disk.
void flushGradually(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    constexpr off_t slice = 8 * 1024 * 1024;
    const off_t size = ::lseek(descriptor, 0, SEEK_END);
    for (off_t offset = 0; offset < size; offset += slice)
        ::sync_file_range(descriptor, offset, slice,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    ::close(descriptor);
}

bool syncPath(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// Makes a rename durable: the folder's entry, not only the file's bytes.
bool syncFolderOf(const QString& path)
{
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
}

std::optional<Contents> readContents(const Connection& db, QString& error)
{
    const auto integrity = db.column("PRAGMA integrity_check");
    if (!integrity) {
        error = QStringLiteral("it fails the integrity check: %1").arg(db.error());
        return std::nullopt;
    }
    if (integrity->size() != 1 || integrity->first() != u"ok") {
        error = QStringLiteral("it fails the integrity check: %1").arg(integrity->value(0));
        return std::nullopt;
    }
    const auto hasVersion =
        db.number("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    const auto version = hasVersion == 1 ? db.number("SELECT version FROM schema_version") : std::nullopt;
    if (!version || *version < 1) {
        error = QStringLiteral("it is not a database of this server (it has no schema version)");
        return std::nullopt;
    }
    const auto known = schemaMigrations().size();
    if (*version > known) {
        error = QStringLiteral("it has schema version %1, made by a newer server than this one (which knows "
                               "versions up to %2)")
                    .arg(*version)
                    .arg(known);
        return std::nullopt;
    }
    Contents contents;
    contents.schemaVersion = int(*version);
    const auto orders = db.number("SELECT COUNT(*) FROM orders");
    const auto payments = db.number("SELECT COUNT(*) FROM payments");
    const auto users = db.number("SELECT COUNT(*) FROM users");
    if (!orders || !payments || !users) {
        error = QStringLiteral("its orders, payments or users cannot be counted: %1").arg(db.error());
        return std::nullopt;
    }
    contents.orders = *orders;
    contents.payments = *payments;
    contents.users = *users;
    return contents;
}

// Copies source whole into the empty file at path and checks the result there; a check that fails
// is told after unsound.
std::optional<Contents> copyInto(sqlite3* source, const QString& path, QString& error, const QString& unsound)
{
    const Connection destination(path, SQLITE_OPEN_READWRITE);
    if (!destination.handle()) {
        error = QStringLiteral("cannot open %1: %2").arg(path, destination.error());
        return std::nullopt;
    }
    // The copy is made durable once, gradually, before it is renamed (finishCopy).
    destination.column("PRAGMA synchronous = OFF");
    sqlite3_backup* copy = sqlite3_backup_init(destination.handle(), "main", source, "main");
    if (!copy) {
        error = QStringLiteral("cannot start the copy: %1").arg(destination.error());
        return std::nullopt;
    }
    // All pages in one step: one read transaction on the source, so the copy is the database as
    // it stood at one moment, and writers on other connections never restart it.
    int step = SQLITE_OK;
    do {
        step = sqlite3_backup_step(copy, -1);
        if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(copy);
    if (step != SQLITE_DONE || finished != SQLITE_OK) {
        error = QStringLiteral("the copy failed: %1")
                    .arg(QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finished)));
        return std::nullopt;
    }
    // The pages came with the source's write-ahead-log mode; a copy is a single file.
    if (!destination.column("PRAGMA journal_mode = DELETE")) {
        error = QStringLiteral("cannot make the copy a single file: %1").arg(destination.error());
        return std::nullopt;
    }
    flushGradually(path);
    QString why;
    const auto contents = readContents(destination, why);
    if (!contents)
        error = unsound + why;
    return contents;
}

std::optional<Copy> finishCopy(TemporaryFile& temporary, const QString& target, const Contents& contents,
                               QString& error)
{
    if (!syncPath(temporary.path(), O_RDONLY) ||
        ::rename(QFile::encodeName(temporary.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QStringLiteral("cannot write %1: %2").arg(target, systemError());
        return std::nullopt;
    }
    temporary.keep();
    syncFolderOf(target);
    return Copy{target, QFileInfo(target).size(), contents};
}

// The owner of the database being replaced, or of its folder: a restore run as root must leave a
// file the service's user can still write.
void takeOwnerOf(const QString& path, const QString& databasePath)
{
    if (::geteuid() != 0)
        return;
    struct stat owner = {};
    if (::stat(QFile::encodeName(databasePath).constData(), &owner) != 0 &&
        ::stat(QFile::encodeName(QFileInfo(databasePath).absolutePath()).constData(), &owner) != 0)
        return;
    [[maybe_unused]] const int changed = ::chown(QFile::encodeName(path).constData(), owner.st_uid, owner.st_gid);
}

bool moveIfThere(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from))
        return true;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

std::optional<Copy> copyDatabase(sqlite3* source, const QString& target, QString& error)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (!QDir().mkpath(QFileInfo(absolute).absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(absolute).absolutePath());
        return std::nullopt;
    }
    TemporaryFile temporary(absolute);
    if (temporary.path().isEmpty()) {
        error = QStringLiteral("cannot write beside %1: %2").arg(absolute, temporary.error());
        return std::nullopt;
    }
    const auto contents = copyInto(source, temporary.path(), error, QStringLiteral("the copy is not sound: "));
    if (!contents)
        return std::nullopt;
    return finishCopy(temporary, absolute, *contents, error);
}

std::optional<Copy> copyDatabaseFile(const QString& sourcePath, const QString& target, QString& error)
{
    if (!QFileInfo(sourcePath).isFile()) {
        error = QStringLiteral("there is no database at %1").arg(sourcePath);
        return std::nullopt;
    }
    // Renaming the copy over the database, its log or its lock would pull them from under the
    // servers that use them.
    const QString database = QFileInfo(sourcePath).canonicalFilePath();
    const QString into =
        QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() + u'/' + QFileInfo(target).fileName();
    if (into == database || into.startsWith(database + u'-') || into == database + QStringLiteral(".lock")) {
        error = QStringLiteral("%1 is the database itself or one of its files; name another file").arg(target);
        return std::nullopt;
    }
    const Connection source(sourcePath, SQLITE_OPEN_READONLY);
    if (!source.handle()) {
        error = QStringLiteral("cannot open %1: %2").arg(sourcePath, source.error());
        return std::nullopt;
    }
    return copyDatabase(source.handle(), target, error);
}

std::optional<Contents> checkDatabaseFile(const QString& path, QString& error)
{
    const Connection db(path, SQLITE_OPEN_READONLY);
    if (!db.handle()) {
        error = QStringLiteral("cannot open it: %1").arg(db.error());
        return std::nullopt;
    }
    return readContents(db, error);
}

std::optional<Restored> restoreDatabase(const QString& file, const QString& databasePath, const QDateTime& now,
                                        QString& error)
{
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    // A new machine may have no database yet, nor its folder.
    if (!QDir().mkpath(QFileInfo(database).absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(database).absolutePath());
        return std::nullopt;
    }
    const auto lock = UseLock::take(database, UseLock::Mode::Exclusive, error);
    if (!lock)
        return std::nullopt;
    if (!QFileInfo(file).isFile()) {
        error = QStringLiteral("there is no file %1").arg(file);
        return std::nullopt;
    }
    // The file is copied beside the database first and checked there: what is put in place is
    // exactly what passed the checks, whatever happens to the file meanwhile.
    TemporaryFile temporary(database);
    if (temporary.path().isEmpty()) {
        error = QStringLiteral("cannot write beside %1: %2").arg(database, temporary.error());
        return std::nullopt;
    }
    std::optional<Contents> contents;
    {
        const Connection source(file, SQLITE_OPEN_READONLY);
        if (!source.handle()) {
            error = QStringLiteral("%1 cannot be restored: %2").arg(file, source.error());
            return std::nullopt;
        }
        QString why;
        contents = copyInto(source.handle(), temporary.path(), why, {});
        if (!contents) {
            error = QStringLiteral("%1 cannot be restored: %2").arg(file, why);
            return std::nullopt;
        }
    }
    if (!syncPath(temporary.path(), O_RDONLY)) {
        error = QStringLiteral("cannot write beside %1: %2").arg(database, systemError());
        return std::nullopt;
    }
    takeOwnerOf(temporary.path(), database);

    Restored restored{*contents, {}};
    if (QFileInfo::exists(database)) {
        const QString kept = database + QStringLiteral(".replaced-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The log may hold committed changes of a server that stopped without closing: it goes
        // with its database. The shared-memory index is rebuilt from them when opened.
        if (QFileInfo::exists(kept) || !moveIfThere(database + QStringLiteral("-wal"), kept + QStringLiteral("-wal")) ||
            !moveIfThere(database + QStringLiteral("-journal"), kept + QStringLiteral("-journal")) ||
            !moveIfThere(database, kept)) {
            error = QStringLiteral("cannot move the present database aside to %1: %2").arg(kept, systemError());
            return std::nullopt;
        }
        QFile::remove(database + QStringLiteral("-shm"));
        restored.keptPath = kept;
    }
    if (::rename(QFile::encodeName(temporary.path()).constData(), QFile::encodeName(database).constData()) != 0) {
        error = QStringLiteral("cannot put the copy in place at %1: %2 (the replaced database is %3)")
                    .arg(database, systemError(), restored.keptPath);
        return std::nullopt;
    }
    temporary.keep();
    syncFolderOf(database);
    return restored;
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1000 * 1000)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
    if (bytes >= 1000)
        return QStringLiteral("%1 kB").arg(double(bytes) / 1e3, 0, 'f', 0);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString contentsText(const Contents& contents)
{
    return QStringLiteral("%1 orders, %2 payments, %3 users (schema version %4)")
        .arg(contents.orders)
        .arg(contents.payments)
        .arg(contents.users)
        .arg(contents.schemaVersion);
}

} // namespace backup
