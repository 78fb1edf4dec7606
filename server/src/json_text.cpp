/*
 * Writes JSON strings and numbers as bytes, without building a document. appendString encodes
 * UTF-16 itself, while writeUtf8String copies UTF-8 through; both leave the escapes to
 * writeAsciiEscape. The string appenders grow the buffer to the worst case, write through a raw
 * pointer and cut the rest off. The write functions do not check for room, so their caller must
 * provide it.
 */
#include "json_text.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace json_text {

namespace {

// Expects a value below 16: 11 gives 'b'.
char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// "\u" and four hex digits.
char* writeUnicodeEscape(char* cursor, char16_t value)
{
    *cursor++ = '\\';
    *cursor++ = 'u';
    *cursor++ = hexDigit((value >> 12) & 0xf);
    *cursor++ = hexDigit((value >> 8) & 0xf);
    *cursor++ = hexDigit((value >> 4) & 0xf);
    *cursor++ = hexDigit(value & 0xf);
    return cursor;
}

// '"', '\\' or a control character, escaped: at most six bytes.
char* writeAsciiEscape(char* cursor, char16_t unit)
{
    // Captures cursor by reference, so the two writes move the enclosing function's own pointer.
    const auto pair = [&cursor](char letter) {
        *cursor++ = '\\';
        *cursor++ = letter;
        return cursor;
    };
    switch (unit) {
    case u'"':
        return pair('"');
    case u'\\':
        return pair('\\');
    case u'\b':
        return pair('b');
    case u'\f':
        return pair('f');
    case u'\n':
        return pair('n');
    case u'\r':
        return pair('r');
    case u'\t':
        return pair('t');
    default:
        return writeUnicodeEscape(cursor, unit);
    }
}

} // namespace

void appendString(QByteArray& out, QStringView text)
{
    // Written in place: room for the worst case (every unit six bytes), cut to size after.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6 + 2);
    // Taken after the resize, which may move the storage; out must not grow again while cursor is
    // in use.
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            *cursor++ = char(unit);
            continue;
        }
        if (unit < 0x80) {
            cursor = writeAsciiEscape(cursor, unit);
            continue;
        }
        // Two bytes up to 0x7ff, three for the rest of the basic plane: 0xe9 becomes c3 a9.
        if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The ++i consumes the low half, so the loop does not meet it again. The pair d83d
            // de00 is point 0x1f600 and becomes f0 9f 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, text[++i].unicode());
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else {
            // A lone half of a pair has no UTF-8 form.
            cursor = writeUnicodeEscape(cursor, unit);
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
}

void appendUtf8String(QByteArray& out, const char* text, qsizetype size)
{
    const qsizetype start = out.size();
    // May move the storage of out, so text must not point into it.
    out.resize(start + maxUtf8StringSize(size));
    out.resize(writeUtf8String(out.data() + start, text, size) - out.constData());
}

char* writeUtf8String(char* cursor, const char* text, qsizetype size)
{
    *cursor++ = '"';
    for (qsizetype i = 0; i < size; ++i) {
        // Unsigned, because bytes from 0x80 up could be negative as char and would then fail the
        // test against 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            *cursor++ = char(byte);
        else
            cursor = writeAsciiEscape(cursor, byte);
    }
    *cursor++ = '"';
    return cursor;
}

void appendNumber(QByteArray& out, qint64 value)
{
    // Twenty characters hold the longest value, "-9223372036854775808". There is no terminating
    // null, so the length is passed on explicitly.
    char digits[maxNumberSize];
    out.append(digits, writeNumber(digits, value) - digits);
}

char* writeNumber(char* cursor, qint64 value)
{
    return std::to_chars(cursor, cursor + maxNumberSize, value).ptr;
}

void appendNumber(QByteArray& out, double value)
{
    // JSON has no notation for NaN or infinity.
    if (std::isfinite(value))
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

} // namespace json_text
