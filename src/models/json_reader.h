#pragma once

#include "models/json_fields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

// Answer bodies are read straight from their text. QJsonDocument stores every integral number as
// an integer, 12.0 included, so only the text still tells a whole number from a decimal one; it
// also spares building a document tree that is thrown away at once.
namespace json {

// A member's key as it stands in the text. Keys without escapes are compared in place.
struct Key
{
    QByteArrayView raw;
    // Set only when the key holds escapes.
    QString decoded;
    bool escaped = false;

    bool operator==(QStringView name) const
    {
        return escaped ? QStringView(decoded) == name : QLatin1StringView(raw.data(), raw.size()) == name;
    }
};

// A pull reader over one JSON text (UTF-8, RFC 8259). The first error, of syntax or of a value's
// kind, marks the reader failed, and every later call fails too.
class Reader
{
public:
    explicit Reader(QByteArrayView text);

    bool failed() const { return m_failed; }
    bool fail()
    {
        m_failed = true;
        return false;
    }

    bool beginObject();
    // Reads the next member's key and its colon; false at the object's closing brace (consumed)
    // or on failure.
    bool nextMember(Key& key);
    bool beginArray();
    // True when another element follows; false at the closing bracket (consumed) or on failure.
    bool nextElement();

    // Consumes a null if one comes next.
    bool readNull();
    bool readString(QString& out);
    // A number written without fraction or exponent that fits in 64 bits.
    bool readWhole(qint64& out);
    bool readDecimal(double& out);
    bool readBool(bool& out);
    bool skipValue();
    // True when nothing but whitespace is left.
    bool atEnd();

private:
    void skipSpace();
    bool consume(char c);
    bool literal(QByteArrayView word);
    bool enter();
    bool scanString(QByteArrayView& raw, bool& plain);
    bool scanNumber(QByteArrayView& raw, bool& whole);
    QString decodeString(QByteArrayView raw, bool plain);
    // A plain short text as the string last read with the same bytes, when there is one.
    QString sharedText(QByteArrayView raw);

    const char* m_pos;
    const char* m_end;
    int m_depth = 0;
    // Set after an opening brace or bracket until its first member or element is read.
    bool m_first = false;
    bool m_failed = false;
    // Short texts lately read, by a hash of their bytes: equal values near each other in one
    // answer (a name in every record, an order's date in each of its lines) share one string.
    QList<QString> m_recent;
};

inline bool parse(Reader& reader, std::optional<QString>& out)
{
    if (reader.readNull()) {
        out.reset();
        return true;
    }
    return reader.readString(out.emplace());
}
inline bool parse(Reader& reader, std::optional<qint64>& out)
{
    if (reader.readNull()) {
        out.reset();
        return true;
    }
    return reader.readWhole(out.emplace());
}
inline bool parse(Reader& reader, std::optional<bool>& out)
{
    if (reader.readNull()) {
        out.reset();
        return true;
    }
    return reader.readBool(out.emplace());
}
inline bool parse(Reader& reader, double& out)
{
    return reader.readDecimal(out);
}
template <typename T> bool parse(Reader& reader, QList<T>& out)
{
    out.clear();
    if (!reader.beginArray())
        return false;
    while (reader.nextElement()) {
        std::optional<T> element = T::fromJson(reader);
        if (!element)
            return reader.fail();
        out.append(std::move(*element));
    }
    // Records may be kept by the hundred thousand: no room held beyond their lines.
    out.squeeze();
    return !reader.failed();
}

// Decimals and lists are required: their key must be present and not null.
template <typename Member> constexpr bool isRequired = false;
template <> inline constexpr bool isRequired<double> = true;
template <typename T> constexpr bool isRequired<QList<T>> = true;

template <typename Record, typename Fields, std::size_t... I>
bool parseMember(Reader& reader, const Key& key, Record& record, const Fields& fields, quint64& seen,
                 std::index_sequence<I...>)
{
    return ((key == std::get<I>(fields).key
                 ? (seen |= quint64(1) << I, parse(reader, record.*(std::get<I>(fields).member)), true)
                 : false) ||
            ...);
}

template <typename F> struct FieldMember;
template <typename Record, typename Member> struct FieldMember<Field<Record, Member>>
{
    using type = Member;
};

template <typename Fields, std::size_t... I> constexpr quint64 requiredMask(std::index_sequence<I...>)
{
    return ((isRequired<typename FieldMember<std::tuple_element_t<I, Fields>>::type> ? quint64(1) << I : 0) | ... |
            quint64(0));
}

// Reads one object into a record through its field table; keys not in the table are skipped.
template <typename Record, typename Fields> std::optional<Record> parseFields(Reader& reader, const Fields& fields)
{
    constexpr std::size_t count = std::tuple_size_v<Fields>;
    static_assert(count <= 64);
    using Indices = std::make_index_sequence<count>;
    Record record;
    quint64 seen = 0;
    if (!reader.beginObject())
        return std::nullopt;
    Key key;
    while (reader.nextMember(key)) {
        if (!parseMember(reader, key, record, fields, seen, Indices()))
            reader.skipValue();
        if (reader.failed())
            return std::nullopt;
    }
    constexpr quint64 required = requiredMask<Fields>(Indices());
    if (reader.failed() || (seen & required) != required) {
        reader.fail();
        return std::nullopt;
    }
    return record;
}

} // namespace json
