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

namespace sales_overview {
struct CartSummaryTag;
using CartSummary = OrderLine<CartSummaryTag>;
} // namespace sales_overview

// One cash sale of a day.
struct CashSale
{
    std::optional<qint64> id;
    std::optional<QString> order;
    // The agent's name.
    std::optional<QString> name;
    // The customer's phone.
    std::optional<QString> phone;
    std::optional<QString> date;
    // Its "price" values add up to the net amount.
    QList<sales_overview::CartSummary> cart_summary;
    // The cash the order kept (received less change, never past its total), decimal text, from a
    // server that records what paid each order; absent from one that predates it.
    std::optional<QString> cash;

    static std::optional<CashSale> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<CashSale> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const CashSale&) const = default;
};
