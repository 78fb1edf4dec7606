#pragma once

#include <QDate>
#include <QDateTime>

// Days as the shops count them: in East Africa Time (UTC+3 all year, no summer time), whatever
// zone the desk's own clock is set to.
namespace kenya_days {

inline constexpr int offsetSeconds = 3 * 3600;

// The day it is in Kenya at this moment.
QDate today(const QDateTime& now = QDateTime::currentDateTimeUtc());
// The first and the last day of the month that holds day.
QDate firstOfMonth(QDate day);
QDate lastOfMonth(QDate day);

} // namespace kenya_days
