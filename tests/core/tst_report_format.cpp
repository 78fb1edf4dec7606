/*
 * Checks the display text that report_format and the date helpers give for service times, amounts,
 * redo status, names and dates. Most checks are tables: a _data function declares columns and
 * rows, and Qt Test then runs the function of the same name once per row, which fetches the
 * columns by name and compares. Small helpers build orders and details with just the fields a
 * check needs, and turn a null QVariant into an absent optional. The tests share no members, but
 * the date test changes the process-wide default locale and puts it back.
 */
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "utils/report_format.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets just the amount and the minutes; the other members keep their defaults, so a queue check
// depends on these two alone.
queue_line::Order queueOrder(std::optional<QString> amount, std::optional<qint64> minutes)
{
    queue_line::Order order;
    order.amount = std::move(amount);
    order.time = minutes;
    return order;
}

Order redoOrder(std::optional<QString> mode, std::optional<qint64> approve)
{
    Order order;
    order.mode = std::move(mode);
    order.approve = approve;
    return order;
}

Detail detail(const QString& name, std::optional<qint64> amount)
{
    Detail d;
    d.name = name;
    d.amount = amount;
    return d;
}

// Lets a table tell an absent value from an empty one: a null QVariant gives nullopt, while a
// QVariant holding "" gives an optional with an empty string.
std::optional<QString> text(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

} // namespace

class TestReportFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests through the private slots. A slot ending in _data supplies rows to
    // its namesake and is not run as a test itself, so the two names must stay in step.
    void serviceTime_data();
    void serviceTime();
    void queueColumns_data();
    void queueColumns();
    void orderAmount_data();
    void orderAmount();
    void redo_data();
    void redo();
    void serviceNames_data();
    void serviceNames();
    void transactionDetails_data();
    void transactionDetails();
    void commissionOverGroups();
    void salesFigure_data();
    void salesFigure();
    void netAmount();
    void dateOnButton();
};

void TestReportFormat::serviceTime_data()
{
    // Values are streamed into a row in the order of the addColumn calls and must have the
    // column's exact type. Hence qint64(90): a plain int would not match the qint64 column.
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("expected");
    // 90 is 1 x 60 + 30, so both parts show. A part that is zero is left out, as in 120, which
    // gives "2 h"; zero minutes in all still gives "0 min".
    QTest::newRow("ninety") << qint64(90) << u"1 h 30 min"_s;
    QTest::newRow("under an hour") << qint64(45) << u"45 min"_s;
    QTest::newRow("whole hours") << qint64(120) << u"2 h"_s;
    QTest::newRow("zero") << qint64(0) << u"0 min"_s;
}

void TestReportFormat::serviceTime()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, expected);
    QCOMPARE(report_format::serviceTime(minutes), expected);
}

// Amounts as the orders carry them (null: absent) with their minutes.
void TestReportFormat::queueColumns_data()
{
    // Amounts and minutes are parallel lists, one entry per order. They must be equally long, as
    // the test uses the index of an amount to look up its minutes.
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QList<qint64>>("minutes");
    QTest::addColumn<QString>("sales");
    QTest::addColumn<QString>("time");
    // With no orders both cells are a bare "0", without currency or unit, unlike the "0 min" of
    // serviceTime.
    QTest::newRow("no orders") << QVariantList() << QList<qint64>() << u"0"_s << u"0"_s;
    QTest::newRow("three of forty minutes")
        << QVariantList{u"100"_s, u"100"_s, u"100"_s} << QList<qint64>{40, 40, 40} << u"KES 300"_s << u"2 h"_s;
    // 1000 + 500 gives 1,500 with a thousands separator; 90 + 35 = 125 minutes gives 2 h 5 min.
    QTest::newRow("grouped") << QVariantList{u"1000"_s, u"500"_s} << QList<qint64>{90, 35} << u"KES 1,500"_s
                             << u"2 h 5 min"_s;
    // 999.5 + 0.5 comes to a whole 1000, so no decimals are shown.
    QTest::newRow("decimals add up") << QVariantList{u"999.5"_s, u"0.5"_s} << QList<qint64>{60, 30} << u"KES 1,000"_s
                                     << u"1 h 30 min"_s;
    // One absent amount turns the whole sum into a dash instead of a total of 200 that is too low.
    // The time does not depend on it and still adds up to 20.
    QTest::newRow("amount absent") << QVariantList{u"200"_s, QVariant()} << QList<qint64>{10, 10} << u"\u2014"_s
                                   << u"20 min"_s;
    // "12a" must not be read as 12: text that is a number only at its start also gives the dash.
    QTest::newRow("amount not a number") << QVariantList{u"12a"_s} << QList<qint64>{5} << u"\u2014"_s << u"5 min"_s;
}

