/*
 * Reads the answer to a payment request and puts its figures into words. Amounts arrive as decimal
 * text and are held as whole cents, so that sums and comparisons are exact; they become text again
 * only for display. Reading is strict about amounts: one that is present but unreadable discards
 * the whole answer, while an absent one just stays empty.
 */
#include "models/payment_answer.h"

#include "models/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// Decimal text of shillings ("1500", "1500.5", "-20") as cents; an absent key stays absent.
bool readCents(const QJsonObject& object, const char* key, std::optional<qint64>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Absent and null both count as success and leave out untouched; false means a value that is
    // there but cannot be read, a JSON number included.
    if (value.isUndefined() || value.isNull())
        return true;
    const std::optional<qint64> cents = value.isString() ? centsOfMoneyText(value.toString()) : std::nullopt;
    if (!cents)
        return false;
    out = cents;
    return true;
}

// Cents in the amount format after "KES ": 150000 -> "KES 1,500.0".
QString kesText(qint64 cents)
{
    return formatAmount(decimalText(double(cents) / 100), kesPrefix);
}

} // namespace

std::optional<qint64> centsOfMoneyText(const QString& text)
{
    // Twelve whole digits and two decimals keep the cents below 10^14, well inside what a double
    // holds exactly.
    static const QRegularExpression pattern(QStringLiteral(R"(^-?[0-9]{1,12}(\.[0-9]{1,2})?$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // Rounding is needed because the product can fall just short: 0.29 * 100 is slightly under 29
    // and would be cut to 28.
    return qint64(std::llround(QLocale::c().toDouble(text) * 100));
}

std::optional<PaymentAnswer> PaymentAnswer::fromJson(const QByteArray& utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue code = object.value(QStringLiteral("code"));
    // JSON numbers are doubles, so a code such as 1.5 is turned away by comparing it with its
    // floor.
    if (!code.isDouble() || code.toDouble() != std::floor(code.toDouble()))
        return std::nullopt;
    PaymentAnswer answer;
    answer.code = code.toInt();
    if (!readCents(object, "amount", answer.amountCents) || !readCents(object, "total", answer.totalCents) ||
        !readCents(object, "paid", answer.paidCents) || !readCents(object, "due", answer.dueCents) ||
        !readCents(object, "change", answer.changeCents) || !readCents(object, "mpesa", answer.mpesaCents) ||
        !readCents(object, "cash", answer.cashCents))
        return std::nullopt;
    for (const char* key : {"state", "ref"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        // The key's first letter picks the field, 's' for state and anything else for ref; a third
        // key would need this choice extended.
        if (value.isString())
            (key[0] == 's' ? answer.state : answer.ref) = value.toString();
        else if (!value.isUndefined() && !value.isNull())
            return std::nullopt;
    }
    for (const QJsonValue& value : object.value(QStringLiteral("codes")).toArray())
        answer.codes << value.toString();
    return answer;
}

QString paymentFiguresText(const PaymentAnswer& answer)
{
    if (!answer.totalCents || !answer.paidCents || !answer.dueCents)
        return QString();
    const qint64 change = answer.changeCents.value_or(0);
    // An amount still due is reported first, so change is mentioned only once the order is
    // covered.
    if (*answer.dueCents > 0)
        return QStringLiteral("%1 paid of %2: %3 still due")
            .arg(kesText(*answer.paidCents), kesText(*answer.totalCents), kesText(*answer.dueCents));
    // paidCents is what the order kept, so adding the change gives what was handed over: 280000 +
    // 70000 cents reads as 3,500 paid for 2,800.
    if (change > 0)
        return QStringLiteral("%1 paid for %2: give %3 change")
            .arg(kesText(*answer.paidCents + change), kesText(*answer.totalCents), kesText(change));
    return QStringLiteral("%1 paid").arg(kesText(*answer.paidCents));
}
