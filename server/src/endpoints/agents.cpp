/*
 * Serves a shop's agents over form posts: listing them with the services they perform, searching
 * by name, adding one, replacing an agent's services and archiving. addAgentRoutes binds the
 * handlers to their paths. A handler reads its form fields first, then goes to the database, and
 * answers with a list or a bare status code. Both handlers that store services read the choice
 * through chosenServices. Changes to an existing agent name the shop as well as the agent, so an
 * id paired with another shop matches nothing.
 */
#include "agents.h"

#include "api/field_rules.h"
#include "common.h"
#include "database.h"
#include "fields.h"
#include "shop_records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Counted before duplicates are dropped, so 201 copies of one id are refused too.
constexpr int maximumChoices = 200;

// The service-choice payload is a JSON string whose content is a JSON array of ids ("\"[3, 5]\"");
// a bare array is read as well.
std::optional<QList<qint64>> chosenServices(const std::optional<QString>& payload)
{
    // The length is checked before parsing, so an oversized payload never reaches the JSON parser.
    if (!payload || payload->size() > 8192)
        return std::nullopt;
    QJsonParseError error;
    // Added brackets make any payload the element of an array, so a top-level string parses as
    // well as an array does: [3, 5] becomes [[3, 5]]. A payload such as 3, 5 turns into two
    // elements and an empty one into none, and the size check refuses both.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + payload->toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    QJsonValue content = wrapped.array().first();
    // A string holds the array as text and needs a second parse; a bare array skips this step.
    if (content.isString()) {
        const QJsonDocument inner = QJsonDocument::fromJson(content.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !inner.isArray())
            return std::nullopt;
        content = inner.array();
    }
    if (!content.isArray() || content.toArray().size() > maximumChoices)
        return std::nullopt;
    // An empty array gives an empty list, not nullopt, so callers can tell "no services" from an
    // unreadable payload.
    QList<qint64> ids;
    for (const QJsonValue& element : content.toArray()) {
        std::optional<qint64> id;
        // toInteger() gives 0 for a number that is not whole, so 3.5 compares unequal and leaves
        // id empty. A real 0 passes here and is refused below.
        if (element.isDouble() && element.toDouble() == double(element.toInteger()))
            id = element.toInteger();
        else if (element.isString())
            id = fields::id(element.toString());
        if (!id || *id <= 0)
            return std::nullopt;
        // Keeps the first occurrence: [3, 5, 3] becomes 3, 5, so an agent is linked once to each
        // service.
        if (!ids.contains(*id))
            ids.append(*id);
    }
    return ids;
}

// Lists archived agents too, with their flag. Services come from a query of their own, so an agent
// without any still gets a row.
Reply fetchAgents(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto jobsQuery =
        context.db.exec(QStringLiteral("SELECT a.agent_id, s.id, s.name, s.amount_cents FROM agent_services a "
                                       "JOIN services s ON s.id = a.service_id WHERE s.shop_id = ? ORDER BY s.id"),
                        {shop});
    auto query =
        context.db.exec(QStringLiteral("SELECT id, name, email, phone, created_at, shop_id, archived FROM agents "
                                       "WHERE shop_id = ? ORDER BY id"),
                        {shop});
    if (!jobsQuery || !query)
        return Reply::serverError();
    // Services grouped by agent id; the query's order keeps each agent's services ascending by
    // service id.
    QHash<qint64, QJsonArray> jobs;
    while (jobsQuery->next())
        jobs[jobsQuery->value(0).toLongLong()].append(QJsonObject{
            {QStringLiteral("id"), jobsQuery->value(1).toString()},
            {QStringLiteral("name"), jobsQuery->value(2).toString()},
            {QStringLiteral("price"), moneyText(jobsQuery->value(3).toLongLong())},
        });
    QJsonArray agents;
    // "n" is taken before the row is appended, so numbering starts at 1. An agent missing from
    // jobs gets an empty array.
    while (query->next())
        agents.append(QJsonObject{
            {QStringLiteral("id"), query->value(0).toString()},
            {QStringLiteral("n"), agents.size() + 1},
            {QStringLiteral("name"), query->value(1).toString()},
            {QStringLiteral("email"), query->value(2).toString()},
            {QStringLiteral("phone"), query->value(3).toString()},
            {QStringLiteral("date"), query->value(4).toString()},
            {QStringLiteral("shop"), query->value(5).toString()},
            {QStringLiteral("archived"), query->value(6).toInt() != 0},
            {QStringLiteral("jobs"), jobs.value(query->value(0).toLongLong())},
        });
    return Reply::list(QStringLiteral("employees"), agents);
}

