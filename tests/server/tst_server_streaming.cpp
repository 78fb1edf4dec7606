// The whole orders list runs with the history, so it goes out as its rows are read: in chunks once
// it outgrows one (to an HTTP/1.0 reader as it is, up to the end of the connection), whole with
// its length when it is small, and in the very bytes a list built whole would hold. A reader that
// stops reading is cut off instead of holding the server, one address holds only a few such
// answers at once, and the other desks are answered meanwhile.

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "api_server.h"
#include "models/order.h"
#include "order_summaries.h"
#include "server_fixture.h"
#include "worker_pool.h"

#include <QJsonArray>
#include <QTcpSocket>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct SeededLine
{
    qint64 serviceId;
    QString name;
    int items;
    qint64 priceCents;
    int minutes;
    double commission;
};

struct SeededOrder
{
    QString orderNo;
    QString phone;
    QString agent;
    QString store;
    QString createdAt;
    qint64 amountCents = 0;
    QString payMode;
    bool approved;
    QList<SeededLine> lines;
};

// Orders of days before the fixture's today (all served), some with texts that need escaping,
// some without lines; ordered oldest first. Padding makes each agent's name that much longer.
QList<SeededOrder> history(int count, int padding = 0)
{
    const QStringList agents{u"Wanjiru"_s, u"Achieng \"Ash\""_s, u"Caf\u00e9 \u00b5 \\ tab\t"_s, u"\u540d\u524d"_s};
    const QStringList stores{u"Amani Kilimani"_s, u"Amani Westlands"_s};
    QList<SeededOrder> orders;
    const QDateTime first(QDate(2023, 1, 2), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        SeededOrder order;
        order.orderNo = u"ORD%1"_s.arg(i + 1, 5, 10, QLatin1Char('0'));
        order.phone = u"+2547%1"_s.arg(i % 997, 8, 10, QLatin1Char('0'));
        order.agent = agents.at(i % agents.size()) + QString(padding, u'x');
        order.store = stores.at(i % stores.size());
        order.createdAt = first.addSecs(qint64(i) * 3607).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        order.payMode = i % 3 == 0 ? u"After"_s : u"Before"_s;
        order.approved = i % 5 == 0;
        const int lines = i % 7 == 3 ? 0 : 1 + i % 3;
        for (int k = 0; k < lines; ++k)
            order.lines.append({11 + k, k == 1 ? u"Braids \u2728 \"long\""_s : u"Manicure"_s, 1 + k % 2,
                                qint64(150000 + 2550 * k), 30 + 15 * k, k == 2 ? 12.5 : 10});
        for (const SeededLine& line : order.lines)
            order.amountCents += line.priceCents;
        orders.append(order);
    }
    return orders;
}

