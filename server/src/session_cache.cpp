#include "session_cache.h"

std::optional<Caller> SessionCache::find(const QByteArray& tokenHash, const QDateTime& now, int idleDays) const
{
    QMutexLocker lock(&m_mutex);
    const auto entry = m_entries.constFind(tokenHash);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    // A clock that went back counts as stale too.
    const qint64 sinceCheck = entry->checkedAt.secsTo(now);
    if (sinceCheck < 0 || sinceCheck > recheckSeconds || entry->lastUsed.secsTo(now) > qint64(idleDays) * 24 * 3600)
        return std::nullopt;
    return entry->caller;
}

void SessionCache::keep(const Caller& caller, const QDateTime& lastUsed, const QDateTime& now,
                        quint64 revocationsBefore)
{
    QMutexLocker lock(&m_mutex);
    if (m_revocations.load() != revocationsBefore)
        return;
    if (m_entries.size() >= capacity && !m_entries.contains(caller.tokenHash))
        m_entries.clear();
    m_entries.insert(caller.tokenHash, Entry{caller, lastUsed, now});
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
    m_entries.removeIf([&](const auto& entry) {
        return entry.value().caller.user == userId && entry.key() != keptHash;
    });
}
