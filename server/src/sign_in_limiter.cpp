#include "sign_in_limiter.h"

namespace {

// Past this many addresses remembered, those without a failure in the last minute are dropped.
constexpr qsizetype addressSweepSize = 4096;

} // namespace

SignInLimiter::Verdict SignInLimiter::verdict(const QString& account, const QHostAddress& address, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    if (!account.isEmpty()) {
        const auto found = m_accounts.constFind(account);
        if (found != m_accounts.constEnd() && found->count >= failedPerAccount &&
            found->last.secsTo(now) < windowSeconds)
            return Verdict::AccountCooling;
    }
    const auto times = m_addresses.find(address.toString());
    if (times != m_addresses.end()) {
        forgetOld(*times, now);
        if (qsizetype(times->size()) >= failedPerAddress)
            return Verdict::AddressCooling;
    }
    return Verdict::Check;
}

void SignInLimiter::failed(const QString& account, const QHostAddress& address, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    if (!account.isEmpty()) {
        AccountFailures& failures = m_accounts[account];
        ++failures.count;
        failures.last = now;
    }
    if (m_addresses.size() > addressSweepSize) {
        for (auto it = m_addresses.begin(); it != m_addresses.end();) {
            forgetOld(*it, now);
            it = it->empty() ? m_addresses.erase(it) : std::next(it);
        }
    }
    std::deque<QDateTime>& times = m_addresses[address.toString()];
    forgetOld(times, now);
    times.push_back(now);
}

void SignInLimiter::succeeded(const QString& account)
{
    QMutexLocker lock(&m_mutex);
    m_accounts.remove(account);
}

void SignInLimiter::forgetOld(std::deque<QDateTime>& times, const QDateTime& now) const
{
    while (!times.empty() && times.front().secsTo(now) >= windowSeconds)
        times.pop_front();
}
