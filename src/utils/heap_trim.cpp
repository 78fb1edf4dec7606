#include "utils/heap_trim.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace heap {

namespace {

// Long enough for a page that is replaced to have gone, and for the next to be built.
constexpr int quietMs = 400;

} // namespace

void trimSoon()
{
#ifdef __GLIBC__
    static QTimer* timer = nullptr;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(quietMs);
        QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { timer = nullptr; });
    }
    timer->start();
#endif
}

} // namespace heap