// Writes the orders into the shop's tables; false when a statement fails.
bool store(Database& db, qint64 shop, const QList<SeededOrder>& orders)
{
    if (!db.begin())
        return false;
    QSet<QString> phones;
    for (const SeededOrder& order : orders) {
        if (!phones.contains(order.phone)) {
            phones.insert(order.phone);
            if (!db.exec(u"INSERT INTO clients (shop_id, phone, created_at) VALUES (?, ?, '2023-01-01 08:00:00')"_s,
                         {shop, order.phone}))
                return false;
        }
        const auto id = db.insert(
            u"INSERT INTO orders (shop_id, order_no, client_id, agent_id, agent_name, store_name, arrival, order_day, "
            "created_at, amount_cents, pay_mode, channel, approved) SELECT ?, ?, id, 1, ?, ?, '09:00 AM', ?, ?, ?, ?, "
            "'mpesa', ? FROM clients WHERE shop_id = ? AND phone = ? RETURNING id"_s,
            {shop, order.orderNo, order.agent, order.store, order.createdAt.left(10), order.createdAt,
             order.amountCents, order.payMode, order.approved ? 1 : 0, shop, order.phone});
        if (!id)
            return false;
        for (const SeededLine& line : order.lines) {
            if (!db.exec(u"INSERT INTO order_lines (order_id, service_id, name, items, price_cents, minutes, "
                         "commission) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                         {*id, line.serviceId, line.name, line.items, line.priceCents, line.minutes, line.commission}))
                return false;
        }
    }
    // Written behind the server's back, as the volume seed writes them: the last visits and the
    // daily sums counted afterwards.
    return recountShopOrders(db, shop) && db.commit();
}

// Shillings with the cents that are not zero: "1500", "1500.5", "1500.05".
QString amountText(qint64 cents)
{
    QString text = u"%1.%2"_s.arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    while (text.endsWith(u'0') && text.contains(u'.'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The orders answer as a list built whole writes it: every order newest first, its keys in
// JSON object order.
QByteArray expectedAnswer(Database& db, qint64 shop, const QList<SeededOrder>& orders)
{
    QJsonArray records;
    for (qsizetype i = orders.size() - 1; i >= 0; --i) {
        const SeededOrder& order = orders.at(i);
        const auto id = db.scalar(u"SELECT id FROM orders WHERE shop_id = ? AND order_no = ?"_s, {shop, order.orderNo});
        const auto client = db.scalar(u"SELECT id FROM clients WHERE shop_id = ? AND phone = ?"_s, {shop, order.phone});
        QJsonArray jobs;
        int minutes = 0;
        for (const SeededLine& line : order.lines) {
            minutes += line.minutes;
            jobs.append(QJsonObject{{u"client"_s, client->toLongLong()},
                                    {u"commission"_s, double(line.priceCents) * line.commission / 10000.0},
                                    {u"date"_s, order.createdAt},
                                    {u"id"_s, QString::number(line.serviceId)},
                                    {u"items"_s, line.items},
                                    {u"name"_s, line.name},
                                    // Whole shillings, half a shilling up.
                                    {u"price"_s, (line.priceCents + 50) / 100},
                                    {u"time"_s, line.minutes}});
        }
        records.append(QJsonObject{{u"agent"_s, order.agent},
                                   {u"amount"_s, amountText(order.amountCents)},
                                   {u"approve"_s, order.approved ? 1 : 0},
                                   {u"date"_s, order.createdAt},
                                   {u"id"_s, QString::number(id->toLongLong())},
                                   {u"jobs"_s, jobs},
                                   {u"mode"_s, order.payMode},
                                   {u"order"_s, order.orderNo},
                                   {u"phone"_s, order.phone},
                                   {u"status"_s, u"Served"_s},
                                   {u"store"_s, order.store},
                                   {u"time"_s, minutes}});
    }
    return QJsonDocument(QJsonObject{{u"orders"_s, records}}).toJson(QJsonDocument::Compact);
}

// The clients answer as a list built whole writes it: each client with its last visit, the
// newest visit first.
QByteArray expectedClients(Database& db, qint64 shop, const QList<SeededOrder>& orders)
{
    QJsonArray records;
    QSet<QString> seen;
    for (qsizetype i = orders.size() - 1; i >= 0; --i) {
        const SeededOrder& order = orders.at(i);
        if (seen.contains(order.phone))
            continue;
        seen.insert(order.phone);
        const auto client = db.scalar(u"SELECT id FROM clients WHERE shop_id = ? AND phone = ?"_s, {shop, order.phone});
        QJsonArray jobs;
        for (const SeededLine& line : order.lines)
            jobs.append(QJsonObject{{u"id"_s, QString::number(line.serviceId)},
                                    {u"name"_s, line.name},
                                    {u"price"_s, amountText(line.priceCents)}});
        records.append(QJsonObject{{u"amount"_s, amountText(order.amountCents)},
                                   {u"date"_s, order.createdAt},
                                   {u"id"_s, client->toLongLong()},
                                   {u"jobs"_s, jobs},
                                   {u"order"_s, order.orderNo},
                                   {u"phone"_s, order.phone},
                                   {u"time"_s, u"09:00 AM"_s}});
    }
    return QJsonDocument(QJsonObject{{u"clients"_s, records}}).toJson(QJsonDocument::Compact);
}

// Verified M-Pesa payments of the shop, and the list answer as one built whole writes it, the
// last confirmed first.
QByteArray storeVerifiedPayments(Database& db, qint64 shop, int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        const QString code = u"SGR%1"_s.arg(i, 7, 10, QLatin1Char('0'));
        const QString payer = i % 4 == 1 ? u"Wanjiru \"Shiru\" \u00e9\u2728"_s : u"JOHN DOE"_s;
        const QString phone = u"2547%1"_s.arg(i, 8, 10, QLatin1Char('0'));
        const QString paid =
            QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(qint64(i) * 61).toString(u"yyyyMMddHHmmss"_s);
        const QString confirmed =
            QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(qint64(i) * 61 + 5).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const qint64 cents = 10000 + 4950 * qint64(i % 9);
        const auto id = db.insert(
            u"INSERT INTO payments (trans_id, trans_type, amount_cents, msisdn, payer_name, paid_at, short_code, "
            "bill_ref, shop_id, used, confirmed_at, received_at) VALUES (?, 'Pay Bill', ?, ?, ?, ?, '174379', 'x', ?, "
            "1, ?, ?) RETURNING id"_s,
            {code, cents, phone, payer, paid, shop, confirmed, confirmed});
        if (!id)
            return {};
        records.prepend(QJsonObject{
            {u"id"_s, *id},
            {u"shop"_s, QString::number(shop)},
            {u"date_confirmed"_s, confirmed},
            {u"details"_s, QJsonArray{QJsonObject{{u"paid"_s, paid},
                                                  // Whole shillings, half a shilling up.
                                                  {u"amount"_s, (cents + 50) / 100},
                                                  {u"phone"_s, phone},
                                                  {u"name"_s, payer},
                                                  {u"TransID"_s, code}}}},
        });
    }
    return QJsonDocument(QJsonObject{{u"payments"_s, records}}).toJson(QJsonDocument::Compact);
}

struct RawHttpAnswer
{
    QByteArray head;
    QByteArray body;
    // The body came whole: its length reached, or its last chunk read.
    bool whole = false;
};

// Reads one answer off the socket until it is whole or the connection ends, decoding chunks.
RawHttpAnswer readAnswer(QTcpSocket& socket, int milliseconds = 20000)
{
    RawHttpAnswer answer;
    QByteArray buffer;
    ServerFixture::wait(
        [&] {
            buffer += socket.readAll();
            if (answer.head.isEmpty()) {
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return socket.state() != QAbstractSocket::ConnectedState;
                answer.head = buffer.left(end + 2);
                buffer.remove(0, end + 4);
            }
            const QByteArray lowerHead = answer.head.toLower();
            if (!lowerHead.contains("transfer-encoding: chunked") && !lowerHead.contains("content-length:")) {
                // The end of the connection ends the body.
                if (socket.state() == QAbstractSocket::ConnectedState)
                    return false;
                answer.body = buffer;
                answer.whole = true;
                return true;
            }
            if (!lowerHead.contains("transfer-encoding: chunked")) {
                const qsizetype at = lowerHead.indexOf("content-length:");
                const qint64 length =
                    lowerHead.mid(at + 15, lowerHead.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (buffer.size() >= length) {
                    answer.body = buffer.left(length);
                    answer.whole = true;
                }
                return answer.whole || socket.state() != QAbstractSocket::ConnectedState;
            }
            for (;;) {
                const qsizetype lineEnd = buffer.indexOf("\r\n");
                if (lineEnd < 0)
                    break;
                bool ok = false;
                const qint64 size = buffer.left(lineEnd).toLongLong(&ok, 16);
                if (!ok || buffer.size() < lineEnd + 2 + size + 2)
                    break;
                if (size == 0) {
                    answer.whole = true;
                    return true;
                }
                answer.body += buffer.mid(lineEnd + 2, size);
                buffer.remove(0, lineEnd + 2 + size + 2);
            }
            return socket.state() != QAbstractSocket::ConnectedState;
        },
        milliseconds);
    return answer;
}

// With extra header lines, each ending in CR LF.
QByteArray listRequest(const QByteArray& path, const QString& shop, const QString& token,
                       const QByteArray& version = "HTTP/1.1", const QByteArray& extraHeaders = {})
{
    const QByteArray body = "shop=" + shop.toUtf8();
    return "POST /" + path + ' ' + version + "\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toUtf8() +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray ordersRequest(const QString& shop, const QString& token, const QByteArray& version = "HTTP/1.1",
                         const QByteArray& extraHeaders = {})
{
    return listRequest("trevanda/android/fetch_orders_desktop.php", shop, token, version, extraHeaders);
}

// A plain socket connected to the port on this host, its receive buffer set first when given;
// -1 when it cannot connect.
int loopbackConnection(quint16 port, int receiveBufferBytes = 0)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0)
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// What a plain socket read until its connection ended, and whether it ended in a reset.
struct PlainRead
{
    QByteArray bytes;
    bool ended = false;
    bool reset = false;
};

// Sends the request on a plain socket to the port and reads until the connection ends, the
// server running meanwhile.
PlainRead plainExchange(quint16 port, const QByteArray& request)
{
    PlainRead read;
    const int descriptor = loopbackConnection(port);
    if (descriptor < 0)
        return read;
    if (::send(descriptor, request.constData(), size_t(request.size()), 0) != request.size()) {
        ::close(descriptor);
        return read;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    ServerFixture::wait([&] {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, 0);
            if (got > 0) {
                read.bytes.append(buffer, qsizetype(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            read.ended = true;
            read.reset = got < 0 && errno == ECONNRESET;
            return true;
        }
    });
    ::close(descriptor);
    return read;
}

// A connection whose receive buffer is small from the start, so that an answer it does not read
// backs up into the server soon.
std::unique_ptr<QTcpSocket> narrowConnection(quint16 port)
{
    const int descriptor = loopbackConnection(port, 4096);
    if (descriptor < 0)
        return nullptr;
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(4096);
    if (!socket->setSocketDescriptor(descriptor))
        return nullptr;
    return socket;
}

} // namespace

class ServerStreaming : public QObject
{
    Q_OBJECT

    struct Shop
    {
        QString id;
        QString token;
    };

    // A company of its own on the fixture, with these orders.
    static std::optional<Shop> shopWith(ServerFixture& fixture, const QString& name, const QList<SeededOrder>& orders)
    {
        const QString email = name.toLower().remove(u' ') + u"@stream.test"_s;
        const Answer created = fixture.call(
            endpoints::createShop(name, email, u"+254700000009"_s, u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78));
        const QJsonObject object = QJsonDocument::fromJson(created.body.toUtf8()).object();
        Shop shop{object.value(u"userdata"_s).toObject().value(u"shop"_s).toString(), ServerFixture::tokenOf(created)};
        if (shop.id.isEmpty() || shop.token.isEmpty() ||
            !store(fixture.server->context().db, shop.id.toLongLong(), orders))
            return std::nullopt;
        return shop;
    }

    std::unique_ptr<ServerFixture> m_fixture;
    QList<SeededOrder> m_orders;
    std::optional<Shop> m_big;
    QList<SeededOrder> m_few;
    std::optional<Shop> m_small;

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<ServerFixture>();
        // About 1.6 MB of answer: many chunks.
        m_orders = history(2400);
        m_big = shopWith(*m_fixture, u"Long History"_s, m_orders);
        QVERIFY(m_big);
        m_few = history(3);
        m_small = shopWith(*m_fixture, u"Few Orders"_s, m_few);
        QVERIFY(m_small);
    }

    void wholeListGoesOutInChunks()
    {
        const QByteArray expected = expectedAnswer(m_fixture->server->context().db, m_big->id.toLongLong(), m_orders);
        QVERIFY(expected.size() > 1'000'000);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(ordersRequest(m_big->id, m_big->token));
        const RawHttpAnswer answer = readAnswer(socket);
        QVERIFY2(answer.head.startsWith("HTTP/1.1 200"), answer.head.constData());
        QVERIFY2(answer.head.toLower().contains("transfer-encoding: chunked"), answer.head.constData());
        QVERIFY(!answer.head.toLower().contains("content-length"));
        QVERIFY(answer.head.contains("Content-Type: application/json; charset=utf-8"));
        QVERIFY(answer.whole);
        QCOMPARE(answer.body.size(), expected.size());
        QVERIFY(answer.body == expected);

        // The connection stays usable for the next request.
        socket.write(ordersRequest(m_big->id, m_big->token));
        const RawHttpAnswer again = readAnswer(socket);
        QVERIFY(again.whole);
        QVERIFY(again.body == expected);
    }

    void clientsListGoesOutInChunks()
    {
        const QByteArray expected = expectedClients(m_fixture->server->context().db, m_big->id.toLongLong(), m_orders);
        QVERIFY(expected.size() > 200'000);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(listRequest("trevanda/fetch_clients.php", m_big->id, m_big->token));
        const RawHttpAnswer answer = readAnswer(socket);
        QVERIFY2(answer.head.toLower().contains("transfer-encoding: chunked"), answer.head.constData());
        QVERIFY(answer.whole);
        QVERIFY(answer.body == expected);
    }

    void paymentsListGoesOutInChunks()
    {
        const auto shop = shopWith(*m_fixture, u"Many Payments"_s, {});
        QVERIFY(shop);
        const QByteArray expected = storeVerifiedPayments(m_fixture->server->context().db, shop->id.toLongLong(), 800);
        QVERIFY(expected.size() > 100'000);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(listRequest("pellarund/fetch_verified.php", shop->id, shop->token));
        const RawHttpAnswer answer = readAnswer(socket);
        QVERIFY2(answer.head.toLower().contains("transfer-encoding: chunked"), answer.head.constData());
        QVERIFY(answer.whole);
        QVERIFY(answer.body == expected);
    }

    void deskReadsTheChunkedList()
    {
        const QByteArray expected = expectedAnswer(m_fixture->server->context().db, m_big->id.toLongLong(), m_orders);
        const Answer answer = m_fixture->callFor(m_big->id, endpoints::fetchOrdersDesktop(m_big->id));
        QVERIFY2(!answer.failed, qPrintable(answer.error));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.toUtf8() == expected);
        const auto orders = readList<Order>(answer, endpoints::keys::orders).records;
        QCOMPARE(orders.size(), m_orders.size());
    }

    void deskRefusesAChunkedListOverItsCap()
    {
        AppSettings settings = m_fixture->settings;
        settings.maxAnswerBytes = 256 * 1024;
        ApiClient client(m_fixture->network, settings);
        client.setToken(m_big->token);
        std::optional<Answer> answer;
        client.send(endpoints::fetchOrdersDesktop(m_big->id), nullptr, [&answer](const Answer& a) { answer = a; });
        ServerFixture::wait([&answer] { return answer.has_value(); });
        QVERIFY(answer);
        QVERIFY(answer->failed);
        QVERIFY(answer->tooLarge);
        QCOMPARE(answer->error, u"The answer is larger than 262144 bytes"_s);
    }

    void smallListGoesOutWhole()
    {
        const QList<SeededOrder> few = history(3);
        const auto shop = shopWith(*m_fixture, u"Short History"_s, few);
        QVERIFY(shop);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(ordersRequest(shop->id, shop->token));
        const RawHttpAnswer answer = readAnswer(socket);
        QVERIFY(answer.whole);
        QVERIFY2(answer.head.contains("Content-Length: "), answer.head.constData());
        QVERIFY(!answer.head.toLower().contains("chunked"));
        QVERIFY(answer.body == expectedAnswer(m_fixture->server->context().db, shop->id.toLongLong(), few));

        const auto empty = shopWith(*m_fixture, u"No History"_s, {});
        QVERIFY(empty);
        socket.write(ordersRequest(empty->id, empty->token));
        const RawHttpAnswer none = readAnswer(socket);
        QVERIFY(none.whole);
        QCOMPARE(none.body, QByteArray("404"));
    }

    void http10ReaderGetsNoChunks_data()
    {
        QTest::addColumn<bool>("longList");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("long list") << true << false;
        QTest::newRow("long list, asked to keep the connection") << true << true;
        QTest::newRow("short list") << false << false;
        QTest::newRow("short list, asked to keep the connection") << false << true;
    }

    // HTTP/1.0 reads no chunks: a long list goes out as it is and the end of the connection ends
    // it; a short one goes with its length, and the connection stays only when the reader asks.
    void http10ReaderGetsNoChunks()
    {
        QFETCH(bool, longList);
        QFETCH(bool, keepAlive);
        Database& db = m_fixture->server->context().db;
        const Shop& shop = longList ? *m_big : *m_small;
        const QByteArray expected = longList ? expectedAnswer(db, m_big->id.toLongLong(), m_orders)
                                             : expectedAnswer(db, m_small->id.toLongLong(), m_few);
        const QByteArray extra = keepAlive ? "Connection: keep-alive\r\n" : "";
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_fixture->server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(ordersRequest(shop.id, shop.token, "HTTP/1.0", extra));
        const RawHttpAnswer answer = readAnswer(socket);
        const QByteArray head = answer.head.toLower();
        QVERIFY2(answer.head.startsWith("HTTP/1.") && answer.head.contains(" 200 "), answer.head.constData());
        QVERIFY2(!head.contains("transfer-encoding"), answer.head.constData());
        QCOMPARE(head.contains("content-length: "), !longList);
        QVERIFY(answer.whole);
        QCOMPARE(answer.body.size(), expected.size());
        QVERIFY(answer.body == expected);
        if (longList || !keepAlive) {
            QVERIFY2(head.contains("connection: close"), answer.head.constData());
            QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            return;
        }
        QVERIFY2(head.contains("connection: keep-alive"), answer.head.constData());
        socket.write(ordersRequest(shop.id, shop.token, "HTTP/1.0", extra));
        const RawHttpAnswer again = readAnswer(socket);
        QVERIFY(again.whole);
        QVERIFY(again.body == expected);
    }

    void readerThatStopsIsCutOff()
    {
        // On SQLite, with a short time for a reader to take its next chunk.
        ServerFixture fixture([](ServerOptions& options) { options.connections.bodyStallTimeoutMs = 1500; }, true);
        // Over 6 MB: more than the system's socket buffers take.
        const QList<SeededOrder> orders = history(2400, 2500);
        const auto shop = shopWith(fixture, u"Long History"_s, orders);
        QVERIFY(shop);
        const std::unique_ptr<QTcpSocket> stalled = narrowConnection(fixture.server->port());
        QVERIFY(stalled);
        stalled->write(ordersRequest(shop->id, shop->token));
        QTRY_VERIFY(stalled->bytesAvailable() > 0);

        // Meanwhile another desk gets the whole list, and the stalled reader is still connected.
        const Answer other = fixture.callFor(shop->id, endpoints::fetchOrdersDesktop(shop->id));
        QVERIFY2(!other.failed, qPrintable(other.error));
        QVERIFY(other.body.toUtf8() == expectedAnswer(fixture.server->context().db, shop->id.toLongLong(), orders));
        const int connected = fixture.server->connectionCount();

        // Then the server gives up on the reader that does not read.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.server->connectionCount() < connected, 15000);
        stalled->setReadBufferSize(0);
        // What it reads then is a broken answer, never one that looks whole.
        QVERIFY(!readAnswer(*stalled).whole);
    }

    void failurePartWayBreaksTheAnswerOff_data()
    {
        QTest::addColumn<bool>("onWorkers");
        QTest::addColumn<bool>("http10");
        QTest::newRow("on a worker") << true << false;
        QTest::newRow("on a worker, to HTTP/1.0") << true << true;
        QTest::newRow("on the server's thread") << false << false;
    }

    void failurePartWayBreaksTheAnswerOff()
    {
        // A list that fails after 300 KB of it: once under way it cannot become a failure's code,
        // so the connection ends before its last chunk and no reader takes it for whole. Written
        // on the server's own thread, it is answered whole: a failure. Without chunks (HTTP/1.0) the
        // connection ends in a reset, never in the end a whole answer would have.
        QFETCH(bool, onWorkers);
        QFETCH(bool, http10);
        WorkerPool pool(1, m_fixture->server->context());
        QString error;
        QVERIFY2(pool.start(error), qPrintable(error));
        ApiServer api(m_fixture->server->context(), 1024, QUrl());
        if (onWorkers)
            api.setExecutor([&pool](ApiServer::Lane, ApiServer::Work work) { return pool.run(std::move(work)); });
        api.post(u"failing"_s, [](ServerContext&, const ApiRequest&) {
            return Reply::streamedJson([](AnswerSink& sink) -> std::optional<Reply> {
                for (int i = 0; i < 300; ++i) {
                    if (!sink.write(QByteArray(1000, 'x')))
                        return std::nullopt;
                }
                return Reply::serverError();
            });
        });
        QVERIFY(api.listen(QHostAddress::LocalHost, 0));
        if (http10) {
            const PlainRead read = plainExchange(
                api.port(), "POST /failing HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 3\r\n\r\na=1");
            QVERIFY2(read.bytes.startsWith("HTTP/1.") && read.bytes.contains(" 200 "),
                     read.bytes.left(200).constData());
            QVERIFY(!read.bytes.toLower().contains("transfer-encoding"));
            QVERIFY(read.ended);
            QVERIFY(read.reset);
            return;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, api.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /failing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: 3\r\n\r\na=1");
        const RawHttpAnswer answer = readAnswer(socket);
        if (onWorkers) {
            QVERIFY2(answer.head.toLower().contains("transfer-encoding: chunked"), answer.head.constData());
            QVERIFY(!answer.whole);
            QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        } else {
            QVERIFY(answer.whole);
            QVERIFY2(answer.head.startsWith("HTTP/1.1 500"), answer.head.constData());
            QCOMPARE(answer.body, QByteArray("500"));
        }
    }

    void stalledReaderHoldsUpNoSignIn()
    {
        // One thread for the slow requests: a list that waits on its reader must not take it.
        ServerFixture fixture(
            [](ServerOptions& options) {
                options.slowWorkers = 1;
                options.connections.bodyStallTimeoutMs = 60000;
            },
            true);
        const auto shop = shopWith(fixture, u"Long History"_s, history(2400, 2500));
        QVERIFY(shop);
        const std::unique_ptr<QTcpSocket> stalled = narrowConnection(fixture.server->port());
        QVERIFY(stalled);
        stalled->write(ordersRequest(shop->id, shop->token));
        QTRY_VERIFY(stalled->bytesAvailable() > 0);
        const Answer signedIn = fixture.signIn(u"longhistory@stream.test"_s, u"secret-pass"_s);
        QVERIFY2(!signedIn.failed, qPrintable(signedIn.error));
        QVERIFY(!ServerFixture::tokenOf(signedIn).isEmpty());
    }

    // One address holds at most a few streamed answers at once: past them it hears "busy", as
    // when the server is full, while another address is answered. Desks behind one address (a
    // shop's router) read their lists in turn as often as they like.
    void streamsOfOneAddressAreCapped()
    {
        ServerFixture fixture(
            [](ServerOptions& options) {
                options.slowWorkers = 2;
                options.connections.bodyStallTimeoutMs = 60000;
            },
            true);
        const auto big = shopWith(fixture, u"Long History"_s, history(2400, 2500));
        const QList<SeededOrder> few = history(3);
        const auto small = shopWith(fixture, u"Short History"_s, few);
        QVERIFY(big && small);
        const QByteArray expected = expectedAnswer(fixture.server->context().db, small->id.toLongLong(), few);
        const auto listFrom = [&](const QHostAddress& from) {
            QTcpSocket socket;
            if (!socket.bind(from))
                return RawHttpAnswer{};
            socket.connectToHost(QHostAddress::LocalHost, fixture.server->port());
            if (!socket.waitForConnected(5000))
                return RawHttpAnswer{};
            socket.write(ordersRequest(small->id, small->token));
            return readAnswer(socket);
        };
        const QHostAddress desk(u"127.0.0.1"_s);
        const QHostAddress elsewhere(u"127.0.0.2"_s);

        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < ApiServer::streamsPerAddress; ++i) {
            stalled.push_back(narrowConnection(fixture.server->port()));
            QVERIFY(stalled.back());
            stalled.back()->write(ordersRequest(big->id, big->token));
            QTRY_VERIFY(stalled.back()->bytesAvailable() > 0);
        }
        const RawHttpAnswer refused = listFrom(desk);
        QVERIFY2(refused.head.startsWith("HTTP/1.1 503"), refused.head.constData());
        QCOMPARE(refused.body, QByteArray("busy"));
        const RawHttpAnswer other = listFrom(elsewhere);
        QVERIFY2(other.head.startsWith("HTTP/1.1 200"), other.head.constData());
        QVERIFY(other.body == expected);

        // The readers that stopped leave; their address is answered again once their streams end.
        stalled.clear();
        QTRY_VERIFY_WITH_TIMEOUT(listFrom(desk).body == expected, 15000);
        QTcpSocket desks;
        desks.connectToHost(QHostAddress::LocalHost, fixture.server->port());
        QVERIFY(desks.waitForConnected(5000));
        for (int i = 0; i < 4 * ApiServer::streamsPerAddress; ++i) {
            desks.write(ordersRequest(small->id, small->token));
            const RawHttpAnswer answer = readAnswer(desks);
            QVERIFY2(answer.head.startsWith("HTTP/1.1 200"), answer.head.constData());
            QVERIFY(answer.body == expected);
        }
    }

    void stoppingWithAStalledReader()
    {
        // The server stops at once, though a worker waits on a reader that does not read.
        auto fixture = std::make_unique<ServerFixture>(
            [](ServerOptions& options) { options.connections.bodyStallTimeoutMs = 60000; }, true);
        const auto shop = shopWith(*fixture, u"Long History"_s, history(2400, 2500));
        QVERIFY(shop);
        const std::unique_ptr<QTcpSocket> stalled = narrowConnection(fixture->server->port());
        QVERIFY(stalled);
        stalled->write(ordersRequest(shop->id, shop->token));
        QTRY_VERIFY(stalled->bytesAvailable() > 0);
        QElapsedTimer clock;
        clock.start();
        fixture.reset();
        QVERIFY2(clock.elapsed() < 30000, "the server waited for the reader");
    }
};

QTEST_GUILESS_MAIN(ServerStreaming)
#include "tst_server_streaming.moc"
