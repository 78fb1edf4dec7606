#pragma once

#include "places.h"
#include "server_context.h"
#include "server_options.h"

#include <QUrl>
#include <memory>

class ApiServer;
class Database;
class MpesaExpress;
class PhotoStore;
class WorkerPool;

// One server: the database opened and migrated, every endpoint group routed. listen() starts
// serving on the options' address (port 0 picks a free one). Requests are read and answered on
// the thread that creates the server; their work runs on worker threads.
class TallowickServer
{
public:
    static std::unique_ptr<TallowickServer> create(const ServerOptions& options, QString& error);
    ~TallowickServer();

    bool listen(QString& error);
    quint16 port() const;
    // The address this server answers at, ending in "/".
    QUrl baseUrl() const;

    ServerContext& context() { return *m_context; }
    // What the connection guard holds now: open connections, and the body bytes of the requests
    // being read or answered.
    int connectionCount() const;
    qint64 bufferedBodyBytes() const;
    Database& database() { return *m_db; }

private:
    TallowickServer() = default;

    ServerOptions m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<PhotoStore> m_photos;
    PlaceIndex m_places;
    std::unique_ptr<ServerContext> m_context;
    std::unique_ptr<ApiServer> m_api;
    // Quick requests and slow ones (password hashing, whole-history reports, photo decoding)
    // each have their own threads, so that a slow request never holds up a quick one.
    std::unique_ptr<WorkerPool> m_quick;
    std::unique_ptr<WorkerPool> m_slow;
    std::unique_ptr<WorkerPool> m_streamed;
    // Sends payment prompts and hears their results; its writes run on the quick workers.
    std::unique_ptr<MpesaExpress> m_mpesaExpress;
};
