#pragma once

#include "password_hasher.h"
#include "server_options.h"
#include "session_cache.h"
#include "sign_in_limiter.h"

#include <QDateTime>
#include <functional>
#include <memory>

class Database;
class MpesaExpress;
class PhotoStore;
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
    // Local time; tests pin it.
    std::function<QDateTime()> clock;
    // Shared by every thread of the server.
    std::shared_ptr<SignInLimiter> signIns = std::make_shared<SignInLimiter>();
    std::shared_ptr<SessionCache> sessionCache = std::make_shared<SessionCache>();

    // A worker thread's context reads the time of the server's own, which tests pin after the
    // start.
    const ServerContext* timeSource = nullptr;
    // The payment prompts of the server's own context (mpesaExpressOf() reads it from any thread's).
    MpesaExpress* mpesaExpress = nullptr;

    QDateTime now() const { return timeSource ? timeSource->now() : clock ? clock() : QDateTime::currentDateTime(); }
    // The same as milliseconds since the epoch, without a time-zone conversion when unpinned.
    qint64 nowMs() const
    {
        return timeSource ? timeSource->nowMs()
               : clock    ? clock().toMSecsSinceEpoch()
                          : QDateTime::currentMSecsSinceEpoch();
    }
};