void TestReportFormat::queueColumns()
{
    QFETCH(QVariantList, amounts);
    QFETCH(QList<qint64>, minutes);
    QFETCH(QString, sales);
    QFETCH(QString, time);
    QList<queue_line::Order> orders;
    for (int i = 0; i < amounts.size(); ++i)
        orders.append(queueOrder(text(amounts.at(i)), minutes.at(i)));
    QCOMPARE(report_format::expectedSales(orders), sales);
    QCOMPARE(report_format::queueTimeCell(orders), time);
}

void TestReportFormat::orderAmount_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << QVariant(u"1500"_s) << u"Ksh. 1,500"_s;
    // Decimals stay as they were sent, "1500.50" with its last zero, but the ".0" of "1234567.0"
    // below is dropped.
    QTest::newRow("cents kept as sent") << QVariant(u"1500.50"_s) << u"Ksh. 1,500.50"_s;
    QTest::newRow("client amount") << QVariant(u"25000"_s) << u"Ksh. 25,000"_s;
    QTest::newRow("millions") << QVariant(u"1234567.0"_s) << u"Ksh. 1,234,567"_s;
    QTest::newRow("under a thousand") << QVariant(u"999"_s) << u"Ksh. 999"_s;
    // An absent amount leaves the prefix with its trailing space, not a zero.
    QTest::newRow("absent") << QVariant() << u"Ksh. "_s;
}

void TestReportFormat::orderAmount()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, expected);
    QCOMPARE(report_format::orderAmount(text(amount)), expected);
}

void TestReportFormat::redo_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QVariant>("approve");
    QTest::addColumn<QVariant>("role");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QString>("orderType");
    const QVariant none;
    // Approve 1 gives the bold text, and no button is shown even to an Admin.
    QTest::newRow("approved") << QVariant(u"Redo"_s) << QVariant(1) << QVariant(u"Admin"_s) << u"REDO APPROVED"_s
                              << true << false << u"Redo"_s;
    // The button needs mode Redo, approve 0 and a role of Admin or SuperAdmin. The rows from here
    // on vary these conditions, so a change to one of them shows up in its own row.
    QTest::newRow("waiting, admin") << QVariant(u"Redo"_s) << QVariant(0) << QVariant(u"Admin"_s) << u"NOT APPROVED"_s
                                    << false << true << u"Redo"_s;
    QTest::newRow("waiting, super admin") << QVariant(u"Redo"_s) << QVariant(0) << QVariant(u"SuperAdmin"_s)
                                          << u"NOT APPROVED"_s << false << true << u"Redo"_s;
    QTest::newRow("waiting, front office") << QVariant(u"Redo"_s) << QVariant(0) << QVariant(u"FrontOffice"_s)
                                           << u"NOT APPROVED"_s << false << false << u"Redo"_s;
    QTest::newRow("approve 2") << QVariant(u"Redo"_s) << QVariant(2) << QVariant(u"Admin"_s) << u"NOT APPROVED"_s
                               << false << false << u"Redo"_s;
    QTest::newRow("approve absent") << QVariant(u"Redo"_s) << none << QVariant(u"Admin"_s) << u"NOT APPROVED"_s << false
                                    << false << u"Redo"_s;
    QTest::newRow("paid after") << QVariant(u"After"_s) << QVariant(0) << QVariant(u"Admin"_s) << QString() << false
                                << false << u"After"_s;
    // An absent mode counts as "Before" for the order type and gives no redo status, whatever the
    // role.
    QTest::newRow("mode absent") << none << QVariant(0) << QVariant(u"SuperAdmin"_s) << QString() << false << false
                                 << u"Before"_s;
    QTest::newRow("no role") << QVariant(u"Redo"_s) << QVariant(0) << none << u"NOT APPROVED"_s << false << false
                             << u"Redo"_s;
}

