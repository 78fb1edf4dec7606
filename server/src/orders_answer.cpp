#include "orders_answer.h"

#include "database.h"
#include "fields.h"
#include "json_text.h"
#include "order_book.h"
#include "order_payments.h"
#include "reply.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace {

// One order of the orders answer, its keys in QJsonObject order.
void appendOrderRecord(QByteArray& out, const OrderRow& order, const QDateTime& now)
{
    using namespace json_text;
    out += "{\"agent\":";
    appendString(out, order.agentName);
    out += ",\"amount\":";
    appendString(out, moneyText(order.amountCents));
    out += ",\"approve\":";
    appendNumber(out, qint64(order.approved ? 1 : 0));
    out += ",\"date\":";
    appendString(out, order.createdAt);
    out += ",\"id\":";
    appendString(out, QString::number(order.id));
    out += ",\"jobs\":[";
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const OrderLine& line = order.lines[i];
        // The comma goes in front of each line but the first, so an order without lines gives an
        // empty array.
        out += i == 0 ? "{\"client\":" : ",{\"client\":";
        appendNumber(out, order.clientId);
        out += ",\"commission\":";
        // In shillings, not cents: a line of 150000 cents at 10 percent gives 150000 * 10 / 10000
        // = 150.
        appendNumber(out, line.commission());
        out += ",\"date\":";
        appendString(out, order.createdAt);
        out += ",\"id\":";
        appendString(out, QString::number(line.serviceId));
        out += ",\"items\":";
        appendNumber(out, qint64(line.items));
        out += ",\"name\":";
        appendString(out, line.name);
        out += ",\"price\":";
        appendNumber(out, wholeShillings(line.priceCents));
        out += ",\"time\":";
        appendNumber(out, qint64(line.minutes));
        out += '}';
    }
    out += "],\"mode\":";
    appendString(out, order.payMode);
    out += ",\"order\":";
    appendString(out, order.orderNo);
    out += ",\"phone\":";
    appendString(out, order.clientPhone);
    out += ",\"status\":";
    // Worked out for the moment of the answer, so the same order can read differently in a later
    // answer.
    appendString(out, order.status(now));
    out += ",\"store\":";
    appendString(out, order.storeName);
    out += ",\"time\":";
    appendNumber(out, qint64(order.minutes()));
    out += '}';
}

// What the answer reads as "orders o": the table itself, or the query's page of it, newest
// first. Its values are appended.
QString orderSelection(const OrdersQuery& query, QVariantList& values)
{
    if (!query.paged() && !query.filtered()) {
        values.append(query.shop);
        return QStringLiteral("orders o");
    }
    QString sql = QStringLiteral("(SELECT o.* FROM orders o ");
    if (query.readsClients())
        sql += QStringLiteral("JOIN clients c ON c.id = o.client_id ");
    sql +=
        QStringLiteral("WHERE ") + query.conditions(values) + QStringLiteral(" ORDER BY o.created_at DESC, o.id DESC");
    if (query.rows) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(qint64(*query.rows));
        if (!query.after) {
            sql += QStringLiteral(" OFFSET ?");
            values.append(query.offset);
        }
    }
    sql += QStringLiteral(") o");
    values.append(query.shop);
    return sql;
}

// What paid each order of an answer, by order id: the keys written at the end of its object,
// each after a comma.
using PaymentTexts = QHash<qint64, QByteArray>;

