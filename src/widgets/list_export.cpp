/*
 * Fetches a paged list and streams its lines into a save file, one request at a time: each answer
 * is read, written, and then leads to the next request or to the commit. Since nothing replaces
 * the target before the commit, a stop on the way leaves an existing file as it was.
 */
#include "widgets/list_export.h"

#include "api/api_client.h"

ListExport::ListExport(ApiClient& api, const QString& path, const QString& headerLine, PageRequest request,
                       PageReader read, QObject* parent)
    : QObject(parent), m_api(api), m_file(path), m_header(headerLine), m_request(std::move(request)),
      m_read(std::move(read))
{}

void ListExport::start()
{
    if (!m_file.open(QIODevice::WriteOnly) || m_file.write(m_header.toUtf8()) < 0) {
        Q_EMIT finished(false, QString());
        return;
    }
    askFrom(0);
}

void ListExport::askFrom(int first)
{
    m_api.sendUtf8(m_request(first, pageRows), this, [this, first](Utf8Answer answer) {
        // Taken before the answer is moved into the reader.
        const bool failed = answer.failed;
        const std::optional<Page> page = m_read(std::move(answer));
        if (!page) {
            m_file.cancelWriting();
            Q_EMIT finished(false, failed ? QStringLiteral("the server cannot be reached")
                                          : QStringLiteral("the server's answer could not be read"));
            return;
        }
        if (m_file.write(page->lines.toUtf8()) < 0) {
            m_file.cancelWriting();
            Q_EMIT finished(false, QString());
            return;
        }
        // With 1200 rows the requests start at 0, 500 and 1000; next then reaches 1200 and the
        // file is committed.
        const int next = first + page->rows;
        // A page without rows, one past the count, or the whole list at once: the end.
        if (page->rows == 0 || !page->total || next >= *page->total) {
            Q_EMIT finished(m_file.commit(), QString());
            return;
        }
        askFrom(next);
    });
}
