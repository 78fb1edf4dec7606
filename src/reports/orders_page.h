#pragma once

#include "models/order.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <QPointer>
#include <memory>

class OrdersExport;
class QCheckBox;
class QLabel;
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
        PaymentState,
        TakePayment,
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

    // approvesRedos: the signed-in user may approve a redo, so its column shows (an export writes
    // no such column either way).
    static QList<TableColumn> tableColumns(bool approvesRedos = false);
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
    // The desk's payment dialog for an order that still owes; the list is fetched again once it
    // closes, so that the row shows what was paid.
    void takePayment(const std::shared_ptr<const Order>& order);
};

// The shop's orders in a paged table, hosted in the home page's body. The server is asked for the
// page shown, newest first; one that answers every order at once (it sends no "total") is paged
// here. The export walks every page to the file.
class OrdersPage : public RecordListPage<Order>
{
    Q_OBJECT

public:
    OrdersPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    // Asks again for the page shown.
    void fetchOrders();
    // Whether the server pages the orders (its answer carried the count of them all).
    bool serverPages() const { return m_serverPages; }
    // Only the orders with an amount still due, asked of the server page by page.
    void showOwingOnly(bool owing);
    bool owingOnly() const { return m_owingOnly; }
    OrdersExport* runningExport() const { return m_export; }

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
    void fillTable(std::optional<qint64> total) override;
    bool listFailed(const ListAnswer<Order>& list) override;
    void fetchPage(int first);
    // The table moved to a page whose rows are not at hand: ask for them.
    void followPage();
    void showProblem(const QString& text);
    void exportTo(const QString& path);

    void addPaymentFilter();

    bool m_serverPages = false;
    bool m_owingOnly = false;
    // The next rows start the list anew, at its first page.
    bool m_restart = false;
    QCheckBox* m_owingBox = nullptr;
    int m_askedFirst = 0;
    int m_askedRows = 0;
    QWidget* m_problem = nullptr;
    QLabel* m_problemText = nullptr;
    OrdersExport* m_export = nullptr;
};