// What paid each order of the query's selection, written as the answer carries it.
std::optional<PaymentTexts> paymentTexts(Database& db, const OrdersQuery& query)
{
    QVariantList values;
    const QString selection = orderSelection(query, values);
    auto sums = db.exec(QStringLiteral("SELECT o.id, COALESCE(o.ref, ''), o.amount_cents, o.pay_mode, ") +
                            orderPaymentSumColumns() + QStringLiteral(" FROM ") + selection +
                            QStringLiteral(" WHERE o.shop_id = ?"),
                        values);
    if (!sums)
        return std::nullopt;
    QHash<qint64, OrderPayments> orders;
    while (sums->next()) {
        OrderPayments order;
        order.orderId = sums->value(0).toLongLong();
        order.ref = sums->value(1).toString();
        order.totalCents = sums->value(2).toLongLong();
        order.redo = sums->value(3).toString() == u"Redo";
        order.mpesaCents = sums->value(4).toLongLong();
        order.cashCents = sums->value(6).toLongLong();
        order.changeCents = sums->value(5).toLongLong() + sums->value(7).toLongLong();
        orders.insert(order.orderId, order);
    }
    sums.reset();
    values.clear();
    const QString codeSelection = orderSelection(query, values);
    auto codes = db.exec(QStringLiteral("SELECT p.order_id, p.trans_id FROM payments p JOIN ") + codeSelection +
                             QStringLiteral(" ON p.order_id = o.id WHERE o.shop_id = ? "
                                            "ORDER BY p.order_id, p.confirmed_at, p.id"),
                         values);
    if (!codes)
        return std::nullopt;
    while (codes->next()) {
        const auto found = orders.find(codes->value(0).toLongLong());
        if (found != orders.end())
            found->codes.append(codes->value(1).toString());
    }
    PaymentTexts texts;
    texts.reserve(orders.size());
    for (const OrderPayments& order : std::as_const(orders)) {
        using namespace json_text;
        QByteArray text = ",\"ref\":";
        appendString(text, order.ref);
        text += ",\"payment\":";
        appendString(text, order.state());
        text += ",\"paid\":";
        appendString(text, moneyText(order.paidCents()));
        text += ",\"due\":";
        appendString(text, moneyText(order.redo ? 0 : order.dueCents()));
        text += ",\"mpesa\":";
        appendString(text, moneyText(order.mpesaCents));
        text += ",\"cash\":";
        appendString(text, moneyText(order.cashCents));
        text += ",\"codes\":";
        appendString(text, order.codes.join(QStringLiteral(", ")));
        texts.insert(order.orderId, text);
    }
    return texts;
}

// -- Through the SQLite library -------------------------------------------------------------

// Each order's lines in the rows that follow it; an order without lines has one row, its line
// columns null.
QByteArray joinedOrders(const QString& selection)
{
    return QByteArrayLiteral("SELECT o.id, o.order_no, o.client_id, c.phone, o.agent_name, o.store_name, o.arrival, "
                             "o.order_day, o.created_at, o.amount_cents, o.pay_mode, o.approved, l.id, l.service_id, "
                             "l.name, l.items, l.price_cents, l.minutes, l.commission FROM ") +
           selection.toUtf8() +
           " JOIN clients c ON c.id = o.client_id LEFT JOIN order_lines l ON l.order_id = o.id WHERE o.shop_id = ? "
           "ORDER BY o.created_at DESC, o.id DESC, l.id";
}

bool bindAll(sqlite3_stmt* statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int result = SQLITE_OK;
        if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            result = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
        if (result != SQLITE_OK)
            return false;
    }
    return true;
}

// Positions in the select list of joinedOrders, counted from 0. The two must change together: a
// column added to only one of them shifts the cells read after it.
enum Column : int
{
    OrderId,
    OrderNo,
    ClientId,
    ClientPhone,
    AgentName,
    StoreName,
    Arrival,
    Day,
    CreatedAt,
    AmountCents,
    PayMode,
    Approved,
    LineId,
    ServiceId,
    LineName,
    Items,
    PriceCents,
    Minutes,
    Commission
};

// Well-formed UTF-8 that SQLite hands to Qt SQL unchanged, so that Qt reads back these very
// characters (SQLite makes U+FFFE and U+FFFF into U+FFFD on the way).
bool plainUtf8(const unsigned char* text, int size)
{
    int i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t point = 0;
        char32_t least = 0;
        // 0xc0 and 0xc1 could only begin an overlong form, and 0xf5 upwards would pass U+10FFFF.
        // Those leads, and a continuation byte in lead position, end in the last branch.
        if (lead >= 0xc2 && lead < 0xe0) {
            length = 2;
            point = lead & 0x1f;
            least = 0x80;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            length = 3;
            point = lead & 0x0f;
            least = 0x800;
        } else if (lead >= 0xf0 && lead < 0xf5) {
            length = 4;
            point = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (size - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: for c3 a9 the lead leaves 3, and 3 << 6 | 0x29
            // is 0xe9, "é".
            point = (point << 6) | (next & 0x3f);
        }
        // The lower bound refuses overlong forms that have a valid lead: e0 80 80 decodes to 0,
        // below 0x800. UTF-16 surrogates are not characters in UTF-8 either.
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point < 0xe000) || point == 0xfffe ||
            point == 0xffff)
            return false;
        i += length;
    }
    return true;
}

