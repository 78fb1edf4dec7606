#pragma once

#include "models/client.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <QPointer>
#include <memory>

class SlideDialog;
class TableArea;

// Rows of the clients table. Selection is the shared state's selectedClient.
class ClientRows : public RecordRowSource<ClientRows, Client>
{
public:
    enum Column
    {
        Id,
        ServicesOffered,
        LastVisit,
        AmountPaid,
        ColumnCount
    };

    ClientRows(AppState& appState, QList<std::shared_ptr<const Client>> clients, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const Client& client, Column column);

    // The dialog with the client's order.
    SlideDialog* showServiceList(const std::shared_ptr<const Client>& client);

private:
    QPointer<QWidget> m_page;
};

// The shop's clients in a paged table, hosted in the home page's body. The server is asked for the
// page shown, of the clients the search finds (by phone or order number); one that answers every
// client at once (it sends no "total") is paged and searched here.
class ClientsPage : public RecordListPage<Client>
{
    Q_OBJECT

public:
    ClientsPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    // Asks again for the page shown.
    void fetchClients();
    using RecordListPage::serverPages;

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
    bool holdsSearch(const Client& client, const QString& search) const override;
};
