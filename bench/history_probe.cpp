// One measurement of the desk against a running bundled server, for bench/history_ratios: signs
// in as the demo owner, opens the orders page (hosted in the home page) or the sales overview, and
// prints, as one line of JSON, the time from the click to the first rows or to the month's chart
// and how far the process's peak resident memory rose meanwhile.
//
// With "export", the time and the memory of writing the whole history to a CSV file from the
// orders page.
//
// With "cycles", how far the resident memory grows over 1,000 openings and closings of the orders
// page, the sales overview and the catalogue (the home page's dashboard), with what the heap holds
// (malloc's bytes in use) and the objects alive: from the start (cold), and after a warm-up of 50
// rounds (warm), with the growth per round over the last half; on standard error, the mappings
// that grew and the classes whose objects alive grew between the 100th round and the last.
//
// Usage: history_probe BASE_URL orders|overview|export|cycles
#include "app_harness.h"
#include "controls/bar_chart.h"
#include "controls/paged_table.h"
#include "process_probe.h"
#include "reports/orders_page.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
// Its totalUsed(), the pixmap cache's size in MiB, is declared for tests only (and exported).
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <mutex>
#include <unordered_set>

// Qt's hooks for tools that follow objects (QtCore exports the table; private/qhooks_p.h gives
// the slots: 3 is called with each object made, 4 with each object going).
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

// Waits in slices of 1 ms, so that what is timed ends within a millisecond of its condition.
bool waitFor(const std::function<bool()>& done, int ms)
{
    return bench::waitFor(done, ms, 1);
}

using bench::resetPeak;
using bench::settle;
using bench::statusBytes;

// Every QObject alive, for the cycles' count by class (objects are made on Qt's own threads too).
std::mutex aliveLock;
std::unordered_set<QObject*>& aliveObjects()
{
    static std::unordered_set<QObject*> alive;
    return alive;
}

void followObjects()
{
    qtHookData[3] = reinterpret_cast<quintptr>(+[](QObject* object) {
        const std::lock_guard<std::mutex> locked(aliveLock);
        aliveObjects().insert(object);
    });
    qtHookData[4] = reinterpret_cast<quintptr>(+[](QObject* object) {
        const std::lock_guard<std::mutex> locked(aliveLock);
        aliveObjects().erase(object);
    });
}

std::size_t aliveCount()
{
    const std::lock_guard<std::mutex> locked(aliveLock);
    return aliveObjects().size();
}

// Only objects of this thread: another's may be half made or going.
std::map<QByteArray, int> aliveByClass()
{
    const std::lock_guard<std::mutex> locked(aliveLock);
    std::map<QByteArray, int> counts;
    for (QObject* object : aliveObjects()) {
        if (object->thread() == QThread::currentThread())
            ++counts[object->metaObject()->className()];
    }
    return counts;
}

