/*
 * Sends payment prompts to clients' phones through one DarajaClient per shop and follows each
 * until its result is known or the time is up. A prompt goes from send() to sendNow(); once the
 * provider's ids are recorded, watch() starts a cycle in which check() looks in the database and
 * ask() queries the provider. Database work passes through write(), which hands it to the given
 * run function. That work may run on a worker thread, so it comes back by queued calls before
 * touching the watch list, the clients or the timers.
 */
#include "mpesa_express.h"

#include "daraja_client.h"
#include "payment_requests.h"
#include "server_context.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrlQuery>

// The name can be used in Qt's logging rules: "tallowick.mpesa.info=false" hides the lines about
// requests not sent and keeps the warnings.
Q_LOGGING_CATEGORY(lcExpress, "tallowick.mpesa")

MpesaExpress::MpesaExpress(const MpesaExpressAccounts& accounts, const MpesaExpressTimings& timings,
                           const QString& callbackToken, bool callbacksOpen, Run run, std::function<qint64()> clock,
                           QObject* parent)
    : QObject(parent), m_timings(timings), m_callbackToken(callbackToken), m_run(std::move(run)),
      m_clock(std::move(clock)), m_network(std::make_unique<QNetworkAccessManager>())
{
    // Keeps the accounts that can be used and logs why another is left out, so one bad entry does
    // not stop the other companies.
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        const QString problem = it->problem();
        if (!problem.isEmpty()) {
            qCWarning(lcExpress).noquote() << "company" << it.key() << "cannot send payment requests:" << problem;
            continue;
        }
        // Results arrive by callback, so an account is kept if a token is set or callbacks are
        // open without one. With neither, a prompt could be paid and its callback refused.
        if (callbackToken.isEmpty() && !callbacksOpen) {
            qCWarning(lcExpress).noquote()
                << "company" << it.key() << "cannot send payment requests: no payment callback token is set";
            continue;
        }
        m_accounts.insert(it.key(), *it);
    }
}

// Defined here, where QNetworkAccessManager is a complete type, as unique_ptr needs in order to
// delete it.
MpesaExpress::~MpesaExpress() = default;

// A context with a timeSource uses the pointer held there, even when that is null or the context
// has its own.
MpesaExpress* mpesaExpressOf(const ServerContext& context)
{
    return context.timeSource ? context.timeSource->mpesaExpress : context.mpesaExpress;
}

// May be called from a worker thread: the prompt is copied and sendNow() runs later on this
// object's thread. Nothing is reported back to the caller; the outcome goes to the database.
void MpesaExpress::send(const Prompt& prompt)
{
    QMetaObject::invokeMethod(
        this, [this, prompt] { sendNow(prompt); }, Qt::QueuedConnection);
}

// Picks up the requests that were still waiting when the server last stopped. Each gets a fresh
// clock in watch(), so its time to give up counts from now and not from the first sending.
void MpesaExpress::resume()
{
    if (m_accounts.isEmpty())
        return;
    write([this](ServerContext& context) {
        const auto waiting = requestsWaitingForThePhone(context);
        if (!waiting)
            return;
        for (const PaymentRequest& request : *waiting) {
            QMetaObject::invokeMethod(
                this,
                [this, request] {
                    // A shop may have lost its usable account since the prompt was sent; its
                    // request is then not watched, as there is nothing to query with.
                    if (offers(request.shop))
                        watch(request.id, request.shop, request.checkoutRequestId);
                },
                Qt::QueuedConnection);
        }
    });
}

// Creates the shop's client at its first use and keeps it as a child of this object. The shop must
// have an entry in m_accounts, because value() would otherwise give an empty account.
DarajaClient* MpesaExpress::clientFor(qint64 shop)
{
    DarajaClient*& client = m_clients[shop];
    if (!client) {
        client = new DarajaClient(*m_network, m_accounts.value(shop), m_timings.answerTimeoutMs, this);
        client->setClock(m_clock);
    }
    return client;
}

