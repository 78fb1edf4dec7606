#pragma once

#include "models/queue_line.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QList>
#include <memory>

class TableArea;

// Rows of the agents queue: one agent and the orders assigned to it today.
class QueueRows : public RecordRowSource<QueueRows, QueueLine>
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

    QueueRows(AppState& appState, QList<std::shared_ptr<const QueueLine>> queue);

    QList<TableColumn> columns() const override;

    static TableCell cell(const QueueLine& line, Column column);
    // Minutes of all the orders.
    static qint64 getTotalTime(const QList<queue_line::Order>& orders);
    // The orders' amounts added up; nothing when one cannot be read as a number.
    static std::optional<double> getSalesTotal(const QList<queue_line::Order>& orders);
};

// Each agent's queue of the day, opened over the home page.
class QueuePage : public RecordListPage<QueueLine>
{
    Q_OBJECT

public:
    QueuePage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchQueue();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