// JSON text as it grows, written through a cursor with room made ahead of each piece: the
// answer runs to tens of megabytes of small pieces.
class Output
{
public:
    explicit Output(qsizetype capacity)
    {
        // The array's size is the room available, not the length of the text: the text ends at the
        // cursor, and what lies behind it is unset.
        m_bytes.resize(capacity);
        m_cursor = m_bytes.data();
        m_end = m_cursor + capacity;
    }

    // Keeps the memory, so the buffers of an OpenOrder are reused from one order to the next.
    void clear() { m_cursor = m_bytes.data(); }
    // Points into the buffer, so it must be used before a later write makes the buffer grow.
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_cursor - m_bytes.constData()); }
    QByteArray take() &&
    {
        // Cuts off the unused room, which would otherwise go out as part of the answer.
        m_bytes.resize(m_cursor - m_bytes.constData());
        return std::move(m_bytes);
    }

    template <qsizetype N> void literal(const char (&text)[N])
    {
        // N counts the literal's terminating zero, which must not get into the JSON.
        std::memcpy(room(N - 1), text, N - 1);
        m_cursor += N - 1;
    }
    void bytes(QByteArrayView bytes)
    {
        // The source must not lie in this same buffer: room() may move the buffer before the copy
        // is made.
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        m_cursor += bytes.size();
    }
    // Room for the longest number is reserved, then the cursor is set to where the digits really
    // ended; the rest is used by the next piece.
    void number(qint64 value) { m_cursor = json_text::writeNumber(room(json_text::maxNumberSize), value); }
    void number(double value)
    {
        // Goes through the same json_text function as appendOrderRecord(), so a commission gets
        // the same digits on both paths.
        m_scratch.resize(0);
        json_text::appendNumber(m_scratch, value);
        bytes(m_scratch);
    }
    void string(QStringView text)
    {
        m_scratch.resize(0);
        json_text::appendString(m_scratch, text);
        bytes(m_scratch);
    }
    void utf8String(const char* text, qsizetype size)
    {
        // How much escaping will lengthen the text is not known beforehand, so room is made for
        // the worst case.
        m_cursor = json_text::writeUtf8String(room(json_text::maxUtf8StringSize(size)), text, size);
    }

private:
    char* room(qsizetype size)
    {
        // Growth at least doubles the array, which keeps the copying in proportion to the final
        // size: with 250 of 256 bytes used, a request for 10 gives max(260, 512) = 512. Resizing
        // may move the bytes, so both pointers are set anew from the offset.
        if (m_end - m_cursor < size) {
            const qsizetype used = m_cursor - m_bytes.constData();
            m_bytes.resize(std::max(used + size, 2 * m_bytes.size()));
            m_cursor = m_bytes.data() + used;
            m_end = m_bytes.data() + m_bytes.size();
        }
        return m_cursor;
    }

    QByteArray m_bytes;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    QByteArray m_scratch;
};

// The current row of a statement, read as Qt SQL reads it: the usual cells straight from the
// library, any other one through the value Qt's SQLite driver would make of it.
class Row
{
public:
    explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

