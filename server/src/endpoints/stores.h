#pragma once

#include "server_context.h"

#include <QString>
#include <optional>

class ApiServer;

struct NewStore
{
    qint64 shop = 0;
    QString name;
    QString location;
    QString lat;
    QString lng;
};

// Yields the new store's id; nothing when the shop has a store of that name (duplicate set) or
// the database failed.
std::optional<qint64> addStore(ServerContext& context, const NewStore& store, bool& duplicate);

// trevanda/fetch_shops.php, add_shop.php, update_shop.php, delete_store.php.
void addStoreRoutes(ApiServer& server);
