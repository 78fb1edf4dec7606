/*
 * Keeps queued orders in an SQLite table, one row per reference, so that they outlive the process.
 * Changes run on the connection opened by the constructor and are then counted with a background
 * thread, which flushes the write-ahead log and now and then folds it into the database. A change
 * that returned true is therefore committed but not yet sure to be on the disk; waitUntilFlushed()
 * closes that gap. If opening or preparing the table fails, no thread is started, changes return
 * false and reads come back empty.
 */
#include "api/order_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJournal, "tallowick.journal", QtInfoMsg)

namespace {

// Written as an array of pairs rather than an object, so that the order of the fields and repeated
// names survive. An absent value becomes null: shop "3" and an absent ref give
// [["shop","3"],["ref",null]].
QByteArray fieldsText(const QList<FormField>& fields)
{
    QJsonArray list;
    for (const FormField& field : fields)
        list.append(QJsonArray{field.name, field.value ? QJsonValue(*field.value) : QJsonValue()});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The inverse of fieldsText. A value that is not a string comes back as absent, while an empty
// string stays present; text that does not parse gives no fields.
QList<FormField> fieldsFrom(const QByteArray& text)
{
    QList<FormField> fields;
    const QJsonArray list = QJsonDocument::fromJson(text).array();
    for (const QJsonValue& pair : list) {
        const QJsonArray nameValue = pair.toArray();
        FormField field{nameValue.at(0).toString(), std::nullopt};
        if (nameValue.at(1).isString())
            field.value = nameValue.at(1).toString();
        fields.append(field);
    }
    return fields;
}

// These numbers are stored in the journal file and read back in select(). Changing one would give
// orders already on disk another state.
int stateNumber(QueuedOrder::State state)
{
    return state == QueuedOrder::State::Queued ? 0 : 1;
}

// Stored on disk like the state numbers, and to be kept in line with stepOf().
int stepNumber(QueuedOrder::Step step)
{
    switch (step) {
    case QueuedOrder::Step::Order:
        return 0;
    case QueuedOrder::Step::Verify:
        return 1;
    case QueuedOrder::Step::Cash:
        break;
    }
    return 2;
}

// Any number other than 0 and 1 is read as Cash, so a further step needs its own number here as
// well as in stepNumber().
QueuedOrder::Step stepOf(int number)
{
    return number == 0 ? QueuedOrder::Step::Order : number == 1 ? QueuedOrder::Step::Verify : QueuedOrder::Step::Cash;
}

// A cleared text is a null QString, which SQL would take for NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A null of string type is bound as SQL NULL, which select() turns back into an absent value.
QVariant textOrNull(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

// The journal's writes go to the write-ahead log with the operating system's write alone (kept
// through a kill of the desk); this thread then puts them on the disk, and every so many writes
// folds the log into the database, on a connection of its own, so that the log stays short and
// the GUI thread never waits on the disk.
class OrderJournal::Flusher
{
public:
    explicit Flusher(const QString& filePath) : m_filePath(filePath), m_thread([this] { run(); }) {}

    // Setting the flag under the lock keeps the thread from missing it between testing its
    // condition and going to sleep. The join can take as long as the last flush, since run() first
    // deals with the writes still outstanding.
    ~Flusher()
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void written()
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            ++m_written;
        }
        m_wake.notify_all();
    }

    // Waits for the writes counted at the moment of the call; later ones do not prolong it. The
    // result covers the flusher's whole life: m_failed is never cleared, so one failed flush makes
    // every later call return false.
    bool waitUntilFlushed()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        const quint64 wanted = m_written;
        m_wake.wait(locked, [&] { return m_flushed >= wanted; });
        return !m_failed;
    }

private:
    // Writes between two foldings of the log into the database.
    static constexpr quint64 writesPerCheckpoint = 64;

