#pragma once

// The records a shop is made of, as the endpoints and the demo seed add them: its stores, its
// services and its agents, with the checks that keep their names and contacts unique.

#include "addition.h"
#include "server_context.h"

#include <QList>
#include <QString>
#include <optional>

struct NewStore
{
    qint64 shop = 0;
    QString name;
    QString location;
    QString lat;
    QString lng;
};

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

struct NewAgent
{
    qint64 shop = 0;
    QString name;
    QString email;
    QString phone;
    QString location;
    QList<qint64> services;
};

// Whether another store or service of the shop than exceptId has this name, whatever its case;
// nothing when the database failed.
std::optional<bool> storeNameTaken(ServerContext& context, qint64 shop, const QString& name, qint64 exceptId);
std::optional<bool> serviceNameTaken(ServerContext& context, qint64 shop, const QString& name, qint64 exceptId);
// Whether every id names a service of the shop; nothing when the database failed.
std::optional<bool> servicesOfShop(ServerContext& context, qint64 shop, const QList<qint64>& ids);
// Gives the agent these services, within the caller's transaction.
bool linkServices(ServerContext& context, qint64 agent, const QList<qint64>& services);

// A duplicate: the shop has a store of that name.
Addition addStore(ServerContext& context, const NewStore& store);
// A duplicate: the shop has a service of that name.
Addition addService(ServerContext& context, const NewService& service, const QString& photoToken);
// A duplicate: the shop has an agent with this e-mail address or phone number. Refused: a service
// is not the shop's.
Addition addAgent(ServerContext& context, const NewAgent& agent);
