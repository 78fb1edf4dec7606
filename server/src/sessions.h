#pragma once

#include "api_server.h"
#include "server_context.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Sign-in tokens: 256 random bits handed to the client once, at sign-in; the server keeps only
// their SHA-256. A token lasts until it is revoked or goes unused for the configured days.
namespace sessions {

// The hex SHA-256 under which a token is kept.
QByteArray hashOf(QByteArrayView token);
// The token of "Authorization: Bearer TOKEN", empty when the header holds none.
QByteArray bearerToken(QByteArrayView authorization);

// A new token for the user, or nothing when the database failed.
std::optional<QString> open(ServerContext& context, qint64 userId);
// The caller a token stands for; nothing when it is unknown, revoked, expired or its user is
// archived. failed is set when the database could not say.
std::optional<Caller> find(ServerContext& context, QByteArrayView token, bool& failed);
bool revoke(ServerContext& context, const QByteArray& tokenHash);
// Every token of the user but the one kept (by its hash; empty keeps none).
bool revokeUser(ServerContext& context, qint64 userId, const QByteArray& keptHash = {});

} // namespace sessions
