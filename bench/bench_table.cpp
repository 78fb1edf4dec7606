// The orders table with 100 and with 100,000 orders: showing the first page and flipping pages
// should cost the same, since the table builds only the rows of its page. Records are decoded
// once, outside the timed loops.
#include "bench_context.h"
#include "bench_support.h"
#include "controls/paged_table.h"
#include "reports/orders_page.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using Orders = QList<std::shared_ptr<const Order>>;

// The values cycle with i so that rows differ: the fifth order (i = 4) gets time 34, amount 1504,
// mode "Before" and approve 0. Each record is moved into a shared const object, so the list holds
// only pointers to it.
Orders makeOrders(int count)
{
    Orders orders;
    orders.reserve(count);
    for (int i = 0; i < count; ++i) {
        Order order;
        order.id = QString::number(i + 1);
        order.order = QStringLiteral("ORD-%1").arg(i + 1);
        order.agent = QStringLiteral("Wanjiru Kamau");
        order.date = QStringLiteral("2024-03-18 10:42:00");
        order.status = QStringLiteral("Pending");
        order.time = 30 + i % 90;
        order.amount = QString::number(1500 + i % 700);
        order.store = QStringLiteral("Westlands");
        order.mode = i % 3 == 0 ? QStringLiteral("Redo") : QStringLiteral("Before");
        order.approve = i % 2;
        order_record::Job job;
        job.name = QStringLiteral("[Pedicure deluxe]");
        job.items = 1;
        order.jobs.append(job);
        orders.append(std::make_shared<const Order>(std::move(order)));
    }
    return orders;
}

// Both lists are built on the first call, whichever count is asked for, and then live as long as
// the process. Callers take the reference before their timed loop, which keeps the build out of
// the measurement. A count other than 100 gets the large list.
const Orders& ordersOf(int count)
{
    static const Orders small = makeOrders(100);
    static const Orders large = makeOrders(100000);
    return count == 100 ? small : large;
}

// A table of ten rows a page in a window's width, over the application's shared objects.
struct Fixture : bench::ContextFixture
{
    Fixture() : table(appState, QStringLiteral("Amina's Orders"), {5, 10, 15, 20}, 10)
    {
        table.resize(1366, 700);
        table.show();
    }

    std::unique_ptr<OrderRows> source(const Orders& orders)
    {
        return std::make_unique<OrderRows>(context, orders, user, &table);
    }

    // Lets the view lay out the page's button cells, drops the last page's, and paints.
    void settle()
    {
        // No event loop is running here, and processEvents() alone leaves deferred deletions
        // waiting. Without this call the replaced cells would pile up from one iteration to the
        // next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // repaint() paints at once, where update() would only schedule it, so the cost falls
        // inside the iteration that caused it.
        table.view()->viewport()->repaint();
    }

    PagedTable table;
};

void BM_FirstPage(benchmark::State& state)
{
    const Orders& orders = ordersOf(int(state.range(0)));
    Fixture fixture;
    for (auto _ : state) {
        fixture.table.setSource(fixture.source(orders));
        fixture.settle();
    }
    // Ten is the page size given to the table in the fixture. An empty or short page would make
    // the timings meaningless.
    if (fixture.table.model()->rowCount() != 10)
        state.SkipWithError("the first page does not hold ten rows");
}

void BM_PageFlip(benchmark::State& state)
{
    const Orders& orders = ordersOf(int(state.range(0)));
    Fixture fixture;
    fixture.table.setSource(fixture.source(orders));
    fixture.settle();
    int page = 0;
    for (auto _ : state) {
        // The page changes on every iteration, 5, 0, 5 and so on. With ten rows a page even 100
        // orders fill ten pages, so page 5 exists for both sizes.
        page = page == 0 ? 5 : 0;
        fixture.table.setPage(page);
        fixture.settle();
    }
}

} // namespace

BENCHMARK(BM_FirstPage)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFlip)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
