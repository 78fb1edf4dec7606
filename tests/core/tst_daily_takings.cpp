/*
 * Tests how orders, M-Pesa payments and the orders' own figures become takings for each day of a
 * month. Small row structs hold the input as plain text, and the helpers turn them into the shared
 * records that DailyTakings and commissionsByAgent() read. What DailyTakings can tell grows with
 * what it is given: orders alone give totals, payments split them into cash and M-Pesa, and
 * figures add what is still due. The tests follow these stages and count the records left out as
 * unreadable.
 */
#include "utils/daily_takings.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A null pointer stands for a field the record does not have, which differs from an empty text.
struct OrderRow
{
    const char* date;
    const char* amount;
    const char* mode;
};

// A negative amount stands for a payment without one, as the number has no null of its own.
struct PaymentRow
{
    const char* confirmed;
    const char* paid;
    qint64 amount;
};

std::optional<QString> text(const char* value)
{
    return value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

QList<std::shared_ptr<const Order>> orders(const QList<OrderRow>& rows)
{
    QList<std::shared_ptr<const Order>> list;
    for (const OrderRow& row : rows) {
        Order order;
        order.date = text(row.date);
        order.amount = text(row.amount);
        order.mode = text(row.mode);
        list.append(std::make_shared<const Order>(order));
    }
    return list;
}

// Every row becomes a payment with exactly one detail, which carries the transaction day and the
// amount.
QList<std::shared_ptr<const Payment>> payments(const QList<PaymentRow>& rows)
{
    QList<std::shared_ptr<const Payment>> list;
    for (const PaymentRow& row : rows) {
        Payment payment;
        payment.date_confirmed = text(row.confirmed);
        Detail detail;
        detail.paid = text(row.paid);
        if (row.amount >= 0)
            detail.amount = row.amount;
        payment.details.append(detail);
        list.append(std::make_shared<const Payment>(payment));
    }
    return list;
}

// The days of the month with takings, as "day cash/mpesa", joined by ", ".
QString shown(const QList<DayTakings>& days)
{
    QStringList parts;
    // The list starts at day 1, so index 17 is written as 18. Days without takings are skipped,
    // which keeps the expected texts short.
    for (int i = 0; i < days.size(); ++i)
        if (days[i].total() != 0)
            parts.append(u"%1 %2/%3"_s.arg(i + 1).arg(days[i].cash).arg(days[i].mpesa));
    return parts.join(u", "_s);
}

// Each commission becomes a summary of its own, so the code under test has to add them up within a
// group.
std::shared_ptr<const SalesGroup> group(const char* name, const QList<double>& commissions)
{
    SalesGroup g;
    g.name = text(name);
    for (double commission : commissions) {
        sales_group::Summary summary;
        summary.commission = commission;
        g.summary.append(summary);
    }
    return std::make_shared<const SalesGroup>(g);
}

} // namespace

// QTest stores column values as meta types, so the row lists have to be declared as such.
Q_DECLARE_METATYPE(QList<OrderRow>)
Q_DECLARE_METATYPE(QList<PaymentRow>)

class TestDailyTakings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void month_data();
    void month();
    void monthLength();
    void figuresOfEachKindOfOrder();
    void dayOf_data();
    void dayOf();
    void commissionsLargestFirst();
};

