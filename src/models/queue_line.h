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

namespace queue_line {
struct CartTag;
using Cart = OrderLine<CartTag>;
using Order = OrderRecord<Cart>;
} // namespace queue_line

// One agent in the day's queue.
struct QueueLine
{
    std::optional<QString> id;
    std::optional<qint64> n;
    std::optional<QString> name;
    std::optional<QString> status;
    QList<queue_line::Order> orders;

    static std::optional<QueueLine> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<QueueLine> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const QueueLine&) const = default;
};
