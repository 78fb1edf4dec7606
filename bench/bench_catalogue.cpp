// The catalogue's first painted frame with 50 and with 1,000 services: cards are built only for the
// rows in view, so the larger catalogue should cost little more than the smaller one.
#include "api/api_client.h"
#include "app/app_context.h"
#include "app/my_app.h"
#include "auth/preferences_store.h"
#include "models/service_model.h"
#include "utils/appstate.h"
#include "widgets/lazy_grid.h"
#include "widgets/page_stack.h"
#include "widgets/service_view.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Services = QList<std::shared_ptr<const ServiceModel>>;

const Services& servicesOf(int count)
{
    static QHash<int, Services> made;
    Services& services = made[count];
    if (services.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            ServiceModel service;
            service.id = QString::number(i + 1);
            service.name = QStringLiteral("Pedicure deluxe %1").arg(i + 1);
            service.date = QStringLiteral("2024-03-18");
            service.shop = QStringLiteral("7");
            service.hours = QString::number(i % 3);
            service.minutes = QString::number(i % 60);
            service.amount = QString::number(1500 + i);
            // Photos are fetched after the first frame; an address that never answers keeps them out.
            service.image = QStringLiteral("http://127.0.0.1:9/photos/%1.jpg").arg(i);
            service.isChecked = false;
            service.commision = QStringLiteral("10");
            services.append(std::make_shared<const ServiceModel>(service));
        }
    }
    return services;
}

struct Fixture
{
    Fixture()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))),
          api(network, settings), context{appState, preferences, api, pages, settings}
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
        auto* view = new ServiceView(fixture.context, fixture.user);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MyApp::loadFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
