/*
 * Shows a shop's verified M-Pesa payments as a paged, searchable table. The constructor gives the
 * list page a function that asks for one page, and makeSource() wraps the records that come back
 * in PaymentRows. There columns() gives the headings and cell() turns one payment into the content
 * of one column. A payment holds a list of details, so several cells join a value from each of
 * them.
 */
#include "reports/payments_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/table_area.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

PaymentRows::PaymentRows(AppState& appState, QList<std::shared_ptr<const Payment>> payments)
    : RecordRowSource(appState, std::move(payments), &AppState::selectedTransaction, &AppState::setSelectedTransaction)
{}

QList<TableColumn> PaymentRows::columns() const
{
    // The entries must stand in the order of the Column enum, as cell() picks the content by that
    // number.
    return {
        {QStringLiteral("#"), {}, true, 70},
        {QStringLiteral("Customer"), {}, false, 220},
        {QStringLiteral("Transaction Code"), {}, false, 170},
        {QStringLiteral("Amount Charged"), QStringLiteral("Price"), false, 160},
        {QStringLiteral("Date Paid"), QStringLiteral("Date Paid"), false, 190},
        {QStringLiteral("Payment Confirmed"), QStringLiteral("Payment Confirmation"), false, 190},
    };
}

TableCell PaymentRows::cell(const Payment& payment, Column column)
{
    switch (column) {
    case Id:
        // A payment without an id gives an empty text and an invalid QVariant, so it is not taken
        // for number 0.
        return {payment.id ? QString::number(*payment.id) : QString(), payment.id ? QVariant(*payment.id) : QVariant()};
    case Customer:
        return report_format::joinedDetails(payment.details, &Detail::name);
    case TransactionCode:
        return report_format::joinedDetails(payment.details, &Detail::TransID);
    case AmountCharged: {
        // One payment is one number; several stay a list, as shown but without prefix and grouping.
        const bool single = payment.details.size() == 1 && payment.details.front().amount;
        // One detail of 500 gives the number 500 as the value; two details, or one without an
        // amount, give the joined text.
        return {report_format::transactionAmount(payment),
                single ? QVariant(*payment.details.front().amount)
                       : QVariant(report_format::joinedDetailAmounts(payment.details))};
    }
    case DatePaid:
        return report_format::joinedDetails(payment.details, &Detail::paid);
    case PaymentConfirmed:
        return payment.date_confirmed.value_or(QString());
    case ColumnCount:
        break;
    }
    return QString();
}

PaymentsPage::PaymentsPage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("paymentsPage"),
                      .backTitle = QStringLiteral("M-Pesa Transactions"),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s M-Pesa Transactions (Verified)"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your company does not have transactions at the moment."),
                      .exportName = QStringLiteral("mpesa-transactions.csv")},
                     parent)
{
    addSearchField(QStringLiteral("Search by phone, code or name"));
    // The function receives first before rows, but the request takes rows before first; both are
    // int, so a swap would still compile. Called with (20, 10), it sends {10, 20, search}.
    // this->user() is spelled out because user alone names the constructor's parameter.
    fetchPages(
        [this](int first, int rows, const QString& search) {
            return endpoints::fetchVerified(this->user().shop, {rows, first, search});
        },
        endpoints::keys::payments);
}

void PaymentsPage::fetchSales()
{
    fetchShownPage();
}

bool PaymentsPage::holdsSearch(const Payment& payment, const QString& search) const
{
    // Each detail adds its code, name and phone, an absent one as empty text; amounts and dates
    // are not searched.
    QStringList texts;
    for (const Detail& detail : payment.details)
        texts << detail.TransID.value_or(QString()) << detail.name.value_or(QString())
              << detail.phone.value_or(QString());
    return report_format::holdsSearch(texts, search);
}

std::unique_ptr<TableRowSource> PaymentsPage::makeSource(const Records& records)
{
    return std::make_unique<PaymentRows>(context().appState, records);
}
