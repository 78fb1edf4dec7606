/*
 * Turns orders, payments and sales into the totals and texts of the report pages, keeping no state
 * between calls. Amounts that arrive as text go through decimalValue, which gives a finite number
 * or nothing, and each caller decides what nothing means: salesTotal gives up, paymentState counts
 * it as zero and salesFigure keeps the raw text. Results become text again through formatAmount,
 * which adds the currency prefix.
 */
#include "utils/report_format.h"

#include "models/number_text.h"
#include "models/user.h"

#include <QRegularExpression>
#include <cmath>

namespace report_format {

std::optional<double> decimalValue(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    // The C locale fixes the point as decimal separator, so "1500.50" reads the same whatever the
    // system's language.
    const double value = QLocale::c().toDouble(QStringView(*text).trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString serviceTime(qint64 minutes)
{
    return durationText(minutes);
}

QString queueTime(qint64 minutes)
{
    return durationText(minutes);
}

qint64 totalTime(const QList<queue_line::Order>& orders)
{
    qint64 total = 0;
    for (const queue_line::Order& order : orders)
        total += order.time.value_or(0);
    return total;
}

std::optional<double> salesTotal(const QList<queue_line::Order>& orders)
{
    double total = 0;
    for (const queue_line::Order& order : orders) {
        const std::optional<double> amount = decimalValue(order.amount);
        // One unreadable amount voids the whole sum, so a partial total cannot pass for the full
        // one: "1000" and an absent amount give nothing, not 1000.
        if (!amount)
            return std::nullopt;
        total += *amount;
    }
    return total;
}

QString expectedSales(const QList<queue_line::Order>& orders)
{
    // Without orders salesTotal would give 0 and the cell would carry the currency prefix; this
    // returns the bare "0" first.
    if (orders.isEmpty())
        return QStringLiteral("0");
    const std::optional<double> total = salesTotal(orders);
    if (!total)
        return QStringLiteral("\u2014");
    return formatAmount(decimalText(*total), kesPrefix);
}

QString queueTimeCell(const QList<queue_line::Order>& orders)
{
    if (orders.isEmpty())
        return QStringLiteral("0");
    return queueTime(totalTime(orders));
}

QString orderAmount(const std::optional<QString>& amount)
{
    return formatAmount(amount.value_or(QString()), kshPrefix);
}

RedoStatus redoStatus(const Order& order)
{
    // An absent mode also differs from "Redo", so such an order gets the empty, non-bold status.
    if (order.mode != u"Redo")
        return {};
    if (order.approve == 1)
        return {QStringLiteral("REDO APPROVED"), true};
    return {QStringLiteral("NOT APPROVED"), false};
}

bool showsApproveRedo(const Order& order, const std::optional<QString>& userType)
{
    // Needs approve to be exactly 0, while redoStatus says "NOT APPROVED" for anything but 1. An
    // absent user type equals neither role and gives false.
    return order.mode == u"Redo" && order.approve == 0 && (userType == roles::admin || userType == roles::superAdmin);
}

QString orderType(const Order& order)
{
    return order.mode.value_or(QStringLiteral("Before"));
}

QString serviceName(const std::optional<QString>& name)
{
    QString text = name.value_or(QString());
    // Removes every bracket, not just an outer pair: "[Cut] [Wash]" becomes "Cut Wash".
    text.remove(u'[');
    text.remove(u']');
    return text;
}

QString joinedServiceNames(const Order& order)
{
    QString names;
    // No separator is added: "[Cut]" and "[Wash]" give "[Cut][Wash]".
    for (const order_record::Job& job : order.jobs)
        names += job.name.value_or(QString());
    return names;
}

bool hasServices(const Order& order)
{
    for (const order_record::Job& job : order.jobs) {
        // Jobs without a name do not count, so this is true exactly when joinedServiceNames is not
        // empty.
        if (job.name && !job.name->isEmpty())
            return true;
    }
    return false;
}

QString joinedDetails(const QList<Detail>& details, std::optional<QString> Detail::*field)
{
    QStringList values;
    values.reserve(details.size());
    // An absent value keeps its place, so the nth entry of one joined field belongs to the same
    // detail as the nth of another: "A", absent, "B" gives "A, , B".
    for (const Detail& detail : details)
        values.append((detail.*field).value_or(QString()));
    return values.join(u", ");
}

QString joinedDetailAmounts(const QList<Detail>& details)
{
    QStringList values;
    values.reserve(details.size());
    for (const Detail& detail : details)
        values.append(detail.amount ? QString::number(*detail.amount) : QString());
    return values.join(u", ");
}

QString transactionAmount(const Payment& payment)
{
    return formatAmount(joinedDetailAmounts(payment.details), kesPrefix);
}

double totalCommission(const QList<std::shared_ptr<const SalesGroup>>& analysis)
{
    double total = 0;
    // The list must hold no null pointer, as each group is read directly.
    for (const std::shared_ptr<const SalesGroup>& group : analysis) {
        for (const sales_group::Summary& summary : group->summary)
            total += summary.commission;
    }
    return total;
}

QString phoneDigits(const QString& search)
{
    QString digits;
    for (const QChar c : search.trimmed()) {
        // isDigit also accepts the digits of other scripts; the 0x80 bound admits ASCII ones only.
        // Any character besides these, plus, space and hyphen makes the whole search no phone
        // number: "0712-34" gives "071234", "071a" gives nothing.
        if (c.isDigit() && c.unicode() < 0x80)
            digits += c;
        else if (c != u'+' && c != u' ' && c != u'-')
            return {};
    }
    return digits;
}

bool holdsSearch(const QStringList& texts, const QString& search)
{
    const QString wanted = search.trimmed();
    if (wanted.isEmpty())
        return true;
    const QString digits = phoneDigits(wanted);
    for (const QString& text : texts) {
        if (text.contains(wanted, Qt::CaseInsensitive))
            return true;
        // Every text contains the empty string, so without this test a search for a name would
        // match everything.
        if (!digits.isEmpty()) {
            QString own;
            for (const QChar c : text)
                if (c.isDigit())
                    own += c;
            // Both sides are bare digits here, so punctuation cannot hide a match: "+254 712"
            // becomes "254712" and is found in "(254) 712-000", read as "254712000".
            if (own.contains(digits))
                return true;
        }
    }
    return false;
}

QString salesFigure(const QString& figureText)
{
    const std::optional<double> value = decimalValue(figureText);
    return formatAmount(value ? decimalText(*value) : figureText, kshPrefix);
}

QString commissionText(double commission)
{
    return formatAmount(decimalText(commission), kshPrefix);
}

double netAmount(const CashSale& sale)
{
    double total = 0;
    for (const sales_overview::CartSummary& line : sale.cart_summary)
        total += static_cast<double>(line.price.value_or(0));
    return total;
}

QString netAmountText(const CashSale& sale)
{
    // The number goes to formatAmount directly, not through decimalText as in commissionText, so a
    // whole sum shows no ".0".
    return formatAmount(netAmount(sale), kshPrefix);
}

} // namespace report_format

namespace report_format {

QString paymentState(const Order& order)
{
    if (!order.payment)
        return QString();
    const QString& state = *order.payment;
    if (state == u"unpaid")
        return QStringLiteral("Unpaid");
    if (state == u"no_charge")
        return QStringLiteral("No charge");
    if (state == u"partly_paid")
        return QStringLiteral("Partly paid: %1 due").arg(formatAmount(order.due.value_or(QString()), kshPrefix));
    // A state not known here reads like an absent one: empty text.
    if (state != u"paid")
        return QString();
    const QString codes = order.codes.value_or(QString()).trimmed();
    // Absent or unreadable cash counts as zero. With codes "X" and cash "200" the text names both;
    // with blank codes and no cash it is plain "Paid".
    const bool cash = decimalValue(order.cash).value_or(0) > 0;
    if (!codes.isEmpty())
        return cash ? QStringLiteral("Paid M-Pesa %1 and cash").arg(codes)
                    : QStringLiteral("Paid M-Pesa %1").arg(codes);
    return cash ? QStringLiteral("Paid cash") : QStringLiteral("Paid");
}

bool takesPaymentFromRow(const Order& order)
{
    return order.mode == u"After" && (order.payment == u"unpaid" || order.payment == u"partly_paid") &&
           !order.ref.value_or(QString()).isEmpty();
}

} // namespace report_format
