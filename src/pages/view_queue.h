#pragma once

#include "models/queue_line.h"
#include "models/user_model.h"
#include "widgets/page.h"
#include "widgets/paged_table.h"

#include <QList>
#include <memory>

class TableArea;

// Rows of the agents queue: one agent and the orders assigned to it today.
class AgentsTableSource : public TableRowSource
{
public:
    enum Column
    {
        Number,
        Agent,
        Customers,
        ExpectedSales,
        TotalServiceTime,
        Status,
        ColumnCount
    };

    AgentsTableSource(AppState& appState, QList<std::shared_ptr<const QueueLine>> queue);

    QList<TableColumn> columns() const override;
    int rowCount() const override { return int(m_queue.size()); }
    std::optional<TableRow> getRow(int index) const override;
    bool isSelected(int index) const override;
    void select(int index) override;

    static TableCell cell(const QueueLine& line, Column column);
    // Minutes of all the orders.
    static qint64 getTotalTime(const QList<queue_line::Order>& orders);
    // The orders' amounts added up; nothing when one cannot be read as a number.
    static std::optional<double> getSalesTotal(const QList<queue_line::Order>& orders);

private:
    AppState& m_appState;
    QList<std::shared_ptr<const QueueLine>> m_queue;
};

// Each agent's queue of the day, opened over the home page.
class ViewQueue : public Page
{
    Q_OBJECT

public:
    ViewQueue(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchQueue();

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const QueueLine>>& queue() const { return m_queue; }
    PagedTable* table() const { return m_table; }
    TableArea* area() const { return m_area; }

private:
    void showQueue();

    User m_user;
    QList<std::shared_ptr<const QueueLine>> m_queue;
    bool m_loading = true;
    PagedTable* m_table;
    TableArea* m_area;
};
