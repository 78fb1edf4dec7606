#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

// How numbers, amounts and dates are written on screen: one function for each, so that every
// screen writes them alike. The wire keeps its own forms.

// A number's shortest decimal text that always keeps a fractional part: 1500 -> "1500.0",
// 12.5 -> "12.5", -1.286389 -> "-1.286389". Amounts are shown and sent in this form.
QString decimalText(double value);

// Money as every screen writes it: the currency prefix, the shillings grouped in threes, and the
// cents only when there are some: "1500.0" -> "Ksh. 1,500", "1234.5" -> "Ksh. 1,234.50",
// "0.255" -> "Ksh. 0.26". A text that is not one number ("1500, 200", the joined amounts of a
// payment) has each of its numbers written so. The wire keeps decimalText.
QString formatAmount(QStringView numberText, QStringView prefix);
QString formatAmount(double amount, QStringView prefix);

inline constexpr QStringView kshPrefix = u"Ksh. ";
inline constexpr QStringView kesPrefix = u"KES ";

// A duration: "45 min", "1 h", "1 h 30 min"; "0 min" for none.
QString durationText(qint64 minutes);

// A day as Kenyan shops read it, whatever the system's language: "31 Dec 2026".
QString dateText(QDate date);
// "31 Dec 2026 14:05", in East Africa Time whatever the zone the moment was taken in.
QString dateTimeText(const QDateTime& moment);
// A date or moment as the server writes it ("2026-12-31", "2026-12-31 14:05:09" in East Africa
// Time, ISO with a "T" or an offset) written as dateText or dateTimeText; a text that does not read
// as one is shown as it is.
QString serverDateText(QStringView text);
