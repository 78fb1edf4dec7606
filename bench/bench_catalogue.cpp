// The catalogue's first painted frame with 50 and with 1,000 services: cards are built only for the
// rows in view, so the larger catalogue should cost little more than the smaller one.
#include "api/api_client.h"
#include "api/outbox.h"
#include "app/main_window.h"
#include "app/page_navigator.h"
#include "auth/preferences_store.h"
#include "bench_support.h"
#include "controls/lazy_grid.h"
#include "desk/catalogue_page.h"
#include "models/service.h"
#include "utils/app_state.h"
#include "widgets/app_context.h"
#include "widgets/page_stack.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QTemporaryDir>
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

struct Fixture
{
    Fixture()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))), api(network, settings), navigator(context),
          outbox(api, preferences, appState, dir.filePath(QStringLiteral("outbox.sqlite"))),
          context{appState, preferences, api, pages, navigator, outbox, settings}
    {
        settings.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        user.type = QStringLiteral("SuperAdmin");
        user.shop = QStringLiteral("7");
    }

    QTemporaryDir dir;
    AppSettings settings;
    AppState appState;
    PreferencesStore preferences;
    QNetworkAccessManager network;
    ApiClient api;
    PageStack pages;
    PageNavigator navigator;
    Outbox outbox;
    AppContext context;
    User user;
};

// From handing the services to a new catalogue to its first painted frame, at the size the home
// page gives it in a 1366 by 768 window.
void BM_FirstFrame(benchmark::State& state)
{
    const Services& services = servicesOf(int(state.range(0)));
    Fixture fixture;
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
