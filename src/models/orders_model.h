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

namespace orders_model {
struct JobTag;
using Job = OrderLine<JobTag>;
} // namespace orders_model

// An order as the orders page lists it.
struct OrdersModel
{
    // Text here, unlike the numeric order id of the agents queue.
    std::optional<QString> id;
    std::optional<QString> phone;
    // Order number.
    std::optional<QString> order;
    std::optional<QString> agent;
    std::optional<QString> date;
    std::optional<QString> status;
    // Total service time in minutes.
    std::optional<qint64> time;
    // Decimal text.
    std::optional<QString> amount;
    std::optional<QString> store;
    std::optional<QString> mode;
    // Redo approval: 1 approved, 0 not yet.
    std::optional<qint64> approve;
    QList<orders_model::Job> jobs;

    static std::optional<OrdersModel> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<OrdersModel> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const OrdersModel&) const = default;
};
