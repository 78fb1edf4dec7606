#pragma once

#include "api/wire.h"

#include <QObject>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <optional>

class ApiClient;

// Writes a list that the server pages to a CSV file, a page at a time as the server sends them,
// so that the desk holds one page however long the list is; the file is written whole or not at
// all. The list's own page decides what a page's answer holds.
class ListExport : public QObject
{
    Q_OBJECT

public:
    // Rows asked for at a time.
    static constexpr int pageRows = 500;

    // One page's CSV lines, how many rows they are and the whole list's count.
    struct Page
    {
        QString lines;
        int rows = 0;
        std::optional<qint64> total;
    };
    using PageRequest = std::function<Request(int first, int rows)>;
    // Nothing when the answer is not a page (a failure, an unreadable body); an empty page for an
    // answer that says there is nothing more.
    using PageReader = std::function<std::optional<Page>(Utf8Answer)>;

    ListExport(ApiClient& api, const QString& path, const QString& headerLine, PageRequest request, PageReader read,
               QObject* parent = nullptr);

    void start();

Q_SIGNALS:
    // Once, at the end: whether the file was written, and if not, why.
    void finished(bool written, const QString& error);

private:
    void askFrom(int first);

    ApiClient& m_api;
    QSaveFile m_file;
    QString m_header;
    PageRequest m_request;
    PageReader m_read;
};
