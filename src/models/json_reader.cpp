/*
 * Moves one position forward through bytes it does not own, so the text must outlive the reader
 * and the raw key views it hands out. A caller opens a container, loops on nextMember or
 * nextElement, and must read or skip exactly one value per turn. Strings and numbers are scanned
 * first, which checks their grammar and finds their extent, and converted afterwards. The private
 * probes and scanners return false without failing the reader; their callers decide whether that
 * is an error.
 */
#include "models/json_reader.h"

#include <QHash>
#include <QStringDecoder>
#include <charconv>
#include <cmath>

namespace json {

namespace {

// The nesting depth QJsonDocument accepts.
constexpr int kMaxDepth = 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits of a \u escape.
int hexQuad(const char* p)
{
    // The caller must make sure four bytes are readable. "0041" runs 0, 0, 4, 65; a non-hex digit
    // gives -1, which no valid quad can produce.
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isValidUtf8(QByteArrayView bytes)
{
    // The decoder call returns a lazy proxy; building the QString runs the decode and sets the
    // error flag. Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

Reader::Reader(QByteArrayView text) : m_pos(text.data()), m_end(text.data() + text.size())
{
    if (text.startsWith("\xEF\xBB\xBF"))
        m_pos += 3;
}

void Reader::skipSpace()
{
    while (m_pos < m_end && isSpace(*m_pos))
        ++m_pos;
}

bool Reader::consume(char c)
{
    // Whitespace is skipped even when c is not found, and a miss does not fail the reader, so
    // nextMember can try '}' before ','.
    skipSpace();
    if (m_pos < m_end && *m_pos == c) {
        ++m_pos;
        return true;
    }
    return false;
}

bool Reader::literal(QByteArrayView word)
{
    // What follows the word is not looked at: in "nullx" the x is left for the next separator
    // check or atEnd to refuse.
    if (m_end - m_pos < word.size() || QByteArrayView(m_pos, word.size()) != word)
        return false;
    m_pos += word.size();
    return true;
}

bool Reader::enter()
{
    // 1024 nested containers pass and the 1025th fails, which also bounds the recursion in
    // skipValue.
    if (++m_depth > kMaxDepth)
        return fail();
    m_first = true;
    return true;
}

bool Reader::beginObject()
{
    if (m_failed || !consume('{'))
        return fail();
    return enter();
}

bool Reader::nextMember(Key& key)
{
    if (m_failed)
        return false;
    if (consume('}')) {
        --m_depth;
        // The closed container was itself a value of its parent, which now expects a comma. Left
        // set after an empty {}, the flag would make {"a":{},"b":1} fail at that comma.
        m_first = false;
        return false;
    }
    if (!m_first && !consume(','))
        return fail();
    m_first = false;
    skipSpace();
    bool plain = false;
    if (m_pos >= m_end || *m_pos != '"' || !scanString(key.raw, plain))
        return fail();
    // plain is also false for non-ASCII keys, so the backslash decides. Without escapes, decoded
    // may still hold an earlier key's text, and escaped tells which of the two to use.
    key.escaped = !plain && key.raw.contains('\\');
    if (key.escaped)
        key.decoded = decodeString(key.raw, false);
    if (!consume(':'))
        return fail();
    return true;
}

bool Reader::beginArray()
{
    if (m_failed || !consume('['))
        return fail();
    return enter();
}

bool Reader::nextElement()
{
    if (m_failed)
        return false;
    if (consume(']')) {
        --m_depth;
        m_first = false;
        return false;
    }
    // Only the separator is checked: in "[1,]" this returns true after the comma and the value
    // reader then fails on the bracket.
    if (!m_first && !consume(','))
        return fail();
    m_first = false;
    return true;
}

bool Reader::readNull()
{
    if (m_failed)
        return false;
    skipSpace();
    // A miss leaves the position on the value and the reader unfailed, so the caller can try
    // another kind.
    return literal("null");
}

bool Reader::readString(QString& out)
{
    if (m_failed)
        return false;
    skipSpace();
    QByteArrayView raw;
    bool plain = false;
    if (m_pos >= m_end || *m_pos != '"' || !scanString(raw, plain))
        return fail();
    out = plain ? sharedText(raw) : decodeString(raw, plain);
    return true;
}

QString Reader::sharedText(QByteArrayView raw)
{
    constexpr qsizetype longest = 64;
    constexpr qsizetype slots = 1024;
    if (raw.isEmpty() || raw.size() > longest)
        return QString::fromLatin1(raw.data(), raw.size());
    if (m_recent.isEmpty())
        m_recent.resize(slots);
    // The last text to hash to a slot holds it. Size and content are compared, so a collision
    // costs a new string but never returns a wrong one. An unused slot has size 0 and cannot
    // match, since empty texts returned earlier.
    QString& recent = m_recent[qsizetype(qHash(raw) % slots)];
    if (recent.size() != raw.size() || recent != QLatin1StringView(raw.data(), raw.size()))
        recent = QString::fromLatin1(raw.data(), raw.size());
    return recent;
}

bool Reader::readWhole(qint64& out)
{
    if (m_failed)
        return false;
    QByteArrayView raw;
    bool whole = false;
    if (!scanNumber(raw, whole) || !whole)
        return fail();
    // from_chars reports overflow: 9223372036854775807 reads, 9223372036854775808 fails.
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), out);
    if (error != std::errc() || end != raw.data() + raw.size())
        return fail();
    return true;
}

bool Reader::readDecimal(double& out)
{
    if (m_failed)
        return false;
    QByteArrayView raw;
    bool whole = false;
    if (!scanNumber(raw, whole))
        return fail();
    // whole is ignored, so 12, 12.5 and 1e3 all read; 1e400 is too large for a double and fails.
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), out);
    if (error != std::errc() || end != raw.data() + raw.size() || !std::isfinite(out))
        return fail();
    return true;
}

