// Decoding an orders answer, set against QJsonDocument parsing the same bytes alone.
#include "models/order.h"
#include "models/record_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QByteArray ordersAnswer(int orders, int jobsPerOrder)
{
    QByteArray body = R"({"orders":[)";
    for (int i = 0; i < orders; ++i) {
        if (i > 0)
            body += ',';
        const QByteArray n = QByteArray::number(i);
        // The values mix quoted and bare forms: for i = 95 the amount goes out as the string
        // "1595" (1500 + 95), while time is the bare number 35 (30 + 95 % 90) and approve the bare
        // number 1.
        body += R"({"id":")" + n + R"(","phone":"+2547000)" + n + R"(","order":"ORD-)" + n +
                R"(","agent":"Wanjiru Kamau","date":"2024-03-18 10:42:00","status":"Pending","time":)" +
                QByteArray::number(30 + i % 90) + R"(,"amount":")" + QByteArray::number(1500 + i % 700) +
                R"(","store":"Westlands","mode":"Before","approve":)" + QByteArray::number(i % 2) + R"(,"jobs":[)";
        for (int j = 0; j < jobsPerOrder; ++j) {
            if (j > 0)
                body += ',';
            // The half in the commission comes from joining text: for j = 2 the price is 700, and
            // 70 followed by the literal's ".5" reads as 70.5.
            body += R"({"id":")" + QByteArray::number(j + 1) + R"(","items":1,"name":"[Pedicure deluxe )" +
                    QByteArray::number(j) + R"(]","price":)" + QByteArray::number(500 + 100 * j) +
                    R"(,"date":"2024-03-18","time":30,"commission":)" + QByteArray::number(50 + 10 * j) +
                    R"(.5,"client":)" + n + "}";
        }
        body += "]}";
    }
    body += "]}";
    return body;
}

const QByteArray& answer()
{
    // Built on the first call and kept, so the three benchmarks read the same bytes. They call
    // this ahead of their timed loops, which keeps the building out of the figures.
    static const QByteArray body = ordersAnswer(20000, 5);
    return body;
}

void BM_QJsonDocumentParse(benchmark::State& state)
{
    const QByteArray& body = answer();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_ReadOrdersAnswer(benchmark::State& state)
{
    const QByteArray& body = answer();
    // The count must match the one passed in answer(). An error set here, before the loop, keeps
    // the loop from running, so a failed read is not reported as a fast one.
    if (readRecordList<Order>(body, u"orders")->size() != 20000)
        state.SkipWithError("answer did not read");
    for (auto _ : state) {
        auto orders = readRecordList<Order>(body, u"orders");
        benchmark::DoNotOptimize(orders);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

// The same records built from a parsed document, for comparison.
void BM_ReadOrdersFromDocument(benchmark::State& state)
{
    const QByteArray& body = answer();
    for (auto _ : state) {
        // The whole parse is timed here too, so what this costs beyond BM_QJsonDocumentParse is
        // the building of the records.
        const QJsonArray array = QJsonDocument::fromJson(body).object().value(u"orders").toArray();
        QList<std::shared_ptr<const Order>> orders;
        // Room for all the records is taken at once, so regrowing the list does not add to the
        // time.
        orders.reserve(array.size());
        for (const QJsonValue& element : array)
            orders.append(std::make_shared<const Order>(*Order::fromJson(element.toObject())));
        benchmark::DoNotOptimize(orders);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

} // namespace

BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOrdersAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOrdersFromDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
