/*
 * Shows a shop's orders in a paged table with a search, a filter for orders owing money, buttons
 * in the rows and a CSV export. fetchPage() asks the server for one window of rows and notes what
 * it asked for; fillTable() puts the answer into new OrderRows, and followPage() asks again when
 * the user turns to rows that are not held. An answer without a total is taken as the whole list,
 * and no further pages are then fetched. Approving a redo and taking a payment both lead back to
 * fetchOrders(), which fetches the page on show anew.
 */
#include "reports/orders_page.h"

#include "api/endpoints.h"
#include "controls/empty_notice.h"
#include "controls/slide_dialog.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "models/number_text.h"
#include "models/optional_text.h"
#include "reports/orders_export.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"
#include "widgets/receipt_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

OrderRows::OrderRows(AppContext& context, Records orders, const User& user, QWidget* page)
    : ChangingRowSource(context, std::move(orders), user, page, &AppState::selectedOrder, &AppState::setSelectedOrder)
{}

// The Approve Redo column is hidden for other users rather than left out, so the column numbers
// are the same for every user.
QList<TableColumn> OrderRows::columns() const
{
    return tableColumns(m_user.type == roles::admin || m_user.type == roles::superAdmin);
}

// An entry's place in this list is its column number, which is also used as a Column, so the list
// and the enum must keep the same order. A column added to one alone would shift the cells after
// it, in the CSV file too.
QList<TableColumn> OrderRows::tableColumns(bool approvesRedos)
{
    return {
        {QStringLiteral("#"), {}, true, 70},
        {QStringLiteral("Order No."), {}, false, 120},
        {QStringLiteral("Agent Assigned"), {}, false, 150},
        // Money and the redo's state are read whole; names may give way.
        {.header = QStringLiteral("Amount Charged"), .toolTip = QStringLiteral("Price"), .width = 140, .whole = true},
        {.header = QStringLiteral("Payment"),
         .toolTip = QStringLiteral("How the order was paid"),
         .width = 220,
         .whole = true},
        {.header = QString(), .width = 150, .widget = true, .exported = false},
        {.header = QStringLiteral("Date Added"), .toolTip = QStringLiteral("Date Added"), .width = 160, .whole = true},
        {QStringLiteral("Service Status"), {}, false, 130},
        {QStringLiteral("Services Given"), {}, false, 190, true},
        {QStringLiteral("Service Time"), QStringLiteral("Service Time"), false, 120},
        {QStringLiteral("Store"), {}, false, 130},
        {QStringLiteral("Order Type"), {}, false, 110},
        {.header = QStringLiteral("Redo Status"), .width = 140, .whole = true},
        // "Approve Redo" is for administrators; the desk never has one.
        {.header = QString(), .width = 160, .widget = true, .exported = false, .hidden = !approvesRedos},
        {QStringLiteral("Receipt"), {}, false, 130, true, false},
    };
}

