#pragma once

#include "api/password_rules.h"

#include <QString>

// Salted slow password hashes: PBKDF2-HMAC-SHA256 with a random 16-byte salt, stored as
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64), so that each hash carries its own cost and
// older hashes still verify after the cost is raised.
class PasswordHasher
{
public:
    explicit PasswordHasher(int iterations) : m_iterations(iterations) {}

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& stored) const;
    // True for a hash made with fewer iterations than this hasher uses.
    bool needsRehash(const QString& stored) const;
    int iterations() const { return m_iterations; }

    static constexpr int minimumPasswordLength = password_rules::minimumLength;
    static constexpr int maximumPasswordLength = password_rules::maximumLength;

private:
    int m_iterations;
};
