/*
 * Turns two PEM files into a server TLS configuration, or into an error text that names the file
 * at fault. The chain is read first, then the key, then the two are compared by key kind and the
 * expiry date is checked. The first check that fails writes the error and ends the work, so a
 * caller gets either a complete configuration or nothing.
 */
#include "tls.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslKey>

namespace {

QSslKey readKey(const QByteArray& pem)
{
    // QSslKey must be told the algorithm and gives a null key when the PEM data does not fit it,
    // so both kinds are tried in turn. No passphrase is passed, so an encrypted key ends as null
    // too.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

// Only suites that encrypt with an AEAD and agree on keys with forward secrecy: every TLS 1.3
// suite, and ECDHE with AES-GCM or ChaCha20-Poly1305 in TLS 1.2. No CBC, no static RSA, no PSK.
QList<QSslCipher> forwardSecretAeadCiphers()
{
    QList<QSslCipher> kept;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers()) {
        // Names are OpenSSL's: TLS_AES_256_GCM_SHA384 passes as TLS 1.3 and
        // ECDHE-RSA-AES128-GCM-SHA256 as TLS 1.2, while ECDHE-RSA-AES128-SHA256, a CBC suite,
        // matches neither test.
        const QString name = cipher.name();
        const bool tls13 = name.startsWith(u"TLS_");
        const bool ecdheAead =
            name.startsWith(u"ECDHE-") && (name.contains(u"-GCM-") || name.contains(u"CHACHA20-POLY1305"));
        if ((tls13 || ecdheAead) && !name.contains(u"PSK"))
            kept.append(cipher);
    }
    return kept;
}

} // namespace

std::optional<QSslConfiguration> serverTlsConfiguration(const QString& certFile, const QString& keyFile, QString& error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (chain.isEmpty() || chain.constFirst().isNull()) {
        error = QStringLiteral("no PEM certificate could be read from %1").arg(certFile);
        return std::nullopt;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the key file %1: %2").arg(keyFile, file.errorString());
        return std::nullopt;
    }
    const QSslKey key = readKey(file.readAll());
    if (key.isNull()) {
        error = QStringLiteral("no unencrypted PEM private key (RSA or EC) could be read from %1").arg(keyFile);
        return std::nullopt;
    }
    if (chain.constFirst().publicKey().algorithm() != key.algorithm()) {
        error = QStringLiteral("the key in %1 is not of the certificate's kind").arg(keyFile);
        return std::nullopt;
    }
    // Only the first certificate, the server's own, is checked for expiry.
    if (chain.constFirst().expiryDate() < QDateTime::currentDateTimeUtc()) {
        error = QStringLiteral("the certificate in %1 expired on %2")
                    .arg(certFile, chain.constFirst().expiryDate().toString(Qt::ISODate));
        return std::nullopt;
    }

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setCiphers(forwardSecretAeadCiphers());
    // Clients are known by their sign-in token, not by certificates.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
