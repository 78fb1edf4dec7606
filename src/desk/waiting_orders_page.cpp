#include "desk/waiting_orders_page.h"

#include "api/outbox.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/toast.h"
#include "models/number_text.h"
#include "utils/theme.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

// The services' names as the order carries them, joined by commas.
QString serviceNames(const QueuedOrder& order)
{
    QStringList names;
    const QJsonArray services = QJsonDocument::fromJson(order.field(u"json").toUtf8()).array();
    for (const QJsonValue& service : services)
        names.append(service.toObject().value(QStringLiteral("name")).toString());
    return names.join(QStringLiteral(", "));
}

QString stateText(const QueuedOrder& order)
{
    if (order.state == QueuedOrder::State::NeedsAttention)
        return QStringLiteral("Needs attention");
    return order.step == QueuedOrder::Step::Verify ? QStringLiteral("Recorded, code waiting")
                                                   : QStringLiteral("Queued");
}

} // namespace

WaitingOrderRows::WaitingOrderRows(AppContext& context, QList<QueuedOrder> orders, QWidget* page)
    : m_context(context), m_orders(std::move(orders)), m_page(page)
{}

QList<TableColumn> WaitingOrderRows::columns() const
{
    return {{.header = QStringLiteral("Time"), .width = 150},
            {.header = QStringLiteral("Client Phone"), .width = 140},
            {.header = QStringLiteral("Services"), .width = 200},
            {.header = QStringLiteral("Total"), .numeric = true, .width = 100},
            {.header = QStringLiteral("State"), .width = 150},
            {.header = QStringLiteral("Last Error"), .width = 280},
            {.header = QString(), .width = 220, .widget = true, .exported = false}};
}

TableCell WaitingOrderRows::cell(const QueuedOrder& order, Column column)
{
    switch (column) {
    case Time:
        return TableCell(order.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                         order.created.toLocalTime());
    case Phone:
        return TableCell(order.field(u"phone"));
    case Services:
        return TableCell(serviceNames(order));
    case Total: {
        const QString amount = order.field(u"amount");
        return TableCell(formatAmount(amount, u"KSh. "), amount.toDouble());
    }
    case State:
        return TableCell(stateText(order), {}, order.state == QueuedOrder::State::NeedsAttention);
    case LastError:
        return TableCell(order.lastError);
    case Actions:
    case ColumnCount:
        break;
    }
    return TableCell();
}

std::optional<TableRow> WaitingOrderRows::getRow(int index) const
{
    if (index < 0 || index >= m_orders.size())
        return std::nullopt;
    TableRow row;
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(m_orders.at(index), Column(c)));
    return row;
}

QWidget* WaitingOrderRows::cellWidget(int index, int column, QWidget* parent)
{
    if (column != Actions || index < 0 || index >= m_orders.size())
        return nullptr;
    const QString ref = m_orders.at(index).ref;
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    QPushButton* send = tableButton(QStringLiteral("Send now"), 100, true, cell);
    send->setObjectName(QStringLiteral("sendNowButton"));
    QPushButton* discard = tableButton(QStringLiteral("Discard"), 90, false, cell);
    discard->setObjectName(QStringLiteral("discardOrderButton"));
    layout->addWidget(send);
    layout->addWidget(discard);
    layout->addStretch(1);
    Outbox& outbox = m_context.outbox;
    QObject::connect(send, &QPushButton::clicked, send, [&outbox, ref] { outbox.sendNow(ref); });
    QObject::connect(discard, &QPushButton::clicked, discard, [this, ref] { showDiscardDialog(ref); });
    return cell;
}

ConfirmDialog* WaitingOrderRows::showDiscardDialog(const QString& ref)
{
    if (!m_page)
        return nullptr;
    auto* dialog = new ConfirmDialog(m_page->window(), m_context.appState.darkMode(),
                                     QStringLiteral("Discard this order? It will not be sent to the server."),
                                     ConfirmDialog::Entrance::SlideDown);
    dialog->setObjectName(QStringLiteral("discardOrderDialog"));
    Outbox& outbox = m_context.outbox;
    QPointer<QWidget> page = m_page;
    QObject::connect(dialog, &ConfirmDialog::confirmed, dialog, [&outbox, ref, dialog, page] {
        dialog->accept();
        if (outbox.discard(ref) && page)
            Toast::show(page, QStringLiteral("Order discarded"), palette::green);
    });
    dialog->open();
    return dialog;
}

WaitingOrdersPage::WaitingOrdersPage(AppContext& context, const User& user, QWidget* parent)
    : ListPage(context, user,
               {.objectName = QStringLiteral("waitingOrdersPage"),
                .backTitle = QStringLiteral("Waiting Orders"),
                .header = QStringLiteral("Orders not yet recorded by the server"),
                .pageSizes = {10, 20, 50},
                .rowsPerPage = 10,
                .emptyText = QStringLiteral("No orders are waiting"),
                .emptyTile = std::nullopt,
                .exportName = QStringLiteral("waiting_orders")},
               parent)
{
    connect(&context.outbox, &Outbox::changed, this, &WaitingOrdersPage::refetch);
    refetch();
}

void WaitingOrdersPage::refetch()
{
    m_orders = context().outbox.orders();
    m_fetchPending = false;
    table()->setSource(std::make_unique<WaitingOrderRows>(context(), m_orders, this));
    showRows(!m_orders.isEmpty());
}