    qint64 integer(int column) const
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_INTEGER)
            return sqlite3_column_int64(m_statement, column);
        return qtValue(column).toLongLong();
    }

    int whole(int column) const
    {
        // Qt cuts a 64-bit whole number to int the way a cast does.
        if (sqlite3_column_type(m_statement, column) == SQLITE_INTEGER)
            return int(sqlite3_column_int64(m_statement, column));
        return qtValue(column).toInt();
    }

    double real(int column) const
    {
        // A percentage may be stored as a whole number; 10 is read as 10.0 without the detour
        // through a QVariant.
        const int type = sqlite3_column_type(m_statement, column);
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            return sqlite3_column_double(m_statement, column);
        return qtValue(column).toDouble();
    }

    // The cell as a JSON string.
    void writeText(Output& out, int column) const
    {
        // A null cell becomes an empty JSON string, not a JSON null. Text that fails the UTF-8
        // check, and cells of other types, take the slower way through QString.
        if (const auto text = plainText(column))
            out.utf8String(text->data(), text->size());
        else if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            out.literal("\"\"");
        else
            out.string(qtValue(column).toString());
    }

    QString text(int column) const
    {
        if (const auto text = plainText(column))
            return QString::fromUtf8(*text);
        return qtValue(column).toString();
    }

    // Whether the cell's text sorts before ASCII text, as QString compares them.
    bool textBefore(int column, const QByteArray& ascii) const
    {
        // Well-formed UTF-8 and ASCII compare byte by byte as their UTF-16 does.
        if (const auto text = plainText(column))
            return *text < QByteArrayView(ascii);
        return qtValue(column).toString() < QLatin1String(ascii);
    }

private:
    // The cell's UTF-8 when it is text that Qt SQL would read as these very characters.
    std::optional<QByteArrayView> plainText(int column) const
    {
        // The type comes first: asking SQLite for the text of a number converts the cell, after
        // which its type is undefined for the qtValue() call that may follow.
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        // Asked after the text, so that it is the length of the UTF-8 just returned. The view made
        // from the two points into SQLite's memory and lasts only until the next step or
        // conversion of the cell.
        const int size = sqlite3_column_bytes(m_statement, column);
        if (!plainUtf8(text, size))
            return std::nullopt;
        return QByteArrayView(text, size);
    }

    // The value Qt's SQLite driver makes of the cell.
    QVariant qtValue(int column) const
    {
        // Goes by the type of the stored value, not the declared type of the column, since SQLite
        // lets the two differ.
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            // A null string converts to 0 and to empty text, which gives integer(), whole(),
            // real() and text() their result for a null cell.
            return QVariant(QMetaType::fromType<QString>());
        default:
            break;
        }
        // As UTF-16, SQLite itself replaces malformed sequences. The length comes in bytes, two to
        // a QChar: 10 bytes are 5 QChars.
        const void* text = sqlite3_column_text16(m_statement, column);
        const int bytes = sqlite3_column_bytes16(m_statement, column);
        return QString(static_cast<const QChar*>(text), bytes / qsizetype(sizeof(QChar)));
    }

    sqlite3_stmt* m_statement;
};

