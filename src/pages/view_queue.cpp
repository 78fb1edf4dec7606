/*
 * Shows the shop's agents with the orders queued for them, their expected sales and service time.
 * ViewQueue sets up the bar and the table, displays the waiting state and then requests the queue.
 * When records arrive it keeps them and hands the table an AgentsTableSource, which works out the
 * totals whenever a cell is asked for. A chosen line is stored in the shared AppState, so it is
 * not tied to the life of the source.
 */
#include "pages/view_queue.h"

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

AgentsTableSource::AgentsTableSource(AppState& appState, QList<std::shared_ptr<const QueueLine>> queue)
    : m_appState(appState), m_queue(std::move(queue))
{}

QList<TableColumn> AgentsTableSource::columns() const
{
    // Six entries for the six real values of Column, in the same order; a new column needs a
    // change here, in the enum and in cell.
    return {
        {QStringLiteral("#"), {}, false, 70},
        {QStringLiteral("Agent"), {}, false, 220},
        {QStringLiteral("Customers"), {}, false, 130},
        {QStringLiteral("Expected Sales"), {}, false, 180},
        {QStringLiteral("Total Service Time"), {}, false, 180},
        {QStringLiteral("Status"), {}, false, 150},
    };
}

qint64 AgentsTableSource::getTotalTime(const QList<queue_line::Order>& orders)
{
    return report_format::totalTime(orders);
}

std::optional<double> AgentsTableSource::getSalesTotal(const QList<queue_line::Order>& orders)
{
    return report_format::salesTotal(orders);
}

TableCell AgentsTableSource::cell(const QueueLine& line, Column column)
{
    switch (column) {
    case Number:
        return {line.n ? QString::number(*line.n) : QString(), line.n ? QVariant(*line.n) : QVariant()};
    case Agent:
        return line.name.value_or(QString());
    case Customers:
        // Counts orders, not distinct people: a customer with two orders adds 2. The cast to
        // qint64 fixes the stored type, whatever integer type size() returns.
        return {QString::number(line.orders.size()), QVariant(qint64(line.orders.size()))};
    case ExpectedSales: {
        // An agent without orders has a known total of 0.0. With orders, the total may be missing,
        // and the value then becomes an empty string instead of a misleading 0.
        const std::optional<double> total = line.orders.isEmpty() ? 0.0 : getSalesTotal(line.orders);
        return {report_format::expectedSales(line.orders), total ? QVariant(*total) : QVariant(QString())};
    }
    case TotalServiceTime:
        return report_format::queueTimeCell(line.orders);
    case Status:
        return line.status.value_or(QString());
    // ColumnCount is named in place of a default label, so a compiler that checks switches over
    // enums can point out a column left unhandled.
    case ColumnCount:
        break;
    }
    return QString();
}

std::optional<TableRow> AgentsTableSource::getRow(int index) const
{
    // Checked before m_queue is touched, so an empty queue returns no row even for index 0.
    if (index < 0 || index >= m_queue.size())
        return std::nullopt;
    TableRow row;
    row.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(*m_queue.at(index), Column(c)));
    return row;
}

bool AgentsTableSource::isSelected(int index) const
{
    // True only for the very same QueueLine object, as shared pointers compare by address. Pass an
    // existing row, since at() needs a valid position.
    return m_appState.selectedQueueLine() == m_queue.at(index);
}

void AgentsTableSource::select(int index)
{
    // Rows that do not exist are ignored, and the earlier selection stays.
    if (index >= 0 && index < m_queue.size())
        m_appState.setSelectedQueueLine(m_queue.at(index));
}

ViewQueue::ViewQueue(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState, user.name.value_or(QString()) + QStringLiteral("'s Agents In Queue"),
                             {5, 10, 20}, 10)),
      m_area(new TableArea(context.appState, QStringLiteral("Your shop has not assigned any orders today"),
                           QColor(Qt::white), m_table, this))
{
    setObjectName(QStringLiteral("viewQueue"));
    m_table->setExportName(QStringLiteral("agents-queue.csv"));
    auto* bar = createBackBar(QStringLiteral("View Agents In Queue"), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_area);
    // The stretch of 1 gives the table all the height that the bar leaves over.
    layout->addLayout(body, 1);
    // Shows the waiting state first, while m_queue is still empty and m_loading true; the request
    // follows.
    showQueue();
    fetchQueue();
}

void ViewQueue::fetchQueue()
{
    context().api.send(endpoints::fetchAgentQueue(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<QueueLine> list = readList<QueueLine>(answer, endpoints::keys::queue);
        switch (list.kind) {
        case ListAnswer<QueueLine>::Kind::Empty:
            m_loading = false;
            break;
        case ListAnswer<QueueLine>::Kind::Records:
            m_queue = std::move(list.records);
            // The source receives a copy of the list, which copies pointers and not lines. It is
            // set before showQueue runs, so the table has its rows by the time the area switches
            // to it.
            m_table->setSource(std::make_unique<AgentsTableSource>(context().appState, m_queue));
            break;
        case ListAnswer<QueueLine>::Kind::Unusable:
        case ListAnswer<QueueLine>::Kind::Failed:
            // Leaves without calling showQueue, so neither the list nor the display changes.
            return;
        }
        showQueue();
    });
}

void ViewQueue::showQueue()
{
    m_area->showFor(!m_queue.isEmpty(), m_loading);
}