    // Sleeps until writes are outstanding, flushes them without holding the lock, then publishes
    // how far it got. A stop request ends the loop only once m_flushed has caught up with
    // m_written.
    void run()
    {
        quint64 lastCheckpoint = 0;
        std::unique_lock<std::mutex> locked(m_lock);
        for (;;) {
            m_wake.wait(locked, [this] { return m_stopping || m_flushed < m_written; });
            if (m_flushed >= m_written && m_stopping)
                break;
            // Taken before the flush, so that only writes already in the log are reported as
            // flushed. If the count goes from 5 to 7 meanwhile, m_flushed becomes 5 and the loop
            // runs again at once. One flush covers all writes up to the target, however many came
            // in a burst.
            const quint64 target = m_written;
            // Released during the disk work; otherwise written() would hold up its caller for the
            // length of a flush.
            locked.unlock();
            bool flushed = syncLog();
            // Counted from the last attempt, not in fixed steps: if the targets seen are 60 and
            // then 90, the log is folded at 90 and next at 154 or later. A failed attempt also
            // moves the mark, so the next try comes 64 writes on.
            if (flushed && target - lastCheckpoint >= writesPerCheckpoint) {
                flushed = checkpoint();
                lastCheckpoint = target;
            }
            locked.lock();
            m_failed = m_failed || !flushed;
            // Advanced even after a failure, so that waiters wake up and learn of it through
            // m_failed instead of waiting forever.
            m_flushed = target;
            m_wake.notify_all();
        }
        locked.unlock();
        // Empty when no checkpoint was ever due. The connection is closed here, at the end of the
        // thread that opened it, because Qt ties a database connection to its thread.
        if (!m_connection.isEmpty()) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }

    // The log's data on the disk. SQLite keeps the file open; another descriptor flushes the same.
    bool syncLog()
    {
        const QByteArray path = QFile::encodeName(m_filePath + QStringLiteral("-wal"));
        // A second descriptor is harmless for the log but would not be for the database file:
        // closing any descriptor of a file drops the process's POSIX locks on it, and SQLite
        // relies on such locks there.
        const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return errno == ENOENT; // folded into the database and gone: nothing to flush
        const bool synced = ::fdatasync(file) == 0;
        ::close(file);
        if (!synced)
            qCWarning(lcJournal).noquote()
                << "The order journal's log could not be flushed to the disk:" << qt_error_string(errno);
        return synced;
    }

