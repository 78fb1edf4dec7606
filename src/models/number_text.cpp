/*
 * Turns numbers, amounts, durations and dates into the text shown on screen. An amount given as a
 * double first becomes decimal text, then takes the same path as an amount that arrives as text: a
 * scan copies what is not a digit and rewrites each run of digits, rounded to cents and grouped.
 * Rounding works on the digits themselves, so a long amount given as text loses nothing to
 * floating point. Dates are written through the C locale, so the system's language does not change
 * them.
 */
#include "models/number_text.h"

#include "models/east_africa_time.h"

#include <QLocale>
#include <cmath>

QString decimalText(double value)
{
    // Fixed notation over the range written by hand; exponent form only for extremes.
    const double magnitude = std::abs(value);
    // Zero is tested apart because it lies below the lower bound. NaN fails the comparisons and
    // infinity the upper bound, so both go to 'g'.
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    QString text = QString::number(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
    // A whole value comes out bare, as "1500", and gets its ".0" here; "1e+21", "inf" and "nan"
    // stay as they are.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

namespace {

// Digits in threes: "1234567" -> "1,234,567".
QString grouped(QStringView digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype k = 0; k < digits.size(); ++k) {
        out += digits[k];
        // In "1234567" six digits remain after the 1 and three after the 4, so a comma follows
        // each; the test for more than zero prevents one at the end.
        const qsizetype remaining = digits.size() - k - 1;
        if (remaining > 0 && remaining % 3 == 0)
            out += u',';
    }
    return out;
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which the carry in writtenNumber
    // cannot count up.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// One number's digits, as found at text[i]: whole digits, then a fraction after a point.
QString writtenNumber(QStringView whole, QStringView fraction)
{
    // Shillings and cents, rounded half up at the third fractional digit.
    QString wholeDigits = whole.toString();
    QString cents = fraction.left(2).toString();
    while (cents.size() < 2)
        cents += u'0';
    // Only the third digit decides: "0.255" joins to "025", becomes "026" and splits into "0" and
    // "26".
    if (fraction.size() > 2 && fraction[2].unicode() >= '5') {
        // Carry through the cents and on into the shillings.
        QString all = wholeDigits + cents;
        qsizetype k = all.size() - 1;
        while (k >= 0) {
            if (all[k] == u'9') {
                all[k] = u'0';
                --k;
                continue;
            }
            all[k] = QChar(all[k].unicode() + 1);
            break;
        }
        // Every digit was a nine: "9.996" joins to "999", turns into "000" and needs the new
        // leading 1 to give "10" and "00".
        if (k < 0)
            all.prepend(u'1');
        wholeDigits = all.left(all.size() - 2);
        cents = all.right(2);
    }
    // No leading zeros beyond one.
    qsizetype lead = 0;
    while (lead + 1 < wholeDigits.size() && wholeDigits[lead] == u'0')
        ++lead;
    wholeDigits = wholeDigits.mid(lead);
    if (wholeDigits.isEmpty())
        wholeDigits = QStringLiteral("0");
    QString out = grouped(wholeDigits);
    if (cents != u"00")
        out += u'.' + cents;
    return out;
}

} // namespace

QString formatAmount(QStringView numberText, QStringView prefix)
{
    QString out;
    out.reserve(prefix.size() + numberText.size() + numberText.size() / 3 + 3);
    out += prefix;
    qsizetype i = 0;
    while (i < numberText.size()) {
        if (!isAsciiDigit(numberText[i])) {
            out += numberText[i++];
            continue;
        }
        qsizetype end = i;
        while (end < numberText.size() && isAsciiDigit(numberText[end]))
            ++end;
        const QStringView whole = numberText.mid(i, end - i);
        QStringView fraction;
        // A point belongs to the number only when a digit follows it; otherwise, as in "1500.", it
        // is copied as ordinary text.
        if (end + 1 < numberText.size() && numberText[end] == u'.' && isAsciiDigit(numberText[end + 1])) {
            qsizetype fractionEnd = end + 1;
            while (fractionEnd < numberText.size() && isAsciiDigit(numberText[fractionEnd]))
                ++fractionEnd;
            fraction = numberText.mid(end + 1, fractionEnd - end - 1);
            end = fractionEnd;
        }
        // "-0.001" is no money owed: the sign goes with the cents.
        QString written = writtenNumber(whole, fraction);
        // The minus was copied to out before its number was read, so it has to be taken back here.
        if (written == u"0" && out.endsWith(u'-'))
            out.chop(1);
        out += written;
        i = end;
    }
    return out;
}

QString formatAmount(double amount, QStringView prefix)
{
    return formatAmount(decimalText(amount), prefix);
}

QString durationText(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(rest);
}

QString dateText(QDate date)
{
    return QLocale::c().toString(date, QStringLiteral("d MMM yyyy"));
}

QString dateTimeText(const QDateTime& moment)
{
    return QLocale::c().toString(east_africa::at(moment), QStringLiteral("d MMM yyyy HH:mm"));
}

QString serverDateText(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    // Ten characters is the length of "2026-12-31". A text of that length that is no date is
    // returned at once, untrimmed, without being tried as a moment.
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        return day.isValid() ? dateText(day) : text.toString();
    }
    const QDateTime moment = east_africa::readTime(trimmed);
    return moment.isValid() ? dateTimeText(moment) : text.toString();
}
