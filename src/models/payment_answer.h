#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The answer of a payment request that asked for its amounts (endpoints::Amounts::Asked): the answer
// code and, in cents, what this payment brought and, where an order is concerned, its total, what
// it has kept, what is still due and the change given for this payment.
struct PaymentAnswer
{
    int code = 0;
    std::optional<qint64> amountCents;
    std::optional<qint64> totalCents;
    std::optional<qint64> paidCents;
    std::optional<qint64> dueCents;
    std::optional<qint64> changeCents;
    // "paid", "partly_paid", "unpaid" or "no_charge".
    std::optional<QString> state;
    std::optional<QString> ref;
    // Only in the order's own figures (pellarund/order_payment.php): received by kind, and the codes.
    std::optional<qint64> mpesaCents;
    std::optional<qint64> cashCents;
    QStringList codes;

    // Nothing when the text is not a JSON object with a whole "code"; an amount that is not decimal
    // text makes the whole answer unreadable.
    static std::optional<PaymentAnswer> fromJson(const QByteArray& utf8);

    bool coversOrder() const { return dueCents && *dueCents == 0 && totalCents; }
};

// Decimal text of shillings as the server writes money ("1500", "1500.5", "-20") in cents; nothing for
// any other text.
std::optional<qint64> centsOfMoneyText(const QString& text);

// What a payment did to its order, in words: "KES 1,500.0 paid of KES 2,800.0: KES 1,300.0 still
// due", "KES 3,500.0 paid for KES 2,800.0: give KES 700.0 change", or "KES 2,800.0 paid"; empty when
// the answer carries no order figures.
QString paymentFiguresText(const PaymentAnswer& answer);
