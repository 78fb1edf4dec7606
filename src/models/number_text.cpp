/*
 * Turns numbers into display text: decimalText produces the digits, and formatAmount groups the
 * digits of a text it is given without parsing its value.
 */
#include "models/number_text.h"

#include <QLocale>
#include <cmath>

QString decimalText(double value)
{
    // Fixed notation over the range written by hand; exponent form only for extremes.
    const double magnitude = std::abs(value);
    // Zero is tested apart because it lies below 1e-6 and would otherwise take the exponent form.
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    QString text = QString::number(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

QString formatAmount(QStringView numberText, QStringView prefix)
{
    QString out;
    out.reserve(prefix.size() + numberText.size() + numberText.size() / 3);
    out += prefix;
    qsizetype i = 0;
    while (i < numberText.size()) {
        // isDigit also accepts digits of other scripts; those are copied ungrouped.
        if (!numberText[i].isDigit() || numberText[i].unicode() > 127) {
            out += numberText[i++];
            continue;
        }
        qsizetype end = i;
        while (end < numberText.size() && numberText[end].unicode() >= '0' && numberText[end].unicode() <= '9')
            ++end;
        const bool fractional = i > 0 && numberText[i - 1] == u'.';
        const qsizetype length = end - i;
        for (qsizetype k = 0; k < length; ++k) {
            out += numberText[i + k];
            // Commas go where a multiple of three digits remains: 1234567 gets them with 6 and 3
            // left.
            const qsizetype remaining = length - k - 1;
            if (!fractional && remaining > 0 && remaining % 3 == 0)
                out += u',';
        }
        i = end;
    }
    return out;
}