    bool checkpoint()
    {
        // Opened at the first checkpoint, from the flusher's own thread, since a Qt connection may
        // not be shared between threads. The UUID keeps the names of several journals apart;
        // adding a connection under a used name would replace the other.
        if (m_connection.isEmpty()) {
            m_connection =
                QStringLiteral("tallowick-journal-flush-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(m_filePath);
            if (!db.open())
                return false;
        }
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery query(db);
        // Passive: never waits on the desk's own writes; SQLite flushes the log and the database
        // around the copy.
        const bool done = query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        if (!done)
            qCWarning(lcJournal).noquote()
                << "The order journal's log could not be folded into it:" << query.lastError().text();
        query.finish();
        return done;
    }

    const QString m_filePath;
    QString m_connection;
    std::mutex m_lock;
    // Shared by the flusher waiting for writes and by callers waiting for a flush, hence
    // notify_all: waking a single waiter could pick the wrong side.
    std::condition_variable m_wake;
    quint64 m_written = 0;
    quint64 m_flushed = 0;
    bool m_failed = false;
    bool m_stopping = false;
    // Must stay the last member. Members are initialised in the order of declaration, and run()
    // uses the others as soon as the thread starts.
    std::thread m_thread;
};

// The first field of that name wins. A missing field and one without a value both give a null
// string, so a caller cannot tell them apart.
QString QueuedOrder::field(QStringView name) const
{
    for (const FormField& f : fields) {
        if (f.name == name)
            return f.value.value_or(QString());
    }
    return QString();
}

// Prepares the file, opens it and brings the table up to date, in that order. The setup statements
// are chained, so the first that fails stops the rest and leaves its message in m_error.
OrderJournal::OrderJournal(const QString& filePath)
    : m_filePath(filePath),
      m_connection(QStringLiteral("tallowick-journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Created empty and owner-only before SQLite opens it, so that it is never readable by others.
    if (!QFile::exists(filePath)) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(filePath);
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    // The commit writes the log without waiting on the disk; the flusher puts it there, and folds
    // it into the database in its stead.
    m_open = exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}) &&
             exec(QStringLiteral("PRAGMA synchronous=NORMAL"), {}) &&
             exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"), {}) &&
             exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orders ("
                                 " ref TEXT PRIMARY KEY,"
                                 " shop TEXT NOT NULL,"
                                 " user_id TEXT NOT NULL,"
                                 " fields TEXT NOT NULL,"
                                 " mpesa_code TEXT,"
                                 " state INTEGER NOT NULL DEFAULT 0,"
                                 " step INTEGER NOT NULL DEFAULT 0,"
                                 " last_error TEXT NOT NULL DEFAULT '',"
                                 " created TEXT NOT NULL,"
                                 " attempts INTEGER NOT NULL DEFAULT 0)"),
                  {});
    // A journal written before the cash travelled with its order gains the columns; its orders have
    // none.
    if (m_open && !hasColumn(QStringLiteral("cash")))
        m_open = exec(QStringLiteral("ALTER TABLE orders ADD COLUMN cash TEXT"), {}) &&
                 exec(QStringLiteral("ALTER TABLE orders ADD COLUMN cash_key TEXT NOT NULL DEFAULT ''"), {});
    // The write-ahead log and its index hold order data too.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = filePath + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::setPermissions(side, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Started only once the table is ready. write() uses m_flusher without a check, so whatever
    // calls it must test m_open first.
    if (m_open)
        m_flusher = std::make_unique<Flusher>(filePath);
}

OrderJournal::~OrderJournal()
{
    // Every write on the disk before the connection closes (which folds the log in).
    m_flusher.reset();
    {
        // The block ends the handle's life before removeDatabase(), which requires that no handle
        // to the connection is left.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Values are bound by position, in the order of the question marks. m_error keeps the last failure
// and is not cleared by a later success.
bool OrderJournal::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql)) {
        m_error = query.lastError().text();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    return true;
}

bool OrderJournal::hasColumn(const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA table_info(orders)")))
        return false;
    while (query.next()) {
        if (query.value(1).toString() == name)
            return true;
    }
    return false;
}

bool OrderJournal::write(const QString& sql, const QVariantList& values)
{
    const bool written = exec(sql, values);
    // Counted only after the statement has committed. Counted earlier, the flusher could sync a
    // log that does not hold the change yet, and waitUntilFlushed() would report it as on the
    // disk.
    if (written)
        m_flusher->written();
    return written;
}

bool OrderJournal::waitUntilFlushed()
{
    return m_flusher ? m_flusher->waitUntilFlushed() : false;
}

bool OrderJournal::add(const QueuedOrder& order)
{
    if (!m_open)
        return false;
    // A reference already present has its whole row replaced. OR REPLACE also makes SQLite use a
    // column's default where NULL meets NOT NULL, so a null cashKey is stored as ''. shop and
    // user_id have no default, and a null there makes the insert fail.
    return write(QStringLiteral("INSERT OR REPLACE INTO orders (ref, shop, user_id, fields, mpesa_code, state, step,"
                                " last_error, created, attempts, cash, cash_key)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {order.ref, order.shop, order.userId, QString::fromUtf8(fieldsText(order.fields)),
                  textOrNull(order.mpesaCode), stateNumber(order.state), stepNumber(order.step),
                  notNull(order.lastError), order.created.toUTC().toString(Qt::ISODateWithMs), order.attempts,
                  textOrNull(order.cash), order.cashKey});
}

