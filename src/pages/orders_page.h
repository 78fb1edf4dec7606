#pragma once

#include "models/orders_model.h"
#include "models/user_model.h"
#include "widgets/dialogs.h"
#include "widgets/page.h"
#include "widgets/paged_table.h"

#include <QList>
#include <QPointer>
#include <memory>

class TableArea;
class SlideDialog;

// Rows of the orders table. Selection is the shared state's selectedOrder.
class OrdersList : public TableRowSource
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
        Store,
        OrderType,
        RedoStatus,
        ApproveRedo,
        ColumnCount
    };

    OrdersList(AppContext& context, QWidget* page, QList<std::shared_ptr<const OrdersModel>> orders, User user);

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_orders.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int index) const override;
    void select(int index) override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const OrdersModel& order, Column column);

    // The dialog listing the order's services.
    SlideDialog* showServiceList(const std::shared_ptr<const OrdersModel>& order);
    // Approves a redo order; on success the home page is opened anew.
    void updateUserArchiveStatus(const std::shared_ptr<const OrdersModel>& order);

private:
    AppContext& m_context;
    QPointer<QWidget> m_page;
    QList<std::shared_ptr<const OrdersModel>> m_orders;
    User m_user;
    LoadingDialogKey m_loadingKey;
};

// The shop's orders in a paged table, hosted in the home page's body.
class OrdersPage : public Page
{
    Q_OBJECT

public:
    OrdersPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchOrders();

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const OrdersModel>>& orders() const { return m_orders; }
    PagedTable* table() const { return m_table; }
    TableArea* area() const { return m_area; }

private:
    void showOrders();

    User m_user;
    QList<std::shared_ptr<const OrdersModel>> m_orders;
    bool m_loading = true;
    PagedTable* m_table;
    TableArea* m_area;
};