void TestReportFormat::redo()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, approve);
    QFETCH(QVariant, role);
    QFETCH(QString, status);
    QFETCH(bool, bold);
    QFETCH(bool, button);
    QFETCH(QString, orderType);
    // The null test has to come before toLongLong(), which gives 0 for a null variant. An absent
    // approve would then look like a waiting redo and show the button to an Admin.
    const Order order =
        redoOrder(text(mode), approve.isNull() ? std::nullopt : std::optional<qint64>(approve.toLongLong()));
    const report_format::RedoStatus shown = report_format::redoStatus(order);
    QCOMPARE(shown.text, status);
    QCOMPARE(shown.bold, bold);
    QCOMPARE(report_format::showsApproveRedo(order, text(role)), button);
    QCOMPARE(report_format::orderType(order), orderType);
}

void TestReportFormat::serviceNames_data()
{
    QTest::addColumn<QVariantList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("hasServices");
    QTest::newRow("brackets removed") << QVariantList{u"[Haircut]"_s} << QStringList{u"Haircut"_s} << true;
    // Brackets go wherever they stand and need not pair up: "Nails [gel]]" loses one opening and
    // two closing ones.
    QTest::newRow("inner brackets too") << QVariantList{u"Nails [gel]]"_s, u"Wash"_s}
                                        << QStringList{u"Nails gel"_s, u"Wash"_s} << true;
    QTest::newRow("no jobs") << QVariantList() << QStringList() << false;
    // An empty name and an absent one both show as empty text, and an order with two such jobs
    // counts as having no services.
    QTest::newRow("only empty names") << QVariantList{u""_s, QVariant()} << QStringList{QString(), QString()} << false;
}

void TestReportFormat::serviceNames()
{
    QFETCH(QVariantList, names);
    QFETCH(QStringList, shown);
    QFETCH(bool, hasServices);
    Order order;
    QStringList result;
    for (const QVariant& name : names) {
        order_record::Job job;
        job.name = text(name);
        order.jobs.append(job);
        result.append(report_format::serviceName(job.name));
    }
    QCOMPARE(result, shown);
    QCOMPARE(report_format::hasServices(order), hasServices);
}

void TestReportFormat::transactionDetails_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariantList>("amounts");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("amount");
    QTest::newRow("one detail") << QStringList{u"Achieng"_s} << QVariantList{1500} << u"Achieng"_s << u"KES 1,500"_s;
    // The currency stands once, before the first amount, so the second follows as a plain "200".
    QTest::newRow("two details") << QStringList{u"Achieng"_s, u"Otieno"_s} << QVariantList{1500, 200}
                                 << u"Achieng, Otieno"_s << u"KES 1,500, 200"_s;
    QTest::newRow("millions") << QStringList{u"Kamau"_s} << QVariantList{1234567} << u"Kamau"_s << u"KES 1,234,567"_s;
    QTest::newRow("parentheses kept") << QStringList{u"Wanjiru (Ltd)"_s} << QVariantList{20} << u"Wanjiru (Ltd)"_s
                                      << u"KES 20"_s;
    // Without details the customer is empty, but the amount keeps its prefix and trailing space.
    QTest::newRow("no details") << QStringList() << QVariantList() << QString() << u"KES "_s;
}

void TestReportFormat::transactionDetails()
{
    QFETCH(QStringList, names);
    QFETCH(QVariantList, amounts);
    QFETCH(QString, customer);
    QFETCH(QString, amount);
    Payment payment;
    for (int i = 0; i < names.size(); ++i)
        payment.details.append(detail(names.at(i), amounts.at(i).toLongLong()));
    // The member pointer chooses which field of each detail is joined.
    QCOMPARE(report_format::joinedDetails(payment.details, &Detail::name), customer);
    QCOMPARE(report_format::transactionAmount(payment), amount);
}

