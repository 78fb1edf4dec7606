/*
 * Finds the day at a fixed offset from UTC, and a month's first and last day.
 */
#include "utils/kenya_days.h"

#include <QTimeZone>

namespace kenya_days {

QDate today(const QDateTime& now)
{
    return now.toTimeZone(QTimeZone(offsetSeconds)).date();
}

QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate lastOfMonth(QDate day)
{
    // For 2024-02-10 this goes to 2024-03-01 and back to 2024-02-29.
    return firstOfMonth(day).addMonths(1).addDays(-1);
}

} // namespace kenya_days
