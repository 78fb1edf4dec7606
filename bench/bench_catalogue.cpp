// The catalogue's first painted frame with 50 and with 1,000 services: cards are built only for the
// rows in view, so the larger catalogue should cost little more than the smaller one.
#include "app/main_window.h"
#include "bench_context.h"
#include "bench_support.h"
#include "controls/lazy_grid.h"
#include "desk/catalogue_page.h"
#include "models/service.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

using Services = QList<std::shared_ptr<const Service>>;

const Services& servicesOf(int count)
{
    static QHash<int, Services> made;
    Services& services = made[count];
    if (services.isEmpty()) {
        for (int i = 0; i < count; ++i)
            services.append(std::make_shared<const Service>(bench::sampleService(i)));
    }
    return services;
}

// From handing the services to a new catalogue to its first painted frame, at the size the home
// page gives it in a 1366 by 768 window.
void BM_FirstFrame(benchmark::State& state)
{
    const Services& services = servicesOf(int(state.range(0)));
    bench::ContextFixture fixture;
    int built = 0;
    for (auto _ : state) {
        auto* view = new CataloguePage(fixture.context, fixture.user);
        view->resize(1236, 692);
        view->createServiceWidget(services);
        const QPixmap frame = view->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        built = view->grid()->builtCount();
        state.PauseTiming();
        delete view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cards_built"] = built;
}

} // namespace

BENCHMARK(BM_FirstFrame)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv, &MainWindow::loadFonts);
}
