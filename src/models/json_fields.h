#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <tuple>

// Strict readers for record fields. A missing key or null leaves an optional field absent;
// a value of another JSON kind makes the record unreadable (the reader returns false).
// Nothing is ever converted between text and numbers.
namespace json {

bool readText(const QJsonValue& value, std::optional<QString>& out);
// A whole number is a JSON number without a fraction: 12 reads, 12.5 does not. QJsonDocument
// already stores an integral 12.0 as 12, so only a reader over the text (json_reader.h) can
// refuse 12.0; answer bodies are read that way.
bool readWhole(const QJsonValue& value, std::optional<qint64>& out);
// Decimals are required: missing, null or not a number is unreadable.
bool readDecimal(const QJsonValue& value, double& out);
bool readFlag(const QJsonValue& value, std::optional<bool>& out);

// A list field is required and must be an array of objects, each readable as T.
template <typename T> bool readList(const QJsonValue& value, QList<T>& out)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return false;
        std::optional<T> record = T::fromJson(element.toObject());
        if (!record)
            return false;
        out.append(std::move(*record));
    }
    return true;
}

template <typename T> QByteArray writeList(const QList<T>& list);

// Writes one JSON object as compact text with its keys in the order they are added
// (QJsonObject would sort them). Absent values are written as null.
class ObjectWriter
{
public:
    ObjectWriter& add(QStringView key, const std::optional<QString>& value);
    ObjectWriter& add(QStringView key, const std::optional<qint64>& value);
    ObjectWriter& add(QStringView key, const std::optional<bool>& value);
    ObjectWriter& add(QStringView key, double value);
    template <typename T> ObjectWriter& add(QStringView key, const QList<T>& list)
    {
        return addRaw(key, json::writeList(list));
    }
    // value must already be JSON text (an object or an array).
    ObjectWriter& addRaw(QStringView key, const QByteArray& value);
    QByteArray finish();

private:
    void appendKey(QStringView key);
    QByteArray m_text = "{";
};

QByteArray quoted(QStringView text);
QByteArray decimalText(double value);

template <typename T> QByteArray writeList(const QList<T>& list)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += ',';
        text += list.at(i).toJson();
    }
    text += ']';
    return text;
}

// A record's fields as a table of keys and members, in the order the record is written.
// One table drives both the reader and the writer, so the two cannot disagree on a key.
template <typename Record, typename Member> struct Field
{
    QStringView key;
    Member Record::*member;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(QStringView key, Member Record::*member)
{
    return {key, member};
}

inline bool read(const QJsonValue& value, std::optional<QString>& out)
{
    return readText(value, out);
}
inline bool read(const QJsonValue& value, std::optional<qint64>& out)
{
    return readWhole(value, out);
}
inline bool read(const QJsonValue& value, std::optional<bool>& out)
{
    return readFlag(value, out);
}
inline bool read(const QJsonValue& value, double& out)
{
    return readDecimal(value, out);
}
template <typename T> bool read(const QJsonValue& value, QList<T>& out)
{
    return readList(value, out);
}

// Keys of a parsed object are kept sorted, so each lookup is a binary search that compares
// in place; walking the object instead would build a QString for every key.
template <typename Record, typename Fields>
std::optional<Record> readFields(const QJsonObject& object, const Fields& fields)
{
    Record record;
    const bool ok =
        std::apply([&](const auto&... f) { return (read(object.value(f.key), record.*(f.member)) && ...); }, fields);
    if (!ok)
        return std::nullopt;
    return record;
}

template <typename Record, typename Fields> QByteArray writeFields(const Record& record, const Fields& fields)
{
    ObjectWriter writer;
    std::apply([&](const auto&... f) { (writer.add(f.key, record.*(f.member)), ...); }, fields);
    return writer.finish();
}

} // namespace json
