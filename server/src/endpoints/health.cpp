/*
 * Serves an open GET route that reads the schema version from the database, so that one small
 * query proves the connection and the schema together.
 */
#include "endpoints/health.h"

#include "api_server.h"
#include "database.h"
#include "server_context.h"

#include <QJsonObject>

namespace {

// Nothing here names the database's place, its user or any setting: the endpoint is open.
Reply health(ServerContext& context, const ApiRequest&)
{
    const auto version = context.db.scalar(QStringLiteral("SELECT version FROM schema_version"));
    QJsonObject answer{{QStringLiteral("version"), QStringLiteral(TALLOWICK_VERSION)}};
    // A failed query and a missing version row are answered alike.
    if (!version || !version->isValid()) {
        answer.insert(QStringLiteral("status"), QStringLiteral("unavailable"));
        answer.insert(QStringLiteral("database"), QStringLiteral("unreachable"));
        // The 503 lets a monitor judge by status alone, without reading the body.
        return Reply::json(answer, 503);
    }
    answer.insert(QStringLiteral("status"), QStringLiteral("ok"));
    answer.insert(QStringLiteral("database"), QStringLiteral("reachable"));
    answer.insert(QStringLiteral("schema"), version->toInt());
    return Reply::json(answer);
}

} // namespace

void addHealthRoutes(ApiServer& server)
{
    server.get(QStringLiteral("healthz"), health);
}
