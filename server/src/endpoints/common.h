#pragma once

#include "api_server.h"
#include "server_context.h"

#include <QString>
#include <optional>


// The shop that a request names in its "shop" field, when it exists.
std::optional<qint64> knownShop(ServerContext& context, const std::optional<QString>& field);
