/*
 * Tops up one shop's orders to a wanted count, with the clients and order lines they need. What
 * the orders draw on is read first; then, in one transaction, clients are inserted and their ids
 * read back, orders and lines are written in batches, and the shop's order counter and summed
 * figures are brought up to date. The order of these steps matters: orders need client ids, and
 * lines need their orders. A failed step sets the error and returns before the commit.
 */
#include "volume_seed.h"

#include "database.h"
#include "fields.h"
#include "models/east_africa_time.h"
#include "order_summaries.h"
#include "server_context.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcVolume, "tallowick.seed")

namespace {

constexpr int linesPerOrder = 3;
constexpr int ordersPerDay = 100;
constexpr int clientCount = 5000;
// Rows per INSERT statement: preparing a statement costs more than linearly in its values.
constexpr int rowsPerStatement = 25;

struct Service
{
    qint64 id = 0;
    QString name;
    qint64 cents = 0;
    // The whole duration: a service of 1 hour 30 minutes is held as 90.
    int minutes = 0;
    double commission = 0;
};

// A failed query gives the same empty list as one that finds no rows. The shop id is bound to the
// statement's single placeholder.
QList<qint64> ids(Database& db, const QString& sql, qint64 shop)
{
    QList<qint64> result;
    if (auto query = db.exec(sql, {shop}))
        while (query->next())
            result.append(query->value(0).toLongLong());
    return result;
}

// One multi-row INSERT per batch of rows.
class BatchInsert
{
public:
    // The head must end in "VALUES ", since flush() appends the row groups straight to it. Each
    // row must hold exactly as many values as columns says, because the placeholders are counted
    // from that number and not from the rows.
    BatchInsert(Database& db, QString head, int columns) : m_db(db), m_head(std::move(head)), m_columns(columns) {}

    // Adds a row, and writes the batch once it is full.
    bool add(const QVariantList& row)
    {
        keep(row);
        // False means a failed write, not a full batch: a row that leaves the batch short of 25
        // returns true with nothing written.
        return m_rows < rowsPerStatement || flush();
    }

    // Adds a row without writing: for rows that must wait for another batch.
    void keep(const QVariantList& row)
    {
        // Appends the row's values one after another, not as a nested list, so that they line up
        // with the placeholders of the whole statement.
        m_values += row;
        ++m_rows;
    }

    int rows() const { return m_rows; }

    bool flush()
    {
        // Without rows the statement would end after VALUES and be invalid, so an empty batch
        // counts as written. Callers can therefore flush at the end without asking whether
        // anything is left.
        if (m_rows == 0)
            return true;
        // Three columns and two rows give "(?, ?, ?), (?, ?, ?)" after the head.
        const QString one = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u", ") + u')';
        const QString sql = m_head + QStringList(m_rows, one).join(u", ");
        const bool ok = m_db.exec(sql, m_values).has_value();
        // The batch is emptied whether or not the write succeeded, so a failed batch is not tried
        // again.
        m_values.clear();
        m_rows = 0;
        return ok;
    }

private:
    Database& m_db;
    QString m_head;
    int m_columns;
    QVariantList m_values;
    int m_rows = 0;
};

} // namespace

