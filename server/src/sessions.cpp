/*
 * Issues, looks up and revokes bearer tokens, which the sessions table knows by hash only. A
 * lookup tries the shared cache first, then the database, and puts what it read there back into
 * the cache. Revocations go through the same cache, so a lookup on another thread cannot bring a
 * deleted token back. A token found expired, or whose user is archived, is deleted on the spot.
 */
#include "sessions.h"

#include "database.h"
#include "fields.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// How stale the recorded last use may get before a use writes it again: a day's expiry moves by
// at most this much, and most requests only read.
constexpr qint64 lastUseStepSeconds = 3600;

} // namespace

namespace sessions {

QByteArray hashOf(QByteArrayView token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QByteArray bearerToken(QByteArrayView authorization)
{
    const QByteArrayView trimmed = authorization.trimmed();
    constexpr QByteArrayView scheme("bearer ");
    // The size test comes first because first() needs that many bytes. A header of "Bearer " alone
    // is trimmed to 6 characters, under the scheme's 7, and gives an empty token.
    if (trimmed.size() <= scheme.size() || trimmed.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return trimmed.sliced(scheme.size()).trimmed().toByteArray();
}

std::optional<QString> open(ServerContext& context, qint64 userId)
{
    // 8 words of 32 bits make 32 bytes, which become 43 characters of Base64 without padding.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token = QByteArray(reinterpret_cast<const char*>(words), sizeof words)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString now = timestampText(context.now());
    if (!context.db.change(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, last_used_at) "
                                          "VALUES (?, ?, ?, ?)"),
                           {QString::fromLatin1(hashOf(token)), userId, now, now}))
        return std::nullopt;
    return QString::fromLatin1(token);
}

std::optional<Caller> find(ServerContext& context, QByteArrayView token, bool& failed)
{
    failed = false;
    // Tokens from open() have 43 characters, so anything over 128 is turned away before it costs a
    // hash or a query. failed stays false: this is an unknown token, not a database error.
    if (token.isEmpty() || token.size() > 128)
        return std::nullopt;
    const QByteArray hash = hashOf(token);
    if (std::optional<Caller> known =
            context.sessionCache->find(hash, context.nowMs(), context.options.sessionIdleDays))
        return known;
    const QDateTime now = context.now();
    // Must be read before the query: taken after it, the count would hide a revocation that came
    // while the row was being read.
    const quint64 revocations = context.sessionCache->revocations();
    auto query = context.db.exec(
        QStringLiteral("SELECT s.user_id, s.last_used_at, u.shop_id, u.role, u.archived FROM sessions s "
                       "JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?"),
        {QString::fromLatin1(hash)});
    if (!query) {
        failed = true;
        return std::nullopt;
    }
    if (!query->next())
        return std::nullopt;
    const QDateTime lastUsed = timestampTime(query->value(1).toString());
    const bool archived = query->value(4).toInt() != 0;
    if (archived || !lastUsed.isValid() || lastUsed.secsTo(now) > qint64(context.options.sessionIdleDays) * 24 * 3600) {
        revoke(context, hash);
        return std::nullopt;
    }
    Caller caller{query->value(0).toLongLong(), query->value(2).toLongLong(), query->value(3).toString(), hash};
    QDateTime used = lastUsed;
    // A use 50 minutes after the recorded one leaves the row alone; one after 61 minutes rewrites
    // it. If the write fails, the caller is still accepted, and the cache keeps the old time, in
    // step with the table.
    if (lastUsed.secsTo(now) > lastUseStepSeconds &&
        context.db.change(QStringLiteral("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?"),
                          {timestampText(now), QString::fromLatin1(hash)}))
        used = now;
    context.sessionCache->keep(caller, used.toMSecsSinceEpoch(), now.toMSecsSinceEpoch(), revocations);
    return caller;
}

bool revoke(ServerContext& context, const QByteArray& tokenHash)
{
    // Forgotten before and after: a check that read the row before it went is not kept.
    context.sessionCache->forget(tokenHash);
    const bool revoked =
        context.db.change(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {QString::fromLatin1(tokenHash)})
            .has_value();
    // Covers a find() that took its count after the first forget but read the row before the
    // deletion: either its entry is removed here, or its keep() meets a newer count.
    context.sessionCache->forget(tokenHash);
    return revoked;
}

// The cache is cleared on both sides of the deletion for the same reason as in revoke(). The
// result tells whether the statement ran, not whether the user had sessions.
bool revokeUser(ServerContext& context, qint64 userId, const QByteArray& keptHash)
{
    context.sessionCache->forgetUser(userId, keptHash);
    const bool revoked =
        keptHash.isEmpty()
            ? context.db.change(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId}).has_value()
            : context.db
                  .change(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?"),
                          {userId, QString::fromLatin1(keptHash)})
                  .has_value();
    context.sessionCache->forgetUser(userId, keptHash);
    return revoked;
}

} // namespace sessions
