// The sales overview's month of takings from a 100-order and from a 100,025-order answer. The
// answer is read and grouped by day once (BM_GroupOrders, reported for information); drawing a
// month then looks up its days and draws its bars (BM_MonthChart), which should cost the same
// whatever the size of the answer.
#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "bench_support.h"
#include "controls/bar_chart.h"
#include "utils/app_state.h"
#include "utils/daily_takings.h"
#include "utils/theme.h"

#include <QDateTime>
#include <QGraphicsView>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int smallCount = 100;
constexpr int largeCount = 100025;
// The month drawn; both answers have orders on each of its days.
const QDate drawnMonth(2024, 6, 1);

// An orders answer as the server writes it, its orders spread back in time from the end of June
// 2024: the large one over about four months, the small one over the month.
QByteArray ordersAnswer(int count)
{
    const qint64 step = count == smallCount ? 26000 : 97;
    QByteArray body = "{\"orders\":[";
    for (int i = 0; i < count; ++i) {
        const QString date = QDateTime(QDate(2024, 6, 30), QTime(19, 0))
                                 .addSecs(-qint64(i) * step)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (i > 0)
            body += ',';
        body += R"({"agent":"Wanjiru Kamau","amount":")" + QByteArray::number(800 + (i * 37) % 4000) +
                R"(.00","approve":0,"date":")" + date.toUtf8() + R"(","id":")" + QByteArray::number(count - i) +
                R"(","jobs":[{"client":1,"commission":100,"date":")" + date.toUtf8() +
                R"(","id":"1","items":1,"name":"Manicure","price":800,"time":45}],"mode":")" +
                (i % 3 == 2   ? "Redo"
                 : i % 3 == 1 ? "Before"
                              : "After") +
                R"(","order":"ORD1","phone":"+254722000000","status":"Served","store":"Amani Kilimani","time":45})";
    }
    return body + "]}";
}

QList<std::shared_ptr<const Order>> readOrders(const QByteArray& body)
{
    Utf8Answer answer;
    answer.status = 200;
    answer.body = body;
    return readList<Order>(std::move(answer), endpoints::keys::orders).records;
}

const QList<std::shared_ptr<const Order>>& ordersOf(int count)
{
    static const QList<std::shared_ptr<const Order>> small = readOrders(ordersAnswer(smallCount));
    static const QList<std::shared_ptr<const Order>> large = readOrders(ordersAnswer(largeCount));
    return count == smallCount ? small : large;
}

void BM_GroupOrders(benchmark::State& state)
{
    const auto& orders = ordersOf(int(state.range(0)));
    for (auto _ : state) {
        DailyTakings takings(orders);
        benchmark::DoNotOptimize(takings);
    }
}

// The month's bars as the overview draws them, then painted.
void BM_MonthChart(benchmark::State& state)
{
    const DailyTakings takings(ordersOf(int(state.range(0))));
    AppState appState;
    BarChart chart(appState, BarChart::Direction::Vertical);
    chart.resize(1300, 250);
    chart.show();
    for (auto _ : state) {
        const QList<DayTakings> days = takings.month(drawnMonth);
        QStringList categories;
        QList<double> cash;
        QList<double> mpesa;
        for (int i = 0; i < days.size(); ++i) {
            categories.append(QString::number(i + 1));
            cash.append(days[i].cash);
            mpesa.append(days[i].mpesa);
        }
        chart.setBars(
            categories,
            {{QStringLiteral("Cash"), QColor::fromRgba(theme::primary), QColor::fromRgba(theme::selectedColor), cash},
             {QStringLiteral("M-Pesa"), QColor::fromRgba(palette::green), QColor::fromRgba(palette::green), mpesa}});
        QCoreApplication::processEvents();
        chart.view()->viewport()->repaint();
    }
    const QList<double> drawn = chart.values(0);
    if (drawn.size() != 30 || std::count(drawn.cbegin(), drawn.cend(), 0.0) > 0)
        state.SkipWithError("the month does not have takings on each of its 30 days");
}

} // namespace

BENCHMARK(BM_GroupOrders)->Arg(smallCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthChart)->Arg(smallCount)->Arg(largeCount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
