// "Complete Order" on the cart page: the desk's own work from the press to the intake cleared for
// the next client, the order's journal write included. Once with the server away (every
// connection is reset: the intake is filled from the kept stores and agents, and the order is
// queued at the press) and once with the server recording it (201). With the server there the
// figure is the press itself plus the handling of the answer (from the outbox taking it to the
// cart emptied): the time the request spends on the network and in the server is not counted.
// The slowest of 100 presses should stay under a 60 Hz frame (16.7 ms) in both cases.
#include "api/outbox.h"
#include "app_harness.h"
#include "bench_support.h"
#include "controls/phone_input.h"
#include "desk/cart_page.h"
#include "desk/client_intake.h"
#include "fake_server.h"
#include "process_probe.h"
#include "shell/home_page.h"
#include "utils/app_state.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Waits in slices of 1 ms, so that what is timed ends within a millisecond of its condition.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    return bench::waitFor(done, ms, 1);
}

void drain()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fresh cart page with one service and the intake filled in, ready for the press.
ClientIntake* fillIntake(AppHarness& harness)
{
    harness.appState.addToCart(std::make_shared<const Service>(bench::sampleService(0)));
    auto* home = harness.window()->findChild<HomePage*>();
    auto* cart = new CartPage(harness.window()->context(), home->user());
    harness.window()->pages().push(cart);
    ClientIntake* form = cart->form();
    QTest::keyClicks(form->phoneInput()->lineEdit(), QStringLiteral("712345678"));
    form->setArrivalTime(QTime(13, 7));
    // With the server away the connection pool may drop a request now and then: ask again.
    for (int attempt = 0; !form->findChild<QPushButton*>(QStringLiteral("storeLine")); ++attempt) {
        if (attempt == 5)
            return nullptr;
        if (attempt > 0)
            form->fetchShops();
        waitFor([form] { return form->findChild<QPushButton*>(QStringLiteral("storeLine")) != nullptr; }, 1000);
    }
    form->findChild<QPushButton*>(QStringLiteral("storeChooserTitle"))->click();
    form->findChild<QPushButton*>(QStringLiteral("storeLine"))->click();
    for (int attempt = 0; !form->findChild<QWidget*>(QStringLiteral("agentMatch")); ++attempt) {
        if (attempt == 5)
            return nullptr;
        auto* search = form->findChild<QLineEdit*>(QStringLiteral("agentSearchField"));
        search->clear();
        QTest::keyClicks(search, QStringLiteral("Ja"));
        waitFor([form] { return form->findChild<QWidget*>(QStringLiteral("agentMatch")) != nullptr; }, 1000);
    }
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("agentMatch")), Qt::LeftButton, {}, QPoint(20, 20));
    drain();
    return form;
}

void BM_CompleteOrder(benchmark::State& state)
{
    const bool serverThere = state.range(0) == 1;
    FakeServer server;
    server.setDefaultReply(FakeServer::Reply::text("404"));
    server.script("trevanda/fetch_shops.php",
                  FakeServer::Reply::json(R"({"shops":[{"id":"3","n":1,"name":"Westlands","date":"2024-01-01",)"
                                          R"("location":"Nairobi","lat":"-1.2","lng":"36.8"}]})"));
    server.script("trevanda/search_employees.php",
                  FakeServer::Reply::json(R"({"search":[{"id":"9","name":"Jane Wanjiru","email":"j@x.ke",)"
                                          R"("phone":"0722000000","date":"2024-01-01","shop":"7"}]})"));
    server.script("trevanda/complete_order.php",
                  serverThere ? FakeServer::Reply::text("201") : FakeServer::Reply::failing(FakeServer::Fault::Reset));
    AppHarness harness(server.baseUrl());
    harness.saveSession(QStringLiteral("Amina"), QStringLiteral("FrontOffice"), QStringLiteral("7"));
    harness.start();
    if (!waitFor([&] { return harness.topName() == u"homePage"; })) {
        state.SkipWithError("the home page did not show");
        return;
    }
    drain();
    if (!serverThere) {
        // The desk met the server once: its stores and agents are kept. Then the server goes.
        if (!fillIntake(harness)) {
            state.SkipWithError("the intake could not be filled");
            return;
        }
        harness.appState.clearCart();
        drain();
        server.setDefaultReply(FakeServer::Reply::failing(FakeServer::Fault::Reset));
        server.script("trevanda/fetch_shops.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
        server.script("trevanda/search_employees.php", FakeServer::Reply::failing(FakeServer::Fault::Reset));
    }
    QList<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // A receipt offered after a recorded order would cover the next cart page.
        for (QWidget* dialog : harness.window()->findChildren<QWidget*>(QStringLiteral("receiptDialog")))
            dialog->deleteLater();
        ClientIntake* form = fillIntake(harness);
        if (!form) {
            state.SkipWithError("the intake could not be filled");
            return;
        }
        auto* button = form->findChild<QPushButton*>(QStringLiteral("completeOrderButton"));
        // A person presses long after the cart page has drawn itself; the loop above may end before
        // the window's next frame is due. That frame is drawn here, before the clock starts, or the
        // button's own repaint at the press would draw the whole page.
        harness.window()->repaint();
        // The answer's handling: from the outbox taking it to the end of that turn of the event
        // loop (the cart emptied, the fresh home page and the receipt built).
        QElapsedTimer answerClock;
        double answerMs = 0;
        const QMetaObject::Connection answered =
            QObject::connect(&harness.window()->context().outbox, &Outbox::answerArrived, [&] {
                answerClock.start();
                QTimer::singleShot(0, [&] { answerMs = double(answerClock.nsecsElapsed()) / 1e6; });
            });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        const double pressMs = double(clock.nsecsElapsed()) / 1e6;
        if (!waitFor([&] { return harness.appState.cart().isEmpty() && (!serverThere || answerMs > 0); })) {
            state.SkipWithError("the intake was not cleared");
            return;
        }
        QObject::disconnect(answered);
        const double ms = pressMs + answerMs;
        state.SetIterationTime(ms / 1000.0);
        times.append(ms);
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    if (!times.isEmpty()) {
        state.counters["median_ms"] = times.at(times.size() / 2);
        state.counters["slowest_ms"] = times.last();
    }
    state.counters["waiting_orders"] = harness.appState.waitingOrders();
}

} // namespace

BENCHMARK(BM_CompleteOrder)
    ->ArgName("server_there")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
