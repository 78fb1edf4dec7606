#pragma once

#include "models/customer_data.h"
#include "models/user_model.h"
#include "widgets/page.h"
#include "widgets/paged_table.h"

#include <QList>
#include <memory>

class TableArea;

// Rows of the verified M-Pesa payments. Selection is the shared state's selectedTransaction.
class SalesSummaryList : public TableRowSource
{
public:
    enum Column
    {
        Id,
        Customer,
        TransactionCode,
        AmountCharged,
        DatePaid,
        PaymentConfirmed,
        ColumnCount
    };

    SalesSummaryList(AppState& appState, QList<std::shared_ptr<const CustomerData>> payments);

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_payments.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int index) const override;
    void select(int index) override;

    static TableCell cell(const CustomerData& payment, Column column);

private:
    AppState& m_appState;
    QList<std::shared_ptr<const CustomerData>> m_payments;
};

// The shop's verified M-Pesa payments, opened over the home page.
class ViewTransactions : public Page
{
    Q_OBJECT

public:
    ViewTransactions(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchSales();

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const CustomerData>>& payments() const { return m_payments; }
    PagedTable* table() const { return m_table; }
    TableArea* area() const { return m_area; }

private:
    void showPayments();

    User m_user;
    QList<std::shared_ptr<const CustomerData>> m_payments;
    bool m_loading = true;
    PagedTable* m_table;
    TableArea* m_area;
};
