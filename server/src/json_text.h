#pragma once

#include <QByteArray>
#include <QStringView>

// JSON text appended straight to a buffer, byte for byte as QJsonDocument writes it compactly,
// for answers too large to build as QJsonObject trees first. Callers write the punctuation and
// the keys, in the order QJsonObject keeps them (sorted).
namespace json_text {

// A string in double quotes: '"', '\' and control characters escaped, the rest as UTF-8.
void appendString(QByteArray& out, QStringView text);
// The same for text already in UTF-8, which must be well-formed: only '"', '\' and control
// characters change.
void appendUtf8String(QByteArray& out, const char* text, qsizetype size);
// The same written at cursor, which has room for maxUtf8StringSize(size) bytes; returns the end.
char* writeUtf8String(char* cursor, const char* text, qsizetype size);
constexpr qsizetype maxUtf8StringSize(qsizetype size)
{
    return size * 6 + 2;
}
void appendNumber(QByteArray& out, qint64 value);
// The same written at cursor, which has room for maxNumberSize bytes; returns the end.
char* writeNumber(char* cursor, qint64 value);
constexpr qsizetype maxNumberSize = 20;
// The shortest text that reads back as the same number; null when not finite.
void appendNumber(QByteArray& out, double value);

} // namespace json_text
