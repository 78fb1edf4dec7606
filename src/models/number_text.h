#pragma once

#include <QString>
#include <QStringView>

// A number's shortest decimal text that always keeps a fractional part: 1500 -> "1500.0",
// 12.5 -> "12.5", -1.286389 -> "-1.286389". Amounts are shown and sent in this form.
QString decimalText(double value);

// Groups the integer digits of a number's text in threes ("1234567.0" -> "1,234,567.0") and puts
// the currency prefix in front. Digits after a decimal point are never grouped.
QString formatAmount(QStringView numberText, QStringView prefix);

inline constexpr QStringView kshPrefix = u"Ksh. ";
inline constexpr QStringView kesPrefix = u"KES ";