// Resident kilobytes by mapping (a file's name, or [heap], [anon] and so on), from /proc/self/smaps.
std::map<QByteArray, qint64> residentByMapping()
{
    std::map<QByteArray, qint64> resident;
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return resident;
    QByteArray current;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts.first().contains('-') && !parts.first().endsWith(':'))
            current = parts.size() > 5 ? parts.at(5).mid(parts.at(5).lastIndexOf('/') + 1) : QByteArray("[anon]");
        else if (parts.size() >= 2 && parts.first() == "Rss:")
            resident[current] += parts.at(1).toLongLong();
    }
    return resident;
}

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// The demo owner's sign-in: the user record and the token.
std::optional<std::pair<QJsonObject, QString>> signIn(const QUrl& base)
{
    QNetworkAccessManager network;
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("trevanda/login.php"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, "email=owner%40amani.example&password=amani-owner");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    if (!answer.value(QStringLiteral("userdata")).isObject())
        return std::nullopt;
    return std::make_pair(answer.value(QStringLiteral("userdata")).toObject(),
                          answer.value(QStringLiteral("token")).toString());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The build's modules (phone numbers, charts), as the other benchmarks find them.
    for (const char* folder : {"TALLOWICK_PHONE_MODULE_DIR", "TALLOWICK_MODULE_DIR"}) {
        if (qEnvironmentVariableIsEmpty(folder))
            qputenv(folder, TALLOWICK_BENCH_MODULE_DIR);
    }
    if (argc == 3 && QByteArray(argv[2]) == "cycles")
        followObjects();
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: history_probe BASE_URL orders|overview|export\n");
        return 2;
    }
    const QUrl base(QString::fromLocal8Bit(argv[1]));
    const QByteArray what(argv[2]);
    const auto signedIn = signIn(base);
    if (!signedIn) {
        std::fprintf(stderr, "could not sign in\n");
        return 1;
    }
    const QJsonObject user = signedIn->first;
    AppHarness harness(base);
    harness.saveSession(user.value(QStringLiteral("name")).toString(), user.value(QStringLiteral("type")).toString(),
                        user.value(QStringLiteral("shop")).toString(), signedIn->second);
    harness.start();
    HomePage* home = nullptr;
    if (!waitFor([&] { return (home = qobject_cast<HomePage*>(harness.top())) != nullptr; }, 20000)) {
        std::fprintf(stderr, "no home page\n");
        return 1;
    }
    // Let the home page's own requests end first.
    QTest::qWait(1500);
    settle();
    User record;
    record.id = user.value(QStringLiteral("id")).toString();
    record.name = user.value(QStringLiteral("name")).toString();
    record.type = user.value(QStringLiteral("type")).toString();
    record.shop = user.value(QStringLiteral("shop")).toString();

    OrdersPage* ordersPage = nullptr;
    QTemporaryDir scratch;
    if (what == "export") {
        QTest::mouseClick(home->drawer()->itemTiles().at(5), Qt::LeftButton);
        if (!waitFor(
                [&] {
                    ordersPage = qobject_cast<OrdersPage*>(home->hostedPage());
                    return ordersPage && ordersPage->table()->model()->rowCount() > 0;
                },
                120000)) {
            std::fprintf(stderr, "no orders\n");
            return 1;
        }
        ordersPage->table()->setFileChooser(
            [&](QWidget*, const QString&) { return scratch.filePath(QStringLiteral("orders.csv")); });
        settle();
    }
    const qint64 before = statusBytes("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    QString outcome;
    if (what == "orders") {
        // The drawer's "Orders".
        QTest::mouseClick(home->drawer()->itemTiles().at(5), Qt::LeftButton);
        shown = waitFor(
            [&] {
                auto* page = qobject_cast<OrdersPage*>(home->hostedPage());
                return page && page->table()->model()->rowCount() > 0;
            },
            120000);
        outcome = shown ? QStringLiteral("rows") : QStringLiteral("no rows");
    } else if (what == "cycles") {
        // The first rounds page in code and fonts and fill caches once (a desk pays that in its
        // first minutes); what a working day costs is the growth after them. Both are printed.
        const int rounds = qEnvironmentVariableIntValue("TALLOWICK_PROBE_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("TALLOWICK_PROBE_ROUNDS")
                               : 1000;
        const int warmUp = std::min(50, rounds / 2);
        struct Snapshot
        {
            qint64 resident = 0;
            qint64 heap = 0;
        };
        const auto snapshot = [] {
            // Measured idle, as a desk between clients is (the heap's trim after a page has run).
            QTest::qWait(1000);
            settle();
            return Snapshot{statusBytes("VmRSS"), heapInUse()};
        };
        const auto megabytes = [](qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 2); };
        const Snapshot first{statusBytes("VmRSS"), heapInUse()};
        std::fprintf(stderr, "pixmap cache at the start: %d MB\n", QPixmapCache::totalUsed());
        const std::map<QByteArray, qint64> firstMappings = residentByMapping();
        std::map<QByteArray, qint64> mappings100;
        std::map<QByteArray, int> after100;
        Snapshot warm;
        Snapshot half;
        for (int i = 0; i < rounds; ++i) {
            QTest::mouseClick(home->drawer()->itemTiles().at(5), Qt::LeftButton);
            waitFor(
                [&] {
                    auto* page = qobject_cast<OrdersPage*>(home->hostedPage());
                    return page && page->table()->model()->rowCount() > 0;
                },
                10000);
            harness.app->context().navigator.open(Navigator::Screen::SalesOverview, record);
            waitFor([&] { return harness.top() && harness.top()->findChild<BarChart*>(); }, 10000);
            settle();
            harness.app->pages().pop();
            QTest::mouseClick(home->drawer()->itemTiles().at(0), Qt::LeftButton);
            settle();
            if (i + 1 == warmUp)
                warm = snapshot();
            if (i + 1 == rounds / 2)
                half = snapshot();
            if (i == 99) {
                after100 = aliveByClass();
                mappings100 = residentByMapping();
            }
        }
        const Snapshot last = snapshot();
        const int warmRounds = rounds - warmUp;
        const int lastHalf = rounds - rounds / 2;
        outcome = QStringLiteral("cold, %1 rounds from the start: %2 MB (heap %3 MB); warm, the %4 rounds after %5: "
                                 "%6 MB (heap %7 MB), %8 KB a round over the last %9 (heap %10 KB); "
                                 "%11 objects, pixmap cache %12 MB")
                      .arg(rounds)
                      .arg(megabytes(last.resident - first.resident), megabytes(last.heap - first.heap))
                      .arg(warmRounds)
                      .arg(warmUp)
                      .arg(megabytes(last.resident - warm.resident), megabytes(last.heap - warm.heap))
                      .arg(QString::number(double(last.resident - half.resident) / 1024.0 / lastHalf, 'f', 2))
                      .arg(lastHalf)
                      .arg(QString::number(double(last.heap - half.heap) / 1024.0 / lastHalf, 'f', 2))
                      .arg(aliveCount())
                      .arg(QPixmapCache::totalUsed());
        for (const auto& [name, kb] : residentByMapping()) {
            const auto before = firstMappings.find(name);
            const qint64 was = before == firstMappings.end() ? 0 : before->second;
            const auto at100 = mappings100.find(name);
            const qint64 was100 = at100 == mappings100.end() ? 0 : at100->second;
            if (kb - was >= 64 || kb - was100 >= 64)
                std::fprintf(stderr, "resident %s: %lld KB more than at the start, %lld KB more than after 100\n",
                             name.constData(), kb - was, kb - was100);
        }
        const qint64 beforeTrim = statusBytes("VmRSS");
        malloc_trim(0);
        std::fprintf(stderr, "an explicit malloc_trim now gives back %.2f MB more\n",
                     double(beforeTrim - statusBytes("VmRSS")) / 1048576.0);
        struct mallinfo2 arena = mallinfo2();
        std::fprintf(stderr, "main arena: %zu KB taken from the system, %zu KB in use\n", arena.arena / 1024,
                     arena.uordblks / 1024);
        for (const auto& [name, count] : aliveByClass()) {
            const auto before = after100.find(name);
            const int was = before == after100.end() ? 0 : before->second;
            if (count > was)
                std::fprintf(stderr, "%s: %d alive after 100 rounds, %d at the end\n", name.constData(), was, count);
        }
        shown = true;
    } else if (what == "export") {
        bool written = false;
        QObject::connect(ordersPage->table(), &PagedTable::exported, ordersPage, [&] { written = true; });
        ordersPage->table()->findChild<QPushButton*>(QStringLiteral("exportCsvButton"))->click();
        shown = waitFor([&] { return written || !ordersPage->runningExport(); }, 1800000) && written;
        outcome = shown ? QStringLiteral("written %1 bytes")
                              .arg(QFileInfo(scratch.filePath(QStringLiteral("orders.csv"))).size())
                        : QStringLiteral("not written");
    } else {
        harness.app->context().navigator.open(Navigator::Screen::SalesOverview, record);
        BarChart* chart = nullptr;
        shown = waitFor(
            [&] {
                if (!chart)
                    chart = harness.top() ? harness.top()->findChild<BarChart*>() : nullptr;
                return chart && (chart->state() != BarChart::State::Progress ||
                                 chart->progressText().contains(QStringLiteral("could not")));
            },
            120000);
        outcome = !shown                                     ? QStringLiteral("no chart")
                  : chart->state() == BarChart::State::Bars  ? QStringLiteral("bars")
                  : chart->state() == BarChart::State::Empty ? QStringLiteral("empty")
                                                             : chart->progressText();
    }
    const qint64 ms = clock.elapsed();
    if (harness.top())
        harness.top()->repaint();
    const qint64 peak = statusBytes("VmHWM");
    const QJsonObject result{{QStringLiteral("ms"), double(ms)},
                             {QStringLiteral("outcome"), outcome},
                             {QStringLiteral("before_MB"), double(before) / (1024.0 * 1024.0)},
                             {QStringLiteral("peak_MB"), double(peak) / (1024.0 * 1024.0)},
                             {QStringLiteral("peak_growth_MB"), double(peak - before) / (1024.0 * 1024.0)}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    // Under a heap profiler, what is alive now is then reported as never freed.
    if (qEnvironmentVariableIsSet("TALLOWICK_PROBE_EXIT_AT_ONCE")) {
        std::fflush(stdout);
        std::_Exit(shown ? 0 : 1);
    }
    return shown ? 0 : 1;
}