// Needs no page and no OrderRows, so OrdersExport builds its lines from it as well. Some cells
// carry a second value beside their text: the number or the server's own text behind what is
// displayed.
TableCell OrderRows::cell(const Order& order, Column column)
{
    switch (column) {
    case Id: {
        bool whole = false;
        // The value is a number only when the whole id reads as one: "42" gives 42, while "A42" or
        // a missing id leaves it empty.
        const qint64 id = textOrEmpty(order.id).toLongLong(&whole);
        return {textOrEmpty(order.id), whole ? QVariant(id) : QVariant()};
    }
    case OrderNo:
        return textOrEmpty(order.order);
    case AgentAssigned:
        return textOrEmpty(order.agent);
    case AmountCharged: {
        // An amount that does not read as a number keeps the server's text as its value instead.
        const std::optional<double> amount = report_format::decimalValue(order.amount);
        return {report_format::orderAmount(order.amount),
                amount ? QVariant(*amount) : QVariant(textOrEmpty(order.amount))};
    }
    case PaymentState:
        return report_format::paymentState(order);
    case DateAdded:
        return {serverDateText(textOrEmpty(order.date)), textOrEmpty(order.date)};
    case ServiceStatus:
        return textOrEmpty(order.status);
    case ServicesGiven: {
        QStringList names;
        for (const order_record::Job& job : order.jobs)
            names.append(report_format::serviceName(job.name));
        // Names that come out empty are dropped before the join, which would otherwise leave gaps
        // such as "Wash, , Iron".
        names.removeAll(QString());
        return names.join(QStringLiteral(", "));
    }
    case ServiceTime:
        return {order.time ? report_format::serviceTime(*order.time) : QString(),
                order.time ? QVariant(report_format::serviceTime(*order.time)) : QVariant(QString())};
    case StoreName:
        return textOrEmpty(order.store);
    case OrderType:
        return report_format::orderType(order);
    case RedoStatus: {
        const report_format::RedoStatus status = report_format::redoStatus(order);
        return {status.text, {}, status.bold};
    }
    // The button columns get their content from cellWidget(), so their text is empty.
    case TakePayment:
    case ApproveRedo:
    case ReceiptButton:
    case ColumnCount:
        break;
    }
    return QString();
}

