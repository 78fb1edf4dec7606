/*
 * Record templates that are read from JSON and written back through one field table each. Both
 * fromJson overloads and toJson pass the private fields() table to the json helpers, which match
 * keys to members and do the conversion. The overload taking a Reader works on the shared position
 * of a larger text, so a bad record there fails the whole read, while the QJsonObject one just
 * returns nothing. An OrderRecord reads its cart by calling fromJson of its Line type for each
 * element.
 */
#pragma once

#include "models/json_fields.h"
#include "models/json_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Shapes that several answers share. Each module instantiates them with its own tag (or its own
// line type), so its Job or Cart stays a type of its own.

// A service line of an agent or a client: "id", "name", "price", all text.
template <typename Tag> struct ServiceLine
{
    std::optional<QString> id;
    std::optional<QString> name;
    // Text here, while OrderLine::price is a whole number; a JSON number in this place makes the
    // record unreadable.
    std::optional<QString> price;

    static std::optional<ServiceLine> fromJson(const QJsonObject& object)
    {
        return json::readFields<ServiceLine>(object, fields());
    }
    static std::optional<ServiceLine> fromJson(json::Reader& reader)
    {
        return json::parseFields<ServiceLine>(reader, fields());
    }
    QByteArray toJson() const { return json::writeFields(*this, fields()); }

    bool operator==(const ServiceLine&) const = default;

private:
    // A new member needs a row here as well. Without one it is neither read nor written, yet the
    // defaulted operator== still compares it.
    static constexpr auto fields()
    {
        return std::tuple{json::field(u"id", &ServiceLine::id), json::field(u"name", &ServiceLine::name),
                          json::field(u"price", &ServiceLine::price)};
    }
};

// One line of an order: a service with its count, price and commission.
template <typename Tag> struct OrderLine
{
    std::optional<QString> id;
    std::optional<qint64> items;
    // May carry "[" and "]" around the name.
    std::optional<QString> name;
    // Through the Reader, 1500 is accepted while 1500.0 and "1500" are refused.
    std::optional<qint64> price;
    std::optional<QString> date;
    // Minutes.
    std::optional<qint64> time;
    // The 0 serves only records built in code: on reading, a missing or null commission rejects
    // the line, and with it the order that holds it.
    double commission = 0;
    std::optional<qint64> client;

    static std::optional<OrderLine> fromJson(const QJsonObject& object)
    {
        return json::readFields<OrderLine>(object, fields());
    }
    static std::optional<OrderLine> fromJson(json::Reader& reader)
    {
        return json::parseFields<OrderLine>(reader, fields());
    }
    // Absent optionals are written as null and so read back as absent; whether the key was missing
    // or null in the source is not kept.
    QByteArray toJson() const { return json::writeFields(*this, fields()); }

    bool operator==(const OrderLine&) const = default;

private:
    static constexpr auto fields()
    {
        // The row order is the key order of toJson. Input may have its keys in another order, as
        // they are looked up by name.
        return std::tuple{json::field(u"id", &OrderLine::id),
                          json::field(u"items", &OrderLine::items),
                          json::field(u"name", &OrderLine::name),
                          json::field(u"price", &OrderLine::price),
                          json::field(u"date", &OrderLine::date),
                          json::field(u"time", &OrderLine::time),
                          json::field(u"commission", &OrderLine::commission),
                          json::field(u"client", &OrderLine::client)};
    }
};

// An order of the agents queue or of the sales analysis, holding its lines under "cart".
// Unlike elsewhere, "id" and "shop" are numbers here.
template <typename Line> struct OrderRecord
{
    std::optional<qint64> id;
    std::optional<qint64> n;
    std::optional<QString> order;
    // Decimal text.
    std::optional<QString> amount;
    std::optional<QString> date;
    std::optional<qint64> shop;
    std::optional<QString> customer;
    std::optional<QString> agent;
    std::optional<QString> status;
    std::optional<QString> sales;
    std::optional<QString> client;
    // Minutes.
    std::optional<qint64> time;
    double commission = 0;
    std::optional<QString> start;
    std::optional<QString> end;
    // Absent and false stay distinct, in the written text and in operator==.
    std::optional<bool> given;
    // The key must be present, but an empty array is accepted. Line must supply both fromJson
    // overloads, toJson and operator==, as OrderLine does.
    QList<Line> cart;

    static std::optional<OrderRecord> fromJson(const QJsonObject& object)
    {
        return json::readFields<OrderRecord>(object, fields());
    }
    static std::optional<OrderRecord> fromJson(json::Reader& reader)
    {
        return json::parseFields<OrderRecord>(reader, fields());
    }
    QByteArray toJson() const { return json::writeFields(*this, fields()); }

    bool operator==(const OrderRecord&) const = default;

private:
    static constexpr auto fields()
    {
        // Reading through the Reader tracks each row as one bit of a 64-bit mask, so a table can
        // have at most 64 rows; this one has 17.
        return std::tuple{json::field(u"id", &OrderRecord::id),
                          json::field(u"n", &OrderRecord::n),
                          json::field(u"order", &OrderRecord::order),
                          json::field(u"amount", &OrderRecord::amount),
                          json::field(u"date", &OrderRecord::date),
                          json::field(u"shop", &OrderRecord::shop),
                          json::field(u"customer", &OrderRecord::customer),
                          json::field(u"agent", &OrderRecord::agent),
                          json::field(u"status", &OrderRecord::status),
                          json::field(u"sales", &OrderRecord::sales),
                          json::field(u"client", &OrderRecord::client),
                          json::field(u"time", &OrderRecord::time),
                          json::field(u"commission", &OrderRecord::commission),
                          json::field(u"start", &OrderRecord::start),
                          json::field(u"end", &OrderRecord::end),
                          json::field(u"given", &OrderRecord::given),
                          json::field(u"cart", &OrderRecord::cart)};
    }
};
