#pragma once

#include <QString>

struct ServerContext;

// Fills an empty database with the demo company (stores, services with photos, agents, staff
// users, a few days of orders, payments and clients). A database that already holds a company
// is left as it is, so the demo keeps what was done in it.
bool seedDemoCompany(ServerContext& context, QString& error);
