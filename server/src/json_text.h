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
void appendNumber(QByteArray& out, qint64 value);
// The shortest text that reads back as the same number; null when not finite.
void appendNumber(QByteArray& out, double value);

} // namespace json_text
