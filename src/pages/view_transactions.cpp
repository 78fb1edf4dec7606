/*
 * Shows the shop's verified M-Pesa payments in a paged table. ViewTransactions builds the bar and
 * table, displays the waiting state and requests the payments; the records that come back are kept
 * in the page and passed on to a SalesSummaryList. One payment can hold several details, and the
 * row source folds them into a single row. Selecting a row stores that payment in the shared
 * AppState.
 */
#include "pages/view_transactions.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "utils/appstate.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/page_stack.h"
#include "widgets/table_area.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

SalesSummaryList::SalesSummaryList(AppState& appState, QList<std::shared_ptr<const CustomerData>> payments)
    : m_appState(appState), m_payments(std::move(payments))
{}

QList<TableColumn> SalesSummaryList::columns() const
{
    // Position is what links a header to its data: getRow appends the cells in Column order, so
    // the two lists must change together.
    return {
        {QStringLiteral("#"), {}, true, 70},
        {QStringLiteral("Customer"), {}, false, 220},
        {QStringLiteral("Transaction Code"), {}, false, 170},
        {QStringLiteral("Amount Charged"), QStringLiteral("Price"), false, 160},
        {QStringLiteral("Date Paid"), QStringLiteral("Date Paid"), false, 190},
        {QStringLiteral("Payment Confirmed"), QStringLiteral("Payment Confirmation"), false, 190},
    };
}

TableCell SalesSummaryList::cell(const CustomerData& payment, Column column)
{
    switch (column) {
    case Id:
        // A missing id leaves the text empty and the value invalid, which keeps it apart from a
        // real id of 0.
        return {payment.id ? QString::number(*payment.id) : QString(), payment.id ? QVariant(*payment.id) : QVariant()};
    case Customer:
        // The member pointer tells joinedDetails which field to collect, so the customer, code and
        // date columns share one routine and treat a payment's details alike.
        return report_format::joinedDetails(payment.details, &Detail::name);
    case TransactionCode:
        return report_format::joinedDetails(payment.details, &Detail::TransID);
    case AmountCharged: {
        // One payment is one number; several stay a list, as shown but without prefix and grouping.
        const bool single = payment.details.size() == 1 && payment.details.front().amount;
        // The size is tested before front(), which must not be called on an empty list. A single
        // detail of 1500 gives the number 1500; two details, or one without an amount, give the
        // joined text.
        return {report_format::transactionAmount(payment),
                single ? QVariant(*payment.details.front().amount)
                       : QVariant(report_format::joinedDetailAmounts(payment.details))};
    }
    case DatePaid:
        return report_format::joinedDetails(payment.details, &Detail::paid);
    case PaymentConfirmed:
        // Taken from the payment itself, not from its details, so there is one confirmation date
        // however many details the row joins.
        return payment.date_confirmed.value_or(QString());
    case ColumnCount:
        break;
    }
    return QString();
}

std::optional<TableRow> SalesSummaryList::getRow(int index) const
{
    // Guards the dereference below; with 10 payments, indexes 0 to 9 give a row and 10 gives none.
    if (index < 0 || index >= m_payments.size())
        return std::nullopt;
    TableRow row;
    row.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(*m_payments.at(index), Column(c)));
    return row;
}

bool SalesSummaryList::isSelected(int index) const
{
    // Matches by object identity, so a payment with the same contents but another address is not
    // selected. The index is expected to be valid.
    return m_appState.selectedTransaction() == m_payments.at(index);
}

void SalesSummaryList::select(int index)
{
    // A bad index changes nothing, not even clearing the earlier choice.
    if (index >= 0 && index < m_payments.size())
        m_appState.setSelectedTransaction(m_payments.at(index));
}

ViewTransactions::ViewTransactions(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState,
                             user.name.value_or(QString()) + QStringLiteral("'s Mpesa Transactions(Verified)"),
                             {5, 10, 20}, 10)),
      m_area(new TableArea(context.appState, QStringLiteral("Your company does not have transactions at the momment."),
                           QColor(Qt::white), m_table, this))
{
    setObjectName(QStringLiteral("viewTransactions"));
    m_table->setExportName(QStringLiteral("mpesa-transactions.csv"));
    auto* bar = createBackBar(QStringLiteral("M-Pesa Transactions"), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_area);
    layout->addLayout(body, 1);
    // With no payments yet and m_loading true, this shows the waiting state until the answer to
    // fetchSales arrives.
    showPayments();
    fetchSales();
}

void ViewTransactions::fetchSales()
{
    context().api.send(endpoints::fetchVerified(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<CustomerData> list = readList<CustomerData>(answer, endpoints::keys::payments);
        switch (list.kind) {
        case ListAnswer<CustomerData>::Kind::Empty:
            // An empty answer is still an answer: clearing the flag lets showPayments report that
            // there are no transactions instead of waiting on.
            m_loading = false;
            break;
        case ListAnswer<CustomerData>::Kind::Records:
            // Move first, then build the source from m_payments: the moved-from list is no longer
            // to be relied on. Page and source end up sharing the same payment objects.
            m_payments = std::move(list.records);
            m_table->setSource(std::make_unique<SalesSummaryList>(context().appState, m_payments));
            break;
        case ListAnswer<CustomerData>::Kind::Unusable:
        case ListAnswer<CustomerData>::Kind::Failed:
            // Returns from the callback, not just the switch, so showPayments is skipped and the
            // display stays as it is.
            return;
        }
        showPayments();
    });
}

void ViewTransactions::showPayments()
{
    // The area gets two facts, whether there are rows and whether loading is on, so both members
    // must be up to date before this call.
    m_area->showFor(!m_payments.isEmpty(), m_loading);
}
