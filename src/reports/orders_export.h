#pragma once

#include "models/order.h"
#include "models/user.h"

#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <optional>

struct AppContext;
class QLabel;
class QProgressBar;
class QWidget;

// Writes every order of the shop to a CSV file, page by page as the server sends them (newest
// first), so that the desk holds one page at a time however long the history is. A server that
// does not page sends them all in its first answer. Shows its progress in a bar with a Cancel
// button; the file is written whole or not at all.
class OrdersExport : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Written,
        // The file could not be written.
        NotWritten,
        // The server did not give a page; error() says why.
        Stopped,
        Cancelled
    };

    // Orders asked for at a time.
    static constexpr int pageRows = 500;

    OrdersExport(AppContext& context, const User& user, const QString& path, QObject* parent = nullptr);
    ~OrdersExport() override;

    // The progress bar with its Cancel button, to be shown by the page; it goes with the export.
    QWidget* progressBar() const { return m_bar; }
    void start();
    void cancel();

    qint64 written() const { return m_written; }
    std::optional<qint64> total() const { return m_total; }
    QString error() const { return m_error; }

Q_SIGNALS:
    // Once, at the end.
    void finished(OrdersExport::Outcome outcome);

private:
    void askNext();
    void finish(Outcome outcome);
    void showProgress();

    AppContext& m_context;
    User m_user;
    QSaveFile m_file;
    QPointer<QWidget> m_bar;
    QLabel* m_label;
    QProgressBar* m_progress;
    // The id of the last order written: the next page follows it.
    QString m_after;
    qint64 m_written = 0;
    std::optional<qint64> m_total;
    QString m_error;
    bool m_done = false;
};