bool seedVolume(ServerContext& context, int count, QString& error)
{
    Database& db = context.db;
    const auto fail = [&error](const QString& what) {
        error = QStringLiteral("volume seeding failed: ") + what;
        return false;
    };
    const auto shopValue = db.scalar(QStringLiteral("SELECT MIN(id) FROM shops"));
    // MIN(id) over an empty table still returns a row, holding NULL; the isNull() test is what
    // catches a database without shops.
    if (!shopValue || !shopValue->isValid() || shopValue->isNull())
        return fail(QStringLiteral("no shop (add --seed-demo)"));
    const qint64 shop = shopValue->toLongLong();
    const qint64 existing =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE shop_id = ?"), {shop}).value_or(0).toLongLong();
    // A repeated run adds only what is lacking: with 300 orders there and a count of 1000, the
    // loop below runs from 300 to 999. Orders beyond the count are left alone.
    if (existing >= count)
        return true;

    QList<std::pair<qint64, QString>> agents;
    if (auto query = db.exec(QStringLiteral("SELECT id, name FROM agents WHERE shop_id = ? ORDER BY id"), {shop}))
        while (query->next())
            agents.append({query->value(0).toLongLong(), query->value(1).toString()});
    QList<std::pair<qint64, QString>> stores;
    if (auto query = db.exec(QStringLiteral("SELECT id, name FROM stores WHERE shop_id = ? ORDER BY id"), {shop}))
        while (query->next())
            stores.append({query->value(0).toLongLong(), query->value(1).toString()});
    QList<Service> services;
    if (auto query = db.exec(QStringLiteral("SELECT id, name, amount_cents, hours, minutes, commission FROM services "
                                            "WHERE shop_id = ? ORDER BY id"),
                             {shop}))
        while (query->next())
            services.append({query->value(0).toLongLong(), query->value(1).toString(), query->value(2).toLongLong(),
                             query->value(3).toInt() * 60 + query->value(4).toInt(), query->value(5).toDouble()});
    // The draws below index into these lists, so none may be empty. A failed query also ends here,
    // since it leaves its list empty.
    if (agents.isEmpty() || stores.isEmpty() || services.isEmpty())
        return fail(QStringLiteral("the shop needs an agent, a store and a service"));
    qCInfo(lcVolume) << "adding" << count - existing << "orders to shop" << shop;

    Transaction transaction(db);
    if (!transaction.isOpen())
        return fail(QStringLiteral("transaction"));
    const QString now = timestampText(context.now());
    BatchInsert newClients(db, QStringLiteral("INSERT INTO clients (shop_id, phone, created_at) VALUES "), 3);
    // Phones already in the shop are read once, so that a second run skips the clients the first
    // one made without a query for each.
    const QHash<QString, qint64> known = [&] {
        QHash<QString, qint64> result;
        if (auto query = db.exec(QStringLiteral("SELECT phone, id FROM clients WHERE shop_id = ?"), {shop}))
            while (query->next())
                result.insert(query->value(0).toString(), query->value(1).toLongLong());
        return result;
    }();
    for (int i = 0; i < clientCount; ++i) {
        // The eight digits run from 30000000 to 30004999, so each phone starts with +25473, the
        // prefix by which the clients are found again below.
        const QString phone = QStringLiteral("+2547%1").arg(30000000 + i, 8, 10, QLatin1Char('0'));
        if (!known.contains(phone) && !newClients.add({shop, phone, now}))
            return fail(QStringLiteral("clients"));
    }
    // Writes the last, partly filled batch; the query below must see all the clients.
    if (!newClients.flush())
        return fail(QStringLiteral("clients"));
    // Ids are read back by prefix, so clients from an earlier run are included, as is any other
    // client of the shop whose phone starts the same way.
    const QList<qint64> clients =
        ids(db, QStringLiteral("SELECT id FROM clients WHERE shop_id = ? AND phone LIKE '+25473%' ORDER BY id"), shop);

    // Ids are chosen here so that the lines can name their orders; numbers follow the shop's own.
    qint64 nextId = db.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM orders")).value_or(0).toLongLong();
    const auto numbered = db.scalar(QStringLiteral("SELECT orders_numbered FROM shops WHERE id = ?"), {shop});
    if (!numbered || !numbered->isValid())
        return fail(QStringLiteral("order numbers"));
    qint64 nextNumber = numbered->toLongLong();
    BatchInsert orders(db,
                       QStringLiteral("INSERT INTO orders (id, shop_id, order_no, client_id, agent_id, agent_name, "
                                      "store_id, store_name, arrival, order_day, created_at, amount_cents, pay_mode, "
                                      "channel, approved) VALUES "),
                       15);
    BatchInsert lines(db,
                      QStringLiteral("INSERT INTO order_lines (order_id, service_id, name, items, price_cents, "
                                     "minutes, commission) VALUES "),
                      7);
    // The fixed seed makes runs repeatable: the same shop data and the same starting count give
    // the same draws. The sequence starts afresh on each call, wherever n begins.
    QRandomGenerator random(20240611);
    const QDate today = context.now().date();
    for (qint64 n = existing; n < count; ++n) {
        const qint64 id = ++nextId;
        // Whole-number division groups the orders by day: n from 0 to 99 falls on yesterday, 100
        // to 199 on the day before. Today gets none.
        const QDate day = today.addDays(-(n / ordersPerDay) - 1);
        // Hours run from 8 to 17 and minutes are 0, 15, 30 or 45, so arrivals lie between 08:00
        // and 17:45.
        const QTime arrival(8 + random.bounded(10), random.bounded(4) * 15);
        const auto& [agentId, agentName] = agents[random.bounded(int(agents.size()))];
        // About one order in twenty is a Redo. It is stored as approved and with an amount of 0,
        // though its lines keep their services' prices.
        const QString mode = random.bounded(20) == 0 ? QStringLiteral("Redo") : QStringLiteral("After");
        qint64 amount = 0;
        for (int l = 0; l < linesPerOrder; ++l) {
            const Service& service = services[random.bounded(int(services.size()))];
            amount += service.cents;
            // keep() and not add(): 25 orders bring 75 lines, and add() would write the first 25
            // of them before their orders exist.
            lines.keep({id, service.id, service.name, 1, service.cents, service.minutes, service.commission});
        }
        // Drawn in this order, so that a seed gives the same orders it always gave.
        const auto client = clients[random.bounded(int(clients.size()))];
        const auto& [storeId, storeName] = stores[random.bounded(int(stores.size()))];
        // The counter goes up before use, so a shop at 41 continues with ORD00042. The creation
        // time is five minutes before arrival: 08:00 gives 07:55, still on the same day.
        const QVariantList row{id,
                               shop,
                               QStringLiteral("ORD%1").arg(++nextNumber, 5, 10, QLatin1Char('0')),
                               client,
                               agentId,
                               agentName,
                               storeId,
                               storeName,
                               twelveHourText(arrival),
                               dayText(day),
                               timestampText(east_africa::wallClock(day, arrival.addSecs(-300))),
                               mode == u"Redo" ? 0 : amount,
                               mode,
                               QStringLiteral("mpesa"),
                               mode == u"Redo" ? 1 : 0};
        orders.keep(row);
        // Lines refer to their orders: the orders go in first.
        if (orders.rows() == rowsPerStatement && (!orders.flush() || !lines.flush()))
            return fail(QStringLiteral("orders"));
    }
    // Writes what the last full batch left over: 30 new orders leave 5 orders and 15 lines here.
    if (!orders.flush() || !lines.flush())
        return fail(QStringLiteral("orders"));
    // Stores the last number used, so that a later run continues after it and gives no number
    // twice.
    if (!db.change(QStringLiteral("UPDATE shops SET orders_numbered = ? WHERE id = ?"), {nextNumber, shop}))
        return fail(QStringLiteral("order numbers"));
    // Done once, after the last order is in, instead of after each one.
    if (!recountShopOrders(db, shop))
        return fail(QStringLiteral("the clients' last visits and the daily sums"));
    // Inserting explicit ids does not advance a PostgreSQL sequence. Without this, the next order
    // that takes its id from the sequence could be given one already used here.
    if (db.dialect() == Database::Dialect::Postgres &&
        !db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('orders', 'id'), (SELECT MAX(id) FROM orders))")))
        return fail(QStringLiteral("order ids"));
    if (!transaction.commit())
        return fail(QStringLiteral("commit"));
    qCInfo(lcVolume) << "shop" << shop << "now has" << count << "orders";
    return true;
}
