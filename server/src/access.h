#pragma once

#include "api_server.h"

#include <QString>
#include <span>

// Who may call each endpoint: the one table of this server. A signed-in role reaches its own
// endpoints and those of the roles below it (FrontOffice < Admin < SuperAdmin).
enum class Access
{
    // No sign-in: registration, sign-in, the place lookup (its own key), photos, payment
    // callbacks (their URL token), the health check.
    Open,
    FrontOffice,
    Admin,
    SuperAdmin,
};

struct EndpointAccess
{
    const char* path;
    Access access;
};

std::span<const EndpointAccess> endpointAccess();
// The access of a routed path; a path missing from the table is for nobody (nullopt).
std::optional<Access> accessFor(QStringView path);

// The handler that runs for a route: open ones as they are; the others only for a request whose
// "Authorization: Bearer" token is valid (else HTTP 401) and whose role reaches the endpoint (else
// HTTP 403). A "shop" field naming another shop than the token's is replaced by one naming no shop,
// so that the endpoint answers as it does for a shop that does not exist.
ApiServer::Handler guardedHandler(const QString& path, ApiServer::Handler handler);
