#include "database.h"

#include "migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

Q_LOGGING_CATEGORY(lcDatabase, "tallowick.database")

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tallowick-server-%1").arg(++counter);
}

// Only the statement's opening words: enough to find it, and no value can hide there because
// every value is bound.
QString statementHead(const QString& sql)
{
    return sql.simplified().left(48);
}

constexpr int migrationLockKey = 7224611;

} // namespace

Database::Database(QSqlDatabase db, Dialect dialect) : m_db(std::move(db)), m_dialect(dialect) {}

Database::~Database()
{
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

std::unique_ptr<Database> Database::open(const QString& spec, QString& error)
{
    const QString name = nextConnectionName();
    if (spec.startsWith(u"postgresql://") || spec.startsWith(u"postgres://")) {
        const QUrl url(spec);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            error = QStringLiteral("the PostgreSQL driver (QPSQL) is not installed");
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        QStringList connectOptions;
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
    if (!QDir().mkpath(file.absolutePath())) {
        error = QStringLiteral("cannot create the folder %1").arg(file.absolutePath());
        return nullptr;
    }
    const bool existed = file.exists();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        error = QStringLiteral("cannot open %1: %2").arg(file.absoluteFilePath(), db.lastError().driverText());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    // Password hashes live here: owner only.
    if (!existed)
        QFile::setPermissions(file.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    std::unique_ptr<Database> result(new Database(db, Dialect::Sqlite));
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
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString Database::dialectSql(QString sql) const
{
    if (m_dialect == Dialect::Sqlite)
        return sql.replace(QStringLiteral("{ID}"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))
            .replace(QStringLiteral("{BLOB}"), QStringLiteral("BLOB"));
    return sql.replace(QStringLiteral("{ID}"), QStringLiteral("BIGSERIAL PRIMARY KEY"))
        .replace(QStringLiteral("{BLOB}"), QStringLiteral("BYTEA"));
}

void Database::logFailure(const QString& sql, const QSqlQuery& query) const
{
    const QSqlError error = query.lastError();
    qCWarning(lcDatabase).noquote() << "statement failed:" << statementHead(sql) << "|" << error.nativeErrorCode()
                                    << error.driverText();
}

std::optional<QSqlQuery> Database::exec(const QString& sql, const QVariantList& values)
{
    return run(sql, values, false);
}

std::optional<QSqlQuery> Database::stream(const QString& sql, const QVariantList& values)
{
    return run(sql, values, true);
}

std::optional<QSqlQuery> Database::run(const QString& sql, const QVariantList& values, bool forwardOnly)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(forwardOnly);
    // PostgreSQL prepares only queries and changes, not schema statements; a statement without
    // values has nothing to bind and runs as it stands.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            logFailure(sql, query);
            return std::nullopt;
        }
        return query;
    }
    if (!query.prepare(sql)) {
        logFailure(sql, query);
        return std::nullopt;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        logFailure(sql, query);
        return std::nullopt;
    }
    return query;
}

std::optional<qint64> Database::insert(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toLongLong();
}

std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query)
        return std::nullopt;
    return query->next() ? query->value(0) : QVariant();
}

std::optional<int> Database::change(const QString& sql, const QVariantList& values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query)
        return std::nullopt;
    return query->numRowsAffected();
}

bool Database::begin()
{
    if (m_dialect == Dialect::Postgres)
        return m_db.transaction();
    // Several connections write to one SQLite file: taking the write lock at the start (waiting
    // up to the busy timeout) keeps a transaction that read first from failing when it writes.
    return exec(QStringLiteral("BEGIN IMMEDIATE")).has_value();
}

bool Database::commit()
{
    if (m_dialect == Dialect::Postgres)
        return m_db.commit();
    return exec(QStringLiteral("COMMIT")).has_value();
}

void Database::rollback()
{
    if (m_dialect == Dialect::Postgres)
        m_db.rollback();
    else
        exec(QStringLiteral("ROLLBACK"));
}

int Database::schemaVersion()
{
    const auto version = scalar(QStringLiteral("SELECT version FROM schema_version"));
    return version && version->isValid() ? version->toInt() : 0;
}

bool Database::migrate(QString& error)
{
    // Several servers may start at once on one PostgreSQL database: one migrates, the others wait.
    if (m_dialect == Dialect::Postgres && !exec(QStringLiteral("SELECT pg_advisory_lock(?)"), {migrationLockKey})) {
        error = QStringLiteral("cannot lock the schema for migration");
        return false;
    }
    const auto unlock = [this] {
        if (m_dialect == Dialect::Postgres)
            exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {migrationLockKey});
    };

    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))) {
        error = QStringLiteral("cannot create the schema version table");
        unlock();
        return false;
    }
    const QList<QStringList>& migrations = schemaMigrations();
    int version = schemaVersion();
    if (version > migrations.size()) {
        error = QStringLiteral("the database has schema version %1, newer than this server knows (%2)")
                    .arg(version)
                    .arg(migrations.size());
        unlock();
        return false;
    }
    for (; version < migrations.size(); ++version) {
        Transaction transaction(*this);
        bool ok = transaction.isOpen();
        for (const QString& statement : migrations.at(version))
            ok = ok && exec(dialectSql(statement)).has_value();
        ok = ok && exec(QStringLiteral("DELETE FROM schema_version")).has_value();
        ok = ok && exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version + 1}).has_value();
        if (!ok || !transaction.commit()) {
            error = QStringLiteral("migration to schema version %1 failed").arg(version + 1);
            unlock();
            return false;
        }
    }
    unlock();
    return true;
}