// Agents who can take an order: not archived, the name containing the typed text.
Reply searchAgents(ServerContext& context, const ApiRequest& request)
{
    const auto name = request.form.value(QStringLiteral("name"));
    if (!name)
        return Reply::code(500);
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto query = context.db.exec(QStringLiteral("SELECT id, name, email, phone, created_at, shop_id FROM agents "
                                                "WHERE shop_id = ? AND archived = 0 ORDER BY name, id"),
                                 {shop});
    if (!query)
        return Reply::serverError();
    // Blank text is contained in every name, so it lists all the shop's active agents.
    const QString wanted = name->trimmed().left(100);
    QJsonArray found;
    while (query->next()) {
        // Matching here rather than in SQL takes % and _ literally and ignores case beyond ASCII
        // letters.
        if (!query->value(1).toString().contains(wanted, Qt::CaseInsensitive))
            continue;
        found.append(QJsonObject{
            {QStringLiteral("id"), query->value(0).toString()},
            {QStringLiteral("name"), query->value(1).toString()},
            {QStringLiteral("email"), query->value(2).toString()},
            {QStringLiteral("phone"), query->value(3).toString()},
            {QStringLiteral("date"), query->value(4).toString()},
            {QStringLiteral("shop"), query->value(5).toString()},
        });
    }
    return Reply::list(QStringLiteral("search"), found);
}

Reply addNewAgent(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto shop = knownShop(context, form.value(QStringLiteral("shop")));
    const PersonFields contact = readPersonFields(form);
    // Checked here rather than in readPersonFields: it must be sent, but may be blank, and its
    // length counts after trimming.
    const auto location = form.value(QStringLiteral("location"));
    const auto services = chosenServices(form.value(QStringLiteral("json")));
    // "service" repeats the chosen names; the ids in "json" are what counts.
    if (!shop || !contact.complete() || !location || location->trimmed().size() > field_rules::locationLength ||
        !services || !form.value(QStringLiteral("service")))
        return Reply::code(500);
    // Only Failed leaves the switch, for the server error below.
    switch (addAgent(context, {*shop, *contact.name, *contact.email, *contact.phone, location->trimmed(), *services})
                .outcome) {
    case Addition::Outcome::Created:
        return Reply::code(201);
    case Addition::Outcome::Duplicate:
        return Reply::code(403);
    case Addition::Outcome::Refused:
        return Reply::code(500);
    case Addition::Outcome::Failed:
        break;
    }
    return Reply::serverError();
}

// Replaces the agent's whole set of services; an empty choice leaves the agent with none.
Reply updateAgentServices(ServerContext& context, const ApiRequest& request)
{
    const auto agent = fields::id(request.form.value(QStringLiteral("id")));
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto services = chosenServices(request.form.value(QStringLiteral("json")));
    if (!agent || !shop)
        return Reply::code(404);
    if (!services)
        return Reply::code(500);
    // Covers the checks as well as the writes. The early returns leave without a commit.
    Transaction transaction(context.db);
    const auto found =
        context.db.scalar(QStringLiteral("SELECT id FROM agents WHERE id = ? AND shop_id = ?"), {*agent, *shop});
    if (!transaction.isOpen() || !found)
        return Reply::serverError();
    // An empty optional was a failed query; an invalid value means that no agent has this id in
    // this shop.
    if (!found->isValid())
        return Reply::code(404);
    // Checked before the delete, so a refused choice leaves the present links alone.
    const auto valid = servicesOfShop(context, *shop, *services);
    if (!valid)
        return Reply::serverError();
    if (!*valid)
        return Reply::code(500);
    // Evaluated left to right: the commit is reached only once the old links are gone and the new
    // ones stored.
    if (!context.db.exec(QStringLiteral("DELETE FROM agent_services WHERE agent_id = ?"), {*agent}) ||
        !linkServices(context, *agent, *services) || !transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

// Changes only the archived flag, so the service links stay for an agent brought back later. No
// matching agent answers 500.
Reply updateAgentArchive(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto agent = fields::id(request.form.value(QStringLiteral("id")));
    const auto archive = fields::flag(request.form.value(QStringLiteral("archive")));
    if (!shop || !agent || !archive)
        return Reply::code(500);
    const auto changed =
        context.db.change(QStringLiteral("UPDATE agents SET archived = ? WHERE id = ? AND shop_id = ?"),
                          {*archive ? 1 : 0, *agent, *shop});
    if (!changed)
        return Reply::serverError();
    return Reply::code(*changed == 1 ? 201 : 500);
}

} // namespace

// No lane is named, so these routes use the default of post().
void addAgentRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/fetch_employees.php"), fetchAgents);
    server.post(QStringLiteral("trevanda/search_employees.php"), searchAgents);
    server.post(QStringLiteral("trevanda/add_employee.php"), addNewAgent);
    server.post(QStringLiteral("trevanda/update_user_service.php"), updateAgentServices);
    server.post(QStringLiteral("trevanda/update_archive.php"), updateAgentArchive);
}
