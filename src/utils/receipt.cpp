/*
 * Writes receipts from two sources: an order from the orders answer, or the cart the desk has just
 * sent. Both read the total first and return a reason when they cannot, then fill the heading, the
 * lines and the total, and finish with addPayment(). That call has to come last, because for a
 * redo it rewrites the lines and the total already in place. The results are finished texts, which
 * textLines() lists in reading order.
 */
#include "utils/receipt.h"

#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/optional_text.h"
#include "utils/cart_total.h"
#include "utils/report_format.h"

#include <cmath>

namespace {

// The empty prefix leaves the currency out: it is for the lines, while totals and payments carry
// it.
QString amountText(double value)
{
    return formatAmount(decimalText(value), u"");
}

QString quantityText(qint64 items, double unitPrice)
{
    return QStringLiteral("%1 \u00d7 %2").arg(items).arg(amountText(unitPrice));
}

// The order number wins over the reference, and with neither the heading starts at the date. The
// phone is masked here, so both kinds of receipt hide it.
Receipt heading(const ReceiptContext& context, const QString& store, const std::optional<QString>& orderNumber,
                const QString& ref, const QString& date, const QString& phone, const QString& agent)
{
    Receipt receipt;
    receipt.company = context.company;
    receipt.store = store;
    if (orderNumber && !orderNumber->isEmpty())
        receipt.heading.append({QStringLiteral("Order No."), *orderNumber});
    else if (!ref.isEmpty())
        receipt.heading.append({QStringLiteral("Reference"), ref});
    receipt.heading.append({QStringLiteral("Date"), date});
    receipt.heading.append({QStringLiteral("Client"), maskedPhone(phone)});
    receipt.heading.append({QStringLiteral("Agent"), agent});
    receipt.footer = context.footer;
    return receipt;
}

QString kes(qint64 cents)
{
    return formatAmount(decimalText(double(cents) / 100), kesPrefix);
}

// A redo repeats a service already paid for: each line and the total say so instead of a price
// above a total of nothing.
void markNoCharge(Receipt& receipt)
{
    for (Receipt::Line& line : receipt.lines) {
        // The first two words stay and the unit price goes: "2 × 750.0" becomes "2 ×", then "2 ×
        // redo".
        line.quantity = line.quantity.section(u' ', 0, 1) + QStringLiteral(" redo");
        line.total = QStringLiteral("no charge");
    }
    receipt.total = formatAmount(decimalText(0), kesPrefix);
    receipt.payment = {{QStringLiteral("Redo"), QStringLiteral("no charge")}};
}

// Amounts that are missing or zero get no line, so a payment wholly in cash shows nothing of
// M-Pesa unless codes came with it.
void addPaidBy(Receipt& receipt, const PaymentAnswer& paid)
{
    const qint64 mpesa = paid.mpesaCents.value_or(0);
    const qint64 cash = paid.cashCents.value_or(0);
    if (!paid.codes.isEmpty())
        receipt.payment.append({QStringLiteral("M-Pesa code"), paid.codes.join(QStringLiteral(", "))});
    if (mpesa > 0)
        receipt.payment.append({QStringLiteral("M-Pesa amount"), kes(mpesa)});
    if (cash > 0)
        receipt.payment.append({QStringLiteral("Cash received"), kes(cash)});
    // The test also proves that the value is present, which makes the dereference valid.
    if (paid.changeCents.value_or(0) > 0)
        receipt.payment.append({QStringLiteral("Change"), kes(*paid.changeCents)});
}

// Sources are tried from the strongest down: a redo, the server's answer, a verified M-Pesa code,
// then the bare pay mode. Each branch ends the choice, so the receipt never mixes two accounts of
// the payment.
void addPayment(Receipt& receipt, const QString& payMode, const ReceiptContext& context)
{
    // Either sign is enough: the pay mode alone makes it a redo even when there is no answer from
    // the server.
    if (payMode == u"Redo" || (context.payment && context.payment->state == u"no_charge")) {
        markNoCharge(receipt);
        return;
    }
    if (const std::optional<PaymentAnswer>& paid = context.payment) {
        const qint64 mpesa = paid->mpesaCents.value_or(0);
        const qint64 cash = paid->cashCents.value_or(0);
        if (paid->state == u"paid") {
            // Without an M-Pesa amount the order counts as paid in cash, also when neither amount
            // was given.
            const QString how = mpesa > 0 && cash > 0 ? QStringLiteral("M-Pesa and cash")
                                : mpesa > 0           ? QStringLiteral("M-Pesa")
                                                      : QStringLiteral("Cash");
            receipt.payment.append({QStringLiteral("Paid"), how});
            addPaidBy(receipt, *paid);
            return;
        }
        if (paid->state == u"partly_paid") {
            receipt.payment.append({QStringLiteral("Partly paid"), kes(paid->paidCents.value_or(0))});
            addPaidBy(receipt, *paid);
            receipt.payment.append({QStringLiteral("Still due"), kes(paid->dueCents.value_or(0))});
            return;
        }
        // Any state besides "no_charge", "paid" and "partly_paid" is printed as not paid.
        receipt.payment.append({QStringLiteral("Not paid"), kes(paid->dueCents.value_or(0)) + QStringLiteral(" due")});
        return;
    }
    // Reached only without the server's answer, so what is still due is not known and not
    // mentioned.
    if (context.mpesaCode) {
        receipt.payment.append({QStringLiteral("Payment"), QStringLiteral("M-Pesa")});
        receipt.payment.append({QStringLiteral("M-Pesa code"), *context.mpesaCode});
    } else {
        receipt.payment.append({QStringLiteral("Payment"), payMode});
    }
}

} // namespace

