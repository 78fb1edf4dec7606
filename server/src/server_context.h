#pragma once

#include "invitations.h"
#include "models/east_africa_time.h"
#include "password_hasher.h"
#include "server_options.h"
#include "session_cache.h"
#include "sign_in_limiter.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <functional>
#include <memory>

class Database;
class MpesaExpress;
class PhotoStore;

// Each shop's count of orders and what they charged as last counted, with the highest order id
// then seen, shared by every thread. Orders are never deleted, their amounts never change and
// their ids only grow, so a count goes on from the orders after that id instead of reading a
// long history again.
class OrderCounts
{
public:
    struct Counted
    {
        qint64 count = 0;
        qint64 salesCents = 0;
        qint64 lastId = 0;
    };

    Counted get(qint64 shop) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_counts.value(shop);
    }
    // Keeps the later of what is kept and what was counted.
    void put(qint64 shop, Counted counted)
    {
        const QMutexLocker lock(&m_mutex);
        Counted& kept = m_counts[shop];
        if (counted.lastId >= kept.lastId)
            kept = counted;
    }

private:
    mutable QMutex m_mutex;
    QHash<qint64, Counted> m_counts;
};
class PlaceIndex;

// What every endpoint group shares: one for the server's own thread, and one for each worker
// thread that answers requests (its own database connection and photo store).
struct ServerContext
{
    Database& db;
    PhotoStore& photos;
    const PlaceIndex& places;
    PasswordHasher hasher;
    ServerOptions options;
    // Tests pin it; now() reads it in East Africa Time.
    std::function<QDateTime()> clock;
    // Shared by every thread of the server.
    std::shared_ptr<SignInLimiter> signIns = std::make_shared<SignInLimiter>();
    std::shared_ptr<SessionCache> sessionCache = std::make_shared<SessionCache>();
    std::shared_ptr<OrderCounts> orderCounts = std::make_shared<OrderCounts>();

    // A worker thread's context reads the time of the server's own, which tests pin after the
    // start.
    const ServerContext* timeSource = nullptr;
    // The payment prompts of the server's own context (mpesaExpressOf() reads it from any thread's).
    MpesaExpress* mpesaExpress = nullptr;

    // Shared by every thread of the server too.
    std::shared_ptr<RegistrationLimiter> registrations = std::make_shared<RegistrationLimiter>();
    std::shared_ptr<PendingInvitations> invitations = std::make_shared<PendingInvitations>();

    // The time in East Africa Time, whatever the host's zone: its date() is the shop's day.
    QDateTime now() const
    {
        return timeSource ? timeSource->now() : clock ? east_africa::at(clock()) : east_africa::now();
    }
    // The same as milliseconds since the epoch, without a time-zone conversion when unpinned.
    qint64 nowMs() const
    {
        return timeSource ? timeSource->nowMs()
               : clock    ? clock().toMSecsSinceEpoch()
                          : QDateTime::currentMSecsSinceEpoch();
    }

    // The context of a worker thread: its own connection and photo store, everything else shared
    // with this one, the server's own.
    ServerContext forThread(Database& threadDb, PhotoStore& threadPhotos) const
    {
        ServerContext context{threadDb, threadPhotos, places, hasher, options, {}};
        context.signIns = signIns;
        context.sessionCache = sessionCache;
        context.orderCounts = orderCounts;
        context.timeSource = this;
        context.registrations = registrations;
        context.invitations = invitations;
        return context;
    }
};
