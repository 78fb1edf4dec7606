/*
 * Fetches a shop's orders and shows them in a paged table, with buttons that list an order's
 * services or approve a redo. OrdersPage sends the request when it is constructed, keeps the
 * records and gives the table a new OrdersList for each answer that carries records. OrdersList
 * turns those records into cells and buttons, and keeps the selection in the shared app state. An
 * approval goes to the server, and code 201 replaces the current page with a new HomePage, so the
 * order is not changed in place.
 */
#include "pages/orders_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "pages/home_page.h"
#include "utils/appstate.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/page_stack.h"
#include "widgets/slide_dialog.h"
#include "widgets/table_area.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

OrdersList::OrdersList(AppContext& context, QWidget* page, QList<std::shared_ptr<const OrdersModel>> orders, User user)
    : m_context(context), m_page(page), m_orders(std::move(orders)), m_user(std::move(user))
{}

// The entries must stay in the order of the Column enum, because getRow fills cells by enum value
// and cellWidget compares the column index with it. There are twelve of both; a new column needs
// an entry here, an enumerator before ColumnCount and a case in cell.
QList<TableColumn> OrdersList::columns() const
{
    return {
        {QStringLiteral("#"), {}, true, 70},
        {QStringLiteral("Order No."), {}, false, 120},
        {QStringLiteral("Agent Assigned"), {}, false, 150},
        {QStringLiteral("Amount Charged"), QStringLiteral("Price"), false, 140},
        {QStringLiteral("Date Added"), QStringLiteral("Date Added"), false, 160},
        {QStringLiteral("Service Status"), {}, false, 130},
        {QStringLiteral("Services Given"), {}, false, 190, true},
        {QStringLiteral("Service Time"), QStringLiteral("Service Time"), false, 120},
        {QStringLiteral("Store"), {}, false, 130},
        {QStringLiteral("Order Type"), {}, false, 110},
        {QStringLiteral("Redo Status"), {}, false, 140},
        {QString(), {}, false, 160, true, false},
    };
}

// Missing optional fields become empty text. Some columns return a QVariant beside the displayed
// text, so the value handed to the table can differ from what the user reads.
TableCell OrdersList::cell(const OrdersModel& order, Column column)
{
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    switch (column) {
    case Id: {
        bool whole = false;
        // An id of "12" carries the number 12, while "12a" or a missing id leaves whole false and
        // gives an invalid QVariant; the text is shown either way.
        const qint64 id = text(order.id).toLongLong(&whole);
        return {text(order.id), whole ? QVariant(id) : QVariant()};
    }
    case OrderNo:
        return text(order.order);
    case AgentAssigned:
        return text(order.agent);
    case AmountCharged: {
        const std::optional<double> amount = report_format::decimalValue(order.amount);
        // An amount that does not read as a number carries its raw text as the value instead.
        return {report_format::orderAmount(order.amount), amount ? QVariant(*amount) : QVariant(text(order.amount))};
    }
    case DateAdded:
        return text(order.date);
    case ServiceStatus:
        return text(order.status);
    case ServicesGiven: {
        QStringList names;
        for (const orders_model::Job& job : order.jobs)
            names.append(report_format::serviceName(job.name));
        // Dropping empty names before the join avoids stray separators: "Wash", "" and "Cut"
        // become "Wash, Cut".
        names.removeAll(QString());
        return names.join(QStringLiteral(", "));
    }
    case ServiceTime:
        return {order.time ? report_format::serviceTime(*order.time) : QString(),
                order.time ? QVariant(report_format::serviceTime(*order.time)) : QVariant(QString())};
    case Store:
        return text(order.store);
    case OrderType:
        return report_format::orderType(order);
    case RedoStatus: {
        const report_format::RedoStatus status = report_format::redoStatus(order);
        return {status.text, {}, status.bold};
    }
    // This column has no text of its own; cellWidget supplies its button where one applies.
    // ColumnCount is listed only so that the switch names every enumerator.
    case ApproveRedo:
    case ColumnCount:
        break;
    }
    return QString();
}

std::optional<TableRow> OrdersList::getRow(int index) const
{
    if (index < 0 || index >= m_orders.size())
        return std::nullopt;
    const OrdersModel& order = *m_orders.at(index);
    TableRow row;
    row.reserve(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(order, Column(c)));
    return row;
}

bool OrdersList::isSelected(int index) const
{
    // Compares pointers, not contents: an equal order held in another object does not count as
    // selected. The index must lie within the list, as at() requires.
    return m_context.appState.selectedOrder() == m_orders.at(index);
}

void OrdersList::select(int index)
{
    if (index >= 0 && index < m_orders.size())
        m_context.appState.setSelectedOrder(m_orders.at(index));
}

