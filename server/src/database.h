#pragma once

#include <QDateTime>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

struct sqlite3;
class UseLock;

// One connection to the server's database, SQLite or PostgreSQL. Every statement goes through
// exec() with its values bound, never spliced into the text. Failures are logged with the
// statement's first words and the driver's code, never with the bound values.
class Database
{
public:
    enum class Dialect
    {
        Sqlite,
        Postgres
    };

    static std::unique_ptr<Database> open(const QString& spec, QString& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_dialect; }
    // The SQLite connection under this one, for readers that go around Qt SQL; null on PostgreSQL.
    // It belongs to this object and to its thread.
    sqlite3* sqliteHandle() const;
    // Brings the schema to the newest version, each version's change in a transaction of its own;
    // safe when several servers start on one database. On SQLite a database that has data is
    // first copied beside itself (see preMigrationCopyPath), and a failed copy stops the migration.
    bool migrate(QString& error);
    int schemaVersion();
    // The newest schema version this server knows.
    static int newestSchemaVersion();
    // Where migrate() keeps the copy of a SQLite database of this version made at this moment.
    static QString preMigrationCopyPath(const QString& databasePath, int version, const QDateTime& at);

    // The query positioned before its first row, or nothing when the statement failed. On SQLite
    // its rows are already read, so that an unfinished query never stands in the way of a write.
    std::optional<QSqlQuery> exec(const QString& sql, const QVariantList& values = {});
    // The same, for rows read once from first to last: they are not kept behind the reader. The
    // query holds a read on its connection until it is destroyed: finish it before writing.
    std::optional<QSqlQuery> stream(const QString& sql, const QVariantList& values);
    // For INSERT ... RETURNING id.
    std::optional<qint64> insert(const QString& sql, const QVariantList& values);
    // The first column of the first row; an empty QVariant when there is no row.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& values = {});
    // Rows changed by an UPDATE or DELETE, or nothing on failure.
    std::optional<int> change(const QString& sql, const QVariantList& values);

    // A write transaction. On SQLite one connection of this process writes at a time: the others
    // wait here, in turn, instead of polling SQLite's lock; other processes are waited for up to
    // the busy timeout.
    bool begin();
    bool commit();
    void rollback();

private:
    Database(QSqlDatabase db, Dialect dialect, std::shared_ptr<QMutex> writeLock = nullptr);
    void endWrite();
    // 0 for a database without a schema yet; nothing when it cannot be read.
    std::optional<int> storedSchemaVersion();
    bool copyBeforeMigration(int version, QString& error);
    void warnAboutOpenReads() const;
    QString dialectSql(QString sql) const;
    std::optional<QSqlQuery> run(const QString& sql, const QVariantList& values, bool forwardOnly);
    void logFailure(const QString& sql, const QSqlQuery& query) const;

    QSqlDatabase m_db;
    Dialect m_dialect;
    // Shared by the connections of this process to one SQLite file; null on PostgreSQL.
    std::shared_ptr<QMutex> m_writeLock;
    bool m_writing = false;
    // Held shared while this SQLite connection is open, so that no restore replaces the file.
    std::unique_ptr<UseLock> m_useLock;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db), m_open(db.begin()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        return m_db.commit();
    }

private:
    Database& m_db;
    bool m_open;
};
