/*
 * Reads the sales figures of a span of days, with a row for each agent, from a JSON answer. Small
 * helpers turn one value each into a day, an amount or a count, or into nothing when it does not
 * fit. The result is all or nothing: one unreadable figure, in the totals or in an agent's row,
 * rejects the whole answer.
 */
#include "models/sales_range.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

std::optional<QDate> dayOf(const QJsonValue& value)
{
    // A value that is not a string converts to an empty one, which does not parse as a day and so
    // gives nothing.
    const QDate day = QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// An amount as decimal text; a number is taken too.
std::optional<QString> amountOf(const QJsonValue& value)
{
    // A number is written with two decimals, 1500 as "1500.00", while a string is only checked and
    // then returned exactly as it came.
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<QString>(QString::number(value.toDouble(), 'f', 2))
                                               : std::nullopt;
    bool number = false;
    const double amount = value.toString().toDouble(&number);
    if (!value.isString() || !number || !std::isfinite(amount))
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> countOf(const QJsonValue& value)
{
    // Zero is a valid count; negative numbers and fractions such as 2.5 are not.
    const double count = value.toDouble(-1);
    if (!value.isDouble() || count < 0 || count != std::floor(count))
        return std::nullopt;
    return qint64(count);
}

} // namespace

std::optional<SalesRange> salesRangeFromJson(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // A missing "range" yields an empty object, whose lookups then fail the combined check below.
    const QJsonObject range = document.object().value(QStringLiteral("range")).toObject();
    const auto from = dayOf(range.value(QStringLiteral("from")));
    const auto to = dayOf(range.value(QStringLiteral("to")));
    const auto orders = countOf(range.value(QStringLiteral("orders")));
    const auto redo = countOf(range.value(QStringLiteral("redo")));
    const auto sales = amountOf(range.value(QStringLiteral("sales")));
    const auto commission = amountOf(range.value(QStringLiteral("commission")));
    const QJsonValue agents = range.value(QStringLiteral("agents"));
    // This must come before the result is built, since the optionals are dereferenced there
    // without a further test.
    if (!from || !to || !orders || !redo || !sales || !commission || !agents.isArray())
        return std::nullopt;
    SalesRange result{*from, *to, *orders, *redo, *sales, *commission, {}};
    for (const QJsonValue& element : agents.toArray()) {
        const QJsonObject agent = element.toObject();
        const auto id = countOf(agent.value(QStringLiteral("id")));
        const auto agentOrders = countOf(agent.value(QStringLiteral("orders")));
        const auto agentSales = amountOf(agent.value(QStringLiteral("sales")));
        const auto owed = amountOf(agent.value(QStringLiteral("commission")));
        // The name is not checked: an agent without one is kept with an empty name.
        if (!element.isObject() || !id || !agentOrders || !agentSales || !owed)
            return std::nullopt;
        result.agents.append({*id, agent.value(QStringLiteral("name")).toString(), *agentOrders, *agentSales, *owed});
    }
    return result;
}
