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
    // A job gets the context of the thread it runs on.
    using Job = std::function<void(ServerContext&)>;

    // At most maxQueued jobs wait at a time.
    WorkerPool(int size, ServerContext& server, int maxQueued = 1024);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Opens every thread's connection; false, with the reason, when one cannot be opened.
    bool start(QString& error);
    // Jobs queued Last start only when no other job waits.
    enum class Order
    {
        Normal,
        Last
    };

    // Queues a job to run on one of the threads, with that thread's context; false, and the job
    // dropped, when maxQueued jobs of its order are already waiting.
    bool run(Job job, Order order = Order::Normal);

private:
    void work(int index);

    ServerContext& m_server;
    int m_size;
    int m_maxQueued;
    std::vector<std::unique_ptr<QThread>> m_threads;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_opened;
    std::deque<Job> m_jobs;
    std::deque<Job> m_lastJobs;
    int m_openCount = 0;
    QString m_openError;
    bool m_stopping = false;
};
