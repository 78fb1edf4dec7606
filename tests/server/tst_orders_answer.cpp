// The orders answer read straight through the SQLite library must be the very bytes the Qt SQL
// reader writes from the same rows, whatever the rows hold: texts that need escaping, text that
// is not UTF-8, numbers at their limits, and cells of another type than their column's.

#include "database.h"
#include "orders_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A Tuesday morning.
const QDateTime now(QDate(2024, 6, 11), QTime(10, 30));

// Shop 1: an order of an earlier day with two lines, one of today with one line that started at
// 10:00 AM, one of a later day without lines. Shop 2 has an order of its own.
const QStringList seed{
    u"INSERT INTO shops (id, name, email, phone, location, lat, lng, created_at) VALUES "
    "(1, 'Amani', 'a@example.com', '0700', 'Kilimani', '0', '0', '2024-01-01 08:00:00'), "
    "(2, 'Other', 'o@example.com', '0711', 'Westlands', '0', '0', '2024-01-01 08:00:00')"_s,
    u"INSERT INTO clients (id, shop_id, phone, created_at) VALUES (1, 1, '+254700000001', '2024-01-01 08:00:00'), "
    "(2, 1, '0712345678', '2024-01-01 08:00:00'), (3, 2, '0799999999', '2024-01-01 08:00:00')"_s,
    u"INSERT INTO orders (id, shop_id, order_no, client_id, agent_id, agent_name, store_name, arrival, order_day, "
    "created_at, amount_cents, pay_mode, channel, approved) VALUES "
    "(1, 1, 'ORD00001', 1, 1, 'Wanjiru', 'Amani Kilimani', '09:05 AM', '2024-06-10', '2024-06-10 09:01:00', "
    "250050, 'Before', 'mpesa', 1), "
    "(2, 1, 'ORD00002', 2, 2, 'Achieng', 'Amani Westlands', '10:00 AM', '2024-06-11', '2024-06-11 09:58:00', "
    "150000, 'After', 'mpesa', 0), "
    "(3, 1, 'ORD00003', 1, 1, 'Wanjiru', 'Amani Kilimani', '02:15 PM', '2024-06-12', '2024-06-11 10:10:00', "
    "0, 'Redo', 'mpesa', 0), "
    "(4, 2, 'ORD00004', 3, 3, 'Other', 'Elsewhere', '09:00 AM', '2024-06-10', '2024-06-10 09:00:00', "
    "100, 'Before', 'mpesa', 0)"_s,
    u"INSERT INTO order_lines (id, order_id, service_id, name, items, price_cents, minutes, commission) VALUES "
    "(1, 1, 11, 'Manicure', 2, 200000, 90, 12.5), (2, 1, 12, 'Pedicure', 1, 50050, 30, 0.1), "
    "(3, 2, 13, 'Braids', 1, 150000, 45, 10), (4, 4, 14, 'Other', 1, 100, 5, 1)"_s,
};

} // namespace

// Qt Test keeps the columns of a data table by meta type, which pages_data() needs for its query
// column. The macro specialises a template of the global namespace, so it stands outside the
// unnamed one.
Q_DECLARE_METATYPE(OrdersQuery)

