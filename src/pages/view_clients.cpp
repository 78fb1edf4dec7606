/*
 * Shows a shop's clients in a paged table and opens a client's order in a sliding dialog.
 * ViewClients builds the table, shows the waiting state and sends the request; the answer fills
 * m_clients and gives the table a ClientsTableSource over the same records. The table then draws
 * its rows, buttons and selection from that source. The selected client is kept in the shared
 * AppState, not in the page or the source.
 */
#include "pages/view_clients.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "utils/appstate.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/order_card.h"
#include "widgets/slide_dialog.h"
#include "widgets/table_area.h"

#include <QPushButton>
#include <QVBoxLayout>

ClientsTableSource::ClientsTableSource(AppState& appState, QList<std::shared_ptr<const ClientsDataModel>> clients,
                                       QWidget* page)
    : m_appState(appState), m_clients(std::move(clients)), m_page(page)
{}

QList<TableColumn> ClientsTableSource::columns() const
{
    // The order must follow the Column enum, because getRow fills a row by counting through the
    // enum values.
    return {
        {QStringLiteral("#"), {}, false, 90},
        {QStringLiteral("Services Offered"), {}, false, 180, true},
        {QStringLiteral("Last Visit"), {}, false, 220},
        {QStringLiteral("Amount Paid"), {}, false, 180},
    };
}

TableCell ClientsTableSource::cell(const ClientsDataModel& client, Column column)
{
    switch (column) {
    case Id:
        return {client.id ? QString::number(*client.id) : QString(), client.id ? QVariant(*client.id) : QVariant()};
    case ServicesOffered:
        return client.order.value_or(QString());
    case LastVisit:
        return client.date.value_or(QString());
    // The braces are required: C++ does not let a later case label jump past the initialisation of
    // amount.
    case AmountPaid: {
        const std::optional<double> amount = report_format::decimalValue(client.amount);
        // The shown text and the value behind it are separate. If the amount reads as a number,
        // the value is that double; otherwise it is the raw text, or an empty string when the
        // client has no amount.
        return {report_format::orderAmount(client.amount),
                amount ? QVariant(*amount) : QVariant(client.amount.value_or(QString()))};
    }
    case ColumnCount:
        break;
    }
    return QString();
}

std::optional<TableRow> ClientsTableSource::getRow(int index) const
{
    // Any index outside 0 to size - 1 yields no row; with 3 clients, index 3 is already refused.
    if (index < 0 || index >= m_clients.size())
        return std::nullopt;
    TableRow row;
    row.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(*m_clients.at(index), Column(c)));
    return row;
}

bool ClientsTableSource::isSelected(int index) const
{
    // Compares pointers, not fields: two clients with equal data remain different rows. The index
    // must be an existing row, as QList::at requires.
    return m_appState.selectedClient() == m_clients.at(index);
}

void ClientsTableSource::select(int index)
{
    // An index out of range leaves the current selection as it was.
    if (index >= 0 && index < m_clients.size())
        m_appState.setSelectedClient(m_clients.at(index));
}

QWidget* ClientsTableSource::cellWidget(int index, int column, QWidget* parent)
{
    if (column != ServicesOffered || index < 0 || index >= m_clients.size())
        return nullptr;
    const std::shared_ptr<const ClientsDataModel> client = m_clients.at(index);
    QPushButton* button = tableButton(QStringLiteral("View Orders"), 140, true, parent);
    button->setObjectName(QStringLiteral("viewOrdersButton"));
    // A client without an order still gets the button, but greyed out, so showServiceList is not
    // reached from it.
    button->setEnabled(client->order.has_value());
    // The button is also the connection's context, so the connection ends with it. The captured
    // pointer keeps the client alive, but the lambda calls into this source too, which therefore
    // has to outlive the button.
    QObject::connect(button, &QPushButton::clicked, button, [this, client] { showServiceList(client); });
    return button;
}

SlideDialog* ClientsTableSource::showServiceList(const std::shared_ptr<const ClientsDataModel>& client)
{
    // m_page is a QPointer and turns null once the page is destroyed; no dialog is made then.
    if (!m_page)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ordersList"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new OrderCard(*client, content);
    // The card takes a fifth of the window's height, rounded down: 900 pixels give 180. It is
    // measured once, so a later resize does not change it.
    card->setFixedHeight(int(m_page->window()->height() * 0.2));
    layout->addWidget(card);
    layout->addStretch(1);
    auto* dialog = new SlideDialog(m_appState, m_page, QStringLiteral("Orders"), content);
    dialog->open();
    return dialog;
}

ViewClients::ViewClients(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState, user.name.value_or(QString()) + QStringLiteral("'s Clients"),
                             {5, 10, 20}, 10)),
      m_area(new TableArea(context.appState, QStringLiteral("Your company doesn't have clients at the moment"),
                           QColor(Qt::white), m_table, this))
{
    setObjectName(QStringLiteral("viewClients"));
    m_table->setExportName(QStringLiteral("clients.csv"));
    // The home page's cart button floats over the bottom right corner.
    m_table->setFooterInset(72);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_area);
    // Before any answer m_clients is empty and m_loading is true, so this first call puts the area
    // in its waiting state. It has to come before the request.
    showClients();
    fetchClients();
}

void ViewClients::fetchClients()
{
    context().api.send(endpoints::fetchClients(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<ClientsDataModel> list = readList<ClientsDataModel>(answer, endpoints::keys::clients);
        switch (list.kind) {
        case ListAnswer<ClientsDataModel>::Kind::Empty:
            m_loading = false;
            break;
        case ListAnswer<ClientsDataModel>::Kind::Records:
            // The records are moved into the page first and the source is built from m_clients, as
            // list.records must not be relied on after the move. Both lists then point to the same
            // client objects.
            m_clients = std::move(list.records);
            m_table->setSource(std::make_unique<ClientsTableSource>(context().appState, m_clients, this));
            break;
        case ListAnswer<ClientsDataModel>::Kind::Unusable:
        case ListAnswer<ClientsDataModel>::Kind::Failed:
            // Skips showClients, so the area keeps what it showed before the request.
            return;
        }
        showClients();
    });
}

void ViewClients::showClients()
{
    m_area->showFor(!m_clients.isEmpty(), m_loading);
}
