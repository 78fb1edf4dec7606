/*
 * Turns a DayClose into the texts of a printed report, with no state of its own. The short
 * functions word one fact at a time: an order's standing, a cash difference, a late entry.
 * dayCloseReport() joins them in print order into a Receipt, reusing its lines, payment fields and
 * sections for a whole day. Money stays in whole cents until dayCloseAmount() writes it, so sums
 * and comparisons here never meet rounding.
 */
#include "utils/day_close_report.h"

#include "models/number_text.h"

#include <QDate>

namespace {

// An order without a number is called plain "Order", so no dangling "Order " is printed.
QString orderName(const DayClose::Order& order)
{
    return order.orderNo.isEmpty() ? QStringLiteral("Order") : QStringLiteral("Order %1").arg(order.orderNo);
}

// "10:30" of "2024-06-11 10:30:00".
QString timeOf(const QString& stored)
{
    // Characters 11 to 15 are the hour and minute, so 16 characters are needed; a shorter text,
    // such as a date alone, comes back whole.
    return stored.size() >= 16 ? stored.mid(11, 5) : stored;
}

} // namespace

QString dayCloseAmount(qint64 cents)
{
    // The minus goes before the currency, not between it and the digits: -5000 is formatted as 50
    // and gives "-KES 50".
    if (cents < 0)
        return u'-' + formatAmount(decimalText(double(-cents) / 100), kesPrefix);
    return formatAmount(decimalText(double(cents) / 100), kesPrefix);
}

QString cashDifferenceText(qint64 differenceCents)
{
    if (differenceCents == 0)
        return QStringLiteral("Balanced");
    // "Short" already says the sign, so the amount is turned positive: -5000 reads "Short by KES
    // 50".
    if (differenceCents < 0)
        return QStringLiteral("Short by %1").arg(dayCloseAmount(-differenceCents));
    return QStringLiteral("Over by %1").arg(dayCloseAmount(differenceCents));
}

// The order of the tests matters: a redo has to be caught first, and a sum still due comes before
// how the rest was paid.
QString dayOrderStateText(const DayClose::Order& order)
{
    if (order.state == u"no_charge")
        return QStringLiteral("Redo, no charge");
    // Any money received makes it partly paid: 40000 cents in cash with 40000 due gives "Partly
    // paid: KES 400 due", while nothing received gives "Not paid".
    if (order.dueCents > 0)
        return (order.mpesaCents + order.cashCents > 0 ? QStringLiteral("Partly paid: %1 due")
                                                       : QStringLiteral("Not paid: %1 due"))
            .arg(dayCloseAmount(order.dueCents));
    if (order.mpesaCents > 0 && order.cashCents > 0)
        return QStringLiteral("Paid by M-Pesa and cash");
    // Nothing is due by now and at most one means has an amount, so without an M-Pesa amount the
    // text is the cash one.
    return order.mpesaCents > 0 ? QStringLiteral("Paid by M-Pesa") : QStringLiteral("Paid in cash");
}

QString latePaymentText(const DayClose::Late& late)
{
    // Lower case because it stands inside a sentence; the "order" kind below starts its sentence
    // with the word and builds its own text.
    const QString order =
        late.orderNo.isEmpty() ? QStringLiteral("an order") : QStringLiteral("order %1").arg(late.orderNo);
    if (late.kind == u"order")
        return late.orderNo.isEmpty() ? QStringLiteral("Order recorded")
                                      : QStringLiteral("Order %1 recorded").arg(late.orderNo);
    // Both texts go into one arg() call, which fills the places in a single pass, so a "%2" inside
    // the code would not be taken for a place.
    if (late.kind == u"mpesa")
        return QStringLiteral("M-Pesa %1 for %2").arg(late.code, order);
    // Any kind other than "order" and "mpesa" ends here and reads as cash.
    return QStringLiteral("Cash for %1").arg(order);
}

