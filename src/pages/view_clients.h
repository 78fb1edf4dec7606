/*
 * Declares the clients page and the row source that feeds its table. The page owns the request and
 * the list of records; the source holds its own list of the same shared records and answers the
 * table's questions about rows, selection and cell widgets.
 */
#pragma once

#include "models/clients_data_model.h"
#include "models/user_model.h"
#include "widgets/page.h"
#include "widgets/paged_table.h"

#include <QList>
#include <QPointer>
#include <memory>

class SlideDialog;
class TableArea;

// Rows of the clients table. Selection is the shared state's selectedClient.
class ClientsTableSource : public TableRowSource
{
public:
    // The values double as column positions, starting at 0, so their order must match columns().
    // ColumnCount must stay last: it is the number of real columns, 4 here.
    enum Column
    {
        Id,
        ServicesOffered,
        LastVisit,
        AmountPaid,
        ColumnCount
    };

    ClientsTableSource(AppState& appState, QList<std::shared_ptr<const ClientsDataModel>> clients, QWidget* page);

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_clients.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int index) const override;
    void select(int index) override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const ClientsDataModel& client, Column column);

    // The dialog with the client's order.
    SlideDialog* showServiceList(const std::shared_ptr<const ClientsDataModel>& client);

private:
    // Held by reference, so the shared state must outlive this source.
    AppState& m_appState;
    QList<std::shared_ptr<const ClientsDataModel>> m_clients;
    // Becomes null by itself when the page is destroyed, which showServiceList checks before using
    // it.
    QPointer<QWidget> m_page;
};

// The shop's clients in a paged table, hosted in the home page's body.
class ViewClients : public Page
{
    Q_OBJECT

public:
    ViewClients(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchClients();

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const ClientsDataModel>>& clients() const { return m_clients; }
    PagedTable* table() const { return m_table; }
    TableArea* area() const { return m_area; }

private:
    void showClients();

    User m_user;
    QList<std::shared_ptr<const ClientsDataModel>> m_clients;
    // Starts true so that the area can tell "no answer yet" from "no clients".
    bool m_loading = true;
    // Must stay declared before m_area: members are initialised in declaration order, and the
    // constructor passes m_table to the TableArea.
    PagedTable* m_table;
    TableArea* m_area;
};
