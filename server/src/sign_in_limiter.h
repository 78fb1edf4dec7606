#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QString>
#include <deque>

// Slows password guessing, for every thread of one server. The counts live in memory: a restart,
// or another server on the same database, starts its own. Addresses are counted by peerKey (an
// IPv6 /64 as one).
// - One account from one address: after failedPerPair failures within a minute, further attempts
//   are refused without a check until the oldest of them is a minute old.
// - One address, whatever the accounts: at most failedPerAddress failures within a minute.
// - One account from every address: past failedPerAccount failures within a minute, every wrong
//   answer to an address that never signed in to the account waits slowAnswerMs. Nothing is
//   refused for the account as a whole, so that guesses from elsewhere never lock its owner out.
// An attempt counts as a failure from the moment it is let through, before its password is
// checked, so that guesses sent together are counted before any of them is checked; a success
// takes its own count back and forgets the failures of its account from its address.
class SignInLimiter
{
public:
    static constexpr int failedPerPair = 5;
    static constexpr int failedPerAddress = 20;
    static constexpr int failedPerAccount = 30;
    static constexpr qint64 windowSeconds = 60;
    static constexpr int slowAnswerMs = 2000;

    enum class Verdict
    {
        Check,
        PairCooling,
        AddressCooling,
    };

    struct Attempt
    {
        Verdict verdict = Verdict::Check;
        // How long a wrong answer to this attempt waits before it goes out.
        int delayMs = 0;
    };

    // Whether an attempt on this account (its e-mail address as typed, normalised; empty for
    // none) from this address may be checked now; one let through is counted at once.
    Attempt attempt(const QString& account, const QHostAddress& address, const QDateTime& now);
    // The attempt let through was right.
    void succeeded(const QString& account, const QHostAddress& address);

private:
    using Times = std::deque<QDateTime>;

    static void forgetOld(Times& times, const QDateTime& now);
    static void sweep(QHash<QString, Times>& table, const QDateTime& now);

    QMutex m_mutex;
    QHash<QString, Times> m_pairs;
    QHash<QString, Times> m_addresses;
    QHash<QString, Times> m_accounts;
    // The addresses each account has signed in from.
    QHash<QString, QSet<QString>> m_knownAddresses;
};

// Limits how many companies one address registers: each registration hashes a password and
// creates a company.
class RegistrationLimiter
{
public:
    static constexpr qint64 windowSeconds = 3600;

    // True, and counted, when the address has registered fewer than perHour companies in the
    // last hour.
    bool allow(const QHostAddress& address, const QDateTime& now, int perHour);

private:
    QMutex m_mutex;
    QHash<QString, std::deque<QDateTime>> m_addresses;
};
