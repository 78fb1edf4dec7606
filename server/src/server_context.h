#pragma once

#include "password_hasher.h"
#include "server_options.h"

#include <QDateTime>
#include <functional>

class Database;
class PhotoStore;
class PlaceIndex;

// What every endpoint group shares. One per server; everything runs on the server's thread.
struct ServerContext
{
    Database& db;
    PhotoStore& photos;
    const PlaceIndex& places;
    PasswordHasher hasher;
    ServerOptions options;
    // Local time; tests pin it.
    std::function<QDateTime()> clock;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};
