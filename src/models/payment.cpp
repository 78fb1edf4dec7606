/*
 * Turns payments and their transactions into records and back into JSON. Each of the two types has
 * its own key table, shared by its two fromJson overloads and its toJson, and a Payment holds its
 * transactions as a list of Detail.
 */
#include "models/payment.h"

#include "models/json_fields.h"
#include "models/json_reader.h"

namespace {

constexpr auto kDetailFields = std::tuple{
    json::field(u"paid", &Detail::paid),       json::field(u"amount", &Detail::amount),
    json::field(u"phone", &Detail::phone),     json::field(u"name", &Detail::name),
    json::field(u"TransID", &Detail::TransID),
};
// These are the keys of Payment, whatever the table is called. "details" fills a QList of Detail,
// whose own keys stand in kDetailFields.
constexpr auto kCustomerDataFields = std::tuple{
    json::field(u"id", &Payment::id),
    json::field(u"shop", &Payment::shop),
    json::field(u"date_confirmed", &Payment::date_confirmed),
    json::field(u"details", &Payment::details),
};

} // namespace

std::optional<Detail> Detail::fromJson(const QJsonObject& object)
{
    return json::readFields<Detail>(object, kDetailFields);
}

std::optional<Detail> Detail::fromJson(json::Reader& reader)
{
    return json::parseFields<Detail>(reader, kDetailFields);
}

QByteArray Detail::toJson() const
{
    return json::writeFields(*this, kDetailFields);
}

std::optional<Payment> Payment::fromJson(const QJsonObject& object)
{
    return json::readFields<Payment>(object, kCustomerDataFields);
}

std::optional<Payment> Payment::fromJson(json::Reader& reader)
{
    return json::parseFields<Payment>(reader, kCustomerDataFields);
}

QByteArray Payment::toJson() const
{
    return json::writeFields(*this, kCustomerDataFields);
}
