/*
 * Adds stores, services and agents to a shop, turning away those that clash with what it has. The
 * checks come first, then the insert, and the result is an Addition: a default one when the
 * database failed, otherwise Duplicate, Refused or Created with the new id. Names are compared
 * here, over all the shop's rows, rather than in SQL. An agent is written together with its
 * service links, so that addition opens a transaction.
 */
#include "shop_records.h"

#include "database.h"
#include "fields.h"

#include <QSet>

namespace {

// names: the statement that reads the id and name of each of the shop's records.
std::optional<bool> nameTaken(ServerContext& context, const QString& names, qint64 shop, const QString& name,
                              qint64 exceptId)
{
    // The comparison is QString's, so case is folded the same way whichever database is behind. A
    // record whose id is exceptId is skipped, which lets it keep its own name; the additions below
    // pass 0, having no record to leave out.
    auto query = context.db.exec(names, {shop});
    if (!query)
        return std::nullopt;
    while (query->next())
        if (query->value(0).toLongLong() != exceptId &&
            query->value(1).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Turns a failed insert into the same default Addition that a failed check returns.
Addition inserted(const std::optional<qint64>& id)
{
    return id ? Addition{Addition::Outcome::Created, *id} : Addition{};
}

} // namespace

std::optional<bool> storeNameTaken(ServerContext& context, qint64 shop, const QString& name, qint64 exceptId)
{
    return nameTaken(context, QStringLiteral("SELECT id, name FROM stores WHERE shop_id = ?"), shop, name, exceptId);
}

std::optional<bool> serviceNameTaken(ServerContext& context, qint64 shop, const QString& name, qint64 exceptId)
{
    return nameTaken(context, QStringLiteral("SELECT id, name FROM services WHERE shop_id = ?"), shop, name, exceptId);
}

std::optional<bool> servicesOfShop(ServerContext& context, qint64 shop, const QList<qint64>& ids)
{
    auto query = context.db.exec(QStringLiteral("SELECT id FROM services WHERE shop_id = ?"), {shop});
    if (!query)
        return std::nullopt;
    // One query serves a list of any length. With services 3 and 5 in the shop, the ids 3 and 9
    // give false at 9; an empty list gives true, and an id listed twice passes.
    QSet<qint64> known;
    while (query->next())
        known.insert(query->value(0).toLongLong());
    for (const qint64 id : ids)
        if (!known.contains(id))
            return false;
    return true;
}

bool linkServices(ServerContext& context, qint64 agent, const QList<qint64>& services)
{
    // Stops at the first failed insert with the earlier links already written, so the caller must
    // not commit after a false.
    for (const qint64 service : services)
        if (!context.db.exec(QStringLiteral("INSERT INTO agent_services (agent_id, service_id) VALUES (?, ?)"),
                             {agent, service}))
            return false;
    return true;
}

Addition addStore(ServerContext& context, const NewStore& store)
{
    const auto taken = storeNameTaken(context, store.shop, store.name, 0);
    // An empty optional means that the names could not be read, which must not pass for a free
    // name.
    if (!taken)
        return {};
    if (*taken)
        return {Addition::Outcome::Duplicate};
    return inserted(context.db.insert(
        QStringLiteral("INSERT INTO stores (shop_id, name, location, lat, lng, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {store.shop, store.name, store.location, store.lat, store.lng, timestampText(context.now())}));
}

Addition addService(ServerContext& context, const NewService& service, const QString& photoToken)
{
    const auto taken = serviceNameTaken(context, service.shop, service.name, 0);
    if (!taken)
        return {};
    if (*taken)
        return {Addition::Outcome::Duplicate};
    return inserted(context.db.insert(
        QStringLiteral("INSERT INTO services (shop_id, name, hours, minutes, amount_cents, commission, photo_id, "
                       "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {service.shop, service.name, service.hours, service.minutes, service.amountCents, service.commission,
         photoToken, timestampText(context.now())}));
}

Addition addAgent(ServerContext& context, const NewAgent& agent)
{
    // The checks run inside the write transaction, so they still hold when the agent is written.
    Transaction transaction(context.db);
    // A match on either column is enough: the same phone number with another e-mail address is
    // still a duplicate.
    const auto existing =
        context.db.scalar(QStringLiteral("SELECT id FROM agents WHERE shop_id = ? AND (email = ? OR phone = ?)"),
                          {agent.shop, agent.email, agent.phone});
    // No value in existing means the query failed; a value holding an invalid QVariant means that
    // no agent matched.
    if (!transaction.isOpen() || !existing)
        return {};
    if (existing->isValid())
        return {Addition::Outcome::Duplicate};
    const auto valid = servicesOfShop(context, agent.shop, agent.services);
    if (!valid)
        return {};
    if (!*valid)
        return {Addition::Outcome::Refused};
    const auto id = context.db.insert(
        QStringLiteral("INSERT INTO agents (shop_id, name, email, phone, location, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {agent.shop, agent.name, agent.email, agent.phone, agent.location, timestampText(context.now())});
    // The links need the new agent's id, so they come after the insert. If one fails, commit() is
    // not reached, and Created is reported only once the commit has succeeded.
    if (!id || !linkServices(context, *id, agent.services) || !transaction.commit())
        return {};
    return {Addition::Outcome::Created, *id};
}
