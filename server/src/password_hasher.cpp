/*
 * Makes and checks password hashes that carry their own salt and iteration count. hash() writes
 * the text form and parse() takes it apart for verify() and needsRehash(), so the two must agree
 * on the format. A check repeats the derivation with the stored salt and count, not with the
 * hasher's own.
 */
#include "password_hasher.h"

#include <QByteArray>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
// Bounds the count read from a stored text, so that a damaged record cannot keep verify() busy
// almost without end.
constexpr int maximumIterations = 10'000'000;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              hashBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differences of all bytes instead of stopping at the first, so the time taken
    // does not tell how many matched.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

struct StoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, StoredHash& out)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > maximumIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A hash of another length could never equal what derive() returns.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != hashBytes)
        return false;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

} // namespace

QString PasswordHasher::hash(const QString& password) const
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    // Filled in 32-bit words: 16 bytes are 4 of them, so saltBytes must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), saltBytes / sizeof(quint32));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(scheme)
        .arg(m_iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, m_iterations).toBase64()));
}

bool PasswordHasher::verify(const QString& password, const QString& stored) const
{
    StoredHash parsed;
    if (!parse(stored, parsed))
        return false;
    return equalInConstantTime(derive(password, parsed.salt, parsed.iterations), parsed.hash);
}

bool PasswordHasher::needsRehash(const QString& stored) const
{
    StoredHash parsed;
    // A text that cannot be parsed needs a new hash too.
    return !parse(stored, parsed) || parsed.iterations < m_iterations;
}
