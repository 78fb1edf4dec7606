/*
 * Runs queued jobs on a fixed set of threads, each of which opens its own database connection
 * before it takes work. start() returns once each thread has reported its connection or one has
 * failed. run() puts a job in one of two queues and wakes a thread, and work() empties the normal
 * queue before it turns to the other. One mutex guards the queues, the open count, the error and
 * the stop flag.
 */
#include "worker_pool.h"

#include "database.h"
#include "photos.h"

#include <QThread>

WorkerPool::WorkerPool(int size, ServerContext& server, int maxQueued)
    : m_server(server), m_size(std::max(1, size)), m_maxQueued(std::max(1, maxQueued))
{}

WorkerPool::~WorkerPool()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        // Jobs not yet started are dropped: nobody is left to take their answers.
        m_jobs.clear();
        m_lastJobs.clear();
        m_wake.wakeAll();
    }
    // The threads use this object's members, so it must outlive them; a job already running is
    // waited for.
    for (const auto& thread : m_threads)
        thread->wait();
}

bool WorkerPool::start(QString& error)
{
    for (int i = 0; i < m_size; ++i) {
        m_threads.emplace_back(QThread::create([this, i] { work(i); }));
        m_threads.back()->setObjectName(QStringLiteral("worker-%1").arg(i));
        m_threads.back()->start();
    }
    QMutexLocker lock(&m_mutex);
    // The condition is tested again after each wake, since every thread signals separately.
    while (m_openCount < m_size && m_openError.isEmpty())
        m_opened.wait(&m_mutex);
    if (!m_openError.isEmpty()) {
        error = m_openError;
        return false;
    }
    return true;
}

bool WorkerPool::run(Job job, Order order)
{
    QMutexLocker lock(&m_mutex);
    std::deque<Job>& queue = order == Order::Last ? m_lastJobs : m_jobs;
    // The limit holds for each queue by itself: with 1024, a full normal queue still leaves room
    // for 1024 Last jobs.
    if (m_stopping || std::ssize(queue) >= m_maxQueued)
        return false;
    queue.push_back(std::move(job));
    m_wake.wakeOne();
    return true;
}

void WorkerPool::work(int)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(m_server.options.database, error);
    if (!db) {
        QMutexLocker lock(&m_mutex);
        if (m_openError.isEmpty())
            m_openError = error;
        m_opened.wakeAll();
        return;
    }
    PhotoStore photos(*db, m_server.options.maxPhotoBytes);
    ServerContext& server = m_server;
    ServerContext context = server.forThread(*db, photos);
    {
        QMutexLocker lock(&m_mutex);
        ++m_openCount;
        m_opened.wakeAll();
    }
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.empty() && m_lastJobs.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                break;
            std::deque<Job>& queue = m_jobs.empty() ? m_lastJobs : m_jobs;
            job = std::move(queue.front());
            queue.pop_front();
        }
        // Runs after the lock's scope has ended, so other threads can take and queue jobs
        // meanwhile.
        job(context);
    }
}
