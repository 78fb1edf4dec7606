/*
 * Lists a shop's clients in pages and opens a client's order in a sliding dialog. ClientsPage
 * gives the base page a function that builds the request for a range of rows and a search text,
 * and makeSource wraps the records in ClientRows. ClientRows turns each record into cells and a
 * button that leads to showServiceList. The selected client is kept in the shared app state, not
 * in the rows.
 */
#include "reports/clients_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "reports/order_card.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

ClientRows::ClientRows(AppState& appState, QList<std::shared_ptr<const Client>> clients, QWidget* page)
    : RecordRowSource(appState, std::move(clients), &AppState::selectedClient, &AppState::setSelectedClient),
      m_page(page)
{}

QList<TableColumn> ClientRows::columns() const
{
    return {
        {QStringLiteral("#"), {}, false, 90},
        {QStringLiteral("Services Offered"), {}, false, 180, true},
        {QStringLiteral("Last Visit"), {}, false, 220},
        {QStringLiteral("Amount Paid"), {}, false, 180},
    };
}

TableCell ClientRows::cell(const Client& client, Column column)
{
    switch (column) {
    case Id:
        // A client without an id gets an empty text and an invalid QVariant, not a zero.
        return {client.id ? QString::number(*client.id) : QString(), client.id ? QVariant(*client.id) : QVariant()};
    case ServicesOffered:
        return client.order.value_or(QString());
    case LastVisit:
        return client.date.value_or(QString());
    case AmountPaid: {
        // An amount that cannot be read as a decimal keeps its raw text as the cell's value, and a
        // missing one has an empty string.
        const std::optional<double> amount = report_format::decimalValue(client.amount);
        return {report_format::orderAmount(client.amount),
                amount ? QVariant(*amount) : QVariant(client.amount.value_or(QString()))};
    }
    case ColumnCount:
        break;
    }
    return QString();
}

QWidget* ClientRows::cellWidget(int index, int column, QWidget* parent)
{
    const std::shared_ptr<const Client> client = record(index);
    if (column != ServicesOffered || !client)
        return nullptr;
    QPushButton* button = tableButton(QStringLiteral("View Orders"), 140, true, parent);
    button->setObjectName(QStringLiteral("viewOrdersButton"));
    button->setEnabled(client->order.has_value());
    // The lambda shares ownership of the client, so the record stays alive as long as the
    // connection. The rows object is captured as a plain pointer and has to outlive the button.
    QObject::connect(button, &QPushButton::clicked, button, [this, client] { showServiceList(client); });
    return button;
}

SlideDialog* ClientRows::showServiceList(const std::shared_ptr<const Client>& client)
{
    // The QPointer turns null once the page is destroyed, and then there is no window to size or
    // host the dialog.
    if (!m_page)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ordersList"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new OrderCard(*client, content);
    // A fifth of the window's height when the dialog opens: 1000 pixels give a card of 200. It
    // does not follow a later resize.
    card->setFixedHeight(int(m_page->window()->height() * 0.2));
    layout->addWidget(card);
    layout->addStretch(1);
    auto* dialog = new SlideDialog(m_appState, m_page, QStringLiteral("Orders"), content);
    dialog->open();
    return dialog;
}

ClientsPage::ClientsPage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("clientsPage"),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Clients"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your company doesn't have clients at the moment"),
                      .exportName = QStringLiteral("clients.csv")},
                     parent)
{
    addSearchField(QStringLiteral("Search by phone or order number"));
    fetchPages(
        [this](int first, int rows, const QString& search) {
            // The order of the numbers turns here: the callback gets the first row before the row
            // count, the request takes the count first.
            return endpoints::fetchClients(this->user().shop, {rows, first, search});
        },
        endpoints::keys::clients);
}

void ClientsPage::fetchClients()
{
    fetchShownPage();
}

bool ClientsPage::holdsSearch(const Client& client, const QString& search) const
{
    return report_format::holdsSearch({client.phone.value_or(QString()), client.order.value_or(QString())}, search);
}

std::unique_ptr<TableRowSource> ClientsPage::makeSource(const Records& records)
{
    return std::make_unique<ClientRows>(context().appState, records, this);
}
