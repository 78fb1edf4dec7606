#pragma once

#include <QString>
#include <memory>

// A lock file beside a SQLite database that says who uses it. Every connection a server opens
// holds it shared, so several servers may share one file; a restore takes it alone, and neither
// starts while the other holds it. It is an flock() on a file of its own, never on the database:
// closing another descriptor of the database would drop SQLite's own locks.
class UseLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };

    // Never waits: nothing when another holder's mode stands in the way (error says so).
    static std::unique_ptr<UseLock> take(const QString& databasePath, Mode mode, QString& error);
    static QString lockPathFor(const QString& databasePath);
    ~UseLock();
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

private:
    explicit UseLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor;
};
