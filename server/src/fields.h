#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// Readers for form values. Each yields nothing for a value that is missing or does not hold what
// the field must hold, so an endpoint answers its failure code before touching the database.
namespace fields {

// A record id: decimal digits only, positive.
std::optional<qint64> id(const std::optional<QString>& value);
// Trimmed text of 1 to maxLength characters without control characters.
std::optional<QString> text(const std::optional<QString>& value, int maxLength);
// Lower-cased e-mail address of a plausible form.
std::optional<QString> email(const std::optional<QString>& value);
// A phone number as the phone input reports it: an optional "+" and 7 to 15 digits; spaces and
// dashes are dropped.
std::optional<QString> phone(const std::optional<QString>& value);
// Decimal text of an amount of money ("1500", "1500.0", "99.95"), as whole cents.
std::optional<qint64> cents(const std::optional<QString>& value);
// A finite decimal number within [minimum, maximum].
std::optional<double> decimal(const std::optional<QString>& value, double minimum, double maximum);
// A whole number within [minimum, maximum].
std::optional<int> whole(const std::optional<QString>& value, int minimum, int maximum);
// "1" or "0".
std::optional<bool> flag(const std::optional<QString>& value);
// Twelve-hour time such as "09:05 AM".
std::optional<QTime> clockTime(const std::optional<QString>& value);
// A month as yyyy-MM, yielded as its first day.
std::optional<QDate> month(const std::optional<QString>& value);
// A reference made by the client: a UUID, with or without braces, in any case; yielded in lower
// case without braces.
std::optional<QString> reference(const std::optional<QString>& value);

} // namespace fields

// Cents as the shortest decimal text: 150000 -> "1500", 150050 -> "1500.5", 99 -> "0.99".
QString moneyText(qint64 cents);
// Cents rounded to whole shillings.
qint64 wholeShillings(qint64 cents);
// A decimal number in its shortest text: 10 -> "10", 12.5 -> "12.5".
QString numberText(double value);
QString twelveHourText(QTime time);
// Every time the server keeps or answers, as "yyyy-MM-dd HH:mm:ss" in East Africa Time, whatever
// the host's zone: one instant per text, since East Africa Time has no daylight saving.
QString timestampText(const QDateTime& time);
// A time written by timestampText read back; invalid for any other text.
QDateTime timestampTime(const QString& text);
QString dayText(QDate day);
