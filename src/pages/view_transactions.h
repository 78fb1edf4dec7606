#pragma once

#include "models/customer_data.h"
#include "models/user_model.h"
#include "pages/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <memory>

class TableArea;

// Rows of the verified M-Pesa payments. Selection is the shared state's selectedTransaction.
class SalesSummaryList : public RecordRowSource<SalesSummaryList, CustomerData>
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

    static TableCell cell(const CustomerData& payment, Column column);

};

// The shop's verified M-Pesa payments, opened over the home page.
class ViewTransactions : public RecordListPage<CustomerData>
{
    Q_OBJECT

public:
    ViewTransactions(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchSales();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
