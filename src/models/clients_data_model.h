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

namespace clients_data_model {
struct JobTag;
using Job = ServiceLine<JobTag>;
} // namespace clients_data_model

// A client of the shop.
struct ClientsDataModel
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
    QList<clients_data_model::Job> jobs;

    static std::optional<ClientsDataModel> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<ClientsDataModel> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const ClientsDataModel&) const = default;
};
