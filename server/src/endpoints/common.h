#pragma once

#include "api_server.h"
#include "server_context.h"

#include <QString>
#include <optional>

using Endpoint = Reply (*)(ServerContext&, const ApiRequest&);

// The endpoint runs with the context of the worker thread that answers the request.
inline ApiServer::Handler bindEndpoint(ServerContext& context, Endpoint endpoint)
{
    return [&context, endpoint](const ApiRequest& request) {
        return endpoint(ServerContext::current(context), request);
    };
}

// The shop that a request names in its "shop" field, when it exists.
std::optional<qint64> knownShop(ServerContext& context, const std::optional<QString>& field);