void TestReportFormat::commissionOverGroups()
{
    // Makes one shared sales group with a summary per commission, so a group can be written as a
    // list of numbers.
    auto group = [](std::initializer_list<double> commissions) {
        SalesGroup record;
        for (double commission : commissions) {
            sales_group::Summary summary;
            summary.commission = commission;
            record.summary.append(summary);
        }
        return std::make_shared<const SalesGroup>(record);
    };
    // Adds across groups and within them: 10 + 2.5 + 0.25 = 12.75. These values are exact in
    // binary, so rounding cannot disturb the text.
    const double total = report_format::totalCommission({group({10, 2.5}), group({0.25})});
    QCOMPARE(report_format::commissionText(total), u"Ksh. 12.75"_s);
    QCOMPARE(report_format::commissionText(report_format::totalCommission({})), u"Ksh. 0"_s);
    // Grouped like the sales figures.
    QCOMPARE(report_format::commissionText(1234.5), u"Ksh. 1,234.50"_s);
    // A whole commission gets no decimals, while 1234.5 above is filled up to two.
    QCOMPARE(report_format::commissionText(29684), u"Ksh. 29,684"_s);
}

void TestReportFormat::salesFigure_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("expected");
    // The figure arrives as text; "0.0" and "0" must look the same.
    QTest::newRow("start value") << u"0.0"_s << u"Ksh. 0"_s;
    QTest::newRow("zero") << u"0"_s << u"Ksh. 0"_s;
    QTest::newRow("thousands") << u"15000"_s << u"Ksh. 15,000"_s;
    QTest::newRow("millions") << u"1234567"_s << u"Ksh. 1,234,567"_s;
}

void TestReportFormat::salesFigure()
{
    QFETCH(QString, figure);
    QFETCH(QString, expected);
    QCOMPARE(report_format::salesFigure(figure), expected);
}

void TestReportFormat::netAmount()
{
    CashSale sale;
    // The net amount is the sum of the cart lines, 500 + 700 + 300 = 1500; a sale with an empty
    // cart gives 0.
    for (qint64 price : {500, 700, 300}) {
        sales_overview::CartSummary line;
        line.price = price;
        sale.cart_summary.append(line);
    }
    QCOMPARE(report_format::netAmountText(sale), u"Ksh. 1,500"_s);
    QCOMPARE(report_format::netAmountText(CashSale()), u"Ksh. 0"_s);
}

void TestReportFormat::dateOnButton()
{
    // One form whatever the system's language.
    const QLocale before;
    // The default locale belongs to the whole process, so the old one is kept in "before" and set
    // again below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(dateText(QDate(2024, 1, 31)), u"31 Jan 2024"_s);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes this month as "März", so "Mar" shows that the default locale is not used. The
    // day has no leading zero.
    QCOMPARE(dateText(QDate(2024, 3, 5)), u"5 Mar 2024"_s);
    QLocale::setDefault(before);
    // Seconds are cut off, not rounded: 14:05:09 shows as 14:05.
    QCOMPARE(dateTimeText(east_africa::wallClock(QDate(2026, 12, 31), QTime(14, 5, 9))), u"31 Dec 2026 14:05"_s);
    QCOMPARE(serverDateText(u"2026-12-31"), u"31 Dec 2026"_s);
    // A date with a time is read with a space or a "T" between them, and the time is shown just
    // when the text has one.
    QCOMPARE(serverDateText(u"2026-12-31 14:05:09"), u"31 Dec 2026 14:05"_s);
    QCOMPARE(serverDateText(u"2026-12-31T14:05:09"), u"31 Dec 2026 14:05"_s);
    // Text that is no date comes back unchanged, so the user still sees what the server sent.
    QCOMPARE(serverDateText(u"yesterday"), u"yesterday"_s);
    QCOMPARE(serverDateText(u""), QString());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReportFormat)
#include "tst_report_format.moc"
