#pragma once

#include "api/order_journal.h"
#include "models/user.h"
#include "widgets/list_page.h"

#include <QList>
#include <QPointer>
#include <memory>

class ConfirmDialog;
class QPushButton;
class QVBoxLayout;
class ReceiptDialog;

// The receipt of an order as the desk wrote it when it queued it: provisional, marked "Not yet
// recorded" with its reference, until the server records it; recorded, with the number the
// server gave it (or its reference) once it has.
ReceiptDialog* showWaitingOrderReceipt(AppContext& context, QWidget* screen, const User& user, const QueuedOrder& order,
                                       const std::optional<QString>& recordedNumber);

// Rows of the waiting-orders table: when the order was taken, the client's phone, the services,
// the total, where it stands and the last error, then "Send now", "Receipt" and "Discard".
class WaitingOrderRows : public TableRowSource
{
public:
    enum Column
    {
        Time,
        Phone,
        Services,
        Total,
        State,
        LastError,
        Actions,
        ColumnCount
    };

    WaitingOrderRows(AppContext& context, const User& user, QList<QueuedOrder> orders, QWidget* page);

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_orders.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int) const override { return false; }
    void select(int) override {}
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const QueuedOrder& order, Column column);
    // Asks before the order is forgotten; "OK" forgets it.
    ConfirmDialog* showDiscardDialog(const QString& ref);
    // Sends the order now, and says on the page what came of it.
    void sendNow(const QString& ref, QPushButton* button);

private:
    AppContext& m_context;
    User m_user;
    QList<QueuedOrder> m_orders;
    QPointer<QWidget> m_page;
};

// The signed-in desk's orders that have not reached the server, or that it refused: opened over
// the current page from the waiting-orders badge. Follows the outbox as it changes. Above the
// table, the orders recorded from the queue in this run, each with its receipt until dismissed.
class WaitingOrdersPage : public ListPage
{
    Q_OBJECT

public:
    WaitingOrdersPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    const QList<QueuedOrder>& orders() const { return m_orders; }
    QWidget* recordedPanel() const { return m_recordedPanel; }

protected:
    void refetch() override;

private:
    void showRecorded();

    QList<QueuedOrder> m_orders;
    QWidget* m_recordedPanel;
    QVBoxLayout* m_recordedLines;
};