class OrdersAnswer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row of both tables makes its own database file in this directory. When this check
    // fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row is a list of SQL statements that sameBytes() runs after the seed, so a row holds
    // only what differs from the seeded shops. Row names also become file names and must stay
    // unique and fit for one.
    void sameBytes_data()
    {
        QTest::addColumn<QStringList>("changes");
        // True when the answer must have no bytes at all, not even an empty JSON object. Rows that
        // leave the third argument out expect orders.
        QTest::addColumn<bool>("empty");
        const auto row = [](const char* name, const QStringList& changes, bool empty = false) {
            QTest::newRow(name) << changes << empty;
        };
        row("as seeded", {});
        // The raw strings hand the backslashes to SQLite as they stand, and SQL gives them no
        // meaning: the order number becomes the four characters \"\\. Only the doubled single
        // quote is an escape, so the phone is a single quote between two double quotes.
        row("quotes and backslashes",
            {uR"(UPDATE orders SET agent_name = 'say "hi" C:\dir\', store_name = '"', order_no = '\"\\' WHERE id = 1)"_s,
             uR"(UPDATE order_lines SET name = '\' WHERE id = 2)"_s,
             uR"(UPDATE clients SET phone = '"''"' WHERE id = 1)"_s});
        // The characters are built by SQLite's char(), and the agent's name starts with a zero
        // byte. A reader that stopped at the first zero would find an empty name, so the length
        // has to come from SQLite; the line's name ends with a zero for the same reason.
        row("control characters",
            {u"UPDATE orders SET agent_name = char(0, 1, 8, 9, 10, 12, 13, 31, 127) || 'x' WHERE id = 1"_s,
             u"UPDATE order_lines SET name = 'a' || char(10) || 'b' || char(0) WHERE id = 1"_s,
             u"UPDATE orders SET pay_mode = char(27) || '[0m' WHERE id = 2"_s});
        // char() takes code points. 128133 lies beyond the 16-bit range, so it needs four bytes in
        // UTF-8 and a surrogate pair in UTF-16; 65279 is the byte order mark, which must survive
        // inside a text; 1114111 is the last code point there is.
        row("non-ASCII and emoji",
            {u"UPDATE orders SET agent_name = 'Caf' || char(233, 32, 181), store_name = char(21517, 21069, 32, 8364) "
             "WHERE id = 1"_s,
             u"UPDATE order_lines SET name = 'nails ' || char(128133, 65279, 1114111) WHERE id = 1"_s,
             u"UPDATE clients SET phone = char(1633, 1634) WHERE id = 2"_s});
        // When SQLite converts UTF-8 to UTF-16 it turns U+FFFE and U+FFFF into U+FFFD. A reader
        // that takes the stored bytes has to make the same replacement to agree with one that
        // takes UTF-16.
        row("characters SQLite replaces",
            {u"UPDATE orders SET agent_name = 'a' || char(65534) || char(65535) || 'b' WHERE id = 1"_s,
             u"UPDATE order_lines SET name = char(65535) WHERE id = 3"_s});
        // CAST of a blob stores the bytes unchecked. They cover a lead byte without its
        // continuation (C3 before FF), a lone continuation (80), an overlong slash (C0 AF), a
        // surrogate (ED A0 80), a sequence cut short (E2 82) and a value just past the last code
        // point (F4 90 80 80 is 0x110000). The readers must agree on how many replacement
        // characters each one gives, too.
        row("text that is not UTF-8",
            {u"UPDATE orders SET agent_name = CAST(X'41C3FF42' AS TEXT), store_name = CAST(X'80' AS TEXT), "
             "order_no = CAST(X'C0AF' AS TEXT) WHERE id = 1"_s,
             u"UPDATE order_lines SET name = CAST(X'EDA080' AS TEXT) WHERE id = 1"_s,
             u"UPDATE order_lines SET name = CAST(X'E282' AS TEXT) WHERE id = 2"_s,
             u"UPDATE clients SET phone = CAST(X'F4908080' AS TEXT) WHERE id = 2"_s});
        row("empty and null texts",
            {u"UPDATE orders SET agent_name = '', store_name = '', order_no = NULL, pay_mode = '' WHERE id = 1"_s,
             u"UPDATE order_lines SET name = '' WHERE id = 1"_s, u"UPDATE clients SET phone = '' WHERE id = 1"_s});
        row("large numbers",
            {u"PRAGMA foreign_keys = OFF"_s, u"UPDATE clients SET id = 9007199254740993 WHERE id = 1"_s,
             u"UPDATE orders SET client_id = 9007199254740993 WHERE client_id = 1"_s,
             u"UPDATE orders SET amount_cents = 9007199254740993 WHERE id = 1"_s,
             u"UPDATE orders SET amount_cents = -12345 WHERE id = 2"_s,
             u"UPDATE order_lines SET service_id = 9223372036854775807, price_cents = 922337203685477500, "
             "items = 5000000000, commission = 99999999.99 WHERE id = 1"_s,
             u"UPDATE order_lines SET service_id = -7, price_cents = -150, items = -1, commission = 1e-7 "
             "WHERE id = 2"_s,
             u"UPDATE order_lines SET minutes = 2147483647, commission = 1234.5678 WHERE id = 3"_s});
        // SQLite converts leniently where Qt does not: read as an integer, '12abc' is 12 to
        // SQLite, while QString::toLongLong() gives 0. Fractions in whole-number columns and blobs
        // in text or number columns can part the readers in the same way.
        row("cells of another type",
            {u"UPDATE orders SET agent_name = X'C3A96E', store_name = X'', amount_cents = 12.7, approved = 0.6 "
             "WHERE id = 1"_s,
             u"UPDATE orders SET approved = 'yes', amount_cents = 'x12' WHERE id = 2"_s,
             u"UPDATE order_lines SET items = 2.5, price_cents = 1999.5, minutes = '12abc', commission = 'abc' "
             "WHERE id = 1"_s,
             u"UPDATE order_lines SET service_id = 1.25, items = '3', commission = X'00' WHERE id = 2"_s});
        // The clock stands at 10:30. Order 3 moves to today at 11:00, still ahead, and order 2 to
        // 08:00, whose 45 minutes end at 08:45. As seeded, order 2 runs from 10:00 to 10:45, so
        // the first row already has one under way.
        row("today's orders waiting and served",
            {u"UPDATE orders SET order_day = '2024-06-11', arrival = '11:00 AM' WHERE id = 3"_s,
             u"UPDATE orders SET arrival = '08:00 AM' WHERE id = 2"_s});
        // The first day has the ten characters of a date but eleven bytes, since its last one is
        // not ASCII. The third is a digit followed by a byte that is not UTF-8.
        row("days that are not dates",
            {u"UPDATE orders SET order_day = '2024-06-1' || char(233), arrival = 'soon' WHERE id = 1"_s,
             u"UPDATE orders SET order_day = '', arrival = '' WHERE id = 2"_s,
             u"UPDATE orders SET order_day = CAST(X'32FF' AS TEXT) WHERE id = 3"_s});
        row("lines sold in another order than their ids",
            {u"INSERT INTO order_lines (id, order_id, service_id, name, items, price_cents, minutes, commission) "
             "VALUES (10, 3, 20, 'Late', 1, 100, 5, 1), (7, 3, 21, 'Early', 1, 100, 5, 1)"_s});
        // All three orders of the shop now share one time, which leaves the id as the only thing
        // to order them by.
        row("same time, ids decide", {u"UPDATE orders SET created_at = '2024-06-11 09:58:00' WHERE shop_id = 1"_s});
        // Zero is an ordinary id here: a reader that used it to mean "no order yet" while grouping
        // lines would lose this order or its line.
        row("order numbered zero",
            {u"INSERT INTO orders (id, shop_id, order_no, client_id, agent_id, agent_name, store_name, arrival, "
             "order_day, created_at, amount_cents, pay_mode, channel, approved) VALUES (0, 1, 'ORD00000', 1, 1, "
             "'Zero', 'Amani Kilimani', '09:05 AM', '2024-06-10', '2024-06-10 12:00:00', 100, 'Before', 'mpesa', 0)"_s,
             u"INSERT INTO order_lines (order_id, service_id, name, items, price_cents, minutes, commission) "
             "VALUES (0, 11, 'Manicure', 1, 100, 5, 1)"_s});
        // The lines go first because they refer to the orders. Shop 2 keeps its order, so the
        // empty answer also shows that nothing of another shop gets in.
        row("no orders", {u"DELETE FROM order_lines"_s, u"DELETE FROM orders WHERE shop_id = 1"_s}, true);
    }

    void sameBytes()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, empty);
        QString error;
        // The row's name gives each row a file of its own; a second row of the same name would
        // open a database that is already seeded.
        const auto db =
            Database::open(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".sqlite"_s), error);
        // A failed open leaves no database, and the && keeps migrate() from being called on it.
        // Either failure is reported through the same error text.
        QVERIFY2(db && db->migrate(error), qPrintable(error));
        // The direct reader works on the SQLite library's own handle, so without one there is
        // nothing to compare.
        QVERIFY(db->sqliteHandle());
        // The changes update and delete seeded rows, so they have to come after the seed, in the
        // order given. A failing statement is its own message.
        for (const QString& statement : seed + changes)
            QVERIFY2(db->exec(statement), qPrintable(statement));

        // Both readers get the same connection and the same fixed time, so a difference can only
        // come from how they read and write.
        const auto direct = ordersAnswer(*db, 1, now);
        const auto qtSql = ordersAnswerQtSql(*db, 1, now);
        QVERIFY(direct && qtSql);
        QCOMPARE(direct->isEmpty(), empty);
        if (*direct != *qtSql) {
            // The search stops at the end of the shorter answer. If one is the beginning of the
            // other, the position is the shorter one's size and its excerpt is empty.
            qsizetype at = 0;
            while (at < direct->size() && at < qtSql->size() && direct->at(at) == qtSql->at(at))
                ++at;
            // Percent-encoding makes control characters and broken UTF-8 visible in the log, while
            // the spaces and JSON punctuation listed stay readable.
            qWarning("first difference at byte %lld:\n direct: %s\n Qt SQL: %s", qint64(at),
                     direct->mid(at, 80).toPercentEncoding(" {}[]:,\"").constData(),
                     qtSql->mid(at, 80).toPercentEncoding(" {}[]:,\"").constData());
        }
        QCOMPARE(*direct, *qtSql);
        // Equal bytes could still be equally malformed, so the answer must parse as well. Empty
        // input is not valid JSON and is left out.
        if (!empty) {
            QJsonParseError parse;
            QJsonDocument::fromJson(*direct, &parse);
            QCOMPARE(parse.errorString(), QJsonParseError().errorString());
        }
    }

    // A page of the orders that pass the filters, newest first, and how many pass them: read the
    // same through both readers.
    void pages_data()
    {
        QTest::addColumn<OrdersQuery>("query");
        // The ids expected, in the order of the answer.
        QTest::addColumn<QStringList>("ids");
        // What ordersCount() must give. Rows and offset do not change it, but the position in
        // "after" does: the first page shows two of three, while "after an order" counts only the
        // one that is left.
        QTest::addColumn<qint64>("count");
        // Each query starts from the defaults with shop 1, and the row's function sets just the
        // fields it is about.
        const auto query = [](auto change) {
            OrdersQuery q;
            q.shop = 1;
            change(q);
            return q;
        };
        QTest::newRow("first page") << query([](OrdersQuery& q) { q.rows = 2; }) << QStringList{u"3"_s, u"2"_s}
                                    << qint64(3);
        QTest::newRow("second page") << query([](OrdersQuery& q) {
            q.rows = 2;
            q.offset = 2;
        }) << QStringList{u"1"_s} << qint64(3);
        // An offset beyond the three orders gives an empty page, yet the count remains three.
        QTest::newRow("past the last page") << query([](OrdersQuery& q) {
            q.rows = 2;
            q.offset = 5;
        }) << QStringList{} << qint64(3);
        // A position is a creation time with an id, here those of order 2. The order at the
        // position is itself left out, so only order 1 follows.
        QTest::newRow("after an order") << query([](OrdersQuery& q) {
            q.rows = 5;
            q.after = OrdersQuery::Position{u"2024-06-11 09:58:00"_s, 2};
        }) << QStringList{u"1"_s} << qint64(1);
        QTest::newRow("after the last order") << query([](OrdersQuery& q) {
            q.rows = 5;
            q.after = OrdersQuery::Position{u"2024-06-10 09:01:00"_s, 1};
        }) << QStringList{} << qint64(0);
        QTest::newRow("agent") << query([](OrdersQuery& q) { q.agent = u"Wanjiru"_s; }) << QStringList{u"3"_s, u"1"_s}
                               << qint64(2);
        // This agent exists, but only on shop 2's order, so the shop has to hold beside every
        // other filter.
        QTest::newRow("another shop's agent")
            << query([](OrdersQuery& q) { q.agent = u"Other"_s; }) << QStringList{} << qint64(0);
        QTest::newRow("store") << query([](OrdersQuery& q) { q.store = u"Amani Westlands"_s; }) << QStringList{u"2"_s}
                               << qint64(1);
        QTest::newRow("order number") << query([](OrdersQuery& q) { q.orderNo = u"ORD00001"_s; }) << QStringList{u"1"_s}
                                      << qint64(1);
        // The digits are matched without the plus sign of +254700000001. Client 2's 0712345678
        // does not match, so a national number is not turned into its international form first.
        QTest::newRow("phone digits, international")
            << query([](OrdersQuery& q) { q.phoneDigits = u"2547"_s; }) << QStringList{u"3"_s, u"1"_s} << qint64(2);
        QTest::newRow("phone digits, national")
            << query([](OrdersQuery& q) { q.phoneDigits = u"0712"_s; }) << QStringList{u"2"_s} << qint64(1);
        // The day filters include the day given and look at the order's day, not its creation.
        // Order 3 was created on the 11th for the 12th: it passes here, and "up to a day" leaves
        // it out.
        QTest::newRow("from a day") << query([](OrdersQuery& q) { q.fromDay = u"2024-06-11"_s; })
                                    << QStringList{u"3"_s, u"2"_s} << qint64(2);
        QTest::newRow("up to a day") << query([](OrdersQuery& q) { q.toDay = u"2024-06-11"_s; })
                                     << QStringList{u"2"_s, u"1"_s} << qint64(2);
        // The agent leaves orders 3 and 1, and the offset then skips 3. Filtering must come before
        // paging, or order 2 would take up a place.
        QTest::newRow("filters and a page") << query([](OrdersQuery& q) {
            q.agent = u"Wanjiru"_s;
            q.rows = 1;
            q.offset = 1;
        }) << QStringList{u"1"_s} << qint64(2);
    }

    void pages()
    {
        QFETCH(OrdersQuery, query);
        QFETCH(QStringList, ids);
        QFETCH(qint64, count);
        QString error;
        // The prefix keeps these files apart from those of sameBytes() in the shared directory.
        const auto db = Database::open(
            m_dir.filePath(u"pages-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".sqlite"_s), error);
        QVERIFY2(db && db->migrate(error), qPrintable(error));
        for (const QString& statement : seed)
            QVERIFY2(db->exec(statement), qPrintable(statement));

        const auto direct = ordersAnswer(*db, query, now);
        const auto qtSql = ordersAnswerQtSql(*db, query, now);
        QVERIFY(direct && qtSql);
        QCOMPARE(*direct, *qtSql);
        QStringList answered;
        // An empty answer parses to a null document, whose array is empty, so the loop adds
        // nothing. toString() gives an empty text for a JSON number, so this also holds the ids to
        // being strings.
        for (const QJsonValue& order : QJsonDocument::fromJson(*direct).object().value(u"orders"_s).toArray())
            answered.append(order.toObject().value(u"id"_s).toString());
        QCOMPARE(answered, ids);
        QCOMPARE(direct->isEmpty(), ids.isEmpty());
        // Comparing optionals makes a failed count a plain mismatch.
        QCOMPARE(ordersCount(*db, query), std::optional<qint64>(count));
    }

    // The database is opened but not migrated. A failed statement must come back as nullopt,
    // distinct from the empty answer of a shop without orders, and the expected warning has to
    // appear or Qt Test fails the case.
    void failedStatement()
    {
        QString error;
        const auto db = Database::open(m_dir.filePath(u"broken.sqlite"_s), error);
        QVERIFY2(db, qPrintable(error));
        // No schema: the statement cannot be prepared.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"statement failed"_s));
        QCOMPARE(ordersAnswer(*db, 1, now), std::nullopt);
    }

private:
    QTemporaryDir m_dir;
};

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(OrdersAnswer)
#include "tst_orders_answer.moc"
