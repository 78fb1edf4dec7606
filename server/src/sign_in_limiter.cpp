/*
 * Counts recent attempts in sliding windows, held as queues of times per key, to decide whether a
 * sign-in or a registration may go on. A sign-in is written into three tables at once (pair,
 * address, account) before its password is checked, and succeeded() undoes that afterwards. Each
 * limiter does its work under its own mutex.
 */
#include "sign_in_limiter.h"

#include "peer_key.h"

namespace {

// Past this many keys remembered, those without a failure in their window are dropped.
constexpr qsizetype sweepSize = 4096;
// Addresses remembered per account as its owner's.
constexpr qsizetype knownAddressesPerAccount = 16;

// Times are appended at the back, so the oldest stand in front and the loop can stop at the first
// recent one. A time exactly as old as the window is dropped.
void forgetOlderThan(std::deque<QDateTime>& times, const QDateTime& now, qint64 seconds)
{
    while (!times.empty() && times.front().secsTo(now) >= seconds)
        times.pop_front();
}

} // namespace

SignInLimiter::Attempt SignInLimiter::attempt(const QString& account, const QHostAddress& address, const QDateTime& now)
{
    const QString addressKey = peerKey(address);
    QMutexLocker lock(&m_mutex);
    // The sweeps come before the references below are taken, since erasing from a QHash
    // invalidates references into it.
    if (m_pairs.size() > sweepSize)
        sweep(m_pairs, now);
    if (m_addresses.size() > sweepSize)
        sweep(m_addresses, now);
    if (m_accounts.size() > sweepSize)
        sweep(m_accounts, now);
    Times& pair = m_pairs[account + u'\n' + addressKey];
    Times& fromAddress = m_addresses[addressKey];
    Times& onAccount = m_accounts[account];
    forgetOld(pair, now);
    forgetOld(fromAddress, now);
    forgetOld(onAccount, now);
    // Refused attempts return before being counted, so retrying does not lengthen the wait. With
    // failures at 0, 10, 20, 30 and 40 s, a try at 45 s is refused and one at 60 s is let through.
    if (qsizetype(pair.size()) >= failedPerPair)
        return {Verdict::PairCooling};
    if (qsizetype(fromAddress.size()) >= failedPerAddress)
        return {Verdict::AddressCooling};
    pair.push_back(now);
    fromAddress.push_back(now);
    onAccount.push_back(now);
    const bool known = m_knownAddresses.value(account).contains(addressKey);
    // The count includes this attempt, so the 31st within a minute is the first that can be
    // delayed.
    const bool crowded = qsizetype(onAccount.size()) > failedPerAccount;
    return {Verdict::Check, crowded && !known ? slowAnswerMs : 0};
}

void SignInLimiter::succeeded(const QString& account, const QHostAddress& address)
{
    const QString addressKey = peerKey(address);
    QMutexLocker lock(&m_mutex);
    m_pairs.remove(account + u'\n' + addressKey);
    for (QHash<QString, Times>* table : {&m_addresses, &m_accounts}) {
        const auto found = table->find(table == &m_addresses ? addressKey : account);
        // Takes back one count, the newest, whichever attempt added it: only the number matters.
        // The queue may be gone or empty by now if its times grew old during the password check.
        if (found != table->end() && !found->empty())
            found->pop_back();
    }
    QSet<QString>& known = m_knownAddresses[account];
    if (known.size() < knownAddressesPerAccount)
        known.insert(addressKey);
}

void SignInLimiter::forgetOld(Times& times, const QDateTime& now)
{
    forgetOlderThan(times, now, windowSeconds);
}

void SignInLimiter::sweep(QHash<QString, Times>& table, const QDateTime& now)
{
    for (auto it = table.begin(); it != table.end();) {
        forgetOld(*it, now);
        it = it->empty() ? table.erase(it) : std::next(it);
    }
}

bool RegistrationLimiter::allow(const QHostAddress& address, const QDateTime& now, int perHour)
{
    QMutexLocker lock(&m_mutex);
    if (m_addresses.size() > sweepSize) {
        for (auto it = m_addresses.begin(); it != m_addresses.end();) {
            forgetOlderThan(*it, now, windowSeconds);
            it = it->empty() ? m_addresses.erase(it) : std::next(it);
        }
    }
    std::deque<QDateTime>& times = m_addresses[peerKey(address)];
    forgetOlderThan(times, now, windowSeconds);
    // At 5 per hour the sixth registration is refused, and the refusal itself is not counted.
    if (qsizetype(times.size()) >= perHour)
        return false;
    times.push_back(now);
    return true;
}
