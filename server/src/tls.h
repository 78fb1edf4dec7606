#pragma once

#include <QSslConfiguration>
#include <QString>
#include <optional>

// The TLS settings of a server that speaks HTTPS: the certificate chain of certFile (PEM, the
// server's own certificate first) and the private key of keyFile (PEM, RSA or EC, unencrypted).
// Empty with a reason when either cannot be read or they do not belong together.
std::optional<QSslConfiguration> serverTlsConfiguration(const QString& certFile, const QString& keyFile,
                                                        QString& error);