// Returns nullptr for a cell without a widget, which covers an index out of range, the text
// columns and orders that offer no redo approval to this user's type.
QWidget* OrdersList::cellWidget(int index, int column, QWidget* parent)
{
    if (index < 0 || index >= m_orders.size())
        return nullptr;
    const std::shared_ptr<const OrdersModel> order = m_orders.at(index);
    if (column == ServicesGiven) {
        QPushButton* button = tableButton(QStringLiteral("View Services Offered"), 170, true, parent);
        button->setObjectName(QStringLiteral("viewServicesButton"));
        button->setEnabled(report_format::hasServices(*order));
        // The lambda holds its own shared pointer, so the order stays alive as long as the
        // connection. With the button as context object, the connection ends when the button is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { showServiceList(order); });
        return button;
    }
    if (column == ApproveRedo && report_format::showsApproveRedo(*order, m_user.type)) {
        QPushButton* button = tableButton(QStringLiteral("Approve Redo"), 140, false, parent);
        button->setObjectName(QStringLiteral("approveRedoButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { updateUserArchiveStatus(order); });
        return button;
    }
    return nullptr;
}

// Returns nullptr once the page is gone, which the QPointer reports by turning null; otherwise the
// opened dialog.
SlideDialog* OrdersList::showServiceList(const std::shared_ptr<const OrdersModel>& order)
{
    if (!m_page)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("servicesList"));
    auto* layout = new QVBoxLayout(content);
    // The button in cellWidget is disabled under this same test, so this branch serves calls that
    // do not come from a click on it.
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
        for (const orders_model::Job& job : order->jobs) {
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(report_format::serviceName(job.name), content);
            name->setObjectName(QStringLiteral("serviceLineName"));
            name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            auto* items = new QLabel(job.items ? QString::number(*job.items) : QString(), content);
            items->setObjectName(QStringLiteral("serviceLineItems"));
            // Three equal stretches spread the name and the item count across the row; a job
            // without a count keeps an empty label.
            row->addStretch(1);
            row->addWidget(name);
            row->addStretch(1);
            row->addWidget(items);
            row->addStretch(1);
            layout->addLayout(row);
        }
        // Takes up the spare height, so the service lines gather at the top.
        layout->addStretch(1);
    }
    auto* dialog = new SlideDialog(m_context.appState, m_page, QStringLiteral("Services Offered"), content);
    dialog->open();
    return dialog;
}

// Sends the approval for one order and handles the answer asynchronously. Nothing is sent once the
// page is gone.
void OrdersList::updateUserArchiveStatus(const std::shared_ptr<const OrdersModel>& order)
{
    if (!m_page)
        return;
    m_loadingKey = Dialogs::showLoadingDialog(m_page);
    LoadingDialogKey key = m_loadingKey;
    AppContext& context = m_context;
    QPointer<QWidget> page = m_page;
    const User user = m_user;
    // The answer may come after this list was replaced by a newer fetch: the handler holds only
    // what outlives it.
    context.api.send(endpoints::updateRedo(user.shop, order->id, order->order), page,
                     [&context, page, user, key](const Answer& answer) mutable {
                         // Closing comes before the outcome is examined, so the loading dialog
                         // goes away on failures too, and before a success replaces the page.
                         Dialogs::closeLoadingDialog(key);
                         const CodeAnswer code = readCheckedCode(answer);
                         switch (code.kind) {
                         case CodeAnswer::Kind::Code:
                             // Only 201 and 500 produce a toast here; another code, like an answer
                             // that is not a number, just closes the loading dialog.
                             if (code.code == 201) {
                                 Toast::show(page, QStringLiteral("SUCCESS"), getColor(u"green"));
                                 context.pages.replace(new HomePage(context, user));
                             } else if (code.code == 500) {
                                 Toast::show(page, QStringLiteral("ERROR"), getColor(u"red"));
                             }
                             break;
                         case CodeAnswer::Kind::NotANumber:
                             break;
                         case CodeAnswer::Kind::HttpStatus:
                             Toast::show(page, QStringLiteral("AN ERROR OCCURED ") + code.body, getColor(u"pink"));
                             break;
                         case CodeAnswer::Kind::Failed:
                             Toast::show(page, QStringLiteral("ERROR"), getColor(u"red"));
                             break;
                         }
                     });
}

// The table is created before the area that receives it, which relies on m_table being declared
// ahead of m_area in the class.
OrdersPage::OrdersPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState, user.name.value_or(QString()) + QStringLiteral("'s Orders"),
                             {5, 10, 15, 20}, 10)),
      m_area(new TableArea(context.appState, QStringLiteral("Your company doesn't have orders at the momment"),
                           QColor(Qt::white), m_table, this))
{
    setObjectName(QStringLiteral("ordersPage"));
    m_table->setExportName(QStringLiteral("orders.csv"));
    // The home page's cart button floats over the bottom right corner.
    m_table->setFooterInset(72);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_area);
    // Runs before the request so that the area starts in its loading state: m_orders is empty and
    // m_loading is still true.
    showOrders();
    fetchOrders();
}

void OrdersPage::fetchOrders()
{
    context().api.send(endpoints::fetchOrdersDesktop(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<OrdersModel> list = readList<OrdersModel>(answer, endpoints::keys::orders);
        switch (list.kind) {
        // Only this case clears m_loading, so a first fetch that finds nothing calls
        // showFor(false, false).
        case ListAnswer<OrdersModel>::Kind::Empty:
            m_loading = false;
            break;
        case ListAnswer<OrdersModel>::Kind::Records:
            m_orders = std::move(list.records);
            // The list copy shares its record objects with m_orders, so the page and the table
            // refer to the same orders. It is passed after the move, once m_orders holds the new
            // records.
            m_table->setSource(std::make_unique<OrdersList>(context(), this, m_orders, m_user));
            break;
        case ListAnswer<OrdersModel>::Kind::Unusable:
        case ListAnswer<OrdersModel>::Kind::Failed:
            // Returning skips showOrders, so the rows and the loading flag stay as they were
            // before the request.
            return;
        }
        showOrders();
    });
}

void OrdersPage::showOrders()
{
    m_area->showFor(!m_orders.isEmpty(), m_loading);
}
