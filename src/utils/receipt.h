#pragma once

#include "models/order.h"
#include "models/payment_answer.h"
#include "models/service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

// The paper a receipt is laid out for: a thermal roll or a sheet.
enum class ReceiptPaper
{
    Roll80mm,
    Roll58mm,
    A4
};

// "80mm", "58mm", "a4" (any case); nothing for another text.
std::optional<ReceiptPaper> receiptPaperFromText(QStringView text);
QString receiptPaperText(ReceiptPaper paper);

inline constexpr QStringView defaultReceiptFooter = u"Thank you";

// A receipt as printed: every text already written, so that the drawing only places them.
struct Receipt
{
    struct Line
    {
        QString name;
        // "2 × 750.0"
        QString quantity;
        // "1,500.0"
        QString total;
    };
    // A label on the left, its value on the right.
    struct Field
    {
        QString label;
        QString value;
    };

    QString company;
    QString store;
    // Order number (or the desk's reference), date, client and agent.
    QList<Field> heading;
    QList<Line> lines;
    // "KES 1,750.0"
    QString total;
    // How the order was paid: by M-Pesa (codes, amount), in cash (received, change), partly (paid,
    // still due), not paid, or a redo at no charge.
    QList<Field> payment;
    // Groups of fields after the payment, each under its title: the sections of a report.
    struct Section
    {
        QString title;
        QList<Field> fields;
    };
    QList<Section> sections = {};
    QString footer;
    // The label of the total's line.
    QString totalLabel = QStringLiteral("Total");
    // The name a saved copy is offered under, without ".pdf"; empty for one made of the order number.
    QString fileName = {};

    // Every text in reading order, one printed line each: what a reader of the printout sees.
    QStringList textLines() const;
};

// What the receipt of an order needs besides the order itself.
struct ReceiptContext
{
    // The signed-in user's company.
    QString company;
    // An M-Pesa code verified for the order.
    std::optional<QString> mpesaCode;
    // What paid the order, as the server holds it (pellarund/order_payment.php): the receipt then
    // says whether it was paid, how, and what is still due. Without it (a server that predates
    // it, or did not answer), the pay mode and the verified code.
    std::optional<PaymentAnswer> payment;
    QString footer = defaultReceiptFooter.toString();
};

// A receipt, or why there is none.
struct ReceiptResult
{
    std::optional<Receipt> receipt;
    QString reason;
};

// The middle digits hidden: "+254712345678" -> "+25471****678", "0712345678" -> "071****678".
QString maskedPhone(QStringView phone);

// The receipt of an order as the orders answer describes it; a line's "price" is the line's whole
// price (unit price times items). No receipt when the order's total cannot be read.
ReceiptResult orderReceipt(const Order& order, const ReceiptContext& context);

// The order the desk has just recorded, written from what it sent: the cart (the same service
// twice is one line of two items), the client's phone, the agent, the store and the pay mode
// ("After", "Before", "Redo"), recorded at the given time.
struct DeskOrder
{
    QList<std::shared_ptr<const Service>> cart;
    QString phone;
    QString agent;
    QString store;
    QString payMode;
    QDateTime recordedAt;
    // The reference the order was recorded with; printed when the order number is not known.
    QString ref;
    // From the server, when it could tell.
    std::optional<QString> orderNumber;
};
// No receipt when a line's price or the total cannot be read.
ReceiptResult deskReceipt(const DeskOrder& order, const ReceiptContext& context);