void MpesaExpress::sendNow(const Prompt& prompt)
{
    const MpesaExpressAccount account = m_accounts.value(prompt.shop);
    QUrl callback = account.callbackBase.resolved(QUrl(QStringLiteral("pellarund/stk_callback.php")));
    if (!m_callbackToken.isEmpty())
        callback.setQuery(QUrlQuery{{QStringLiteral("token"), m_callbackToken}});
    // The account reference names the company, so that a paybill several companies share takes
    // the confirmation to the right one.
    const StkPushOrder order{prompt.phone, prompt.shillings, QString::number(prompt.shop),
                             QStringLiteral("Order payment"), callback};
    // The answer comes after sendNow() has returned, so the ids are copied instead of holding on
    // to the prompt.
    const qint64 request = prompt.request;
    const qint64 shop = prompt.shop;
    clientFor(shop)->push(order, [this, request, shop](const StkPushAnswer& answer) {
        if (!answer.sent) {
            qCInfo(lcExpress).noquote() << "payment request" << request << "not sent";
            write([request, reason = answer.reason](ServerContext& context) {
                recordRequestNotSent(context, request, reason);
            });
            return;
        }
        write([this, request, shop, answer](ServerContext& context) {
            // Watching starts after the provider's ids are stored, so that check() finds a request
            // recorded as sent. If they cannot be recorded, it is not watched.
            if (!recordRequestSent(context, request, answer.merchantRequestId, answer.checkoutRequestId))
                return;
            QMetaObject::invokeMethod(
                this, [this, request, shop, checkout = answer.checkoutRequestId] { watch(request, shop, checkout); },
                Qt::QueuedConnection);
        });
    });
}

void MpesaExpress::watch(qint64 request, qint64 shop, const QString& checkoutRequestId)
{
    // Adds the entry, or restarts the clock of one already there. Its elapsed time decides in
    // check() when to give up.
    Watched& watched = m_watched[request];
    watched.shop = shop;
    watched.checkoutRequestId = checkoutRequestId;
    watched.sent.start();
    QTimer::singleShot(m_timings.firstQueryMs, this, [this, request] { check(request); });
}

// Still waiting: ask the provider, unless the time is up. The callback may have ended the request
// meanwhile, on a worker thread: the database says.
void MpesaExpress::check(qint64 request)
{
    const auto found = m_watched.constFind(request);
    if (found == m_watched.constEnd())
        return;
    // The limit is tested when a check falls due, not by a timer of its own. If checks came at 10,
    // 15 and 20 seconds with a limit of 18, the request would be given up at 20.
    if (found->sent.elapsed() >= m_timings.giveUpMs) {
        m_watched.remove(request);
        write([request](ServerContext& context) { recordNoAnswer(context, request); });
        return;
    }
    write([this, request](ServerContext& context) {
        const std::optional<bool> waiting = requestStillWaiting(context, request);
        QMetaObject::invokeMethod(
            this,
            [this, request, waiting] {
                // Three outcomes: false means that the request has ended and is dropped, true asks
                // the provider, and no value means that the database could not tell, so the check
                // is repeated after the interval.
                if (waiting && !*waiting)
                    m_watched.remove(request);
                else if (waiting)
                    ask(request);
                else
                    QTimer::singleShot(m_timings.queryIntervalMs, this, [this, request] { check(request); });
            },
            Qt::QueuedConnection);
    });
}

void MpesaExpress::ask(qint64 request)
{
    // Looked up again because the entry may have gone while the database was being read.
    const auto found = m_watched.constFind(request);
    if (found == m_watched.constEnd())
        return;
    clientFor(found->shop)->query(found->checkoutRequestId, [this, request](const StkQueryAnswer& answer) {
        // Pending goes back to check(), which tests the time limit and the database again before
        // the next query. Every other kind ends the watch and is recorded.
        if (answer.kind == StkQueryAnswer::Kind::Pending) {
            QTimer::singleShot(m_timings.queryIntervalMs, this, [this, request] { check(request); });
            return;
        }
        m_watched.remove(request);
        write([request, answer](ServerContext& context) {
            recordQueryResult(context, request, answer.resultCode, answer.resultDescription);
        });
    });
}

void MpesaExpress::write(ApiServer::Work work)
{
    // A false return means that the work was not taken. It is offered again every 100 ms until it
    // is, without blocking this thread, so work queued later may run first.
    if (m_run(work))
        return;
    QTimer::singleShot(100, this, [this, work = std::move(work)] { write(work); });
}
