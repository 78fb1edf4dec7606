#pragma once

// Payment prompts on the client's phone (M-Pesa Express) for every company that has an account
// with the provider. It lives on the server's own thread: the endpoints hand it the requests they
// opened, it sends them, asks the provider for the result when no callback comes, and writes
// every outcome through the worker threads, so that neither thread waits for the other.

#include "api_server.h"
#include "mpesa_express_settings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <memory>

class DarajaClient;
class QNetworkAccessManager;
struct ServerContext;

class MpesaExpress : public QObject
{
    Q_OBJECT

public:
    // Runs work on a worker thread; false when none can take it now.
    using Run = std::function<bool(ApiServer::Work)>;

    // Accounts that cannot be used (problem() in words) are left out with a warning, and so is
    // every account while payment callbacks cannot be checked: there would be no way to hear
    // the result.
    MpesaExpress(const MpesaExpressAccounts& accounts, const MpesaExpressTimings& timings, const QString& callbackToken,
                 bool callbacksOpen, Run run, std::function<qint64()> clock, QObject* parent = nullptr);
    ~MpesaExpress() override;

    // Whether the company can send payment prompts. Any thread.
    bool offers(qint64 shop) const { return m_accounts.contains(shop); }
    // The till or paybill a company's clients pay. Any thread.
    QString paidTo(qint64 shop) const { return m_accounts.value(shop).number; }

    struct Prompt
    {
        qint64 request = 0;
        qint64 shop = 0;
        QString phone;
        qint64 shillings = 0;
    };
    // Sends the prompt of an opened request. Any thread.
    void send(const Prompt& prompt);
    // Watches again the requests that waited for the phone when the server stopped.
    void resume();

private:
    void sendNow(const Prompt& prompt);
    void watch(qint64 request, qint64 shop, const QString& checkoutRequestId);
    void check(qint64 request);
    void ask(qint64 request);
    // Runs work on a worker, again a moment later when none can take it.
    void write(ApiServer::Work work);
    DarajaClient* clientFor(qint64 shop);

    struct Watched
    {
        qint64 shop = 0;
        QString checkoutRequestId;
        QElapsedTimer sent;
    };

    MpesaExpressAccounts m_accounts;
    MpesaExpressTimings m_timings;
    QString m_callbackToken;
    Run m_run;
    std::function<qint64()> m_clock;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QHash<qint64, DarajaClient*> m_clients;
    QHash<qint64, Watched> m_watched;
};

// The server's M-Pesa Express, from any thread's context; null when the server has none.
MpesaExpress* mpesaExpressOf(const ServerContext& context);
