#pragma once

#include "server_context.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class PlaceIndex;
class QThread;

// A fixed set of threads that run jobs in the order they come. Each thread has its own database
// connection and its own context (same options, places and clock as the server's), so that
// nothing blocks the thread that accepts connections and no connection crosses threads.
class WorkerPool
{
public:
    using Job = std::function<void()>;

    WorkerPool(int size, ServerContext& server);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Opens every thread's connection; false, with the reason, when one cannot be opened.
    bool start(QString& error);
    // Queues a job; it runs on one of the threads, where ServerContext::current() is that
    // thread's context.
    void run(Job job);

private:
    void work(int index);

    ServerContext& m_server;
    int m_size;
    std::vector<std::unique_ptr<QThread>> m_threads;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_opened;
    std::deque<Job> m_jobs;
    int m_openCount = 0;
    QString m_openError;
    bool m_stopping = false;
};
