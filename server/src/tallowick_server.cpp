/*
 * Assembles a whole server from its options and takes it apart again in a fixed order. create()
 * goes from the database up: storage, the shared context, optional seeding, three worker pools,
 * M-Pesa Express, and at last the HTTP layer with its routes. Each later part holds pointers or
 * references to earlier ones, so the order of construction matters. Any step that fails gives up
 * the whole server and leaves the reason in error. Listening is a separate call, made on a server
 * that is already complete.
 */
#include "tallowick_server.h"

#include "access.h"
#include "api_server.h"
#include "capped_tcp_server.h"
#include "database.h"
#include "demo_seed.h"
#include "endpoints/accounts.h"
#include "endpoints/agents.h"
#include "endpoints/day_close.h"
#include "endpoints/health.h"
#include "endpoints/mpesa_express.h"
#include "endpoints/orders.h"
#include "endpoints/payments.h"
#include "endpoints/reports.h"
#include "endpoints/services.h"
#include "endpoints/stores.h"
#include "mpesa_express.h"
#include "photos.h"
#include "tls.h"
#include "volume_seed.h"
#include "worker_pool.h"

#include <QThread>

std::unique_ptr<TallowickServer> TallowickServer::create(const ServerOptions& options, QString& error)
{
    std::unique_ptr<TallowickServer> server(new TallowickServer);
    server->m_options = options;
    server->m_db = Database::open(options.database, error);
    // The schema is brought up to date before anything else uses the database, seeding included.
    if (!server->m_db || !server->m_db->migrate(error))
        return nullptr;
    server->m_photos = std::make_unique<PhotoStore>(*server->m_db, options.maxPhotoBytes);
    server->m_places = PlaceIndex::bundled();
    // An aggregate, which make_unique cannot build with braces.
    server->m_context.reset(new ServerContext{// NOLINT(modernize-make-unique)
                                              *server->m_db,
                                              *server->m_photos,
                                              server->m_places,
                                              PasswordHasher(options.passwordIterations),
                                              options,
                                              {}});
    // Seeding runs on the calling thread before any worker starts or the port opens, so no request
    // can meet a half-filled shop.
    if (options.seedDemo && !seedDemoCompany(*server->m_context, error))
        return nullptr;
    if (options.seedVolume > 0 && !seedVolume(*server->m_context, options.seedVolume, error))
        return nullptr;

    // The context lives on the heap, so this reference, which the pools and the clock below rely
    // on, stays valid when the returned unique_ptr is moved.
    ServerContext& context = *server->m_context;
    server->m_quick = std::make_unique<WorkerPool>(options.quickWorkers, context);
    // A count set in the options is taken as it is, even above 8. Otherwise one processor gives 2
    // threads, six give 6 and sixteen give 8.
    const int slowWorkers =
        options.slowWorkers > 0 ? options.slowWorkers : std::clamp(QThread::idealThreadCount(), 2, 8);
    server->m_slow = std::make_unique<WorkerPool>(slowWorkers, context);
    // More streamed threads than one address may hold, so that one is always left for the others.
    server->m_streamed = std::make_unique<WorkerPool>(std::max(slowWorkers, ApiServer::streamsPerAddress + 1), context);
    // Stops at the first pool that cannot start, so that a later one does not overwrite its error.
    if (!server->m_quick->start(error) || !server->m_slow->start(error) || !server->m_streamed->start(error))
        return nullptr;

    QString accountsError;
    // Without a file the server runs with an empty set of accounts; an empty optional is kept for
    // a named file that could not be loaded, which stops the start.
    const auto accounts = options.mpesaExpressFile.isEmpty()
                              ? std::optional<MpesaExpressAccounts>(MpesaExpressAccounts())
                              : loadMpesaExpressAccounts(options.mpesaExpressFile, accountsError);
    if (!accounts) {
        error = accountsError;
        return nullptr;
    }
    server->m_mpesaExpress = std::make_unique<MpesaExpress>(
        *accounts, options.mpesaExpressTimings, options.c2bToken, options.acceptUnauthenticatedCallbacks,
        [quick = server->m_quick.get()](ApiServer::Work work) { return quick->run(std::move(work)); },
        [&context] { return context.nowMs(); });
    // This pointer can be set only now: MpesaExpress needs the quick pool, and the pool needs the
    // context. It must be in place before resume(), whose work may run on a pool thread at once.
    context.mpesaExpress = server->m_mpesaExpress.get();
    server->m_mpesaExpress->resume();

    server->m_api = std::make_unique<ApiServer>(context, options.maxBodyBytes, options.publicUrl);
    ApiServer& api = *server->m_api;
    // One file named is enough to enter here, so a certificate given without its key is not passed
    // over as if no TLS had been asked for.
    if (!options.tlsCertFile.isEmpty() || !options.tlsKeyFile.isEmpty()) {
        const std::optional<QSslConfiguration> tls =
            serverTlsConfiguration(options.tlsCertFile, options.tlsKeyFile, error);
        if (!tls)
            return nullptr;
        api.setTls(*tls);
    }
    // The lane chooses the pool, and the pool's own result goes back to the ApiServer. Slow and
    // SlowLast share the same threads and differ only in their place in the queue, so work that
    // can wait does not need a pool of its own.
    api.setExecutor([quick = server->m_quick.get(), slow = server->m_slow.get(),
                     streamed = server->m_streamed.get()](ApiServer::Lane lane, ApiServer::Work work) {
        switch (lane) {
        case ApiServer::Lane::Quick:
            return quick->run(std::move(work));
        case ApiServer::Lane::Slow:
            return slow->run(std::move(work));
        case ApiServer::Lane::SlowLast:
            return slow->run(std::move(work), WorkerPool::Order::Last);
        case ApiServer::Lane::Streamed:
            return streamed->run(std::move(work));
        }
        // Reached only by a value outside the four lanes: no pool takes the work.
        return false;
    });
    // Every route from here on goes through the access table.
    api.setGate(guardedHandler);
    // The gate has to be set before these calls; a route added earlier would not pass through it.
    addAccountRoutes(api);
    addServiceRoutes(api);
    addAgentRoutes(api);
    addStoreRoutes(api);
    addOrderRoutes(api);
    addReportRoutes(api);
    addPaymentRoutes(api);
    addDayCloseRoutes(api);
    addHealthRoutes(api);
    addMpesaExpressRoutes(api);
    PhotoStore::addRoutes(api);
    server->m_places.addRoutes(api, options);
    return server;
}

