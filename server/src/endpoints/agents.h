#pragma once

#include "server_context.h"

#include <QList>
#include <QString>
#include <optional>

class ApiServer;

struct NewAgent
{
    qint64 shop = 0;
    QString name;
    QString email;
    QString phone;
    QString location;
    QList<qint64> services;
};

// Yields the new agent's id; nothing when an agent with this e-mail or phone exists in the shop
// (duplicate set), a service is not the shop's, or the database failed.
std::optional<qint64> addAgent(ServerContext& context, const NewAgent& agent, bool& duplicate);

// trevanda/fetch_employees.php, search_employees.php, add_employee.php, update_user_service.php,
// update_archive.php.
void addAgentRoutes(ApiServer& server);