// Writes just the progress of an order; its fields, code and cash stay as add() stored them. A
// reference that is not in the table changes nothing and still returns true.
bool OrderJournal::update(const QueuedOrder& order)
{
    if (!m_open)
        return false;
    // A plain UPDATE does not fall back on column defaults, so without notNull() a cleared error
    // text would break the NOT NULL rule and the update would fail.
    return write(
        QStringLiteral("UPDATE orders SET state = ?, step = ?, last_error = ?, attempts = ? WHERE ref = ?"),
        {stateNumber(order.state), stepNumber(order.step), notNull(order.lastError), order.attempts, order.ref});
}

// True means that the statement ran, also when no order had this reference.
bool OrderJournal::remove(const QString& ref)
{
    if (!m_open)
        return false;
    return write(QStringLiteral("DELETE FROM orders WHERE ref = ?"), {ref});
}

// The condition is pasted into the SQL as it stands, so it must be fixed text with question marks,
// and the data must come through the values. An empty list can mean no orders or a failure;
// m_error holds the message of a failure.
QList<QueuedOrder> OrderJournal::select(const QString& where, const QVariantList& values) const
{
    QList<QueuedOrder> found;
    if (!m_open)
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // add() stores the times in UTC in one fixed format, so sorting them as text sorts them by
    // time. rowid settles orders made in the same millisecond.
    if (!query.prepare(QStringLiteral("SELECT ref, shop, user_id, fields, mpesa_code, state, step, last_error, created,"
                                      " attempts, cash, cash_key FROM orders ") +
                       where + QStringLiteral(" ORDER BY created, rowid"))) {
        m_error = query.lastError().text();
        return found;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return found;
    }
    while (query.next()) {
        QueuedOrder order;
        order.ref = query.value(0).toString();
        order.shop = query.value(1).toString();
        order.userId = query.value(2).toString();
        order.fields = fieldsFrom(query.value(3).toString().toUtf8());
        // NULL stays apart from empty text: an order without a code comes back with none, not with
        // an empty one.
        if (!query.value(4).isNull())
            order.mpesaCode = query.value(4).toString();
        order.state = query.value(5).toInt() == 0 ? QueuedOrder::State::Queued : QueuedOrder::State::NeedsAttention;
        order.step = stepOf(query.value(6).toInt());
        order.lastError = query.value(7).toString();
        order.created = QDateTime::fromString(query.value(8).toString(), Qt::ISODateWithMs);
        order.attempts = query.value(9).toInt();
        if (!query.value(10).isNull())
            order.cash = query.value(10).toString();
        order.cashKey = query.value(11).toString();
        found.append(order);
    }
    return found;
}

QList<QueuedOrder> OrderJournal::orders(const std::optional<QString>& shop) const
{
    if (shop)
        return select(QStringLiteral("WHERE shop = ?"), {*shop});
    return select(QString(), {});
}

std::optional<QueuedOrder> OrderJournal::find(const QString& ref) const
{
    const QList<QueuedOrder> found = select(QStringLiteral("WHERE ref = ?"), {ref});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Without a user, the orders of all the shop's users are counted. A closed journal and a failed
// query give 0 as well, so 0 alone does not prove that nothing is waiting.
int OrderJournal::count(const QString& shop, const std::optional<QString>& userId) const
{
    if (!m_open)
        return 0;
    // Counted by SQLite: reading every kept order's fields only to count them costs a press more
    // the more orders wait.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(userId ? QStringLiteral("SELECT COUNT(*) FROM orders WHERE shop = ? AND user_id = ?")
                              : QStringLiteral("SELECT COUNT(*) FROM orders WHERE shop = ?"))) {
        m_error = query.lastError().text();
        return 0;
    }
    // Bound in the order of the question marks, shop first; the user is bound only when the longer
    // statement was prepared.
    query.addBindValue(shop);
    if (userId)
        query.addBindValue(*userId);
    if (!query.exec() || !query.next()) {
        m_error = query.lastError().text();
        return 0;
    }
    return query.value(0).toInt();
}
