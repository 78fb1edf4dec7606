#pragma once

#include "models/order.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <QPointer>
#include <memory>

class TableArea;
class SlideDialog;
class ReceiptDialog;

// Rows of the orders table. Selection is the shared state's selectedOrder.
class OrderRows : public ChangingRowSource<OrderRows, Order>
{
public:
    enum Column
    {
        Id,
        OrderNo,
        AgentAssigned,
        AmountCharged,
        DateAdded,
        ServiceStatus,
        ServicesGiven,
        ServiceTime,
        StoreName,
        OrderType,
        RedoStatus,
        ApproveRedo,
        ReceiptButton,
        ColumnCount
    };

    OrderRows(AppContext& context, Records orders, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const Order& order, Column column);

    // The dialog listing the order's services.
    SlideDialog* showServiceList(const std::shared_ptr<const Order>& order);
    // The order's receipt, to print or to save.
    ReceiptDialog* showReceipt(const Order& order);
    // "Approve Redo" asks first; "Ok" approves.
    ConfirmDialog* confirmApproveRedo(const std::shared_ptr<const Order>& order);
    // Approves a redo order; on success the list is fetched again and the user stays on it.
    void updateUserArchiveStatus(const std::shared_ptr<const Order>& order, QPointer<ConfirmDialog> confirmation);
};

// The shop's orders in a paged table, hosted in the home page's body.
class OrdersPage : public RecordListPage<Order>
{
    Q_OBJECT

public:
    OrdersPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchOrders();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
