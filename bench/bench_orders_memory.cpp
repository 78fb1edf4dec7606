// Memory of the orders page of a large shop: 100,025 orders of three lines each, the answer the
// bundled server gives for them (about 57 MB), read by the whole application from the network
// to the table. The answer is served by a child process, so that only the application's own
// memory is counted. Reported: the process's peak resident memory while the page loads and its
// resident memory once the rows show, each also as a multiple of the answer's size.
#include "app_harness.h"
#include "bench_support.h"
#include "process_probe.h"
#include "reports/orders_page.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::waitFor;

using bench::resetPeak;
using bench::settle;
using bench::statusBytes;

// The benchmark waits until the page holds exactly this many records, so the answer and that check
// must share the one number.
constexpr int orderCount = 100025;

// The orders answer in the server's own form: compact JSON, keys in the order QJsonObject keeps.
QByteArray ordersAnswer()
{
    const QString agents[] = {QStringLiteral("Wanjiru Kamau"), QStringLiteral("Achieng Otieno"),
                              QStringLiteral("Njeri Mwangi"), QStringLiteral("Akinyi Odhiambo"),
                              QStringLiteral("Mumbua Musyoka")};
    const QString stores[] = {QStringLiteral("Amani Kilimani"), QStringLiteral("Amani Westlands")};
    const QString services[] = {QStringLiteral("Manicure"),        QStringLiteral("Pedicure"),
                                QStringLiteral("Swedish Massage"), QStringLiteral("Hot Stone Massage"),
                                QStringLiteral("Facial"),          QStringLiteral("Hair Braiding"),
                                QStringLiteral("Blow Dry"),        QStringLiteral("Eyebrow Threading")};
    // Prices and minutes run parallel to services: one index picks all three, so a new service
    // needs an entry in each array and a larger modulus where the index is made.
    const int prices[] = {800, 1200, 3500, 4500, 2500, 3000, 1000, 500};
    const int minutes[] = {45, 60, 60, 90, 50, 180, 30, 15};
    const QString statuses[] = {QStringLiteral("Served"), QStringLiteral("Waiting"), QStringLiteral("In Service")};
    const QString modes[] = {QStringLiteral("After"), QStringLiteral("Before"), QStringLiteral("Redo")};
    QJsonArray orders;
    for (int i = 0; i < orderCount; ++i) {
        // Ids fall as the dates go back: the newest order comes first with id 100025 and the
        // oldest comes last with id 1.
        const int id = orderCount - i;
        // Orders lie 97 seconds apart, so the last is 100,024 * 97 = 9,702,328 seconds, about 112
        // days, before the first.
        const QDateTime created = QDateTime(QDate(2024, 6, 11), QTime(18, 0)).addSecs(-qint64(i) * 97);
        const QString date = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // 7919 shares no factor with 5000, so any 5,000 orders in a row have different clients:
        // order 0 gives client 1, order 1 gives client 2920.
        const int client = 1 + (i * 7919) % 5000;
        QJsonArray jobs;
        int total = 0;
        int time = 0;
        for (int line = 0; line < 3; ++line) {
            // Steps of 3 modulo 8 give an order three different services. Order 0 takes 0, 3 and
            // 6: a total of 800 + 4500 + 1000 = 6300 and 45 + 90 + 30 = 165 minutes.
            const int service = (i + line * 3) % 8;
            total += prices[service];
            time += minutes[service];
            jobs.append(QJsonObject{
                {QStringLiteral("id"), QString::number(service + 1)},
                {QStringLiteral("items"), 1},
                {QStringLiteral("name"), services[service]},
                {QStringLiteral("price"), prices[service]},
                {QStringLiteral("date"), date},
                {QStringLiteral("time"), minutes[service]},
                {QStringLiteral("commission"), prices[service] * (service % 2 ? 0.1 : 0.125)},
                {QStringLiteral("client"), client},
            });
        }
        // Ids and amounts are sent as strings, times as numbers. Client 2920 gets the phone
        // +254722002920, and id 7 becomes ORD00007. Only the newest 40 orders vary in status.
        // Approved ones (i % 6 == 2) are always Redo orders, since i % 3 is then 2 as well.
        orders.append(QJsonObject{
            {QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("phone"), QStringLiteral("+2547%1").arg(22000000 + client, 8, 10, QLatin1Char('0'))},
            {QStringLiteral("order"), QStringLiteral("ORD%1").arg(id, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("agent"), agents[i % 5]},
            {QStringLiteral("date"), date},
            {QStringLiteral("status"), statuses[i < 40 ? i % 3 : 0]},
            {QStringLiteral("time"), time},
            {QStringLiteral("amount"), QString::number(total) + QStringLiteral(".00")},
            {QStringLiteral("store"), stores[i % 2]},
            {QStringLiteral("mode"), modes[i % 3]},
            {QStringLiteral("approve"), i % 6 == 2 ? 1 : 0},
            {QStringLiteral("jobs"), jobs},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("orders"), orders}}).toJson(QJsonDocument::Compact);
}

bool writeAll(int socket, const char* data, qsizetype size)
{
    // A send may take only part of a large body, so the loop moves on by what was taken.
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that would
    // end the server process.
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// One request per connection: the orders answer for the orders path, "404" (an empty list) for
// anything else.
[[noreturn]] void serve(int listener, const QByteArray& orders)
{
    // Connections are answered one after another, and the loop runs until main sends SIGTERM.
    for (;;) {
        const int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        QByteArray request;
        char buffer[8192];
        qsizetype headerEnd = -1;
        while (headerEnd < 0) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
            // The whole request so far is searched each time, because the blank line that ends the
            // headers may be split between two reads.
            headerEnd = request.indexOf("\r\n\r\n");
        }
        // QByteArray shares its data, so choosing the orders does not copy the large answer for
        // each request.
        const QByteArray body = request.contains("fetch_orders_desktop.php") ? orders : QByteArray("404");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                "Connection: close\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n";
        if (writeAll(socket, head.constData(), head.size()))
            writeAll(socket, body.constData(), body.size());
        ::shutdown(socket, SHUT_WR);
        // Reads until the client closes its side. Closing a socket with unread input can reset the
        // connection and lose the end of the answer.
        while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(socket);
    }
}

// What the parent knows of the server process. A port of 0 means it never reported itself ready;
// pid stays at -1 if the pipe could not be made.
struct Child
{
    pid_t pid = -1;
    quint16 port = 0;
    qint64 answerSize = 0;
};

// Forks the server and waits for its port and answer size on a pipe. The read blocks until the
// child has built the answer, so the building is over before anything is measured. If the child
// exits early, the read meets the end of the pipe and the port stays 0; this works only because
// the parent closes its own write end first.
Child startServer()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(pipeFds[0]);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is 0, so the system picks a free one and getsockname reads it
        // back.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ::_exit(1);
        // Built after the fork, so neither the JSON tree nor the text ever enters the measured
        // process.
        const QByteArray orders = ordersAnswer();
        const qint64 facts[2] = {ntohs(address.sin_port), orders.size()};
        if (::write(pipeFds[1], facts, sizeof facts) != sizeof facts)
            ::_exit(1);
        ::close(pipeFds[1]);
        serve(listener, orders);
    }
    ::close(pipeFds[1]);
    qint64 facts[2] = {0, 0};
    if (::read(pipeFds[0], facts, sizeof facts) == sizeof facts) {
        child.port = quint16(facts[0]);
        child.answerSize = facts[1];
    }
    ::close(pipeFds[0]);
    return child;
}

