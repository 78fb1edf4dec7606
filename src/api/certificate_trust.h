#pragma once

#include <QString>
#include <optional>

// Trusts the certificate authorities of a PEM file besides the system's, for every https://
// request the process makes from now on (the company server's answers and its photos alike).
// The reason when the file holds no certificate; nothing changes then.
std::optional<QString> trustCertificateAuthorities(const QString& pemFile);
