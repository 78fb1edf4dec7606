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

namespace sales_group {
struct CartTag;
using Cart = OrderLine<CartTag>;
using Summary = OrderRecord<Cart>;
} // namespace sales_group

// One group of the sales analysis.
struct SalesGroup
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> date;
    QList<sales_group::Summary> summary;

    static std::optional<SalesGroup> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<SalesGroup> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const SalesGroup&) const = default;
};
