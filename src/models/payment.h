#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// One transaction of a verified payment.
struct Detail
{
    std::optional<QString> paid;
    std::optional<qint64> amount;
    std::optional<QString> phone;
    std::optional<QString> name;
    // The M-Pesa transaction code; the key is capitalised so.
    std::optional<QString> TransID;

    static std::optional<Detail> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Detail> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Detail&) const = default;
};

// One verified M-Pesa payment.
struct Payment
{
    std::optional<qint64> id;
    std::optional<QString> shop;
    std::optional<QString> date_confirmed;
    QList<Detail> details;

    static std::optional<Payment> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Payment> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Payment&) const = default;
};
