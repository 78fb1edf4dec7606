/*
 * Takes an flock() on a file beside the database and holds it for as long as the UseLock lives.
 * take() opens or creates the file, tries the lock without waiting and hands the descriptor to the
 * new object. The destructor closes that descriptor, which releases the lock; the file itself
 * stays on disk.
 */
#include "use_lock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString UseLock::lockPathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

std::unique_ptr<UseLock> UseLock::take(const QString& databasePath, Mode mode, QString& error)
{
    const QString path = lockPathFor(databasePath);
    // Read-only and readable by all: the file holds nothing, and a lock file made by root (a
    // restore run with sudo) must not keep the service's user from taking it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error =
            QStringLiteral("cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result = 0;
    // Only a call interrupted by a signal is repeated; a lock held by another ends the loop at
    // once because of LOCK_NB.
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close() may overwrite errno, so the cause is kept before it.
        const int cause = errno;
        ::close(descriptor);
        if (cause == EWOULDBLOCK)
            error =
                mode == Mode::Shared
                    ? QStringLiteral("a restore of %1 is under way; start the server once it is done").arg(databasePath)
                    : QStringLiteral("a server is using %1; stop it first (systemctl stop tallowick-server)")
                          .arg(databasePath);
        else
            error = QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(cause)));
        return nullptr;
    }
    // The constructor is private, out of std::make_unique's reach.
    return std::unique_ptr<UseLock>(new UseLock(descriptor));
}

UseLock::~UseLock()
{
    ::close(m_descriptor);
}
