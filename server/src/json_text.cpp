#include "json_text.h"

#include <QLocale>
#include <cmath>

namespace json_text {

namespace {

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

} // namespace

void appendString(QByteArray& out, QStringView text)
{
    // Written in place: room for the worst case (every unit six bytes), cut to size after.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6 + 2);
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            *cursor++ = char(unit);
            continue;
        }
        const auto escape = [&cursor](char16_t value) {
            *cursor++ = '\\';
            *cursor++ = 'u';
            *cursor++ = hexDigit((value >> 12) & 0xf);
            *cursor++ = hexDigit((value >> 8) & 0xf);
            *cursor++ = hexDigit((value >> 4) & 0xf);
            *cursor++ = hexDigit(value & 0xf);
        };
        const auto pair = [&cursor](char letter) {
            *cursor++ = '\\';
            *cursor++ = letter;
        };
        switch (unit) {
        case u'"':
            pair('"');
            continue;
        case u'\\':
            pair('\\');
            continue;
        case u'\b':
            pair('b');
            continue;
        case u'\f':
            pair('f');
            continue;
        case u'\n':
            pair('n');
            continue;
        case u'\r':
            pair('r');
            continue;
        case u'\t':
            pair('t');
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            escape(unit);
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t point = QChar::surrogateToUcs4(unit, text[++i].unicode());
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else {
            // A lone half of a pair has no UTF-8 form.
            escape(unit);
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
}

void appendNumber(QByteArray& out, qint64 value)
{
    out += QByteArray::number(value);
}

void appendNumber(QByteArray& out, double value)
{
    if (std::isfinite(value))
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

} // namespace json_text
