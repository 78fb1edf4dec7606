#pragma once

#include <QHostAddress>
#include <QString>

// The key under which the server counts what one client does (its connections, its sign-ins, its
// registrations): an IPv4 address as it is, an IPv4 address mapped into IPv6 as the IPv4 address,
// and an IPv6 address by its /64, which one household or office usually holds whole.
QString peerKey(const QHostAddress& address);