void TestDailyTakings::month_data()
{
    QTest::addColumn<QList<OrderRow>>("orderRows");
    QTest::addColumn<QList<PaymentRow>>("paymentRows");
    QTest::addColumn<bool>("withPayments");
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("unreadableOrders");
    QTest::addColumn<int>("unreadablePayments");

    // The 1st adds up to 1500 + 500.50 = 2000.5, and the order without a mode still counts on the
    // 18th. The last two rows lie one day outside March on either side and must not show up.
    const QList<OrderRow> march = {{"2024-03-01 09:00:00", "1500", "After"},
                                   {"2024-03-01 11:30:00", "500.50", "Before"},
                                   {"2024-03-18", "2000", nullptr},
                                   {"2024-02-29 10:00:00", "900", "After"},
                                   {"2024-04-01 08:00:00", "700", "After"}};
    // Without payments the whole of a day stands in the cash place, though it is not known to be
    // cash; split() is what tells the two cases apart.
    QTest::newRow("orders only") << march << QList<PaymentRow>{} << false << u"1 2000.5/0, 18 2000/0"_s << 0 << 0;
    QTest::newRow("no M-Pesa payments") << march << QList<PaymentRow>{} << true << u"1 2000.5/0, 18 2000/0"_s << 0 << 0;
    // The confirmation day wins over the transaction day: the payment lands on the 18th, not the
    // 17th, and leaves 2000 - 1200 = 800 as cash.
    QTest::newRow("split by confirmed day")
        << march << QList<PaymentRow>{{"2024-03-18 10:05:00", "2024-03-17 22:00:00", 1200}} << true
        << u"1 2000.5/0, 18 800/1200"_s << 0 << 0;
    // Without a confirmation day the transaction day is used: 2000.5 - 1000 leaves 1000.5 on the
    // 1st.
    QTest::newRow("transaction day without confirmation")
        << march << QList<PaymentRow>{{nullptr, "2024-03-01 09:10:00", 1000}} << true << u"1 1000.5/1000, 18 2000/0"_s
        << 0 << 0;
    // M-Pesa can be no more than the day's orders, so 5000 counts as 2000 and the cash stops at 0
    // rather than going negative.
    QTest::newRow("M-Pesa above the takings is capped")
        << march << QList<PaymentRow>{{"2024-03-18 12:00:00", nullptr, 5000}} << true << u"1 2000.5/0, 18 0/2000"_s << 0
        << 0;
    // The cap also covers a day without orders: there the takings are 0, and the 300 adds nothing.
    QTest::newRow("M-Pesa on a day without orders") << march << QList<PaymentRow>{{"2024-03-05 12:00:00", nullptr, 300}}
                                                    << true << u"1 2000.5/0, 18 2000/0"_s << 0 << 0;
    QTest::newRow("redo orders take nothing")
        << QList<OrderRow>{{"2024-03-02 10:00:00", "800", "Redo"}, {"2024-03-02 11:00:00", "300", "After"}}
        << QList<PaymentRow>{} << true << u"2 300/0"_s << 0 << 0;
    // Five orders are left out: three for their amount and two for their date. Of the payments one
    // has no day and one no amount. The good order of the same day still counts.
    QTest::newRow("unreadable amounts and dates are left out")
        << QList<OrderRow>{{"2024-03-03 10:00:00", "abc", "After"},
                           {"2024-03-03 10:00:00", nullptr, "After"},
                           {"2024-03-03 10:00:00", "nan", "After"},
                           {"03/03/2024", "100", "After"},
                           {nullptr, "100", "After"},
                           {"2024-03-03 10:00:00", "250", "After"}}
        << QList<PaymentRow>{{nullptr, nullptr, 100}, {"2024-03-03", nullptr, -1}} << true << u"3 250/0"_s << 5 << 2;
}

void TestDailyTakings::month()
{
    QFETCH(QList<OrderRow>, orderRows);
    QFETCH(QList<PaymentRow>, paymentRows);
    QFETCH(bool, withPayments);
    QFETCH(QString, days);
    QFETCH(int, unreadableOrders);
    QFETCH(int, unreadablePayments);
    DailyTakings takings(orders(orderRows));
    QVERIFY(takings.split() == DailyTakings::Split::TotalsOnly);
    if (withPayments)
        takings.setPayments(payments(paymentRows));
    // An empty list of payments is an answer too: it says that nothing came by M-Pesa, so the
    // split changes even then.
    QVERIFY(takings.split() == (withPayments ? DailyTakings::Split::CashAndMpesa : DailyTakings::Split::TotalsOnly));
    QCOMPARE(shown(takings.month(QDate(2024, 3, 18))), days);
    QCOMPARE(takings.unreadableOrders(), unreadableOrders);
    QCOMPARE(takings.unreadablePayments(), unreadablePayments);
    // The question is asked for the month of the date, not the day: in some rows the 1st of March
    // has no order at all.
    QVERIFY(takings.hasSales(QDate(2024, 3, 1)));
    QVERIFY(!takings.hasSales(QDate(2024, 5, 1)));
}

