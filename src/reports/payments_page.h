#pragma once

#include "models/payment.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <memory>

class TableArea;

// Rows of the verified M-Pesa payments. Selection is the shared state's selectedTransaction.
class PaymentRows : public RecordRowSource<PaymentRows, Payment>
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

    PaymentRows(AppState& appState, QList<std::shared_ptr<const Payment>> payments);

    QList<TableColumn> columns() const override;

    static TableCell cell(const Payment& payment, Column column);
};

// The shop's verified M-Pesa payments, opened over the home page. The server is asked for the page
// shown, of the payments the search finds (by phone, code or payer's name); one that answers every
// payment at once (it sends no "total") is paged and searched here.
class PaymentsPage : public RecordListPage<Payment>
{
    Q_OBJECT

public:
    PaymentsPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    // Asks again for the page shown.
    void fetchSales();
    using RecordListPage::serverPages;

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
    bool holdsSearch(const Payment& payment, const QString& search) const override;
};
