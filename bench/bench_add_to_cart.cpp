// "Add To Cart" on the home page, from the click to the cart count repainted: once with a full
// catalogue (50 services, every card in view built) and once with a bare one (a single service).
// A change of the shared state should cost the same whatever else the window holds, so the two
// should be close and both well under a 60 Hz frame (16.7 ms).
#include "api/endpoints.h"
#include "app_harness.h"
#include "bench_support.h"
#include "controls/lazy_grid.h"
#include "desk/catalogue_page.h"
#include "fake_server.h"
#include "models/service.h"
#include "paint_counter.h"
#include "shell/cart_button.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

QByteArray catalogue(int count)
{
    QByteArray services;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            services += ',';
        services += bench::sampleService(i).toJson();
    }
    return "{\"services\":[" + services + "]}";
}

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs posted events until nothing is left to do for a short while.
void drain()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_AddToCart(benchmark::State& state)
{
    const int services = int(state.range(0));
    FakeServer server;
    server.script(QStringLiteral("trevanda/fetch_services.php"), FakeServer::Reply::json(catalogue(services)));
    AppHarness harness(server.baseUrl());
    harness.saveSession(QStringLiteral("Amina"), QStringLiteral("SuperAdmin"), QStringLiteral("7"));
    harness.start();
    CataloguePage* view = nullptr;
    if (!waitFor([&] {
            view = harness.app->findChild<CataloguePage*>();
            return view && view->grid()->builtCount() >= std::min(services, 8);
        })) {
        state.SkipWithError("the catalogue did not show");
        return;
    }
    drain();
    auto* add = view->findChild<QPushButton*>(QStringLiteral("addToCartButton"));
    auto* cart = harness.app->findChild<CartButton*>();
    PaintCounter counter;
    cart->installEventFilter(&counter);

    for (auto _ : state) {
        const int before = counter.paints;
        QTest::mouseClick(add, Qt::LeftButton);
        if (!waitFor([&] { return counter.paints > before; })) {
            state.SkipWithError("the cart count was not repainted");
            return;
        }
        state.PauseTiming();
        drain();
        if (harness.appState.cart().size() >= 100)
            harness.appState.clearCart();
        drain();
        state.ResumeTiming();
    }
    state.counters["cards_built"] = view->grid()->builtCount();
    state.counters["widgets"] = double(harness.app->findChildren<QWidget*>().size());
}

} // namespace

BENCHMARK(BM_AddToCart)->ArgName("services")->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
