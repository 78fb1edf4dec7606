#pragma once

// East Africa Time, the time of the companies that use Tallowick: UTC+3 all year, without daylight
// saving. Every time and every day the desk shows or works out, and every time the server writes
// or every day it counts, is in it, whatever the zone of the machine it runs on. A fixed offset
// needs no time-zone database. Header only: the bundled server reads the same clock.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QTimeZone>

namespace east_africa {

inline constexpr int offsetSeconds = 3 * 3600;

inline const QTimeZone& zone()
{
    static const QTimeZone eastAfrica(offsetSeconds);
    return eastAfrica;
}

// The same instant in East Africa Time; an invalid time stays invalid.
inline QDateTime at(const QDateTime& moment)
{
    return moment.isValid() ? moment.toTimeZone(zone()) : moment;
}

inline QDateTime now()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(zone());
}

inline QDate today()
{
    return now().date();
}

// A day and a time of day on an East African clock.
inline QDateTime wallClock(QDate day, QTime time)
{
    return QDateTime(day, time, zone());
}

// A time as the server writes it, "2024-06-11 10:30:00" (or ISO 8601 with a "T"; seconds and
// milliseconds optional), read as East Africa Time; one written with its offset ("Z", "+01:00")
// keeps its instant and is shown in East Africa Time. Invalid for any other text.
inline QDateTime readTime(QStringView text)
{
    QString iso = text.trimmed().toString();
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    const QDateTime read = QDateTime::fromString(iso, Qt::ISODate);
    if (read.isValid() && read.timeSpec() != Qt::LocalTime)
        return at(read);
    // Without a zone: read on the UTC clock, which skips no hour, then put on the East African one.
    const QDateTime onUtcClock = QDateTime::fromString(iso + u'Z', Qt::ISODate);
    return onUtcClock.isValid() ? wallClock(onUtcClock.date(), onUtcClock.time()) : QDateTime();
}

} // namespace east_africa