// Fields, lines and sections print in the order they are appended, so moving a block moves it on
// the paper. Parts that belong to the close are guarded by day.closed, which is empty while the
// day is open.
Receipt dayCloseReport(const DayClose& day, const QString& company, const QDateTime& printedAt)
{
    Receipt report;
    report.company = company;
    report.store = QStringLiteral("%1: close of the day").arg(day.storeName);
    report.fileName = QStringLiteral("day-close-%1-%2").arg(day.storeName, day.day);
    report.heading.append({QStringLiteral("Day"), serverDateText(day.day)});
    if (day.closed) {
        report.heading.append({QStringLiteral("Closed by"), day.closed->by});
        report.heading.append({QStringLiteral("Closed at"), serverDateText(day.closed->at)});
    } else {
        report.heading.append({QStringLiteral("Status"), QStringLiteral("Not closed")});
    }
    report.heading.append({QStringLiteral("Orders"), QString::number(day.orders.size())});
    // The middle slot of a line, which holds "2 × 750.0" on an order's receipt, carries the
    // order's state here; the name slot joins number, time and agent.
    for (const DayClose::Order& order : day.orders)
        report.lines.append({QStringLiteral("%1 · %2 · %3").arg(orderName(order), timeOf(order.date), order.agent),
                             dayOrderStateText(order), dayCloseAmount(order.totalCents)});
    report.totalLabel = QStringLiteral("Charged");
    report.total = dayCloseAmount(day.chargedCents);
    // The first three are amounts in cents, but the redos are a count and so skip
    // dayCloseAmount().
    report.payment = {{QStringLiteral("Paid by M-Pesa"), dayCloseAmount(day.paidMpesaCents)},
                      {QStringLiteral("Paid in cash"), dayCloseAmount(day.paidCashCents)},
                      {QStringLiteral("Unpaid"), dayCloseAmount(day.unpaidCents)},
                      {QStringLiteral("Redos"), QString::number(day.redos)}};

    Receipt::Section cash{QStringLiteral("Cash"), {}};
    cash.fields = {{QStringLiteral("Received"), dayCloseAmount(day.cashReceivedCents)},
                   {QStringLiteral("Change given"), dayCloseAmount(day.cashChangeCents)},
                   {QStringLiteral("Change for M-Pesa over-payments"), dayCloseAmount(day.mpesaChangeCents)},
                   {QStringLiteral("Expected in the drawer"), dayCloseAmount(day.cashExpectedCents)}};
    // The close keeps its own expected sum, printed beside the day's figure above because the two
    // are separate values and need not agree.
    if (day.closed) {
        cash.fields.append({QStringLiteral("Expected at closing"), dayCloseAmount(day.closed->cashExpectedCents)});
        cash.fields.append({QStringLiteral("Counted"), dayCloseAmount(day.closed->countedCents)});
        cash.fields.append({QStringLiteral("Difference"), cashDifferenceText(day.closed->differenceCents())});
    }
    // The list takes a copy, so the closing fields must be in the section before this line.
    report.sections.append(cash);
    report.sections.append({QStringLiteral("M-Pesa"),
                            {{QStringLiteral("Received at the till"), dayCloseAmount(day.mpesaReceivedCents)},
                             {QStringLiteral("Linked to orders"), dayCloseAmount(day.mpesaLinkedCents)},
                             {QStringLiteral("Paid no order"), dayCloseAmount(day.unlinkedCents())}}});
    // This section and the two after it are added only when they have entries, so no title is
    // printed over nothing.
    const QList<DayClose::Order> unpaid = day.unpaidOrders();
    if (!unpaid.isEmpty()) {
        Receipt::Section section{QStringLiteral("Unpaid orders"), {}};
        for (const DayClose::Order& order : unpaid)
            section.fields.append({QStringLiteral("%1 (%2)").arg(orderName(order), order.agent),
                                   QStringLiteral("%1 due").arg(dayCloseAmount(order.dueCents))});
        report.sections.append(section);
    }
    if (!day.unlinked.isEmpty()) {
        Receipt::Section section{QStringLiteral("Codes that paid no order"), {}};
        for (const DayClose::Unlinked& payment : day.unlinked)
            section.fields.append({QStringLiteral("%1 at %2").arg(payment.code, timeOf(payment.paidAt)),
                                   dayCloseAmount(payment.amountCents)});
        report.sections.append(section);
    }
    if (!day.afterClosing.isEmpty()) {
        Receipt::Section section{QStringLiteral("After closing"), {}};
        for (const DayClose::Late& late : day.afterClosing)
            section.fields.append({QStringLiteral("%1 at %2").arg(latePaymentText(late), serverDateText(late.at)),
                                   dayCloseAmount(late.amountCents)});
        report.sections.append(section);
    }
    // Set before the note is looked at, because the note is put in front of this text with an
    // empty line between them.
    report.footer = QStringLiteral("Printed %1").arg(dateTimeText(printedAt));
    // The note wraps across the paper, as the closing line does.
    if (day.closed && !day.closed->note.isEmpty())
        report.footer = QStringLiteral("Note: %1\n\n%2").arg(day.closed->note, report.footer);
    return report;
}
