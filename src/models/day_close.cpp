/*
 * Turns the server's answer about a store's day into a DayClose, and one closed day of a month
 * into a DayCloseMark. The day is read by hand: Fields fetches values by key and remembers any
 * failure, readEach does the same for each list, and DayClose::fromJson looks at the outcome at
 * the end, so a day is returned whole or not at all. The mark goes through a field table instead
 * and keeps its amount as text. The two sums over a day work on lists already read.
 */
#include "models/day_close.h"

#include "models/json_fields.h"
#include "models/json_reader.h"
#include "models/payment_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads the object's fields; the first that does not read clears ok.
class Fields
{
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }

    // Missing or null reads as empty text and is no failure; a value of another kind, such as a
    // number, clears ok.
    QString text(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
        if (!value.isUndefined() && !value.isNull())
            m_ok = false;
        return QString();
    }
    // Amounts are required and must be text: a missing key or a bare JSON number clears ok. The 0
    // returned then is only a filler, so check ok() before using it.
    qint64 cents(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        const std::optional<qint64> cents = value.isString() ? centsOfMoneyText(value.toString()) : std::nullopt;
        if (!cents) {
            m_ok = false;
            return 0;
        }
        return *cents;
    }
    qint64 whole(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // The round trip through qint64 drops any fraction: 3 stays 3 and passes, 2.5 becomes 2
        // and is refused.
        if (!value.isDouble() || value.toDouble() != double(qint64(value.toDouble()))) {
            m_ok = false;
            return 0;
        }
        return qint64(value.toDouble());
    }
    QJsonArray array(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // A list left out counts as empty. One of the wrong kind also comes back empty, but with
        // ok cleared.
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isArray())
            m_ok = false;
        return value.toArray();
    }
    QStringList texts(const char* key)
    {
        QStringList out;
        for (const QJsonValue& value : array(key)) {
            if (!value.isString())
                m_ok = false;
            out << value.toString();
        }
        return out;
    }

private:
    // Held by reference, so the object must outlive the reader; callers keep it in a named local.
    const QJsonObject& m_object;
    bool m_ok = true;
};

// Stops at the first element that is not an object or does not read. Elements up to that point,
// the failing one included, may stay in out, so drop out when this returns false.
template <typename T, typename Read> bool readEach(const QJsonArray& array, QList<T>& out, Read read)
{
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        Fields fields(object);
        out.append(read(fields));
        if (!fields.ok())
            return false;
    }
    return true;
}

// Every member is optional, so a missing key leaves it absent, but "counted" sent as a number
// fails the record.
constexpr auto kMarkFields = std::tuple{
    json::field(u"day", &DayCloseMark::day),
    json::field(u"store", &DayCloseMark::store),
    json::field(u"store_name", &DayCloseMark::storeName),
    json::field(u"by", &DayCloseMark::by),
    json::field(u"at", &DayCloseMark::at),
    json::field(u"counted", &DayCloseMark::counted),
};

} // namespace

// Copies the orders in their listed order; one with exactly 0 due is left out.
QList<DayClose::Order> DayClose::unpaidOrders() const
{
    QList<Order> due;
    for (const Order& order : orders)
        if (order.dueCents > 0)
            due.append(order);
    return due;
}

// Whole cents, so the sum is exact: 150000 and 5050 give 155050. No unlinked payments give 0.
qint64 DayClose::unlinkedCents() const
{
    qint64 sum = 0;
    for (const Unlinked& payment : unlinked)
        sum += payment.amountCents;
    return sum;
}

std::optional<DayClose> DayClose::fromJson(const QByteArray& utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Fields fields(object);
    DayClose day;
    // Looked up first because whole() fails on a missing key, and the day's plain figures carry no
    // code.
    if (object.contains(QStringLiteral("code")))
        day.code = int(fields.whole("code"));
    day.day = fields.text("day");
    day.store = fields.text("store");
    day.storeName = fields.text("store_name");
    day.chargedCents = fields.cents("charged");
    day.paidMpesaCents = fields.cents("paid_mpesa");
    day.paidCashCents = fields.cents("paid_cash");
    day.unpaidCents = fields.cents("unpaid");
    day.redos = fields.whole("redo");
    day.cashReceivedCents = fields.cents("cash_received");
    day.cashChangeCents = fields.cents("cash_change");
    day.mpesaChangeCents = fields.cents("mpesa_change");
    day.cashExpectedCents = fields.cents("cash_expected");
    day.mpesaReceivedCents = fields.cents("mpesa_received");
    day.mpesaLinkedCents = fields.cents("mpesa_linked");
    // The && skips the lists after one that fails, which loses nothing as the whole day is then
    // refused.
    const bool listsRead =
        readEach(fields.array("orders"), day.orders,
                 [](Fields& f) {
                     Order order;
                     order.id = f.text("id");
                     order.orderNo = f.text("order");
                     order.date = f.text("date");
                     order.agent = f.text("agent");
                     order.phone = f.text("phone");
                     order.mode = f.text("mode");
                     order.state = f.text("state");
                     order.totalCents = f.cents("total");
                     order.mpesaCents = f.cents("mpesa");
                     order.cashCents = f.cents("cash");
                     order.dueCents = f.cents("due");
                     order.codes = f.texts("codes");
                     return order;
                 }) &&
        readEach(fields.array("unlinked"), day.unlinked,
                 [](Fields& f) {
                     return Unlinked{f.text("code"), f.cents("amount"), f.text("paid"), f.text("name")};
                 }) &&
        readEach(fields.array("after_closing"), day.afterClosing, [](Fields& f) {
            return Late{f.text("kind"), f.text("order"), f.text("code"), f.cents("amount"), f.text("at")};
        });
    const QJsonValue closed = object.value(QStringLiteral("closed"));
    if (closed.isObject()) {
        const QJsonObject closedObject = closed.toObject();
        // The close repeats keys of the day, such as "unpaid" and "cash_expected", so it gets its
        // own reader and its own ok.
        Fields c(closedObject);
        Closed close;
        close.by = c.text("by");
        close.at = c.text("at");
        close.note = c.text("note");
        close.countedCents = c.cents("counted");
        close.cashExpectedCents = c.cents("cash_expected");
        close.mpesaReceivedCents = c.cents("mpesa_received");
        close.mpesaLinkedCents = c.cents("mpesa_linked");
        close.unpaidCents = c.cents("unpaid");
        if (!c.ok())
            return std::nullopt;
        // Set only once all its fields have read; a missing or null "closed" leaves it empty,
        // meaning the day is still open.
        day.closed = close;
    } else if (!closed.isUndefined() && !closed.isNull()) {
        return std::nullopt;
    }
    // Checked after the lists, since array() can clear ok too. text() lets a missing "day" through
    // as empty, so that is refused here.
    if (!fields.ok() || !listsRead || day.day.isEmpty())
        return std::nullopt;
    return day;
}

std::optional<DayCloseMark> DayCloseMark::fromJson(json::Reader& reader)
{
    return json::parseFields<DayCloseMark>(reader, kMarkFields);
}
