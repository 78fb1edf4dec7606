/*
 * Opens a SQLite file or a PostgreSQL database from one spec string and runs SQL with bound values
 * on it. The helpers exec, stream, insert, scalar and change all end in run, which logs failures
 * and returns nothing for them. On SQLite a write transaction first takes a mutex shared by this
 * process's connections to the file and then the file's own write lock; m_writing records that the
 * mutex is held. open turns away a SQLite file with a newer schema but does not upgrade an older
 * one: that is migrate's work, one version per transaction.
 */
#include "database.h"

#include "backup.h"
#include "migrations.h"
#include "use_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDatabase, "tallowick.database")

namespace {

QString nextConnectionName()
{
    // Qt finds connections by name, and adding a name that is in use replaces the older
    // connection. The counter is atomic so that threads opening databases together get different
    // names; the first is tallowick-server-1.
    static std::atomic<int> counter{0};
    return QStringLiteral("tallowick-server-%1").arg(++counter);
}

// Only the statement's opening words: enough to find it, and no value can hide there because
// every value is bound.
QString statementHead(const QString& sql)
{
    // simplified() folds line breaks and runs of spaces, so the log entry stays on one line and
    // the 48 characters hold more of the statement.
    return sql.simplified().left(48);
}

// Servers that share a PostgreSQL database exclude one another just because they use the same key.
// With a changed key, an older and a newer server could migrate at the same time.
constexpr int migrationLockKey = 7224611;

// Says why a database of a newer server stays closed and what to do.
QString newerSchemaText(const QString& name, int stored)
{
    return QStringLiteral("%1 has schema version %2, made by a newer tallowick-server than this one (%3, which knows "
                          "versions up to %4); it was left untouched. Install that newer server again, or restore a "
                          "backup made by this one (tallowick-server restore FILE).")
        .arg(name)
        .arg(stored)
        .arg(QStringLiteral(TALLOWICK_VERSION))
        .arg(Database::newestSchemaVersion());
}

// One lock per SQLite file for all the connections of this process.
std::shared_ptr<QMutex> writeLockFor(const QString& path)
{
    // The guard protects the table, so two threads opening the same file get the same mutex. The
    // table holds weak pointers: the Database objects own the mutex, it goes away with the last of
    // them, and the next open makes a new one.
    static QMutex guard;
    static QHash<QString, std::weak_ptr<QMutex>> locks;
    QMutexLocker locker(&guard);
    std::shared_ptr<QMutex> lock = locks.value(path).lock();
    if (!lock) {
        lock = std::make_shared<QMutex>();
        locks.insert(path, lock);
    }
    return lock;
}

} // namespace

// For the SQLite dialect the lock must not be null, since begin uses it without a check.
Database::Database(QSqlDatabase db, Dialect dialect, std::shared_ptr<QMutex> writeLock)
    : m_db(std::move(db)), m_dialect(dialect), m_writeLock(std::move(writeLock))
{}