// Also runs for a server that create() gave up halfway, where later members are still null: hence
// the test of m_api, while resetting an empty unique_ptr does nothing.
TallowickServer::~TallowickServer()
{
    // The workers stop first (the jobs under way finish), then the HTTP layer, which drops the
    // answers they posted: nothing may reach the database while it closes. The answers being
    // written as they are read stop first, since nobody sends their chunks any more.
    if (m_api)
        m_api->stopStreams();
    m_quick.reset();
    m_slow.reset();
    m_streamed.reset();
    m_mpesaExpress.reset();
    // The context, the photo store and the database are not reset here: they go with the other
    // members after this body, once no worker or handler is left to use them.
    m_api.reset();
}

bool TallowickServer::listen(QString& error)
{
    if (!m_api->listen(m_options.host, m_options.port)) {
        error = QStringLiteral("cannot listen on %1:%2").arg(m_options.host.toString()).arg(m_options.port);
        return false;
    }
    return true;
}

int TallowickServer::connectionCount() const
{
    // No null test is needed here or in the getters below, because create() returns a server only
    // after m_api is set.
    return m_api->connections().connectionCount();
}

qint64 TallowickServer::bufferedBodyBytes() const
{
    return m_api->connections().bufferedBytes();
}

quint16 TallowickServer::port() const
{
    // Asked of the HTTP layer rather than read from the options, which hold only the port that was
    // requested.
    return m_api->port();
}

QUrl TallowickServer::baseUrl() const
{
    return m_api->baseUrl();
}
