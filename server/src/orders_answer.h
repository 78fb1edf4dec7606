#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

class AnswerSink;
class Database;
struct OrderRow;

// Which of a shop's orders an answer holds, newest first: every order, or a page of those that
// pass the filters. Empty filters pass every order.
struct OrdersQuery
{
    qint64 shop = 0;
    // At most this many orders; none for all of them.
    std::optional<int> rows = {};
    // Orders skipped before the page.
    qint64 offset = 0;
    // The orders after the one made at this time with this id, newest first (offset is then not
    // read): the next page of a reader that walks the whole history reads no skipped rows.
    struct Position
    {
        QString createdAt = {};
        qint64 id = 0;
    };
    std::optional<Position> after = {};
    // Digits the client's phone holds.
    QString phoneDigits = {};
    QString orderNo = {};
    QString agent = {};
    QString store = {};
    // Days as yyyy-MM-dd, both included.
    QString fromDay = {};
    QString toDay = {};

    bool paged() const { return rows.has_value(); }
    bool filtered() const;
    // The conditions on orders o (and clients c) after "WHERE", with their values appended.
    QString conditions(QVariantList& values) const;
    // Whether the conditions need clients c joined.
    bool readsClients() const { return !phoneDigits.isEmpty(); }
};

// The orders answer of a shop: {"orders":[...]}, every order newest first with its lines ("jobs")
// in the order they were sold. Nothing when the database fails; an empty text when the shop has
// no order.
//
// On SQLite the rows are read straight from the driver's own connection; elsewhere through Qt
// SQL. One writer writes both, and the cells read the same either way.
//
// Written to the sink as the rows are read, in pieces (nothing for a shop without orders): how
// many orders were written, or nothing when the database failed.
std::optional<qint64> writeOrdersAnswer(Database& db, const OrdersQuery& query, const QDateTime& now, AnswerSink& sink);
std::optional<qint64> writeOrdersAnswerQtSql(Database& db, const OrdersQuery& query, const QDateTime& now,
                                             AnswerSink& sink);
// The same, whole.
std::optional<QByteArray> ordersAnswer(Database& db, qint64 shop, const QDateTime& now);
std::optional<QByteArray> ordersAnswer(Database& db, const OrdersQuery& query, const QDateTime& now);
// Through Qt SQL, whatever the database.
std::optional<QByteArray> ordersAnswerQtSql(Database& db, qint64 shop, const QDateTime& now);
std::optional<QByteArray> ordersAnswerQtSql(Database& db, const OrdersQuery& query, const QDateTime& now);
// Where the shop's order of that id stands in the newest-first order; nothing when the shop has
// none of that id or the database fails (failed is then set).
std::optional<OrdersQuery::Position> orderPosition(Database& db, qint64 shop, qint64 id, bool& failed);
// How many orders pass the query's filters, its page aside.
std::optional<qint64> ordersCount(Database& db, const OrdersQuery& query);
// One order as the orders answer writes it: {"agent":...,"jobs":[...],...}.
QByteArray orderRecordText(const OrderRow& order, const QDateTime& now);