Database::~Database()
{
    // A write still open here must give up the mutex, or other connections to the file would wait
    // for it forever. The member handle is then emptied before removeDatabase, which warns while a
    // handle to the connection is still around.
    endWrite();
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

std::unique_ptr<Database> Database::open(const QString& spec, QString& error)
{
    const QString name = nextConnectionName();
    // These two prefixes choose PostgreSQL; other text is taken as the path of a SQLite file.
    if (spec.startsWith(u"postgresql://") || spec.startsWith(u"postgres://")) {
        const QUrl url(spec);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            error = QStringLiteral("the PostgreSQL driver (QPSQL) is not installed");
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        db.setHostName(url.host());
        // QUrl gives -1 when the spec names no port, and the driver then uses its default.
        if (url.port() > 0)
            db.setPort(url.port());
        // The URL path starts with a slash, so "/shop" becomes the database name "shop".
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        QStringList connectOptions;
        // Three connection options are passed on to the driver; others in the URL are dropped
        // without an error.
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            if (key == u"sslmode" || key == u"connect_timeout" || key == u"application_name")
                connectOptions << key + u'=' + value;
        db.setConnectOptions(connectOptions.join(u';'));
        if (!db.open()) {
            // The driver's text names the host and the failure, not the password.
            error =
                QStringLiteral("cannot connect to PostgreSQL at %1: %2").arg(url.host(), db.lastError().driverText());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        return std::unique_ptr<Database>(new Database(db, Dialect::Postgres));
    }

    const QFileInfo file(spec);
    // SQLite can create a missing file but not its folder. mkpath also succeeds when the folder is
    // already there.
    if (!QDir().mkpath(file.absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(file.absolutePath());
        return nullptr;
    }
    // The shared use lock is taken before SQLite opens the file. It moves into the result further
    // down, so it is held as long as the Database lives.
    auto useLock = UseLock::take(file.absoluteFilePath(), UseLock::Mode::Shared, error);
    if (!useLock)
        return nullptr;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file.absoluteFilePath());
    // The timeout is in milliseconds: a statement waits up to five seconds for a lock held by
    // another connection before it fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        error = QStringLiteral("cannot open %1: %2").arg(file.absoluteFilePath(), db.lastError().driverText());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    // Password hashes live here: owner only, also for a file made before the first start, and for
    // its write-ahead log and shared memory, which SQLite makes with the file's own mode.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The empty suffix stands for the database file itself. The other two may not exist yet,
        // so a missing file is passed over.
        const QString path = file.absoluteFilePath() + suffix;
        if (QFileInfo::exists(path) && !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
            error = QStringLiteral("cannot make %1 readable by its owner only").arg(path);
            return nullptr;
        }
    }
    // Links are resolved so that two paths to one file share one mutex: if /a/shop.db links to
    // /b/shop.db, both give /b/shop.db. canonicalFilePath is empty when the file cannot be found,
    // and the absolute path then takes its place.
    const QString canonical = QFileInfo(file.absoluteFilePath()).canonicalFilePath();
    std::unique_ptr<Database> result(
        new Database(db, Dialect::Sqlite, writeLockFor(canonical.isEmpty() ? file.absoluteFilePath() : canonical)));
    result->m_useLock = std::move(useLock);
    // Before anything writes to it (the journal mode is written into the file): a database of a
    // newer server is not touched.
    const std::optional<int> stored = result->storedSchemaVersion();
    // SQLite reads little when it opens a file, so one that is no database is first noticed by
    // this query.
    if (!stored) {
        error = QStringLiteral("cannot read %1 (is it a SQLite database?)").arg(file.absoluteFilePath());
        return nullptr;
    }
    if (*stored > newestSchemaVersion()) {
        error = newerSchemaText(file.absoluteFilePath(), *stored);
        return nullptr;
    }
    // SQLite keeps the foreign key setting per connection, so it is made at each open. WAL mode is
    // stored in the file and lasts.
    if (!result->exec(QStringLiteral("PRAGMA foreign_keys = ON")) ||
        !result->exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        error = QStringLiteral("cannot prepare %1").arg(file.absoluteFilePath());
        return nullptr;
    }
    return result;
}

sqlite3* Database::sqliteHandle() const
{
    if (m_dialect != Dialect::Sqlite)
        return nullptr;
    // The driver still owns the handle, so it must not be closed here or used after the connection
    // ends. The variant holds the pointer itself, which is why constData() is read as a pointer to
    // a pointer, and the type name is checked before that cast.
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString Database::dialectSql(QString sql) const
{
    // "id {ID}" becomes "id INTEGER PRIMARY KEY AUTOINCREMENT" on SQLite and "id BIGSERIAL PRIMARY
    // KEY" on PostgreSQL. run does not expand these marks, so a statement that has them must pass
    // through here first.
    if (m_dialect == Dialect::Sqlite)
        return sql.replace(QStringLiteral("{ID}"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))
            .replace(QStringLiteral("{BLOB}"), QStringLiteral("BLOB"));
    return sql.replace(QStringLiteral("{ID}"), QStringLiteral("BIGSERIAL PRIMARY KEY"))
        .replace(QStringLiteral("{BLOB}"), QStringLiteral("BYTEA"));
}

void Database::logFailure(const QString& sql, const QSqlQuery& query) const
{
    // The error code and the driver's text are logged, but not databaseText(), where the database
    // itself may quote values from a row.
    const QSqlError error = query.lastError();
    qCWarning(lcDatabase).noquote() << "statement failed:" << statementHead(sql) << "|" << error.nativeErrorCode()
                                    << error.driverText();
}

std::optional<QSqlQuery> Database::exec(const QString& sql, const QVariantList& values)
{
    return run(sql, values, false);
}

// Rows are fetched as the caller steps through them, so a large result need not fit in memory. On
// SQLite the read stays open until the last row is passed or the query is gone, so finish it
// before begin.
std::optional<QSqlQuery> Database::stream(const QString& sql, const QVariantList& values)
{
    return run(sql, values, true);
}

std::optional<QSqlQuery> Database::run(const QString& sql, const QVariantList& values, bool forwardOnly)
{
    QSqlQuery query(m_db);
    // Qt needs this setting before the statement is prepared or run.
    query.setForwardOnly(forwardOnly);
    // PostgreSQL prepares only queries and changes, not schema statements; a statement without
    // values has nothing to bind and runs as it stands.
    bool ran = false;
    if (values.isEmpty()) {
        ran = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ran = query.exec();
    }
    if (!ran) {
        logFailure(sql, query);
        return std::nullopt;
    }
    if (m_dialect == Dialect::Sqlite && !forwardOnly && query.isSelect()) {
        // A statement that has not reached its last row keeps a read open on the connection, in
        // the state of the database when it began. SQLite refuses to let such a connection write
        // once another one has written, and answers "busy" at once, without the busy timeout. So
        // the rows are read to the end here (the query keeps them) and the statement is done.
        while (query.next()) {
        }
        // Back to the start, so that the caller's first next() gives the first row as if nothing
        // had been read.
        query.seek(QSql::BeforeFirstRow);
    }
    return query;
}

// The statement must return the new id as its first column, for example with RETURNING id. A plain
// INSERT gives no row, and the result is then empty although the row was written.
std::optional<qint64> Database::insert(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toLongLong();
}

// There are three outcomes: nothing when the statement failed, an invalid QVariant when it ran but
// found no row, and otherwise the first column of the first row. storedSchemaVersion relies on the
// difference.
std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query)
        return std::nullopt;
    return query->next() ? query->value(0) : QVariant();
}

