/*
 * Totals a cart from its amount texts; one unreadable line voids the whole total instead of
 * counting as 0.
 */
#include "utils/cart_total.h"

#include "models/service.h"

#include <QStringView>
#include <cmath>

std::optional<double> lineAmount(const Service& line)
{
    if (!line.amount)
        return std::nullopt;
    bool ok = false;
    const double amount = QStringView(*line.amount).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

std::optional<double> cartTotal(const QList<std::shared_ptr<const Service>>& cart)
{
    double total = 0;
    for (const std::shared_ptr<const Service>& line : cart) {
        // The pointer is dereferenced unchecked, so the cart must hold no null lines.
        const std::optional<double> amount = lineAmount(*line);
        if (!amount)
            return std::nullopt;
        total += *amount;
    }
    // Finite lines can still add up past the largest double.
    if (!std::isfinite(total))
        return std::nullopt;
    return total;
}
