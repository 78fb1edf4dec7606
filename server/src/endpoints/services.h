#pragma once

#include "server_context.h"

#include <QString>
#include <optional>

class ApiServer;

struct NewService
{
    qint64 shop = 0;
    QString name;
    int hours = 0;
    int minutes = 0;
    qint64 amountCents = 0;
    // Percentage of the price paid to the agent.
    double commission = 0;
};

// Yields the new service's id; nothing when a service of that name exists (duplicate set) or
// the database failed.
std::optional<qint64> addService(ServerContext& context, const NewService& service, const QString& photoToken,
                                 bool& duplicate);

// trevanda/fetch_services.php, search_service.php, delete_service.php, create_services.php,
// update_services.php, update.php.
void addServiceRoutes(ApiServer& server);