// Zero changed rows is a success and differs from nothing, which means that the statement failed.
std::optional<int> Database::change(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query)
        return std::nullopt;
    return query->numRowsAffected();
}

void Database::warnAboutOpenReads() const
{
    sqlite3* handle = sqliteHandle();
    if (!handle)
        return;
    // This walks the connection's prepared statements and names those that were stepped but have
    // not finished. It just logs; the write goes ahead.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement))
        if (sqlite3_stmt_busy(statement))
            qCWarning(lcDatabase).noquote() << "a read is still open where a write begins:"
                                            << statementHead(QString::fromUtf8(sqlite3_sql(statement)));
}

// On SQLite, threads of this process queue on the mutex without a time limit, and the busy timeout
// is left for other processes. The mutex is not recursive, so a second begin on the same file in
// the same thread would wait for itself. The thread that begins must also commit or roll back,
// since a QMutex is unlocked by the thread that locked it.
bool Database::begin()
{
    if (m_dialect == Dialect::Postgres)
        return m_db.transaction();
    warnAboutOpenReads();
    m_writeLock->lock();
    // Taking SQLite's write lock at the start (waiting up to the busy timeout for another
    // process) keeps a transaction that reads first from failing when it writes.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_writeLock->unlock();
        return false;
    }
    // Set once both locks are held. When BEGIN fails the mutex is already released and the flag
    // stays false, so a later endWrite does nothing.
    m_writing = true;
    return true;
}

void Database::endWrite()
{
    // The flag makes a repeated call harmless: commit or rollback may have run before the
    // destructor calls this again.
    if (m_writing) {
        m_writing = false;
        m_writeLock->unlock();
    }
}

bool Database::commit()
{
    if (m_dialect == Dialect::Postgres)
        return m_db.commit();
    const bool committed = exec(QStringLiteral("COMMIT")).has_value();
    // A transaction that could not be committed must not stay open on the connection.
    if (!committed)
        exec(QStringLiteral("ROLLBACK"));
    // The mutex is released after COMMIT or ROLLBACK has run. Released earlier, it would let
    // another thread start its BEGIN while this connection still holds SQLite's write lock.
    endWrite();
    return committed;
}

void Database::rollback()
{
    if (m_dialect == Dialect::Postgres) {
        m_db.rollback();
        return;
    }
    exec(QStringLiteral("ROLLBACK"));
    endWrite();
}

int Database::schemaVersion()
{
    // A failed read and an empty table both give 0. Where that difference matters,
    // storedSchemaVersion is the one to call.
    const auto version = scalar(QStringLiteral("SELECT version FROM schema_version"));
    return version && version->isValid() ? version->toInt() : 0;
}

std::optional<int> Database::storedSchemaVersion()
{
    // The table is looked up first, because selecting from a missing one would fail just like an
    // unreadable database. Version 0 thus means a new database or an empty table, and nothing
    // means that it could not be read.
    const auto tables =
        m_dialect == Dialect::Sqlite
            ? scalar(
                  QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"))
            : scalar(
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'schema_version' "
                                 "AND table_schema = current_schema()"));
    if (!tables)
        return std::nullopt;
    if (tables->toInt() == 0)
        return 0;
    const auto version = scalar(QStringLiteral("SELECT version FROM schema_version"));
    if (!version)
        return std::nullopt;
    return version->isValid() ? version->toInt() : 0;
}