// Owns a prepared statement and finalizes it on every way out of the function that holds it. It
// cannot be copied, as two owners would finalize the same statement twice; finalizing null, after
// a failed prepare, does nothing.
class Statement
{
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // For sqlite3_prepare_v2() to fill. Use it once per object: a second prepare would overwrite
    // the pointer and leak the first statement.
    sqlite3_stmt** slot() { return &m_statement; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The current row of a Qt SQL query, read with the same calls as Row.
class QtSqlRow
{
public:
    explicit QtSqlRow(const QSqlQuery& query) : m_query(query) {}

    bool isNull(int column) const { return m_query.isNull(column); }
    qint64 integer(int column) const { return m_query.value(column).toLongLong(); }
    int whole(int column) const { return m_query.value(column).toInt(); }
    double real(int column) const { return m_query.value(column).toDouble(); }
    void writeText(Output& out, int column) const { out.string(m_query.value(column).toString()); }
    QString text(int column) const { return m_query.value(column).toString(); }
    bool textBefore(int column, const QByteArray& ascii) const
    {
        return m_query.value(column).toString() < QLatin1String(ascii);
    }

private:
    const QSqlQuery& m_query;
};

// The pieces of the order being written that come after its lines, and those each line repeats.
struct OpenOrder
{
    // "],"mode":...,"order":...,"phone":...
    Output beforeStatus{256};
    Output store{128};
    Output date{64};
    Output client{32};
    // Only for an order that may not be served yet.
    std::optional<OrderRow> pending;
    qint64 id = 0;
    // The sum over the lines read so far.
    int minutes = 0;
    bool anyLine = false;
};

// The order of the current row, up to its lines ("jobs"); what comes after them waits in order.
// Its keys in QJsonObject order: a new field of an order goes here, in its place by name.
template <typename Cells>
void openOrder(Output& out, OpenOrder& order, const Cells& row, qint64 id, const QByteArray& today)
{
    out.literal("{\"agent\":");
    row.writeText(out, AgentName);
    out.literal(",\"amount\":");
    out.string(moneyText(row.integer(AmountCents)));
    out.literal(",\"approve\":");
    out.number(qint64(row.whole(Approved) != 0 ? 1 : 0));
    order.date.clear();
    row.writeText(order.date, CreatedAt);
    out.literal(",\"date\":");
    out.bytes(order.date.view());
    out.literal(",\"id\":\"");
    out.number(id);
    out.literal("\",\"jobs\":[");
    order.client.clear();
    order.client.number(row.integer(ClientId));
    order.beforeStatus.clear();
    order.beforeStatus.literal("],\"mode\":");
    row.writeText(order.beforeStatus, PayMode);
    order.beforeStatus.literal(",\"order\":");
    row.writeText(order.beforeStatus, OrderNo);
    order.beforeStatus.literal(",\"phone\":");
    row.writeText(order.beforeStatus, ClientPhone);
    order.store.clear();
    row.writeText(order.store, StoreName);
    order.pending.reset();
    // Orders of earlier days are served, whatever their times.
    if (!row.textBefore(Day, today)) {
        order.pending.emplace();
        order.pending->day = row.text(Day);
        order.pending->arrival = row.text(Arrival);
    }
    order.minutes = 0;
    order.anyLine = false;
}

// The line of the current row, one of the order's "jobs".
template <typename Cells> void writeLine(Output& out, OpenOrder& order, const Cells& row)
{
    OrderLine line;
    line.priceCents = row.integer(PriceCents);
    line.commissionPercent = row.real(Commission);
    const int minutes = row.whole(Minutes);
    order.minutes += minutes;
    if (order.anyLine)
        out.literal(",");
    order.anyLine = true;
    out.literal("{\"client\":");
    out.bytes(order.client.view());
    out.literal(",\"commission\":");
    out.number(line.commission());
    out.literal(",\"date\":");
    out.bytes(order.date.view());
    out.literal(",\"id\":\"");
    out.number(row.integer(ServiceId));
    out.literal("\",\"items\":");
    out.number(qint64(row.whole(Items)));
    out.literal(",\"name\":");
    row.writeText(out, LineName);
    out.literal(",\"price\":");
    out.number(wholeShillings(line.priceCents));
    out.literal(",\"time\":");
    out.number(qint64(minutes));
    out.literal("}");
}

// The rest of the order: its status, store and time, and what paid it when the answer says so.
void closeOrder(Output& out, OpenOrder& order, const QDateTime& now, const PaymentTexts* payments)
{
    out.bytes(order.beforeStatus.view());
    out.literal(",\"status\":");
    if (order.pending) {
        order.pending->lines = {OrderLine{}};
        order.pending->lines.first().minutes = order.minutes;
        out.string(order.pending->status(now));
    } else {
        out.literal("\"Served\"");
    }
    out.literal(",\"store\":");
    out.bytes(order.store.view());
    out.literal(",\"time\":");
    out.number(qint64(order.minutes));
    if (payments)
        out.bytes(payments->value(order.id));
    out.literal("}");
}

// What the sink is handed at a time: the answer goes out in pieces of about this size.
constexpr qsizetype pieceBytes = 64 * 1024;

enum class Step
{
    Row,
    Done,
    Failed
};

// The one writer of the orders answer, whatever reads the rows: each order's lines in the rows
// that follow it, an order without lines in one row with its line columns null. Writes
// {"orders":[...]} to the sink as the rows come (nothing for a shop without orders); how many
// orders it wrote, or nothing when the database failed.
template <typename Cells, typename Next>
std::optional<qint64> writeOrders(const Cells& row, Next next, const QDateTime& now, const PaymentTexts* payments,
                                  AnswerSink& sink)
{
    const QByteArray today = dayText(now.date()).toLatin1();
    Output out(pieceBytes * 2);
    OpenOrder order;
    qint64 current = 0;
    qint64 written = 0;
    Step step = Step::Row;
    while ((step = next()) == Step::Row) {
        const qint64 id = row.integer(OrderId);
        // An id of 0 reads as "no order yet": such an order is left out.
        if (id == 0)
            continue;
        if (id != current) {
            if (current == 0) {
                out.literal("{\"orders\":[");
            } else {
                closeOrder(out, order, now, payments);
                out.literal(",");
                if (out.view().size() >= pieceBytes) {
                    if (!sink.write(out.view()))
                        return written;
                    out.clear();
                }
            }
            current = id;
            ++written;
            order.id = id;
            openOrder(out, order, row, id, today);
        }
        if (!row.isNull(LineId))
            writeLine(out, order, row);
    }
    if (step == Step::Failed)
        return std::nullopt;
    if (current == 0)
        return 0;
    closeOrder(out, order, now, payments);
    out.literal("]}");
    sink.write(out.view());
    return written;
}

// Must run before any other call on the connection, since sqlite3_errcode() and sqlite3_errmsg()
// tell of the latest one.
void logFailure(sqlite3* handle)
{
    qCWarning(lcDatabase).noquote() << "statement failed: SELECT o.id, o.order_no |" << sqlite3_errcode(handle)
                                    << sqlite3_errmsg(handle);
}

std::optional<qint64> writeThroughSqlite(sqlite3* handle, const OrdersQuery& query, const QDateTime& now,
                                         const PaymentTexts* payments, AnswerSink& sink)
{
    Statement statement;
    QVariantList values;
    const QByteArray sql = joinedOrders(orderSelection(query, values));
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), statement.slot(), nullptr) != SQLITE_OK ||
        !bindAll(statement.get(), values)) {
        logFailure(handle);
        return std::nullopt;
    }
    const Row row(statement.get());
    const auto written = writeOrders(
        row,
        [&] {
            switch (sqlite3_step(statement.get())) {
            case SQLITE_ROW:
                return Step::Row;
            case SQLITE_DONE:
                return Step::Done;
            default:
                return Step::Failed;
            }
        },
        now, payments, sink);
    if (!written)
        logFailure(handle);
    return written;
}