bool Reader::readBool(bool& out)
{
    if (m_failed)
        return false;
    skipSpace();
    if (literal("true"))
        out = true;
    else if (literal("false"))
        out = false;
    else
        return fail();
    return true;
}

bool Reader::skipValue()
{
    if (m_failed)
        return false;
    skipSpace();
    if (m_pos >= m_end)
        return fail();
    switch (*m_pos) {
    case '{': {
        if (!beginObject())
            return false;
        Key key;
        while (nextMember(key)) {
            if (!skipValue())
                return false;
        }
        // The loop ends both at the closing brace and on an error; m_failed tells them apart.
        return !m_failed;
    }
    case '[':
        if (!beginArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !m_failed;
    case '"': {
        QByteArrayView raw;
        bool plain = false;
        return scanString(raw, plain) || fail();
    }
    case 't':
        return literal("true") || fail();
    case 'f':
        return literal("false") || fail();
    case 'n':
        return literal("null") || fail();
    default: {
        QByteArrayView raw;
        bool whole = false;
        return scanNumber(raw, whole) || fail();
    }
    }
}

bool Reader::atEnd()
{
    skipSpace();
    return !m_failed && m_pos == m_end;
}

// Checks one string from its opening quote and moves past the closing one. raw is the text
// between the quotes; plain means it holds neither escapes nor bytes beyond ASCII.
bool Reader::scanString(QByteArrayView& raw, bool& plain)
{
    const char* start = ++m_pos;
    bool ascii = true;
    bool escapes = false;
    while (m_pos < m_end) {
        // Unsigned, because a signed char would make bytes from 0x80 up negative and send them
        // into the control character test.
        const auto c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            raw = QByteArrayView(start, m_pos - start);
            ++m_pos;
            plain = ascii && !escapes;
            return ascii || isValidUtf8(raw);
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            ascii = false;
        } else if (c == '\\') {
            escapes = true;
            if (++m_pos >= m_end)
                return false;
            switch (*m_pos) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u':
                // m_pos is on the 'u', so five bytes cover it and its digits. Moving by 4 lands on
                // the last digit, and the shared step below passes it.
                if (m_end - m_pos < 5 || hexQuad(m_pos + 1) < 0)
                    return false;
                m_pos += 4;
                break;
            default:
                return false;
            }
        }
        ++m_pos;
    }
    return false;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?  whole is false when a fraction or exponent is written.
bool Reader::scanNumber(QByteArrayView& raw, bool& whole)
{
    skipSpace();
    const char* start = m_pos;
    const char* p = m_pos;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end || !isDigit(*p))
        return false;
    // A leading zero stands alone: "012" ends after the 0, and the 1 is left for the next call to
    // refuse.
    if (*p == '0') {
        ++p;
    } else {
        while (p < m_end && isDigit(*p))
            ++p;
    }
    whole = true;
    if (p < m_end && *p == '.') {
        whole = false;
        ++p;
        if (p >= m_end || !isDigit(*p))
            return false;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= m_end || !isDigit(*p))
            return false;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    raw = QByteArrayView(start, p - start);
    m_pos = p;
    return true;
}

QString Reader::decodeString(QByteArrayView raw, bool plain)
{
    if (plain)
        return QString::fromLatin1(raw.data(), raw.size());
    QString out;
    out.reserve(raw.size());
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char* run = p;
        // A backslash byte never occurs inside a multi-byte UTF-8 character, so each run cut here
        // is whole.
        while (p < end && *p != '\\')
            ++p;
        if (p > run)
            out += QString::fromUtf8(run, p - run);
        if (p >= end)
            break;
        // The escape was checked by scanString.
        const char c = p[1];
        p += 2;
        switch (c) {
        case 'b':
            out += u'\b';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'u':
            // Each escape adds one UTF-16 unit, so D83D followed by DE00 forms a surrogate pair
            // simply by being appended in order.
            out += QChar(char16_t(hexQuad(p)));
            p += 4;
            break;
        default:
            out += QLatin1Char(c);
            break;
        }
    }
    return out;
}

} // namespace json