// Builds the button for a cell, or returns null when the index has no record or the button does
// not apply to the order. The services button is the exception: it is made for every order and
// only disabled when there is nothing to list.
QWidget* OrderRows::cellWidget(int index, int column, QWidget* parent)
{
    const std::shared_ptr<const Order> order = record(index);
    if (!order)
        return nullptr;
    if (column == ServicesGiven) {
        QPushButton* button = tableButton(QStringLiteral("View Services Offered"), 170, true, parent);
        button->setObjectName(QStringLiteral("viewServicesButton"));
        button->setEnabled(report_format::hasServices(*order));
        // The handler holds a share of the order, so a click acts on the record the button was
        // made for, whatever the row's index has come to mean since.
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { showServiceList(order); });
        return button;
    }
    // The user's type is checked here as well as in columns(): hiding the column and leaving out
    // the button are separate decisions.
    if (column == ApproveRedo && report_format::showsApproveRedo(*order, m_user.type)) {
        QPushButton* button = tableButton(QStringLiteral("Approve Redo"), 140, false, parent);
        button->setObjectName(QStringLiteral("approveRedoButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { confirmApproveRedo(order); });
        return button;
    }
    if (column == TakePayment && report_format::takesPaymentFromRow(*order)) {
        QPushButton* button = tableButton(QStringLiteral("Take Payment"), 130, false, parent);
        button->setObjectName(QStringLiteral("takePaymentButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, order] { takePayment(order); });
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

// Returns null when there is no page left to open the receipt over.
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
    // cellWidget() disables the button for an order without services, so a click does not lead
    // here, but a direct call can.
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
            // An unknown quantity leaves its label blank instead of claiming 0; the label is still
            // added, so each line keeps both its columns.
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

// Sends nothing itself: the request goes out from the callback, which holds a share of the order
// for as long as the question is open.
ConfirmDialog* OrderRows::confirmApproveRedo(const std::shared_ptr<const Order>& order)
{
    return askBeforeChange(
        m_appState, m_page, QStringLiteral("approveRedoDialog"),
        QStringLiteral("Approve the redo of order %1? It is then counted as done again, at no "
                       "charge.")
            .arg(order->order.value_or(QString())),
        [this, order](QPointer<ConfirmDialog> confirmation) { updateUserArchiveStatus(order, confirmation); });
}

// Sends the approval of the order's redo. The final callback holds only the guarded page pointer
// and not these rows, since a new answer may have replaced them by then; if the page itself is
// gone, the cast gives null and nothing is fetched.
void OrderRows::updateUserArchiveStatus(const std::shared_ptr<const Order>& order, QPointer<ConfirmDialog> confirmation)
{
    // The user stays on the list, at the same page and page size, which is fetched again.
    QPointer<QWidget> page = m_page;
    // The server lets only someone other than who recorded a redo approve it.
    AnswerNotices notices = changeNotices();
    // The notices are a local copy, so this wording of a 403 applies to the redo request alone.
    notices.codes.insert(403, AnswerNotice::longToast(QStringLiteral("You recorded this redo yourself: another "
                                                                     "administrator approves it."),
                                                      QStringLiteral("red"), AnswerNotice::Adds::Nothing));
    sendRowChangeAndStay(m_context, page, endpoints::updateRedo(m_user.shop, order->id, order->order), notices,
                         confirmation, [page] {
                             if (auto* orders = qobject_cast<OrdersPage*>(page.data()))
                                 orders->fetchOrders();
                         });
}

void OrderRows::takePayment(const std::shared_ptr<const Order>& order)
{
    if (!m_page)
        return;
    Navigator::OrderToPay toPay;
    toPay.ref = order->ref.value_or(QString());
    toPay.number = order->order.value_or(QString());
    toPay.total = report_format::decimalValue(order->amount).value_or(0);
    // An order whose due amount is missing or unreadable counts as wholly unpaid: an amount of
    // 1500 with no due gives 1500 to pay. The total must be set first, because it is the fallback.
    // An unreadable amount counts as 0.
    toPay.due = report_format::decimalValue(order->due).value_or(toPay.total);
    QPointer<QWidget> page = m_page;
    // The payment may finish long after this call, so the callback checks that the page still
    // exists before it refreshes the list.
    m_context.navigator.payRecordedOrder(m_user, toPay, m_page, [page] {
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
    connect(table()->model(), &PagedTableModel::pageChanged, this, &OrdersPage::followPage);
    addSearchField(QStringLiteral("Search by phone or order number"));
    connect(this, &ListPage::searchChanged, this, [this] {
        // Another list: it starts at its first page.
        m_restart = true;
        fetchPage(0);
    });
    // The export fetches the orders itself instead of taking the table's rows, which may be just
    // one page. It passes neither the search nor the owing filter on, so the file covers the
    // shop's whole list.
    table()->setExporter([this](const QString& path) { exportTo(path); });
    addPaymentFilter();
    // The first fetch comes last because it relies on what is set up above: fetchPage() reads the
    // search, and fillTable() shows or hides the filter box.
    fetchPage(0);
}

void OrdersPage::addPaymentFilter()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ordersPaymentFilter"));
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 4, 16, 4);
    m_owingBox = new QCheckBox(QStringLiteral("Only orders with an amount due"), bar);
    m_owingBox->setObjectName(QStringLiteral("owingOnlyBox"));
    m_owingBox->setToolTip(QStringLiteral("Unpaid and partly paid orders"));
    m_owingBox->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_owingBox);
    layout->addStretch(1);
    // Run once now and again at each change of theme. It captures only the page, as it is called
    // long after this method has returned.
    const auto applyTheme = [this] {
        const bool dark = context().appState.darkMode();
        const QString text = QColor::fromRgba(theme::textColor(dark)).name();
        m_owingBox->setStyleSheet(
            QStringLiteral(
                "QCheckBox { color: %1; font-size: 14px; spacing: 8px; }"
                "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %1; border-radius: 3px; }"
                "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                .arg(text, dark ? QStringLiteral("#4AC8EA") : QColor::fromRgba(theme::primary).name()));
    };
    applyTheme();
    connect(&context().appState, &AppState::darkModeChanged, this, applyTheme);
    connect(m_owingBox, &QCheckBox::toggled, this, &OrdersPage::showOwingOnly);
    showNote(bar);
}

// Reached both from the box and by direct call. A direct call ticks the box first, which emits
// toggled and enters this method again; that inner call stores the value and fetches. Back in the
// outer call the value already matches, so the list is fetched once and not twice.
void OrdersPage::showOwingOnly(bool owing)
{
    if (m_owingBox->isChecked() != owing)
        m_owingBox->setChecked(owing);
    if (m_owingOnly == owing)
        return;
    m_owingOnly = owing;
    setEmptyText(owing ? QStringLiteral("No order has an amount due")
                       : QStringLiteral("Your company doesn't have orders at the moment"));
    // Another list: it starts at its first page.
    m_restart = true;
    fetchPage(0);
}

// Starts from the table's current first row, so a refresh after a payment or an approval keeps the
// user on the same page.
void OrdersPage::fetchOrders()
{
    fetchPage(table()->model()->firstRow());
}

void OrdersPage::fetchPage(int first)
{
    // Both values are kept for later: fillTable() places the answer's rows at m_askedFirst within
    // the whole list, and followPage() compares the pair to avoid repeating a request.
    m_askedFirst = first;
    m_askedRows = table()->rowsPerPage();
    endpoints::OrdersPage page;
    page.rows = m_askedRows;
    page.offset = first;
    page.owingOnly = m_owingOnly;
    // A search written as a phone number looks for the client's phone; any other for the order's
    // number.
    const QString searched = search();
    const QString digits = report_format::phoneDigits(searched);
    if (!digits.isEmpty())
        page.phone = digits;
    else
        page.order = searched;
    showEmptyText();
    fetchRecords(endpoints::fetchOrdersDesktop(user().shop, page), endpoints::keys::orders);
}

// Gives rows without a window; fillTable() builds its own, because only there is the total known.
std::unique_ptr<TableRowSource> OrdersPage::makeSource(const Records& records)
{
    return std::make_unique<OrderRows>(context(), records, user(), this);
}

// Decides from the total how the rows are shown. With one, they are a window on a longer list;
// without one, they are the list itself. It also undoes showProblem(), hiding the note and
// bringing the table back.
void OrdersPage::fillTable(std::optional<qint64> total)
{
    if (m_problem)
        m_problem->hide();
    area()->show();
    // A server that says nothing of payments cannot filter by them either.
    const bool statesKnown =
        std::any_of(m_records.cbegin(), m_records.cend(),
                    [](const std::shared_ptr<const Order>& order) { return order->payment.has_value(); });
    // The filter stays visible while it is on, even when no order on show has a payment state.
    // Otherwise an empty filtered list would hide the box needed to turn the filter off.
    m_owingBox->parentWidget()->setVisible(m_owingOnly || statesKnown);
    auto rows = std::make_unique<OrderRows>(context(), m_records, user(), this);
    // A server that does not page sends every order, and no count.
    m_serverPages = total.has_value();
    // Ten rows asked for from row 20 of 57 are placed as rows 20 to 29 of 57, so the table can
    // offer pages that have not been fetched. The total is capped because the row count is an int.
    if (m_serverPages)
        rows->setWindow(m_askedFirst, int(std::min<qint64>(*total, std::numeric_limits<int>::max())));
    // std::exchange clears the restart mark as it reads it. Only the first paged answer after a
    // new search or filter resets the table through setSource(); later ones replace the rows in
    // place.
    if (m_serverPages && !std::exchange(m_restart, false))
        table()->replaceRows(std::move(rows));
    else
        table()->setSource(std::move(rows));
}

// Runs whenever the table's page changes and fetches the rows now on show if they are not held. It
// does nothing before the first answer, when there is no source, or when the server sent the whole
// list at once.
void OrdersPage::followPage()
{
    // The static cast relies on this table being given OrderRows and no other source, as
    // fillTable() and makeSource() do.
    const auto* rows = static_cast<const OrderRows*>(table()->source());
    if (!m_serverPages || !rows)
        return;
    const PagedTableModel* model = table()->model();
    const int first = model->firstRow();
    // On the last page the range stops at the total: row 50 with 10 rows a page and 57 orders
    // gives 50 to 57, so the three rows that do not exist are not taken as missing.
    const int end = std::min(first + model->rowsPerPage(), model->totalRows());
    // The page last asked for is on its way, or came shorter than the count said (orders gone
    // since): it is not asked for again.
    if (!rows->holds(first, end) && (first != m_askedFirst || model->rowsPerPage() != m_askedRows))
        fetchPage(first);
}

// Takes over only the answer that was too large, and returns false for other failures to leave
// them to the caller.
bool OrdersPage::listFailed(const ListAnswer<Order>& list)
{
    if (!list.tooLarge)
        return false;
    // Whole division, so a limit of 67108864 bytes reads as 64 MB and a part of a megabyte is
    // dropped.
    const qint64 megabytes = context().api.settings().maxAnswerBytes / (1024 * 1024);
    showProblem(QStringLiteral("The orders are too many for one answer: the server sent more than %1 MB. "
                               "A server that sends them page by page shows them here.")
                    .arg(megabytes));
    return true;
}

// The note is built on first use and then reused. Its text and colours are set on each call, so it
// follows the theme in force when it is shown.
void OrdersPage::showProblem(const QString& text)
{
    if (!m_problem) {
        m_problem = new QWidget(this);
        m_problem->setObjectName(QStringLiteral("ordersProblem"));
        m_problem->setAttribute(Qt::WA_StyledBackground);
        m_problem->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* layout = new QHBoxLayout(m_problem);
        layout->setContentsMargins(16, 12, 16, 12);
        m_problemText = new QLabel(m_problem);
        m_problemText->setObjectName(QStringLiteral("ordersProblemText"));
        m_problemText->setWordWrap(true);
        auto* retry = new QPushButton(QStringLiteral("Retry"), m_problem);
        retry->setObjectName(QStringLiteral("ordersRetryButton"));
        retry->setCursor(Qt::PointingHandCursor);
        layout->addWidget(m_problemText, 1);
        layout->addWidget(retry);
        // Retry puts the table back before it asks, because showProblem() may have hidden it, and
        // asks for the same page again.
        connect(retry, &QPushButton::clicked, this, [this] {
            m_problem->hide();
            area()->show();
            fetchOrders();
        });
        showNote(m_problem);
    }
    const bool dark = context().appState.darkMode();
    m_problem->setStyleSheet(
        QStringLiteral("QWidget#ordersProblem { background: %1; border-radius: 8px; }"
                       "QLabel { color: %2; font-size: 15px; }"
                       "QPushButton { color: white; background: %3; border: none; border-radius: 10px;"
                       " padding: 8px 18px; font-weight: 600; }")
            .arg(dark ? QStringLiteral("#12424F") : QStringLiteral("#FFF4E5"),
                 dark ? QStringLiteral("white") : QStringLiteral("#3E2723"), QColor::fromRgba(theme::primary).name()));
    m_problemText->setText(text);
    m_problem->show();
    // No spinner: nothing more is coming until the user asks again.
    if (m_records.isEmpty())
        area()->hide();
}

// Runs one export at a time: a request made while another is under way is ignored.
void OrdersPage::exportTo(const QString& path)
{
    if (m_export)
        return;
    m_export = new OrdersExport(context(), user(), path, this);
    showNote(m_export->progressBar());
    connect(m_export, &OrdersExport::finished, this, [this, path](OrdersExport::Outcome outcome) {
        // The pointer is cleared first, so a new export can start. The object is only marked for
        // deletion, as it is still inside the call that emitted the signal; its error() can
        // therefore still be read below.
        OrdersExport* done = std::exchange(m_export, nullptr);
        done->deleteLater();
        switch (outcome) {
        case OrdersExport::Outcome::Written:
            table()->finishExport(path, true);
            break;
        case OrdersExport::Outcome::NotWritten:
            table()->finishExport(path, false);
            break;
        case OrdersExport::Outcome::Stopped:
            Toast::show(this, QStringLiteral("The export stopped, so nothing was saved: %1").arg(done->error()),
                        palette::red, Toast::Length::Long);
            break;
        // The user ended the export, so no message follows.
        case OrdersExport::Outcome::Cancelled:
            break;
        }
    });
    // Started only after the connection is made, because a file that cannot be opened reports its
    // outcome before start() returns.
    m_export->start();
}
