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

namespace order_record {
struct JobTag;
using Job = OrderLine<JobTag>;
} // namespace order_record

// An order as the orders page lists it.
struct Order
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
    QList<order_record::Job> jobs;
    // What paid the order, from a server that pages the orders: its reference (the UUID the desk
    // recorded it with), its state ("paid", "partly_paid", "unpaid" or "no_charge"), what it kept
    // and what is still due, the M-Pesa and cash received (decimal texts of shillings) and the
    // M-Pesa codes that paid it, joined by ", ". Absent from servers that predate them.
    std::optional<QString> ref;
    std::optional<QString> payment;
    std::optional<QString> paid;
    std::optional<QString> due;
    std::optional<QString> mpesa;
    std::optional<QString> cash;
    std::optional<QString> codes;

    static std::optional<Order> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<Order> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const Order&) const = default;
};