// With the orders' own figures a day counts the cash the orders kept and what M-Pesa paid of
// them, never an over-payment (change went back) nor a payment that paid no order; what is still
// due, and the redos, stand apart.
void TestDailyTakings::figuresOfEachKindOfOrder()
{
    struct Row
    {
        const char* day;
        const char* total;
        const char* mpesa;
        const char* cash;
        const char* change;
        const char* mode;
    };
    // The rows share one day, so that their sums show each kind of order being sorted into the
    // right place.
    const QList<Row> rows{
        {"2024-06-11", "1500", "1500", "0", "0", "After"},    // M-Pesa, exact
        {"2024-06-11", "3300", "5000", "0", "1700", "After"}, // M-Pesa over the total: change given
        {"2024-06-11", "1200", "0", "2000", "800", "After"},  // cash with change
        {"2024-06-11", "2800", "1500", "1300", "0", "After"}, // split
        {"2024-06-11", "2800", "1500", "0", "0", "After"},    // partly paid
        {"2024-06-11", "800", "0", "0", "0", "After"},        // not paid
        {"2024-06-11", "0", "0", "0", "0", "Redo"},           // redo
        {"2024-06-12", "500", "0", "500", "0", "Before"},     {"2024-06-12", "x", "0", "0", "0", "After"}, // unreadable
    };
    QList<std::shared_ptr<const OrderFigures>> figures;
    for (const Row& row : rows) {
        OrderFigures order;
        order.day = text(row.day);
        order.total = text(row.total);
        order.mpesa = text(row.mpesa);
        order.cash = text(row.cash);
        order.change = text(row.change);
        order.mode = text(row.mode);
        figures.append(std::make_shared<const OrderFigures>(order));
    }
    // The orders answer alone would count the unpaid order as takings.
    DailyTakings takings(orders({{"2024-06-11 10:00:00", "800", "After"}}));
    takings.setPayments({});
    // The figures take over from the orders and payments given before: the 800 of that order
    // appears in the result only as due.
    takings.setFigures(figures);
    QVERIFY(takings.split() == DailyTakings::Split::CashMpesaAndDue);
    QCOMPARE(takings.unreadableOrders(), 1);
    const QList<DayTakings> june = takings.month(QDate(2024, 6, 1));
    // Index 10 is the 11th. Cash is 2000 - 800 plus the split order's 1300. M-Pesa counts 5000 -
    // 1700 = 3300 for the overpaid order. Due is 2800 - 1500 = 1300 plus the unpaid 800, and the
    // last field counts the one redo.
    QCOMPARE(june.at(10), (DayTakings{1200 + 1300, 1500 + 3300 + 1500 + 1500, 1300 + 800, 1}));
    // Cash 2500 and M-Pesa 7800 make the total; the 2100 still due is not part of it.
    QCOMPARE(june.at(10).total(), 10300.0);
    QCOMPARE(june.at(11), (DayTakings{500, 0, 0, 0}));
    QCOMPARE(june.at(12), (DayTakings{}));
    QVERIFY(takings.hasSales(QDate(2024, 6, 30)));
    QVERIFY(!takings.hasSales(QDate(2024, 7, 1)));
}

// A month has one entry for each of its days, even in a year without orders. An invalid date gives
// an empty list.
void TestDailyTakings::monthLength()
{
    const DailyTakings takings(orders({{"2024-02-29 10:00:00", "900", "After"}}));
    QCOMPARE(takings.month(QDate(2024, 2, 10)).size(), 29);
    QCOMPARE(takings.month(QDate(2023, 2, 10)).size(), 28);
    QCOMPARE(takings.month(QDate(2024, 12, 31)).size(), 31);
    QCOMPARE(takings.month(QDate(2024, 2, 1)).last(), (DayTakings{900, 0}));
    QVERIFY(takings.month(QDate()).isEmpty());
}

void TestDailyTakings::dayOf_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QDate>("day");
    QTest::newRow("server time") << u"2024-03-18 10:00:00"_s << QDate(2024, 3, 18);
    QTest::newRow("day only") << u"2024-03-18"_s << QDate(2024, 3, 18);
    QTest::newRow("ISO time") << u"2024-03-18T10:00:00"_s << QDate(2024, 3, 18);
    QTest::newRow("no such day") << u"2024-02-30 10:00:00"_s << QDate();
    QTest::newRow("other order") << u"18-03-2024"_s << QDate();
    // Reading just the first ten characters would make this the 18th, so the character after the
    // day has to be checked as well.
    QTest::newRow("trailing digits") << u"2024-03-189"_s << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestDailyTakings::dayOf()
{
    QFETCH(QString, date);
    QFETCH(QDate, day);
    // A text without a readable day gives nothing, which is compared here as the null date of the
    // table.
    QCOMPARE(DailyTakings::dayOf(date).value_or(QDate()), day);
}

// The first agent appears in two groups, which are merged by name: 10 + 2.5 + 0.25 = 12.75, just
// ahead of the two with 12.5. Those two are expected in the order in which they came.
void TestDailyTakings::commissionsLargestFirst()
{
    const QList<AgentCommission> agents =
        commissionsByAgent({group("Wanjiru", {10, 2.5}), group("Otieno", {40}), group("Amina", {12.5}),
                            group("Wanjiru", {0.25}), group("Baraka", {12.5})});
    QCOMPARE(agents, (QList<AgentCommission>{
                         {u"Otieno"_s, 40}, {u"Wanjiru"_s, 12.75}, {u"Amina"_s, 12.5}, {u"Baraka"_s, 12.5}}));
    QVERIFY(commissionsByAgent({}).isEmpty());
}

QTEST_APPLESS_MAIN(TestDailyTakings)
#include "tst_daily_takings.moc"
