/*
 * Appends the certificates read from a PEM file to Qt's default TLS configuration, and returns a
 * reason before touching that configuration when none could be read.
 */
#include "api/certificate_trust.h"

#include <QSslCertificate>
#include <QSslConfiguration>

std::optional<QString> trustCertificateAuthorities(const QString& pemFile)
{
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (authorities.isEmpty())
        return QStringLiteral("no PEM certificate could be read from %1").arg(pemFile);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    // defaultConfiguration() handed out a copy, so the additions count only once it is set back.
    QSslConfiguration::setDefaultConfiguration(configuration);
    return std::nullopt;
}