// Gathers the answer whole.
class WholeAnswer final : public AnswerSink
{
public:
    bool write(QByteArrayView bytes) override
    {
        text.append(bytes);
        return true;
    }

    QByteArray text;
};

std::optional<QByteArray> whole(const std::function<std::optional<qint64>(AnswerSink&)>& write)
{
    WholeAnswer answer;
    if (!write(answer))
        return std::nullopt;
    return std::move(answer.text);
}

std::optional<qint64> writeThroughQtSql(Database& db, const OrdersQuery& orders, const QDateTime& now,
                                        const PaymentTexts* payments, AnswerSink& sink)
{
    QVariantList values;
    auto query = db.stream(QString::fromUtf8(joinedOrders(orderSelection(orders, values))), values);
    if (!query)
        return std::nullopt;
    const QtSqlRow row(*query);
    bool failed = false;
    const auto written = writeOrders(
        row,
        [&] {
            if (query->next())
                return Step::Row;
            // A query that stops before its last row says so only in its error.
            failed = query->lastError().isValid();
            return failed ? Step::Failed : Step::Done;
        },
        now, payments, sink);
    if (failed)
        qCWarning(lcDatabase).noquote() << "statement failed: SELECT o.id, o.order_no |"
                                        << query->lastError().nativeErrorCode() << query->lastError().driverText();
    return written;
}

} // namespace

std::optional<qint64> writeOrdersAnswerQtSql(Database& db, const OrdersQuery& query, const QDateTime& now,
                                             AnswerSink& sink)
{
    std::optional<PaymentTexts> payments;
    if (query.withPayments && !(payments = paymentTexts(db, query)))
        return std::nullopt;
    return writeThroughQtSql(db, query, now, payments ? &*payments : nullptr, sink);
}

std::optional<qint64> writeOrdersAnswer(Database& db, const OrdersQuery& query, const QDateTime& now, AnswerSink& sink)
{
    sqlite3* handle = db.sqliteHandle();
    if (!handle)
        return writeOrdersAnswerQtSql(db, query, now, sink);
    std::optional<PaymentTexts> payments;
    if (query.withPayments && !(payments = paymentTexts(db, query)))
        return std::nullopt;
    return writeThroughSqlite(handle, query, now, payments ? &*payments : nullptr, sink);
}