int Database::newestSchemaVersion()
{
    // Version n means that the first n migrations have run. New ones must therefore go at the end
    // of the list, and removing or reordering old ones would change what stored versions mean.
    return int(schemaMigrations().size());
}

QString Database::preMigrationCopyPath(const QString& databasePath, int version, const QDateTime& at)
{
    // For /data/shop.db at version 3 this gives, say,
    // /data/shop.db.before-upgrade-v3-20250131-140530, in the same folder as the database.
    return QStringLiteral("%1.before-upgrade-v%2-%3")
        .arg(QFileInfo(databasePath).absoluteFilePath())
        .arg(version)
        .arg(at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

bool Database::copyBeforeMigration(int version, QString& error)
{
    // For SQLite, databaseName() is the absolute path that open set. The copy needs the SQLite
    // handle, so this is called for that dialect alone, and a failed copy stops the migration
    // before the schema is changed.
    const QString path = preMigrationCopyPath(m_db.databaseName(), version, QDateTime::currentDateTime());
    QString why;
    const auto copy = backup::copyDatabase(sqliteHandle(), path, why);
    if (!copy) {
        error = QStringLiteral("the database was not migrated from schema version %1, since it could not be copied "
                               "first: %2")
                    .arg(version)
                    .arg(why);
        return false;
    }
    qCInfo(lcDatabase).noquote() << "migrating the database from schema version" << version << "to"
                                 << newestSchemaVersion() << "- a copy of it as it was:" << copy->path;
    return true;
}

bool Database::migrate(QString& error)
{
    // Several servers may start at once on one PostgreSQL database: one migrates, the others wait.
    if (m_dialect == Dialect::Postgres && !exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {migrationLockKey})) {
        error = QStringLiteral("cannot lock the schema for migration");
        return false;
    }
    // The advisory lock belongs to the session, so a commit does not release it and it needs this
    // explicit unlock. On SQLite this does nothing.
    const auto unlock = [this] {
        if (m_dialect == Dialect::Postgres)
            exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {migrationLockKey});
    };
    const auto fail = [&](const QString& text) {
        error = text;
        unlock();
        return false;
    };

    const QList<QStringList>& migrations = schemaMigrations();
    const std::optional<int> stored = storedSchemaVersion();
    if (!stored)
        return fail(QStringLiteral("cannot read the schema version"));
    if (*stored > migrations.size())
        return fail(newerSchemaText(QStringLiteral("the database"), *stored));
    // An up-to-date database leaves here without a copy or a write transaction.
    if (*stored == migrations.size()) {
        unlock();
        return true;
    }
    // Version 0 has no earlier schema to preserve, so no copy is made. The copy is taken before
    // the first transaction and shows the database as it was before all the steps.
    if (*stored > 0 && m_dialect == Dialect::Sqlite && !copyBeforeMigration(*stored, error)) {
        unlock();
        return false;
    }
    if (*stored > 0 && m_dialect == Dialect::Postgres)
        qCInfo(lcDatabase).noquote() << "migrating the database from schema version" << *stored << "to"
                                     << migrations.size() << "(keep pg_dump backups: no copy is made here)";

    // Each turn moves the schema up by one version. With version 3 stored and five migrations, the
    // first turn runs index 3 and writes 4, the second runs index 4 and writes 5, and the third
    // finds 5 and stops. If a later step fails, the versions already committed remain.
    for (;;) {
        // The version is read inside the transaction: another server on the same SQLite file may
        // have migrated while this one waited for the write lock.
        Transaction transaction(*this);
        if (!transaction.isOpen())
            return fail(QStringLiteral("cannot begin the migration"));
        if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
            return fail(QStringLiteral("cannot create the schema version table"));
        const int version = schemaVersion();
        if (version > migrations.size())
            return fail(newerSchemaText(QStringLiteral("the database"), version));
        if (version == migrations.size())
            break;
        // Once a statement fails, ok stays false and the remaining ones are skipped.
        bool ok = true;
        for (const QString& statement : migrations.at(version))
            ok = ok && exec(dialectSql(statement)).has_value();
        // Deleting and inserting leaves exactly one row, also on the first run, when the table is
        // empty and an UPDATE would change nothing. It shares the transaction with the migration's
        // statements, so the number and the schema change together.
        ok = ok && exec(QStringLiteral("DELETE FROM schema_version")).has_value();
        ok = ok && exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version + 1}).has_value();
        if (!ok || !transaction.commit())
            return fail(QStringLiteral("migration to schema version %1 failed; the database stays at version %2")
                            .arg(version + 1)
                            .arg(version));
    }
    unlock();
    return true;
}
