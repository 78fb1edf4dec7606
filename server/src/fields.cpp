/*
 * Converts between the text of requests and replies and the values the server works with. The
 * parsers in the fields namespace give nullopt for an absent field and for a malformed one alike,
 * so a handler can parse everything and test once. The functions after the namespace mostly go the
 * other way, formatting money, numbers and times. Money is held as whole cents in a qint64, which
 * keeps floating point out of it.
 */
#include "fields.h"

#include "api/field_rules.h"
#include "models/east_africa_time.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>

namespace fields {

// Eighteen digits at most stay below the qint64 limit, so the conversion cannot overflow. Signs
// and spaces are refused, "007" gives 7 and "0" gives nullopt.
std::optional<qint64> id(const std::optional<QString>& value)
{
    if (!value || value->isEmpty() || value->size() > 18)
        return std::nullopt;
    for (const QChar c : *value)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 result = value->toLongLong();
    return result > 0 ? std::optional<qint64>(result) : std::nullopt;
}

// The length is measured after trimming. A line break or tab at either end is trimmed away, but
// one inside the text refuses the whole value.
std::optional<QString> text(const std::optional<QString>& value, int maxLength)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxLength)
        return std::nullopt;
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    return trimmed;
}

std::optional<QString> email(const std::optional<QString>& value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    const auto trimmed = text(value, field_rules::emailLength);
    if (!trimmed || !pattern.match(*trimmed).hasMatch())
        return std::nullopt;
    return trimmed->toLower();
}

std::optional<QString> phone(const std::optional<QString>& value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\+?[0-9]{7,15}$)"));
    if (!value)
        return std::nullopt;
    // Separators go before the digits are counted: "12 34-567" becomes "1234567", just long
    // enough. A leading plus is kept.
    QString compact = *value;
    compact.remove(u' ').remove(u'-');
    if (!pattern.match(compact).hasMatch())
        return std::nullopt;
    return compact;
}

std::optional<qint64> cents(const std::optional<QString>& value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([0-9]{1,10})(?:\.([0-9]{1,9}))?$)"));
    if (!value)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(value->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 whole = match.captured(1).toLongLong();
    QString fraction = match.captured(2);
    // Padding and cutting to three digits gives thousandths: "5" becomes 500 and "3456" becomes
    // 345. Later digits cannot change the rounding, which the third one decides.
    fraction = (fraction + QStringLiteral("000")).left(3);
    // Half a cent and more rounds up.
    const qint64 thousandths = fraction.toLongLong();
    // "12.345" gives 1200 + 350 / 10 = 1235. A fraction may carry into the next unit: "0.999"
    // gives 1004 / 10 = 100 cents.
    return whole * 100 + (thousandths + 5) / 10;
}

std::optional<double> decimal(const std::optional<QString>& value, double minimum, double maximum)
{
    if (!value || value->size() > 32)
        return std::nullopt;
    bool ok = false;
    const double result = QLocale::c().toDouble(value->trimmed(), &ok);
    // The finiteness test is needed besides the range: NaN compares false with both bounds and
    // would otherwise pass.
    if (!ok || !std::isfinite(result) || result < minimum || result > maximum)
        return std::nullopt;
    return result;
}

std::optional<int> whole(const std::optional<QString>& value, int minimum, int maximum)
{
    // Nine characters always fit an int. Both bounds are inclusive.
    if (!value || value->isEmpty() || value->size() > 9)
        return std::nullopt;
    bool ok = false;
    const int result = value->toInt(&ok);
    if (!ok || result < minimum || result > maximum)
        return std::nullopt;
    return result;
}

// An absent value equals neither text, so it falls through to nullopt, as does "true".
std::optional<bool> flag(const std::optional<QString>& value)
{
    if (value == u"1")
        return true;
    if (value == u"0")
        return false;
    return std::nullopt;
}

std::optional<QDate> month(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    // Adding a day lets the date parser check the month: "2024-02" gives 1 February 2024, and
    // "2024-13" is refused.
    const QDate first = QDate::fromString(*value + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return std::nullopt;
    return first;
}

std::optional<QTime> clockTime(const std::optional<QString>& value)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2}):(\d{2})\s*([AaPp])[Mm]$)"));
    if (!value)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(value->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    const bool afternoon = match.captured(3).compare(u"p", Qt::CaseInsensitive) == 0;
    // hour % 12 turns 12 into 0 before the afternoon offset, so 12 AM is hour 0, 12 PM is 12 and 1
    // PM is 13.
    return QTime(hour % 12 + (afternoon ? 12 : 0), minute);
}

std::optional<QString> reference(const std::optional<QString>& value)
{
    // 36 characters is a UUID with hyphens, 38 the same in braces. Both come out without braces
    // and in lower case, so one id has one spelling.
    if (!value || (value->size() != 36 && value->size() != 38))
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(*value);
    if (uuid.isNull())
        return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces);
}

} // namespace fields

// Drops needless zeros: 1200 gives "12", 1250 gives "12.5", 1205 gives "12.05". The sign is put
// back last, so -5 gives "-0.05".
QString moneyText(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    QString result = QString::number(magnitude / 100);
    const qint64 rest = magnitude % 100;
    if (rest != 0) {
        QString fraction = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (fraction.endsWith(u'0'))
            fraction.chop(1);
        result += u'.' + fraction;
    }
    return negative ? u'-' + result : result;
}

// Halves round away from zero: 150 gives 2 and -150 gives -2. Negatives are rounded by magnitude
// because integer division truncates towards zero.
qint64 wholeShillings(qint64 cents)
{
    return cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100);
}

// Writes the fewest digits that read back as the same double, without an exponent: 5.0 gives "5".
QString numberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString twelveHourText(QTime time)
{
    // Hours 0 and 12 both show as 12: 00:05 is "12:05 AM" and 13:30 is "01:30 PM", a form
    // fields::clockTime reads back.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString timestampText(const QDateTime& time)
{
    // The text carries no offset, so the time is moved to the East Africa zone before it is
    // formatted.
    return east_africa::at(time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime timestampTime(const QString& text)
{
    return east_africa::readTime(text);
}

// Year first with padded parts, so these texts sort in date order; an invalid date gives an empty
// string.
QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
