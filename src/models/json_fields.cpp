/*
 * Reads single JSON values into typed fields and builds the text of a JSON object piece by piece.
 * The readers return false on a value of the wrong type and leave the output as it was; those with
 * an optional output take a missing or null value as absent and succeed. The writer appends
 * members in the order of the calls, and text passes through quoted to be escaped.
 */
#include "models/json_fields.h"

#include "models/number_text.h"

#include <QCborValue>

namespace json {

bool readText(const QJsonValue& value, std::optional<QString>& out)
{
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readWhole(const QJsonValue& value, std::optional<qint64>& out)
{
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    // The parser keeps integral values as integers (12.0 included) and the rest as doubles.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    // So 12.0 is read as 12, while 12.5 is refused and not rounded.
    if (!cbor.isInteger())
        return false;
    out = cbor.toInteger();
    return true;
}

bool readDecimal(const QJsonValue& value, double& out)
{
    // The output has no absent state, so a missing or null value fails here. Whole numbers count
    // as doubles too: 12 is accepted.
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool readFlag(const QJsonValue& value, std::optional<bool>& out)
{
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

ObjectWriter& ObjectWriter::add(QStringView key, const std::optional<QString>& value)
{
    appendKey(key);
    // An absent value still writes its key, with null, which readText turns back into absent.
    m_text += value ? quoted(*value) : QByteArrayLiteral("null");
    return *this;
}

ObjectWriter& ObjectWriter::add(QStringView key, const std::optional<qint64>& value)
{
    appendKey(key);
    // Written from the integer itself and not through a double, so values beyond 2^53 keep every
    // digit.
    m_text += value ? QByteArray::number(*value) : QByteArrayLiteral("null");
    return *this;
}

ObjectWriter& ObjectWriter::add(QStringView key, const std::optional<bool>& value)
{
    appendKey(key);
    m_text += value ? (*value ? QByteArrayLiteral("true") : QByteArrayLiteral("false")) : QByteArrayLiteral("null");
    return *this;
}

ObjectWriter& ObjectWriter::add(QStringView key, double value)
{
    appendKey(key);
    m_text += decimalText(value);
    return *this;
}

ObjectWriter& ObjectWriter::addRaw(QStringView key, const QByteArray& value)
{
    appendKey(key);
    // Copied as it is, so the caller must pass complete, valid JSON such as a nested array.
    m_text += value;
    return *this;
}

QByteArray ObjectWriter::finish()
{
    m_text += '}';
    // The buffer is moved out, so the writer must not be used after this.
    return std::move(m_text);
}

void ObjectWriter::appendKey(QStringView key)
{
    // A length of one or less means no member has been written yet, so the first key gets no
    // comma.
    if (m_text.size() > 1)
        m_text += ',';
    m_text += quoted(key);
    m_text += ':';
}

namespace {

void appendEscaped(QByteArray& out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would compare
            // as negative and be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
}

} // namespace

QByteArray quoted(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    // A lone surrogate has no UTF-8 form; it is written as its escape so that the text reads back
    // the same.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Steps over the low half of a valid pair, which stays in the pending run and is
            // encoded with it.
            ++i;
            continue;
        }
        appendEscaped(out, text.mid(start, i - start));
        out += "\\u";
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        start = i + 1;
    }
    appendEscaped(out, text.mid(start));
    out += '"';
    return out;
}

QByteArray decimalText(double value)
{
    // The leading :: picks the global function; without it the name would resolve to this one.
    return ::decimalText(value).toLatin1();
}

} // namespace json
