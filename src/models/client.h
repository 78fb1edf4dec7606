#pragma once

#include "models/line_records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

namespace client_record {
struct JobTag;
using Job = ServiceLine<JobTag>;
} // namespace client_record

// A client of the shop.
struct Client
{
    std::optional<qint64> id;
    std::optional<QString> phone;
    std::optional<QString> time;
    // Date of the last visit.
    std::optional<QString> date;
    // Decimal text.
    std::optional<QString> amount;
    // Absent when the client has no order.
    std::optional<QString> order;
    QList<client_record::Job> jobs;

    static std::optional<Client> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Client> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Client&) const = default;
};
