// Payment prompts on the client's phone against the provider's simulator: every state a request
// can end in, never two prompts for one order, never one payment counted twice, the payment in
// the ledger for its order only, and the provider's clock in East Africa Time whatever the host's
// zone (the suite runs under TZ=Europe/London and TZ=UTC).

#include "api/answer_readers.h"
#include "api/endpoints.h"
#include "daraja_simulator.h"
#include "free_port.h"
#include "models/agent.h"
#include "models/service.h"
#include "models/store.h"
#include "models/user.h"
#include "mpesa_express_settings.h"
#include "server_fixture.h"

#include <QTcpServer>
#include <QUuid>

namespace {

const DarajaSimulator::Account sandbox{u"sim-consumer-key"_s, u"sim-consumer-secret"_s, u"174379"_s, u"sim-passkey"_s};
constexpr qint64 demoShop = 1;

QJsonObject jsonOf(const Answer& answer)
{
    return QJsonDocument::fromJson(answer.body.toUtf8()).object();
}

struct LedgerRow
{
    int count = 0;
    qint64 amountCents = 0;
    QVariant order;
    QString paidAt;
};

} // namespace

class TestMpesaExpress : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<DarajaSimulator> m_daraja;
    std::unique_ptr<ServerFixture> m_fixture;
    QString m_shop;
    std::shared_ptr<const Service> m_service;
    QString m_agent;
    QString m_agentName;
    QString m_store;
    int m_clients = 0;

    // A server whose demo company sends its prompts to the given provider address.
    void startServer(const QUrl& provider, int answerTimeoutMs = 1000)
    {
        const quint16 port = freePort();
        MpesaExpressAccount account;
        account.baseUrl = provider;
        account.consumerKey = sandbox.consumerKey;
        account.consumerSecret = sandbox.consumerSecret;
        account.passkey = sandbox.passkey;
        account.shortCode = sandbox.shortCode;
        account.kind = MpesaExpressAccount::Kind::Till;
        account.number = u"5123456"_s;
        account.callbackBase = QUrl(u"http://127.0.0.1:%1/"_s.arg(port));
        const QString file = m_dir.filePath(u"mpesa-express-%1.json"_s.arg(port));
        QString error;
        QVERIFY2(saveMpesaExpressAccount(file, demoShop, account, error), qPrintable(error));
        m_fixture.reset();
        m_fixture = std::make_unique<ServerFixture>([&](ServerOptions& options) {
            options.seedDemo = true;
            options.port = port;
            options.mpesaExpressFile = file;
            options.mpesaExpressTimings = {100, 100, 1500, answerTimeoutMs};
        });
        const Answer signedIn = m_fixture->signIn(u"owner@amani.example"_s, u"amani-owner"_s);
        const auto owner = readRecord<User>(signedIn, userFromJson);
        QVERIFY(owner.record);
        m_shop = owner.record->shop.value_or(QString());
        QCOMPARE(m_shop, QString::number(demoShop));
        const auto services =
            readList<Service>(m_fixture->call(endpoints::fetchServices(m_shop)), endpoints::keys::services);
        const auto agents = readList<Agent>(m_fixture->call(endpoints::fetchAgents(m_shop)), endpoints::keys::agents);
        const auto stores = readList<Store>(m_fixture->call(endpoints::fetchShops(m_shop)), endpoints::keys::shops);
        QVERIFY(!services.records.isEmpty() && !agents.records.isEmpty() && !stores.records.isEmpty());
        m_service = services.records.first();
        m_agent = agents.records.first()->id.value_or(QString());
        m_agentName = agents.records.first()->name.value_or(QString());
        m_store = stores.records.first()->name.value_or(QString());
    }

    qint64 servicePrice() const { return qint64(m_service->amount.value_or(u"0"_s).toDouble()); }

    // Records an order of one service for a new client; its ref.
    QString recordOrder(const QString& ref = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const QString phone = u"+2547220%1"_s.arg(++m_clients, 5, 10, QLatin1Char('0'));
        const Answer answer =
            m_fixture->call(endpoints::completeOrder(m_shop, u"10:05 AM"_s, m_agentName, phone, {m_service}, m_agent,
                                                     m_store, servicePrice(), u"PaymentMethod.After"_s, ref));
        if (answer.body != u"201")
            qWarning("order not recorded: %s", qPrintable(answer.body));
        return ref;
    }

    QJsonObject request(const QString& ref, qint64 shillings, const QString& phone = u"+254712345678"_s)
    {
        return jsonOf(m_fixture->call(endpoints::requestPayment(m_shop, ref, phone, double(shillings))));
    }

    QJsonObject status(const QString& ref)
    {
        return jsonOf(m_fixture->call(endpoints::paymentRequestStatus(m_shop, ref)));
    }

    // The ref's request once it no longer waits.
    QJsonObject ended(const QString& ref, int timeoutMs = 5000)
    {
        QJsonObject last;
        ServerFixture::wait(
            [&] {
                last = status(ref);
                return last.value(u"state"_s).toString() != u"waiting";
            },
            timeoutMs);
        return last;
    }

    LedgerRow ledger(const QString& receipt)
    {
        LedgerRow row;
        auto query = m_fixture->server->database().exec(
            u"SELECT amount_cents, order_id, paid_at FROM payments WHERE trans_id = ?"_s, {receipt});
        while (query && query->next()) {
            ++row.count;
            row.amountCents = query->value(0).toLongLong();
            row.order = query->value(1);
            row.paidAt = query->value(2).toString();
        }
        return row;
    }

    QVariant orderId(const QString& ref)
    {
        return m_fixture->server->database()
            .scalar(u"SELECT id FROM orders WHERE shop_id = ? AND ref = ?"_s, {m_shop.toLongLong(), ref})
            .value_or(QVariant());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_daraja = std::make_unique<DarajaSimulator>(sandbox);
        startServer(m_daraja->baseUrl());
    }

    // Every result of the phone, by its callback or, when none comes, by asking the provider.
    void phoneResults_data()
    {
        QTest::addColumn<int>("resultCode");
        QTest::addColumn<int>("callbacks");
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<QString>("state");
        QTest::newRow("paid") << 0 << 1 << 50 << u"paid"_s;
        QTest::newRow("cancelled") << 1032 << 1 << 50 << u"cancelled"_s;
        QTest::newRow("wrong PIN") << 2001 << 1 << 50 << u"wrong_pin"_s;
        QTest::newRow("phone unreachable, no callback") << 1037 << 0 << 50 << u"unreachable"_s;
        QTest::newRow("expired") << 1019 << 1 << 50 << u"expired"_s;
        QTest::newRow("insufficient funds") << 1 << 1 << 50 << u"insufficient_funds"_s;
        QTest::newRow("busy") << 1001 << 1 << 50 << u"busy"_s;
        QTest::newRow("callback lost, the query says paid") << 0 << 0 << 50 << u"receipt_to_follow"_s;
        QTest::newRow("cancelled, callback lost") << 1032 << 0 << 50 << u"cancelled"_s;
        QTest::newRow("no answer from the phone in time") << 0 << 1 << 4000 << u"expired"_s;
    }

    void phoneResults()
    {
        QFETCH(int, resultCode);
        QFETCH(int, callbacks);
        QFETCH(int, answerAfterMs);
        QFETCH(QString, state);
        m_daraja->setPhone({.resultCode = resultCode, .answerAfterMs = answerAfterMs, .callbacks = callbacks});
        const QString ref = recordOrder();
        const int prompts = m_daraja->prompts().size();
        const QJsonObject sent = request(ref, servicePrice());
        QCOMPARE(sent.value(u"state"_s).toString(), u"waiting"_s);
        QCOMPARE(sent.value(u"offered"_s).toBool(), true);
        QVERIFY(!sent.value(u"request"_s).toString().isEmpty());
        QVERIFY(m_daraja->waitForPrompts(prompts + 1));
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), state);
        QCOMPARE(result.value(u"request"_s).toString(), sent.value(u"request"_s).toString());
        QVERIFY2(m_daraja->refusals().isEmpty(), qPrintable(m_daraja->refusals().join(u", ")));

        const QString receipt = result.value(u"receipt"_s).toString();
        if (state == u"paid") {
            QVERIFY(!receipt.isEmpty());
            QCOMPARE(result.value(u"paid_amount"_s).toDouble(), double(servicePrice()));
            QCOMPARE(result.value(u"paid_phone"_s).toString(), u"254712345678"_s);
            const LedgerRow row = ledger(receipt);
            QCOMPARE(row.count, 1);
            QCOMPARE(row.amountCents, servicePrice() * 100);
            QCOMPARE(row.order, orderId(ref));
            // The provider's own time, East Africa Time, as the ledger keeps it.
            const QDateTime paidAt = QDateTime::fromString(row.paidAt, u"yyyy-MM-dd HH:mm:ss"_s);
            const QDateTime eastAfricaNow = QDateTime::currentDateTimeUtc().addSecs(3 * 3600);
            QVERIFY2(std::abs(QDateTime(paidAt.date(), paidAt.time(), Qt::UTC)
                                  .secsTo(QDateTime(eastAfricaNow.date(), eastAfricaNow.time(), Qt::UTC))) < 120,
                     qPrintable(row.paidAt));
        } else {
            // Nothing was charged, or the receipt is still to come: no payment in the ledger.
            QVERIFY(receipt.isEmpty());
        }
        if (state == u"receipt_to_follow")
            QCOMPARE(result.value(u"paid_amount"_s).toDouble(), double(servicePrice()));
        if (callbacks == 0)
            QVERIFY(m_daraja->queries() > 0);
        // The state stays, and a paid ref asks for nothing more.
        const QJsonObject again = request(ref, servicePrice());
        const bool paid = state == u"paid" || state == u"receipt_to_follow";
        QCOMPARE(again.value(u"state"_s).toString(), paid ? u"already_paid"_s : u"waiting"_s);
        QCOMPARE(again.value(u"request"_s).toString() == sent.value(u"request"_s).toString(), paid);
        ended(ref);
    }

    // The prompt's password and timestamp are made in East Africa Time from the server's clock,
    // whatever the host's zone.
    void timestampInEastAfricaTime()
    {
        m_daraja->setPhone({.resultCode = 1032});
        const QString ref = recordOrder();
        const int prompts = m_daraja->prompts().size();
        request(ref, servicePrice());
        QVERIFY(m_daraja->waitForPrompts(prompts + 1));
        const QJsonObject prompt = m_daraja->prompts().last();
        // The fixture's clock reads 10:30 on 11 June 2024 in Nairobi, in whichever zone the test runs.
        QCOMPARE(prompt.value(u"Timestamp"_s).toString(), u"20240611103000"_s);
        QCOMPARE(prompt.value(u"TransactionType"_s).toString(), u"CustomerBuyGoodsOnline"_s);
        QCOMPARE(prompt.value(u"PartyB"_s).toString(), u"5123456"_s);
        QCOMPARE(prompt.value(u"PartyA"_s).toString(), u"254712345678"_s);
        QCOMPARE(prompt.value(u"Amount"_s).toDouble(), double(servicePrice()));
        QVERIFY(prompt.value(u"AccountReference"_s).toString().size() <= 12);
        QVERIFY(prompt.value(u"TransactionDesc"_s).toString().size() <= 13);
        QVERIFY(prompt.value(u"CallBackURL"_s).toString().contains(u"pellarund/stk_callback.php?token="_s));
        ended(ref);
    }

    // One open prompt per order: pressing again answers the open one; a new prompt only after the
    // last ended unpaid; none once paid.
    void neverTwoPrompts()
    {
        m_daraja->setPhone({.resultCode = 1032, .answerAfterMs = 600});
        const QString ref = recordOrder();
        const int prompts = m_daraja->prompts().size();
        const QJsonObject first = request(ref, servicePrice());
        const QJsonObject second = request(ref, servicePrice());
        QCOMPARE(second.value(u"request"_s), first.value(u"request"_s));
        QCOMPARE(second.value(u"state"_s).toString(), u"waiting"_s);
        QVERIFY(m_daraja->waitForPrompts(prompts + 1));
        QCOMPARE(ended(ref).value(u"state"_s).toString(), u"cancelled"_s);
        QCOMPARE(m_daraja->prompts().size(), prompts + 1);

        m_daraja->setPhone({.resultCode = 0});
        const QJsonObject third = request(ref, servicePrice());
        QVERIFY(third.value(u"request"_s) != first.value(u"request"_s));
        QVERIFY(m_daraja->waitForPrompts(prompts + 2));
        QCOMPARE(ended(ref).value(u"state"_s).toString(), u"paid"_s);
        QCOMPARE(request(ref, servicePrice()).value(u"state"_s).toString(), u"already_paid"_s);
        QTest::qWait(0);
        QCOMPARE(m_daraja->prompts().size(), prompts + 2);
    }

    // A waiting request says how long it has waited, so that a desk that shows it again counts
    // from when it was sent; an ended one says nothing of it.
    void waitingSaysHowLong()
    {
        m_daraja->setPhone({.resultCode = 1032, .answerAfterMs = 800});
        const QString ref = recordOrder();
        QCOMPARE(request(ref, servicePrice()).value(u"waited_seconds"_s).toInteger(-1), 0);
        m_fixture->server->context().clock = [] { return testNow.addSecs(2); };
        const QJsonObject later = status(ref);
        m_fixture->server->context().clock = [] { return testNow; };
        QCOMPARE(later.value(u"state"_s).toString(), u"waiting"_s);
        QCOMPARE(later.value(u"waited_seconds"_s).toInteger(-1), 2);
        QVERIFY(!ended(ref).contains(u"waited_seconds"_s));
    }

    // A request left open by a server that stopped while it waited holds its order no longer than
    // twice the wait: then it reads expired, and a new prompt may go.
    void forgottenRequestEnds()
    {
        m_daraja->setPhone({.resultCode = 1032, .answerAfterMs = 800});
        const QString ref = recordOrder();
        const QJsonObject first = request(ref, servicePrice());
        m_fixture->server->context().clock = [] { return testNow.addSecs(4); };
        QCOMPARE(status(ref).value(u"state"_s).toString(), u"expired"_s);
        const QJsonObject second = request(ref, servicePrice());
        m_fixture->server->context().clock = [] { return testNow; };
        QCOMPARE(second.value(u"state"_s).toString(), u"waiting"_s);
        QVERIFY(second.value(u"request"_s) != first.value(u"request"_s));
        ended(ref);
    }

    // A server that stops while a request waits for the phone asks the provider again once it is back.
    void watchedAgainAfterRestart()
    {
        m_daraja->setPhone({.resultCode = 0, .answerAfterMs = 300, .callbacks = 0});
        const QString ref = recordOrder();
        const int prompts = m_daraja->prompts().size();
        request(ref, servicePrice());
        QVERIFY(m_daraja->waitForPrompts(prompts + 1));
        // The provider's answer to the prompt is recorded before the server stops.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !m_fixture->server->database()
                            .scalar(u"SELECT checkout_request_id FROM payment_requests WHERE ref = ?"_s, {ref})
                            .value_or(QVariant())
                            .isNull();
            },
            3000));
        const ServerOptions options = m_fixture->server->context().options;
        m_fixture->server.reset();
        QString error;
        m_fixture->server = TallowickServer::create(options, error);
        QVERIFY2(m_fixture->server && m_fixture->server->listen(error), qPrintable(error));
        m_fixture->server->context().clock = [] { return testNow; };
        QCOMPARE(ended(ref).value(u"state"_s).toString(), u"receipt_to_follow"_s);
    }

    // The provider repeats callbacks: the payment is counted once.
    void callbackTwice()
    {
        m_daraja->setPhone({.resultCode = 0, .callbacks = 2});
        const QString ref = recordOrder();
        const int prompt = m_daraja->prompts().size();
        request(ref, servicePrice());
        QTRY_COMPARE(m_daraja->callbackStatuses(prompt), (QList<int>{200, 200}));
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"paid"_s);
        const LedgerRow row = ledger(result.value(u"receipt"_s).toString());
        QCOMPARE(row.count, 1);
        QCOMPARE(row.order, orderId(ref));
    }

    // Less than the total is a part payment: in the ledger for its order, never read as paid.
    void differentAmount()
    {
        m_daraja->setPhone({.resultCode = 0, .paidShillings = servicePrice() - 100});
        const QString ref = recordOrder();
        request(ref, servicePrice());
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"partly_paid"_s);
        QCOMPARE(result.value(u"paid_amount"_s).toDouble(), double(servicePrice() - 100));
        const LedgerRow row = ledger(result.value(u"receipt"_s).toString());
        QCOMPARE(row.amountCents, (servicePrice() - 100) * 100);
        QCOMPARE(row.order, orderId(ref));
    }

    // The callback lost, the status said paid: the provider's confirmation brings the receipt.
    void receiptByConfirmation()
    {
        m_daraja->setPhone({.resultCode = 0, .callbacks = 0});
        const QString ref = recordOrder();
        request(ref, servicePrice(), u"+254712999888"_s);
        QCOMPARE(ended(ref).value(u"state"_s).toString(), u"receipt_to_follow"_s);
        const QJsonObject confirmation{
            {u"TransactionType"_s, u"Buy Goods"_s}, {u"TransID"_s, u"TKC0000001"_s},
            {u"TransTime"_s, u"20240611133100"_s},  {u"TransAmount"_s, QString::number(servicePrice()) + u".00"_s},
            {u"BusinessShortCode"_s, u"174379"_s},  {u"BillRefNumber"_s, m_shop},
            {u"MSISDN"_s, u"254712999888"_s}};
        QCOMPARE(m_fixture->confirmPayment(confirmation).status, 200);
        const QJsonObject result = status(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"paid"_s);
        QCOMPARE(result.value(u"receipt"_s).toString(), u"TKC0000001"_s);
        QCOMPARE(ledger(u"TKC0000001"_s).order, orderId(ref));
    }

    // Paid before the desk recorded its order: the payment waits for that order, and pays no other.
    void paidBeforeTheOrder()
    {
        m_daraja->setPhone({.resultCode = 0});
        const QString ref = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request(ref, servicePrice());
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"paid"_s);
        const QString receipt = result.value(u"receipt"_s).toString();
        QVERIFY(ledger(receipt).order.isNull());

        const QString other = recordOrder();
        QCOMPARE(m_fixture->call(endpoints::verifyPayment(m_shop, receipt, u"1"_s, other)).body, u"500"_s);
        QVERIFY(ledger(receipt).order.isNull());
        recordOrder(ref);
        QCOMPARE(m_fixture->call(endpoints::verifyPayment(m_shop, receipt, u"1"_s, ref)).body, u"201"_s);
        QCOMPARE(ledger(receipt).order, orderId(ref));
    }

    // Paid for a cart that never became an order (the desk was closed before it was taken): after
    // twelve hours the payment may pay another order, as an abandoned cart's code may.
    void paidForACartNeverOrdered()
    {
        m_daraja->setPhone({.resultCode = 0});
        const QString ref = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request(ref, servicePrice());
        const QString receipt = ended(ref).value(u"receipt"_s).toString();
        const QString other = recordOrder();
        m_fixture->server->context().clock = [] { return testNow.addSecs(11 * 3600); };
        QCOMPARE(m_fixture->call(endpoints::verifyPayment(m_shop, receipt, u"1"_s, other)).body, u"500"_s);
        m_fixture->server->context().clock = [] { return testNow.addSecs(13 * 3600); };
        QCOMPARE(m_fixture->call(endpoints::verifyPayment(m_shop, receipt, u"1"_s, other)).body, u"201"_s);
        QCOMPARE(ledger(receipt).order, orderId(other));
        m_fixture->server->context().clock = [] { return testNow; };
    }

    // The provider's refusals and its absence: "could not be sent", with the reason, nothing
    // charged, and a new request may follow.
    void notSent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("HTTP 500, system busy") << 500 << u"500.003.02"_s << u"busy"_s;
        QTest::newRow("bad request") << 400 << u"400.002.02"_s << u"malformed"_s;
        QTest::newRow("another prompt under way") << 500 << u"500.001.1001"_s << u"another request"_s;
    }

    void notSent()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, reason);
        m_daraja->setPhone({.refuseStatus = status, .refuseCode = code});
        const QString ref = recordOrder();
        request(ref, servicePrice());
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"not_sent"_s);
        QVERIFY2(result.value(u"reason"_s).toString().contains(reason),
                 qPrintable(result.value(u"reason"_s).toString()));
        QVERIFY(!result.contains(u"receipt"_s));
        m_daraja->setPhone({.resultCode = 1032});
        QCOMPARE(request(ref, servicePrice()).value(u"state"_s).toString(), u"waiting"_s);
        ended(ref);
    }

    // A token is kept while it lasts; one the provider no longer takes is fetched again, once.
    void tokenKeptAndRenewed()
    {
        m_daraja->setPhone({.resultCode = 1032});
        const int issued = m_daraja->tokensIssued();
        const QString first = recordOrder();
        request(first, servicePrice());
        QCOMPARE(ended(first).value(u"state"_s).toString(), u"cancelled"_s);
        QCOMPARE(m_daraja->tokensIssued(), issued);

        m_daraja->expireTokens();
        const QString second = recordOrder();
        request(second, servicePrice());
        QCOMPARE(ended(second).value(u"state"_s).toString(), u"cancelled"_s);
        QCOMPARE(m_daraja->tokensIssued(), issued + 1);
    }

    // A slow provider is waited for, even when the phone's callback comes before the provider's
    // answer to the prompt; one slower than the wait is "could not be sent".
    void slowProvider()
    {
        m_daraja->setPhone({.resultCode = 0, .answerDelayMs = 400});
        const QString ref = recordOrder();
        request(ref, servicePrice());
        QCOMPARE(ended(ref).value(u"state"_s).toString(), u"paid"_s);

        m_daraja->setPhone({.resultCode = 0, .answerDelayMs = 1500});
        const QString late = recordOrder();
        request(late, servicePrice());
        const QJsonObject result = ended(late);
        QCOMPARE(result.value(u"state"_s).toString(), u"not_sent"_s);
        QVERIFY(result.value(u"reason"_s).toString().contains(u"no answer in time"_s));
        m_daraja->setPhone({});
    }

    // What the desk sends is checked before anything goes to the provider.
    void refusedAtTheDesk_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cents") << u"+254712345678"_s << 1200.5 << u"whole shillings"_s;
        QTest::newRow("too much") << u"+254712345678"_s << 250001.0 << u"250,000"_s;
        QTest::newRow("nothing") << u"+254712345678"_s << 0.0 << u"250,000"_s;
        QTest::newRow("not a Kenyan mobile") << u"+255712345678"_s << 1200.0 << u"Kenyan M-Pesa number"_s;
        QTest::newRow("a landline") << u"+254202345678"_s << 1200.0 << u"Kenyan M-Pesa number"_s;
    }

    void refusedAtTheDesk()
    {
        QFETCH(QString, phone);
        QFETCH(double, amount);
        QFETCH(QString, reason);
        const int prompts = m_daraja->prompts().size();
        const QJsonObject answer = jsonOf(m_fixture->call(
            endpoints::requestPayment(m_shop, QUuid::createUuid().toString(QUuid::WithoutBraces), phone, amount)));
        QCOMPARE(answer.value(u"state"_s).toString(), u"refused"_s);
        QVERIFY2(answer.value(u"reason"_s).toString().contains(reason),
                 qPrintable(answer.value(u"reason"_s).toString()));
        QCOMPARE(m_daraja->prompts().size(), prompts);
    }

    // Callbacks: the token is checked; one for a prompt this server never sent is kept for review.
    void callbacks()
    {
        const QJsonObject body = DarajaSimulator::callbackBody(u"1-2-3"_s, u"ws_CO_unknown"_s, 0, 500, u"TKU0000001"_s,
                                                               u"254712345678"_s, u"20240611133000"_s);
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QCOMPARE(m_fixture->raw("POST", u"pellarund/stk_callback.php?token=wrong"_s, json, "application/json").status,
                 403);
        QCOMPARE(m_fixture->raw("POST", u"pellarund/stk_callback.php"_s, json, "application/json").status, 403);
        const RawAnswer kept = m_fixture->raw("POST", u"pellarund/stk_callback.php?token="_s + fixtureCallbackToken,
                                              json, "application/json");
        QCOMPARE(kept.status, 200);
        QCOMPARE(m_fixture->server->database()
                     .scalar(u"SELECT COUNT(*) FROM stk_unmatched_callbacks WHERE checkout_request_id = ?"_s,
                             {u"ws_CO_unknown"_s})
                     .value_or(QVariant())
                     .toInt(),
                 1);
        QCOMPARE(ledger(u"TKU0000001"_s).count, 0);
        QCOMPARE(m_fixture
                     ->raw("POST", u"pellarund/stk_callback.php?token="_s + fixtureCallbackToken, "not json",
                           "application/json")
                     .status,
                 400);
    }

    // A company without an account offers no request, and says so.
    void notOffered()
    {
        const Answer created = m_fixture->call(endpoints::createShop(
            u"Cedar Barbers"_s, u"c@cedar.test"_s, u"+254700000020"_s, u"Kilimani"_s, u"secret-pass"_s, -1.29, 36.78));
        const auto owner = readRecord<User>(created, userFromJson);
        QVERIFY(owner.record);
        const QString shop = owner.record->shop.value_or(QString());
        const QString ref = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject answer =
            jsonOf(m_fixture->call(endpoints::requestPayment(shop, ref, u"+254712345678"_s, 500)));
        QCOMPARE(answer.value(u"offered"_s).toBool(true), false);
        QCOMPARE(jsonOf(m_fixture->call(endpoints::paymentRequestStatus(shop, ref))).value(u"offered"_s).toBool(true),
                 false);
        QCOMPARE(status(ref).value(u"state"_s).toString(), u"none"_s);
    }

    // The provider out of reach: nothing is charged, and the reason says so.
    void providerUnreachable()
    {
        const quint16 closed = freePort();
        startServer(QUrl(u"http://127.0.0.1:%1/"_s.arg(closed)));
        const QString ref = recordOrder();
        QCOMPARE(request(ref, servicePrice()).value(u"state"_s).toString(), u"waiting"_s);
        const QJsonObject result = ended(ref);
        QCOMPARE(result.value(u"state"_s).toString(), u"not_sent"_s);
        QVERIFY2(result.value(u"reason"_s).toString().contains(u"could not be reached"_s),
                 qPrintable(result.value(u"reason"_s).toString()));
    }
};

QTEST_GUILESS_MAIN(TestMpesaExpress)
#include "tst_mpesa_express.moc"
