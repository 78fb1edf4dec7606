#pragma once

#include "api_server.h"
#include "server_context.h"

#include <QString>
#include <optional>


// The shop that a request names in its "shop" field, when it exists.
std::optional<qint64> knownShop(ServerContext& context, const std::optional<QString>& field);

// Whether the request may act on a record of this shop: always when it carries no signed-in
// caller (a server accepting claimed shops), else only for the caller's own shop.
bool reachesShop(const ApiRequest& request, qint64 shop);
