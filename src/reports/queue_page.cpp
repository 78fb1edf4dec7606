/*
 * Lists the agents in a shop's queue with figures worked out from the orders each one holds. The
 * constructor asks for the queue at once through fetchQueue(), and makeSource() wraps the records
 * that come back in QueueRows. cell() takes number, name and status straight from a line, while
 * customers, sales and time are computed from its orders on each call, with nothing kept in
 * between.
 */
#include "reports/queue_page.h"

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

QueueRows::QueueRows(AppState& appState, QList<std::shared_ptr<const QueueLine>> queue)
    : RecordRowSource(appState, std::move(queue), &AppState::selectedQueueLine, &AppState::setSelectedQueueLine)
{}

QList<TableColumn> QueueRows::columns() const
{
    // A column added here needs its enumerator at the same position in Column, and a case in
    // cell().
    return {
        {QStringLiteral("#"), {}, false, 70},
        {QStringLiteral("Agent"), {}, false, 220},
        {QStringLiteral("Customers"), {}, false, 130},
        {QStringLiteral("Expected Sales"), {}, false, 180},
        {QStringLiteral("Total Service Time"), {}, false, 180},
        {QStringLiteral("Status"), {}, false, 150},
    };
}

qint64 QueueRows::getTotalTime(const QList<queue_line::Order>& orders)
{
    return report_format::totalTime(orders);
}

std::optional<double> QueueRows::getSalesTotal(const QList<queue_line::Order>& orders)
{
    return report_format::salesTotal(orders);
}

TableCell QueueRows::cell(const QueueLine& line, Column column)
{
    switch (column) {
    case Number:
        return {line.n ? QString::number(*line.n) : QString(), line.n ? QVariant(*line.n) : QVariant()};
    case Agent:
        return line.name.value_or(QString());
    case Customers:
        // Orders are counted, not distinct people: a customer with two orders counts as 2.
        return {QString::number(line.orders.size()), QVariant(qint64(line.orders.size()))};
    case ExpectedSales: {
        // No orders count as a total of 0. Otherwise amounts of 200 and 300 give 500, and a single
        // unreadable amount leaves the total unset, so the value becomes an empty text rather than
        // a sum that is too low.
        const std::optional<double> total = line.orders.isEmpty() ? 0.0 : getSalesTotal(line.orders);
        return {report_format::expectedSales(line.orders), total ? QVariant(*total) : QVariant(QString())};
    }
    case TotalServiceTime:
        return report_format::queueTimeCell(line.orders);
    case Status:
        return line.status.value_or(QString());
    case ColumnCount:
        break;
    }
    return QString();
}

QueuePage::QueuePage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("queuePage"),
                      .backTitle = QStringLiteral("View Agents In Queue"),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Agents In Queue"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your shop has not assigned any orders today"),
                      .exportName = QStringLiteral("agents-queue.csv")},
                     parent)
{
    fetchQueue();
}

void QueuePage::fetchQueue()
{
    // The request names only the shop, with no page or search, unlike the one for payments.
    fetchRecords(endpoints::fetchAgentQueue(user().shop), endpoints::keys::queue);
}

std::unique_ptr<TableRowSource> QueuePage::makeSource(const Records& records)
{
    return std::make_unique<QueueRows>(context().appState, records);
}
