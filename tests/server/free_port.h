#pragma once

// A loopback port for a server that must know its own address before it starts (a callback
// address written into its configuration, a process started on the command line).

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

// Taken below the kernel's ephemeral range (32768 and up on Linux), so that a port the kernel
// hands to another test's socket between this probe and the server's own listen cannot be this
// one; tests running side by side draw at random and probe until one is free.
inline quint16 freePort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
