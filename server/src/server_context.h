#pragma once

#include "password_hasher.h"
#include "server_options.h"
#include "session_cache.h"
#include "sign_in_limiter.h"

#include <QDateTime>
#include <functional>
#include <memory>

class Database;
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

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};
