#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

class Database;
struct OrderRow;

// The orders answer of a shop: {"orders":[...]}, every order newest first with its lines ("jobs")
// in the order they were sold. Nothing when the database fails; an empty text when the shop has
// no order.
//
// On SQLite the rows are read and written straight from the driver's own connection, the way
// the sqlite3 shell writes them; elsewhere through Qt SQL. Both write the same bytes.
std::optional<QByteArray> ordersAnswer(Database& db, qint64 shop, const QDateTime& now);
// Through Qt SQL, whatever the database.
std::optional<QByteArray> ordersAnswerQtSql(Database& db, qint64 shop, const QDateTime& now);
// One order as the orders answer writes it: {"agent":...,"jobs":[...],...}.
QByteArray orderRecordText(const OrderRow& order, const QDateTime& now);
