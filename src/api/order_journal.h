#pragma once

#include "api/wire.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One order kept on this machine until its outcome is decided: the complete_order request as it
// was sent, who queued it, and where it stands.
struct QueuedOrder
{
    enum class State
    {
        // Waiting to be sent (or sent, with no answer yet).
        Queued,
        // The server refused it, or refused its payment code: a person has to decide.
        NeedsAttention
    };
    enum class Step
    {
        // The order itself is still to be recorded.
        Order,
        // The order is recorded; its M-Pesa code is still to be verified against it.
        Verify,
        // The order is recorded (and its code verified); the cash handed over is still to be
        // recorded against it.
        Cash
    };

    QString ref;
    QString shop;
    QString userId;
    // The complete_order fields in wire order, "ref" among them.
    QList<FormField> fields;
    std::optional<QString> mpesaCode;
    // Cash handed over at the intake (decimal text of shillings), and the key it is recorded with
    // (a UUID made when the order was taken), so that however often it is sent it is recorded once.
    std::optional<QString> cash;
    QString cashKey;
    State state = State::Queued;
    Step step = Step::Order;
    QString lastError;
    QDateTime created;
    int attempts = 0;

    // Values of the request's fields, for the waiting-orders list; a null text when absent.
    QString field(QStringView name) const;
};

// The durable list of orders that are not yet decided: one SQLite file (write-ahead log, readable
// by its owner only) on its own connection. A write that returns true is in the file: a kill of
// the desk, at any moment after, keeps it. Its flush to the disk itself, which survives a power
// cut too, follows on a thread of the journal's own (normally within milliseconds, and always
// before the journal goes), so that a press never waits on the disk; that thread also folds the
// write-ahead log into the database now and then. A journal that could not be opened refuses
// every write and lists nothing.
class OrderJournal
{
public:
    explicit OrderJournal(const QString& filePath);
    ~OrderJournal();
    OrderJournal(const OrderJournal&) = delete;
    OrderJournal& operator=(const OrderJournal&) = delete;

    bool isOpen() const { return m_open; }
    const QString& filePath() const { return m_filePath; }
    // Why the last operation failed, for the log.
    const QString& error() const { return m_error; }

    // Keeps the order, replacing one kept with the same reference (the same order pressed again).
    bool add(const QueuedOrder& order);
    // Every order, oldest first; with a shop, only that shop's.
    QList<QueuedOrder> orders(const std::optional<QString>& shop = std::nullopt) const;
    std::optional<QueuedOrder> find(const QString& ref) const;
    // How many orders the shop has kept; with a user, only those that user queued.
    int count(const QString& shop, const std::optional<QString>& userId = std::nullopt) const;

    bool remove(const QString& ref);
    // Stores the order's state, step, last error and attempts as the given record holds them.
    bool update(const QueuedOrder& order);
    // Waits until every write so far is on the disk; false when a flush failed.
    bool waitUntilFlushed();

private:
    class Flusher;

    bool exec(const QString& sql, const QVariantList& values);
    bool hasColumn(const QString& name);
    // Runs a write and hands it to the flusher.
    bool write(const QString& sql, const QVariantList& values);
    QList<QueuedOrder> select(const QString& where, const QVariantList& values) const;

    QString m_filePath;
    QString m_connection;
    bool m_open = false;
    mutable QString m_error;
    std::unique_ptr<Flusher> m_flusher;
};