// Global because a benchmark function receives only its State; main fills it before the benchmarks
// run.
Child g_server;

constexpr double megabyte = 1024.0 * 1024.0;

void BM_OrdersPageMemory(benchmark::State& state)
{
    if (g_server.port == 0) {
        state.SkipWithError("the answer's server did not start");
        return;
    }
    AppHarness harness(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(g_server.port)));
    harness.saveSession(QStringLiteral("Amina"), QStringLiteral("SuperAdmin"), QStringLiteral("7"));
    harness.start();
    HomePage* home = nullptr;
    if (!waitFor([&] { return (home = qobject_cast<HomePage*>(harness.top())) != nullptr; }, 10000)) {
        state.SkipWithError("no home page");
        return;
    }
    settle();
    QTest::qWait(300);
    settle();
    // The baseline for the growth figures, read once the home page has had time to finish its
    // start-up work.
    const qint64 before = statusBytes("VmRSS");
    qint64 peak = 0;
    qint64 after = 0;
    for (auto _ : state) {
        // VmHWM is a high-water mark, so it must start afresh here or an earlier peak could hide
        // that of the load.
        resetPeak();
        // Tile 5 has to be the one that opens the orders page; if the drawer's order changes, the
        // wait below times out and the benchmark is skipped with an error.
        QTest::mouseClick(home->drawer()->itemTiles().at(5), Qt::LeftButton);
        OrdersPage* page = nullptr;
        if (!waitFor(
                [&] {
                    page = qobject_cast<OrdersPage*>(home->hostedPage());
                    return page && page->records().size() == orderCount;
                },
                120000)) {
            state.SkipWithError("the orders did not show");
            return;
        }
        page->repaint();
        state.PauseTiming();
        settle();
        // The peak is read before the pause, the resident size after it, when memory needed only
        // for loading has had time to go.
        peak = statusBytes("VmHWM");
        QTest::qWait(500);
        settle();
        after = statusBytes("VmRSS");
        state.ResumeTiming();
    }
    // The _x figures divide by the answer's size, the growth ones after taking off the baseline:
    // with a 50 MB answer, 100 MB before and 300 MB at the peak, peak_x is 6 and peak_growth_x is
    // 4.
    const double answer = double(g_server.answerSize);
    state.counters["answer_MB"] = answer / megabyte;
    state.counters["before_MB"] = double(before) / megabyte;
    state.counters["peak_MB"] = double(peak) / megabyte;
    state.counters["resident_MB"] = double(after) / megabyte;
    state.counters["peak_x"] = double(peak) / answer;
    state.counters["resident_x"] = double(after) / answer;
    state.counters["peak_growth_x"] = double(peak - before) / answer;
    state.counters["resident_growth_x"] = double(after - before) / answer;
}

} // namespace

// One iteration, since the baseline is taken once, before the page is loaded. Real time is used
// because the wait for the server process would not show in this process's CPU time.
BENCHMARK(BM_OrdersPageMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Before any thread exists.
    g_server = startServer();
    bench::prepareEnvironment();
    int status = 0;
    {
        // QApplication takes its own arguments out of argv first, then the benchmark library does,
        // and what remains is reported as unrecognized. The inner block destroys the application
        // before its server is stopped.
        QApplication application(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    // The check matters after a failed fork: kill with a pid of -1 would signal every process this
    // user may signal.
    if (g_server.pid > 0) {
        ::kill(g_server.pid, SIGTERM);
        ::waitpid(g_server.pid, nullptr, 0);
    }
    return status;
}
