// The job queue behind the HTTP front: a full queue answers "busy" at once, and work that
// finishes after its server is gone posts nothing.

#include "api_server.h"
#include "server_fixture.h"
#include "worker_pool.h"

#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <atomic>

namespace {

// A route whose handler waits until the test lets it go.
struct HeldRoute
{
    QSemaphore started;
    QSemaphore release;

    ApiServer::Handler handler()
    {
        return [this](ServerContext&, const ApiRequest&) {
            started.release();
            release.acquire();
            return Reply::text(200, QByteArrayLiteral("done"));
        };
    }
};

} // namespace

class ServerPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Jobs queued last (registrations) start only when no other job waits: a sign-in that comes
    // behind a crowd of them runs next.
    void lastJobsWaitBehindOthers()
    {
        ServerFixture fixture;
        WorkerPool pool(1, fixture.server->context());
        QString error;
        QVERIFY2(pool.start(error), qPrintable(error));
        QSemaphore release;
        QSemaphore done;
        QMutex mutex;
        QStringList order;
        const auto job = [&](const QString& name) {
            return [&, name](ServerContext&) {
                release.acquire();
                {
                    QMutexLocker lock(&mutex);
                    order.append(name);
                }
                done.release();
            };
        };
        QVERIFY(pool.run(job(u"first"_s)));
        for (int i = 0; i < 3; ++i)
            QVERIFY(pool.run(job(u"registration"_s), WorkerPool::Order::Last));
        QVERIFY(pool.run(job(u"sign-in"_s)));
        release.release(5);
        QVERIFY(done.tryAcquire(5, 10000));
        QCOMPARE(order,
                 (QStringList{u"first"_s, u"sign-in"_s, u"registration"_s, u"registration"_s, u"registration"_s}));
    }

    void fullQueueAnswersBusy()
    {
        ServerFixture fixture;
        WorkerPool pool(1, fixture.server->context(), 1);
        QString error;
        QVERIFY2(pool.start(error), qPrintable(error));
        ApiServer api(fixture.server->context(), 1024, QUrl());
        api.setExecutor([&pool](ApiServer::Lane, ApiServer::Work work) { return pool.run(std::move(work)); });
        HeldRoute held;
        api.post(u"held"_s, held.handler());
        QVERIFY(api.listen(QHostAddress::LocalHost, 0));

        QNetworkAccessManager network;
        const auto post = [&] {
            QNetworkRequest request(api.baseUrl().resolved(QUrl(u"held"_s)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            return network.post(request, QByteArray("a=1"));
        };
        // The one thread takes the first; of the next two, one waits in the queue and the other
        // finds it full.
        QNetworkReply* running = post();
        QTRY_VERIFY(held.started.available() > 0);
        QNetworkReply* second = post();
        QNetworkReply* third = post();
        QTRY_VERIFY(second->isFinished() || third->isFinished());
        QNetworkReply* refused = second->isFinished() ? second : third;
        QNetworkReply* queued = refused == second ? third : second;
        QCOMPARE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(refused->readAll(), QByteArray("busy"));
        QVERIFY(!running->isFinished());
        QVERIFY(!queued->isFinished());

        held.release.release(2);
        QTRY_VERIFY(running->isFinished() && queued->isFinished());
        QCOMPARE(running->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(queued->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(queued->readAll(), QByteArray("done"));
    }

    void workOutlivingItsServerPostsNothing()
    {
        ServerFixture fixture;
        WorkerPool pool(1, fixture.server->context());
        QString error;
        QVERIFY2(pool.start(error), qPrintable(error));
        HeldRoute held;
        QNetworkAccessManager network;
        {
            ApiServer api(fixture.server->context(), 1024, QUrl());
            api.setExecutor([&pool](ApiServer::Lane, ApiServer::Work work) { return pool.run(std::move(work)); });
            api.post(u"held"_s, held.handler());
            QVERIFY(api.listen(QHostAddress::LocalHost, 0));
            QNetworkRequest request(api.baseUrl().resolved(QUrl(u"held"_s)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            network.post(request, QByteArray("a=1"));
            QTRY_VERIFY(held.started.available() > 0);
        }
        // The server is gone while its job still runs: the job's answer must go nowhere.
        std::atomic<bool> ranAfter = false;
        held.release.release();
        QVERIFY(pool.run([&ranAfter](ServerContext&) { ranAfter = true; }));
        QTRY_VERIFY(ranAfter.load());
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(ServerPool)
#include "tst_server_pool.moc"
