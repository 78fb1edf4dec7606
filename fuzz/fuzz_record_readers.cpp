// Every record reader over one answer body: each list answer under its key, the user record of
// the sign-in answer and the sales record. Checked: every record read is written back by its
// writer and read again, by the text reader and by the document reader, to an equal record.

#include "fuzz_check.h"
#include "models/agent.h"
#include "models/agent_match.h"
#include "models/cash_sale.h"
#include "models/client.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/queue_line.h"
#include "models/record_list.h"
#include "models/sales_data.h"
#include "models/sales_group.h"
#include "models/service.h"
#include "models/staff_user.h"
#include "models/store.h"
#include "models/user.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

template <typename T> void roundTrip(const T& record)
{
    const QByteArray written = record.toJson();
    json::Reader reader(written);
    const std::optional<T> fromText = T::fromJson(reader);
    FUZZ_CHECK(fromText && *fromText == record && reader.atEnd());
    const QJsonDocument document = QJsonDocument::fromJson(written);
    FUZZ_CHECK(document.isObject());
    const std::optional<T> fromDocument = T::fromJson(document.object());
    FUZZ_CHECK(fromDocument && *fromDocument == record);
}

template <typename T> void readList(const QByteArray& body, QStringView key)
{
    const auto records = readRecordList<T>(body, key);
    if (!records)
        return;
    for (const auto& record : *records)
        roundTrip(*record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));

    readList<Service>(body, u"services");
    readList<Service>(body, u"search");
    readList<AgentMatch>(body, u"search");
    readList<Agent>(body, u"employees");
    readList<StaffUser>(body, u"users");
    readList<Store>(body, u"shops");
    readList<Order>(body, u"orders");
    readList<QueueLine>(body, u"queue");
    readList<SalesGroup>(body, u"analysis");
    readList<CashSale>(body, u"overview");
    readList<Payment>(body, u"payments");
    readList<Client>(body, u"clients");

    if (const std::optional<User> user = userFromJson(body)) {
        const std::optional<User> again = userFromJson("{\"userdata\":" + user->toJson() + '}');
        FUZZ_CHECK(again && *again == *user);
    }
    if (const std::optional<SalesData> sales = salesDataFromJson(body)) {
        const std::optional<SalesData> again = salesDataFromJson("{\"sales\":" + sales->toJson() + '}');
        FUZZ_CHECK(again && *again == *sales);
        roundTrip(*sales);
    }
    return 0;
}