std::optional<QByteArray> ordersAnswerQtSql(Database& db, const OrdersQuery& query, const QDateTime& now)
{
    return whole([&](AnswerSink& sink) { return writeOrdersAnswerQtSql(db, query, now, sink); });
}

std::optional<QByteArray> ordersAnswer(Database& db, const OrdersQuery& query, const QDateTime& now)
{
    return whole([&](AnswerSink& sink) { return writeOrdersAnswer(db, query, now, sink); });
}

// Shares appendOrderRecord() with the full answer, so a single order has the same shape as in the
// list.
QByteArray orderRecordText(const OrderRow& order, const QDateTime& now)
{
    QByteArray out;
    appendOrderRecord(out, order, now);
    return out;
}

std::optional<QByteArray> ordersAnswerQtSql(Database& db, qint64 shop, const QDateTime& now)
{
    return ordersAnswerQtSql(db, OrdersQuery{.shop = shop}, now);
}

std::optional<QByteArray> ordersAnswer(Database& db, qint64 shop, const QDateTime& now)
{
    return ordersAnswer(db, OrdersQuery{.shop = shop}, now);
}

bool OrdersQuery::filtered() const
{
    return after || !phoneDigits.isEmpty() || !orderNo.isEmpty() || !agent.isEmpty() || !store.isEmpty() ||
           !fromDay.isEmpty() || !toDay.isEmpty() || owingOnly;
}

QString OrdersQuery::conditions(QVariantList& values) const
{
    QString sql = QStringLiteral("o.shop_id = ?");
    values.append(shop);
    const auto equal = [&](const QString& value, const char* column) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" = ?");
        values.append(value);
    };
    equal(orderNo, "o.order_no");
    equal(agent, "o.agent_name");
    equal(store, "o.store_name");
    if (!phoneDigits.isEmpty()) {
        // Digits only, so that nothing in them is a pattern.
        sql += QStringLiteral(" AND c.phone LIKE ?");
        values.append(u'%' + phoneDigits + u'%');
    }
    if (!fromDay.isEmpty()) {
        sql += QStringLiteral(" AND o.order_day >= ?");
        values.append(fromDay);
    }
    if (!toDay.isEmpty()) {
        sql += QStringLiteral(" AND o.order_day <= ?");
        values.append(toDay);
    }
    if (owingOnly) {
        // What the order kept (received less the change given back) is below its total.
        sql += QStringLiteral(
            " AND o.pay_mode <> 'Redo' AND o.amount_cents > "
            "COALESCE((SELECT SUM(p.amount_cents - p.change_cents) FROM payments p WHERE p.order_id = o.id), 0) + "
            "COALESCE((SELECT SUM(k.received_cents - k.change_cents) FROM cash_payments k WHERE k.order_id = o.id), "
            "0)");
    }
    if (after) {
        // Newest first: the orders older than that one, or as old with a lower id.
        sql += QStringLiteral(" AND (o.created_at, o.id) < (?, ?)");
        values.append(after->createdAt);
        values.append(after->id);
    }
    return sql;
}

std::optional<OrdersQuery::Position> orderPosition(Database& db, qint64 shop, qint64 id, bool& failed)
{
    failed = false;
    const std::optional<QVariant> createdAt =
        db.scalar(QStringLiteral("SELECT created_at FROM orders WHERE id = ? AND shop_id = ?"), {id, shop});
    if (!createdAt) {
        failed = true;
        return std::nullopt;
    }
    if (!createdAt->isValid())
        return std::nullopt;
    return OrdersQuery::Position{createdAt->toString(), id};
}

std::optional<qint64> ordersCount(Database& db, const OrdersQuery& query)
{
    QVariantList values;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM orders o ");
    if (query.readsClients())
        sql += QStringLiteral("JOIN clients c ON c.id = o.client_id ");
    sql += QStringLiteral("WHERE ") + query.conditions(values);
    const std::optional<QVariant> count = db.scalar(sql, values);
    if (!count)
        return std::nullopt;
    return count->toLongLong();
}
