#include "reports/orders_page.h"

#include "api/endpoints.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "models/number_text.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"
#include "widgets/receipt_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OrderRows::OrderRows(AppContext& context, Records orders, const User& user, QWidget* page)
    : ChangingRowSource(context, std::move(orders), user, page, &AppState::selectedOrder, &AppState::setSelectedOrder)
{}

QList<TableColumn> OrderRows::columns() const
{
    return {
        {QStringLiteral("#"), {}, true, 70},
        {QStringLiteral("Order No."), {}, false, 120},
        {QStringLiteral("Agent Assigned"), {}, false, 150},
        // Money and the redo's state are read whole; names may give way.
        {.header = QStringLiteral("Amount Charged"), .toolTip = QStringLiteral("Price"), .width = 140, .whole = true},
        {.header = QStringLiteral("Date Added"), .toolTip = QStringLiteral("Date Added"), .width = 160, .whole = true},
        {QStringLiteral("Service Status"), {}, false, 130},
        {QStringLiteral("Services Given"), {}, false, 190, true},
        {QStringLiteral("Service Time"), QStringLiteral("Service Time"), false, 120},
        {QStringLiteral("Store"), {}, false, 130},
        {QStringLiteral("Order Type"), {}, false, 110},
        {.header = QStringLiteral("Redo Status"), .width = 140, .whole = true},
        // "Approve Redo" is for administrators; the desk never has one.
        {.header = QString(),
         .width = 160,
         .widget = true,
         .exported = false,
         .hidden = m_user.type != roles::admin && m_user.type != roles::superAdmin},
        {QStringLiteral("Receipt"), {}, false, 130, true, false},
    };
}

TableCell OrderRows::cell(const Order& order, Column column)
{
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    switch (column) {
    case Id: {
        bool whole = false;
        const qint64 id = text(order.id).toLongLong(&whole);
        return {text(order.id), whole ? QVariant(id) : QVariant()};
    }
    case OrderNo:
        return text(order.order);
    case AgentAssigned:
        return text(order.agent);
    case AmountCharged: {
        const std::optional<double> amount = report_format::decimalValue(order.amount);
        return {report_format::orderAmount(order.amount), amount ? QVariant(*amount) : QVariant(text(order.amount))};
    }
    case DateAdded:
        return {serverDateText(text(order.date)), text(order.date)};
    case ServiceStatus:
        return text(order.status);
    case ServicesGiven: {
        QStringList names;
        for (const order_record::Job& job : order.jobs)
            names.append(report_format::serviceName(job.name));
        names.removeAll(QString());
        return names.join(QStringLiteral(", "));
    }
    case ServiceTime:
        return {order.time ? report_format::serviceTime(*order.time) : QString(),
                order.time ? QVariant(report_format::serviceTime(*order.time)) : QVariant(QString())};
    case StoreName:
        return text(order.store);
    case OrderType:
        return report_format::orderType(order);
    case RedoStatus: {
        const report_format::RedoStatus status = report_format::redoStatus(order);
        return {status.text, {}, status.bold};
    }
    case ApproveRedo:
    case ReceiptButton:
    case ColumnCount:
        break;
    }
    return QString();
}

QWidget* OrderRows::cellWidget(int index, int column, QWidget* parent)
{
    const std::shared_ptr<const Order> order = record(index);
    if (!order)
        return nullptr;
    if (column == ServicesGiven) {
        QPushButton* button = tableButton(QStringLiteral("View Services Offered"), 170, true, parent);
        button->setObjectName(QStringLiteral("viewServicesButton"));
        button->setEnabled(report_format::hasServices(*order));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { showServiceList(order); });
        return button;
    }
    if (column == ApproveRedo && report_format::showsApproveRedo(*order, m_user.type)) {
        QPushButton* button = tableButton(QStringLiteral("Approve Redo"), 140, false, parent);
        button->setObjectName(QStringLiteral("approveRedoButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { confirmApproveRedo(order); });
        return button;
    }
    if (column == ReceiptButton) {
        QPushButton* button = tableButton(QStringLiteral("Receipt"), 110, false, parent);
        button->setObjectName(QStringLiteral("orderReceiptButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { showReceipt(*order); });
        return button;
    }
    return nullptr;
}

ReceiptDialog* OrderRows::showReceipt(const Order& order)
{
    if (!m_page)
        return nullptr;
    return ReceiptDialog::showOrder(m_context, m_page, m_user, order);
}

SlideDialog* OrderRows::showServiceList(const std::shared_ptr<const Order>& order)
{
    if (!m_page)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("servicesList"));
    auto* layout = new QVBoxLayout(content);
    if (!report_format::hasServices(*order)) {
        auto* deleted = new QLabel(QStringLiteral("THIS SERVICE HAS BEEN DELETED"), content);
        deleted->setObjectName(QStringLiteral("serviceDeletedText"));
        deleted->setAlignment(Qt::AlignCenter);
        deleted->setWordWrap(true);
        QFont font = deleted->font();
        font.setBold(true);
        font.setPixelSize(23);
        deleted->setFont(font);
        layout->addWidget(deleted, 1);
    } else {
        // Names on the left, quantities in one right-aligned column.
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(24);
        grid->setColumnStretch(0, 1);
        int line = 0;
        for (const order_record::Job& job : order->jobs) {
            auto* name = new QLabel(report_format::serviceName(job.name), content);
            name->setObjectName(QStringLiteral("serviceLineName"));
            name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            name->setWordWrap(true);
            auto* items = new QLabel(job.items ? QString::number(*job.items) : QString(), content);
            items->setObjectName(QStringLiteral("serviceLineItems"));
            items->setAlignment(Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(name, line, 0);
            grid->addWidget(items, line, 1);
            ++line;
        }
        layout->addLayout(grid);
        layout->addStretch(1);
    }
    auto* dialog = new SlideDialog(m_context.appState, m_page, QStringLiteral("Services Offered"), content);
    dialog->open();
    return dialog;
}

ConfirmDialog* OrderRows::confirmApproveRedo(const std::shared_ptr<const Order>& order)
{
    return askBeforeChange(
        m_appState, m_page, QStringLiteral("approveRedoDialog"),
        QStringLiteral("Approve the redo of order %1? It is then counted as done again, at no "
                       "charge.")
            .arg(order->order.value_or(QString())),
        [this, order](QPointer<ConfirmDialog> confirmation) { updateUserArchiveStatus(order, confirmation); });
}

void OrderRows::updateUserArchiveStatus(const std::shared_ptr<const Order>& order, QPointer<ConfirmDialog> confirmation)
{
    // The user stays on the list, at the same page and page size, which is fetched again.
    QPointer<QWidget> page = m_page;
    sendRowChangeAndStay(m_context, page, endpoints::updateRedo(m_user.shop, order->id, order->order), changeNotices(),
                         confirmation, [page] {
                             if (auto* orders = qobject_cast<OrdersPage*>(page.data()))
                                 orders->fetchOrders();
                         });
}

OrdersPage::OrdersPage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("ordersPage"),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Orders"),
                      .pageSizes = {5, 10, 15, 20},
                      .emptyText = QStringLiteral("Your company doesn't have orders at the moment"),
                      .exportName = QStringLiteral("orders.csv")},
                     parent)
{
    fetchOrders();
}

void OrdersPage::fetchOrders()
{
    fetchRecords(endpoints::fetchOrdersDesktop(user().shop), endpoints::keys::orders);
}

std::unique_ptr<TableRowSource> OrdersPage::makeSource(const Records& records)
{
    return std::make_unique<OrderRows>(context(), records, user(), this);
}
