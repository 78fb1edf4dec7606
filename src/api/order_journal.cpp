#include "api/order_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QByteArray fieldsText(const QList<FormField>& fields)
{
    QJsonArray list;
    for (const FormField& field : fields)
        list.append(QJsonArray{field.name, field.value ? QJsonValue(*field.value) : QJsonValue()});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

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

int stateNumber(QueuedOrder::State state)
{
    return state == QueuedOrder::State::Queued ? 0 : 1;
}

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

QueuedOrder::Step stepOf(int number)
{
    return number == 0 ? QueuedOrder::Step::Order : number == 1 ? QueuedOrder::Step::Verify : QueuedOrder::Step::Cash;
}

// A cleared text is a null QString, which SQL would take for NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant textOrNull(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

QString QueuedOrder::field(QStringView name) const
{
    for (const FormField& f : fields) {
        if (f.name == name)
            return f.value.value_or(QString());
    }
    return QString();
}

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
    m_open = exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}) &&
             exec(QStringLiteral("PRAGMA synchronous=FULL"), {}) &&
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
}

OrderJournal::~OrderJournal()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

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

bool OrderJournal::add(const QueuedOrder& order)
{
    if (!m_open)
        return false;
    return exec(QStringLiteral("INSERT OR REPLACE INTO orders (ref, shop, user_id, fields, mpesa_code, state, step,"
                               " last_error, created, attempts, cash, cash_key)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {order.ref, order.shop, order.userId, QString::fromUtf8(fieldsText(order.fields)),
                 textOrNull(order.mpesaCode), stateNumber(order.state), stepNumber(order.step),
                 notNull(order.lastError), order.created.toUTC().toString(Qt::ISODateWithMs), order.attempts,
                 textOrNull(order.cash), order.cashKey});
}

bool OrderJournal::update(const QueuedOrder& order)
{
    if (!m_open)
        return false;
    return exec(
        QStringLiteral("UPDATE orders SET state = ?, step = ?, last_error = ?, attempts = ? WHERE ref = ?"),
        {stateNumber(order.state), stepNumber(order.step), notNull(order.lastError), order.attempts, order.ref});
}

bool OrderJournal::remove(const QString& ref)
{
    if (!m_open)
        return false;
    return exec(QStringLiteral("DELETE FROM orders WHERE ref = ?"), {ref});
}

QList<QueuedOrder> OrderJournal::select(const QString& where, const QVariantList& values) const
{
    QList<QueuedOrder> found;
    if (!m_open)
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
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

int OrderJournal::count(const QString& shop) const
{
    return int(orders(shop).size());
}
