#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QString>
#include <deque>

// Slows password guessing, for every thread of one server. After failedPerAccount failed sign-ins
// for one account, each further attempt within a minute of the last failure is refused without
// checking the password; an address may fail at most failedPerAddress sign-ins in a minute. A
// success forgets the account's failures. The counts live in memory: a restart, or another server
// on the same database, starts its own.
class SignInLimiter
{
public:
    static constexpr int failedPerAccount = 5;
    static constexpr int failedPerAddress = 20;
    static constexpr qint64 windowSeconds = 60;

    enum class Verdict
    {
        Check,
        AccountCooling,
        AddressCooling,
    };

    // Whether a sign-in for this account (its e-mail address, empty when none is known) from
    // this address may have its password checked now.
    Verdict verdict(const QString& account, const QHostAddress& address, const QDateTime& now);
    // A wrong password for an existing account (account set), or an address's sign-in that
    // failed for any reason (account empty).
    void failed(const QString& account, const QHostAddress& address, const QDateTime& now);
    void succeeded(const QString& account);

private:
    struct AccountFailures
    {
        int count = 0;
        QDateTime last;
    };

    void forgetOld(std::deque<QDateTime>& times, const QDateTime& now) const;

    QMutex m_mutex;
    QHash<QString, AccountFailures> m_accounts;
    QHash<QString, std::deque<QDateTime>> m_addresses;
};
