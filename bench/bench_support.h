// What the widget benchmarks share: a sample service and the main that runs them under a
// QApplication (offscreen unless QT_QPA_PLATFORM says otherwise).
#pragma once

#include "models/service.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace bench {

// The i-th service of a sample catalogue. Its photo address refuses at once, so photos stay out of
// every measurement.
inline Service sampleService(int i)
{
    Service service;
    service.id = QString::number(i + 1);
    service.name = QStringLiteral("Pedicure deluxe %1").arg(i + 1);
    service.date = QStringLiteral("2024-03-18");
    service.shop = QStringLiteral("7");
    service.hours = QString::number(i % 3);
    service.minutes = QString::number(i % 60);
    service.amount = QString::number(1500 + i);
    service.image = QStringLiteral("http://127.0.0.1:9/photos/%1.jpg").arg(i);
    service.isChecked = false;
    service.commision = QStringLiteral("10");
    return service;
}

// Offscreen unless QT_QPA_PLATFORM says otherwise, and with the build's modules (phone numbers, charts): the
// benchmarks live in a folder of their own, as the tests do, so they are told where it is.
inline void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TALLOWICK_BENCH_PHONE_MODULE_DIR
    if (qEnvironmentVariableIsEmpty("TALLOWICK_PHONE_MODULE_DIR"))
        qputenv("TALLOWICK_PHONE_MODULE_DIR", TALLOWICK_BENCH_PHONE_MODULE_DIR);
    // The charts and printing modules sit beside it.
    if (qEnvironmentVariableIsEmpty("TALLOWICK_MODULE_DIR"))
        qputenv("TALLOWICK_MODULE_DIR", TALLOWICK_BENCH_PHONE_MODULE_DIR);
#endif
}

// Runs the registered benchmarks; `prepare` runs once the application exists.
inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {})
{
    prepareEnvironment();
    QApplication application(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
