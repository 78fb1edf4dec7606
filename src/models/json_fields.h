#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Strict readers for record fields. A missing key or null leaves an optional field absent;
// a value of another JSON kind makes the record unreadable (the reader returns false).
// Nothing is ever converted between text and numbers.
namespace json {

bool readText(const QJsonValue& value, std::optional<QString>& out);
// A whole number is a JSON number written without fraction or exponent: 12 reads, 12.0 does not.
bool readWhole(const QJsonValue& value, std::optional<qint64>& out);
// Decimals are required: missing, null or not a number is unreadable.
bool readDecimal(const QJsonValue& value, double& out);
bool readFlag(const QJsonValue& value, std::optional<bool>& out);

// A list field is required and must be an array of objects, each readable as T.
template <typename T>
bool readList(const QJsonValue& value, QList<T>& out)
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

// Writes one JSON object as compact text with its keys in the order they are added
// (QJsonObject would sort them). Absent values are written as null.
class ObjectWriter
{
public:
    ObjectWriter& add(QStringView key, const std::optional<QString>& value);
    ObjectWriter& add(QStringView key, const std::optional<qint64>& value);
    ObjectWriter& add(QStringView key, const std::optional<bool>& value);
    ObjectWriter& add(QStringView key, double value);
    // value must already be JSON text (an object or an array).
    ObjectWriter& addRaw(QStringView key, const QByteArray& value);
    QByteArray finish();

private:
    void appendKey(QStringView key);
    QByteArray m_text = "{";
};

QByteArray quoted(QStringView text);
QByteArray decimalText(double value);

template <typename T>
QByteArray writeList(const QList<T>& list)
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

} // namespace json
