/*
 * Keeps recently checked sign-in tokens in a hash guarded by one mutex and answers a lookup only
 * while its entry is fresh. Each forget raises a counter, and keep() drops an answer whose caller
 * saw an older count.
 */
#include "session_cache.h"

std::optional<Caller> SessionCache::find(const QByteArray& tokenHash, qint64 nowMs, int idleDays) const
{
    QMutexLocker lock(&m_mutex);
    const auto entry = m_entries.constFind(tokenHash);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    // A clock that went back counts as stale too.
    const qint64 sinceCheckMs = nowMs - entry->checkedAtMs;
    // The cast matters: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
    if (sinceCheckMs < 0 || sinceCheckMs > recheckSeconds * 1000 ||
        nowMs - entry->lastUsedMs > qint64(idleDays) * 24 * 3600 * 1000)
        return std::nullopt;
    return entry->caller;
}

void SessionCache::keep(const Caller& caller, qint64 lastUsedMs, qint64 nowMs, quint64 revocationsBefore)
{
    const Entry entry{caller, lastUsedMs, nowMs};
    QMutexLocker lock(&m_mutex);
    // Compared under the lock both forgets hold while counting, so no revocation can fall between
    // this test and the insertion.
    if (m_revocations.load() != revocationsBefore)
        return;
    if (m_entries.size() >= capacity && !m_entries.contains(caller.tokenHash))
        m_entries.clear();
    m_entries.insert(caller.tokenHash, entry);
}

void SessionCache::forget(const QByteArray& tokenHash)
{
    QMutexLocker lock(&m_mutex);
    ++m_revocations;
    m_entries.remove(tokenHash);
}

void SessionCache::forgetUser(qint64 userId, const QByteArray& keptHash)
{
    QMutexLocker lock(&m_mutex);
    ++m_revocations;
    m_entries.removeIf(
        [&](const auto& entry) { return entry.value().caller.user == userId && entry.key() != keptHash; });
}
