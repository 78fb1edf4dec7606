#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QJsonObject;
namespace json {
class Reader;
}

// What one order charged and what paid it (pellarund/order_figures.php), amounts as decimal text
// of shillings: the M-Pesa received for it, the cash received and the change given back.
struct OrderFigures
{
    std::optional<QString> id;
    // The order's day, "yyyy-MM-dd".
    std::optional<QString> day;
    std::optional<QString> total;
    std::optional<QString> mpesa;
    std::optional<QString> cash;
    std::optional<QString> change;
    // "After", "Before" or "Redo".
    std::optional<QString> mode;

    static std::optional<OrderFigures> fromJson(const QJsonObject& object);
    // Reads the object that comes next in the text.
    static std::optional<OrderFigures> fromJson(json::Reader& reader);
    QByteArray toJson() const;

    bool operator==(const OrderFigures&) const = default;
};
