#pragma once

#include "api_server.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <optional>

// The sign-in tokens checked against the database lately, so that a desk's requests need not
// each read the sessions table. One per server, shared by its threads. A token revoked through
// this server is forgotten at once; one revoked elsewhere (the set-password command, another
// server on the same database) is refused within recheckSeconds.
class SessionCache
{
public:
    static constexpr qint64 recheckSeconds = 15;

    // The caller of a token checked within recheckSeconds of now and not idle too long since.
    // Times are milliseconds since the epoch.
    std::optional<Caller> find(const QByteArray& tokenHash, qint64 nowMs, int idleDays) const;
    // Taken before reading a token from the database, and handed to keep(): a revocation in
    // between (on another thread) keeps the answer out of the cache.
    quint64 revocations() const { return m_revocations.load(); }
    void keep(const Caller& caller, qint64 lastUsedMs, qint64 nowMs, quint64 revocationsBefore);
    void forget(const QByteArray& tokenHash);
    // Every token of the user but the one kept (empty keeps none).
    void forgetUser(qint64 userId, const QByteArray& keptHash = {});

private:
    // Compared on every request, the times are kept as numbers: no time-zone conversion.
    struct Entry
    {
        Caller caller;
        qint64 lastUsedMs;
        qint64 checkedAtMs;
    };
    // Only tokens the database vouched for come in, but a bound keeps a flood of sign-ins from
    // growing it without end: when full, it starts again empty.
    static constexpr int capacity = 4096;

    mutable QMutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    std::atomic<quint64> m_revocations = 0;
};
