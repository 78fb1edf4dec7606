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

namespace summary_model2 {
struct CartTag;
using Cart = OrderLine<CartTag>;
using Summary = OrderRecord<Cart>;
} // namespace summary_model2

// One group of the sales analysis.
struct SummaryModel2
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> date;
    QList<summary_model2::Summary> summary;

    static std::optional<SummaryModel2> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<SummaryModel2> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const SummaryModel2&) const = default;
};