std::optional<ReceiptPaper> receiptPaperFromText(QStringView text)
{
    // Outer spaces and case are ignored, so " A4 " is read as the sheet.
    const QString lower = text.trimmed().toString().toLower();
    if (lower == u"80mm")
        return ReceiptPaper::Roll80mm;
    if (lower == u"58mm")
        return ReceiptPaper::Roll58mm;
    if (lower == u"a4")
        return ReceiptPaper::A4;
    return std::nullopt;
}

QString receiptPaperText(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::Roll80mm:
        return QStringLiteral("80mm");
    case ReceiptPaper::Roll58mm:
        return QStringLiteral("58mm");
    case ReceiptPaper::A4:
        return QStringLiteral("a4");
    }
    // Only a value outside the three enumerators gets here.
    return QString();
}

QStringList Receipt::textLines() const
{
    QStringList out;
    // Empty texts are dropped, so a report without a company or footer leaves no blank entry.
    const auto add = [&out](const QString& line) {
        if (!line.isEmpty())
            out.append(line);
    };
    // A field without a value gives its label alone, with no trailing space.
    const auto field = [](const Field& f) { return f.value.isEmpty() ? f.label : f.label + u' ' + f.value; };
    add(company);
    add(store);
    for (const Field& f : heading)
        add(field(f));
    for (const Line& line : lines) {
        add(line.name);
        add(line.quantity + u' ' + line.total);
    }
    add(totalLabel + u' ' + total);
    for (const Field& f : payment)
        add(field(f));
    for (const Section& section : sections) {
        add(section.title);
        for (const Field& f : section.fields)
            add(field(f));
    }
    add(footer);
    return out;
}

QString maskedPhone(QStringView phone)
{
    // Outer spaces are removed first, as they would otherwise count as digits and shift what is
    // hidden.
    const QString number = phone.trimmed().toString();
    const qsizetype n = number.size();
    if (n == 0)
        return QString();
    // Short numbers keep only their last two digits.
    const qsizetype keepEnd = n >= 7 ? 3 : qMin<qsizetype>(2, n - 1);
    // From seven characters on, the four before the last three are hidden: "7123456" gives
    // "****456" with no start left to show. Below seven the start is never shown: "12345" gives
    // "***45", and a single digit is hidden whole because n - 1 is 0.
    const qsizetype keepStart = n >= 7 ? n - 7 : 0;
    QString masked = number.left(keepStart);
    masked += QString(n - keepStart - keepEnd, u'*');
    masked += number.right(keepEnd);
    return masked;
}

ReceiptResult orderReceipt(const Order& order, const ReceiptContext& context)
{
    // The printed total is the order's own amount, not a sum of its lines, so an unreadable one
    // cannot be made up from them.
    const std::optional<double> total = report_format::decimalValue(order.amount);
    if (!total)
        return {std::nullopt,
                QStringLiteral("The order's total (%1) is not a number, so no receipt can be made")
                    .arg(order.amount ? QStringLiteral("\"%1\"").arg(*order.amount) : QStringLiteral("missing"))};
    // No reference is passed, so an order without a number has neither line in its heading.
    Receipt receipt = heading(context, textOrEmpty(order.store), order.order, QString(), textOrEmpty(order.date),
                              textOrEmpty(order.phone), textOrEmpty(order.agent));
    for (const order_record::Job& job : order.jobs) {
        // A count that is missing, zero or negative is taken as 1, which also keeps the division
        // below from dividing by zero.
        const qint64 items = job.items && *job.items > 0 ? *job.items : 1;
        const double linePrice = double(job.price.value_or(0));
        // The price covers the whole line, so the unit price is worked back: 1500 for 2 items
        // prints "2 × 750.0" and "1,500.0".
        receipt.lines.append({report_format::serviceName(job.name), quantityText(items, linePrice / double(items)),
                              amountText(linePrice)});
    }
    receipt.total = formatAmount(decimalText(*total), kesPrefix);
    addPayment(receipt, report_format::orderType(order), context);
    return {std::move(receipt), QString()};
}

ReceiptResult deskReceipt(const DeskOrder& order, const ReceiptContext& context)
{
    // Comes before the grouping, which reads line prices without testing them.
    const std::optional<double> total = cartTotal(order.cart);
    if (!total)
        return {std::nullopt, QStringLiteral("A service in the order has no valid price, so no receipt can be made")};
    Receipt receipt = heading(context, order.store, order.orderNumber, order.ref,
                              east_africa::at(order.recordedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                              order.phone, order.agent);
    // Borrows the service by plain pointer; the order's cart owns it and outlives this list.
    struct Grouped
    {
        const Service* service;
        double price;
        qint64 items;
    };
    QList<Grouped> grouped;
    for (const std::shared_ptr<const Service>& line : order.cart) {
        // Dereferenced untested, so this relies on cartTotal() giving no total when a line has no
        // amount.
        const double price = *lineAmount(*line);
        // The price is part of the match: the same service at two prices stays two lines. Lines
        // keep the order in which their service first appears in the cart.
        auto same = std::find_if(grouped.begin(), grouped.end(), [&](const Grouped& g) {
            return g.service->id == line->id && g.service->name == line->name && g.price == price;
        });
        if (same != grouped.end())
            ++same->items;
        else
            grouped.append({line.get(), price, 1});
    }
    // Here the price is per item and is multiplied up, the reverse of orderReceipt(): two at 750
    // print "2 × 750.0" and "1,500.0".
    for (const Grouped& g : grouped)
        receipt.lines.append(
            {textOrEmpty(g.service->name), quantityText(g.items, g.price), amountText(g.price * double(g.items))});
    receipt.total = formatAmount(decimalText(*total), kesPrefix);
    addPayment(receipt, order.payMode, context);
    return {std::move(receipt), QString()};
}
