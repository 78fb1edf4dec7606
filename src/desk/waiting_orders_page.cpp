/*
 * Shows the orders that the outbox still holds as a table, each with buttons to send, view a
 * receipt or discard, and a panel of the orders recorded since they waited.
 * WaitingOrdersPage::refetch() copies the outbox's orders into a new WaitingOrderRows on
 * construction and on each Outbox::changed, then rebuilds the panel. The rows object turns orders
 * into cells and buttons, and the buttons act on the outbox by the order's ref, so the list itself
 * is brought up to date through that signal.
 */
#include "desk/waiting_orders_page.h"

#include "api/outbox.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/toast.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "utils/receipt.h"
#include "utils/theme.h"
#include "widgets/receipt_dialog.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The services' names as the order carries them, joined by commas.
QString serviceNames(const QueuedOrder& order)
{
    QStringList names;
    // The field holds a JSON array as text: [{"name":"A"},{"name":"B"}] gives "A, B". Text that
    // does not parse reads as an empty array and gives an empty string.
    const QJsonArray services = QJsonDocument::fromJson(order.field(u"json").toUtf8()).array();
    for (const QJsonValue& service : services)
        names.append(service.toObject().value(QStringLiteral("name")).toString());
    return names.join(QStringLiteral(", "));
}

QString stateText(const QueuedOrder& order)
{
    // Tested first, so an order that needs attention says so whatever step it has reached.
    if (order.state == QueuedOrder::State::NeedsAttention)
        return QStringLiteral("Needs attention");
    return order.step == QueuedOrder::Step::Verify ? QStringLiteral("Recorded, code waiting")
                                                   : QStringLiteral("Queued");
}

// The order as the desk wrote it when it queued it, for its receipt.
DeskOrder deskOrderOf(const QueuedOrder& order)
{
    DeskOrder desk;
    const QJsonArray services = QJsonDocument::fromJson(order.field(u"json").toUtf8()).array();
    for (const QJsonValue& service : services) {
        // An entry that Service::fromJson cannot read is left out, and the others still go on the
        // receipt.
        if (std::optional<Service> read = Service::fromJson(service.toObject()))
            desk.cart.append(std::make_shared<const Service>(std::move(*read)));
    }
    desk.phone = order.field(u"phone");
    desk.agent = order.field(u"agent");
    desk.store = order.field(u"store");
    desk.payMode = order.field(u"pay_mode");
    // This is the order's created time, the same one the Time column shows, not a time given by
    // the server.
    desk.recordedAt = east_africa::at(order.created);
    desk.ref = order.ref;
    return desk;
}

} // namespace

// A set recordedNumber leads to the ordinary desk receipt with the order's M-Pesa code; without
// one the dialog is built here and marked as provisional. Either way the dialog is returned to the
// caller while it is open.
ReceiptDialog* showWaitingOrderReceipt(AppContext& context, QWidget* screen, const User& user, const QueuedOrder& order,
                                       const std::optional<QString>& recordedNumber)
{
    if (recordedNumber)
        return ReceiptDialog::showDeskOrder(context, screen, user, deskOrderOf(order), order.mpesaCode);
    auto* dialog = new ReceiptDialog(context, screen->window(), QStringLiteral("Not yet recorded"));
    ReceiptResult result = deskReceipt(deskOrderOf(order), ReceiptDialog::receiptContext(context, user));
    // A result without a receipt has no heading to mark and is passed on to the dialog as it is.
    if (result.receipt)
        result.receipt->heading.prepend({QStringLiteral("Not yet recorded"), QStringLiteral("Provisional receipt")});
    dialog->setReceipt(result);
    dialog->setNote(QStringLiteral("The server has not recorded this order yet. Its reference is %1: the order "
                                   "is recorded under it once it is sent.")
                        .arg(order.ref));
    // open() returns at once, so the caller gets the dialog before the user has closed it.
    dialog->open();
    return dialog;
}

WaitingOrderRows::WaitingOrderRows(AppContext& context, const User& user, QList<QueuedOrder> orders, QWidget* page)
    : m_context(context), m_user(user), m_orders(std::move(orders)), m_page(page)
{}

// The order here must match the Column values, because getRow() fills the cells by counting those
// up from 0. The last column has no header and is kept out of exports: its cell is empty and
// cellWidget() supplies its buttons.
QList<TableColumn> WaitingOrderRows::columns() const
{
    return {{.header = QStringLiteral("Time"), .width = 150},
            {.header = QStringLiteral("Client Phone"), .width = 140},
            {.header = QStringLiteral("Services"), .width = 200},
            {.header = QStringLiteral("Total"), .numeric = true, .width = 100},
            {.header = QStringLiteral("State"), .width = 150},
            {.header = QStringLiteral("Last Error"), .width = 280},
            {.header = QString(), .width = 320, .widget = true, .exported = false}};
}

TableCell WaitingOrderRows::cell(const QueuedOrder& order, Column column)
{
    switch (column) {
    case Time:
        return TableCell(dateTimeText(order.created), east_africa::at(order.created));
    case Phone:
        return TableCell(order.field(u"phone"));
    case Services:
        return TableCell(serviceNames(order));
    case Total: {
        const QString amount = order.field(u"amount");
        return TableCell(formatAmount(amount, kshPrefix), amount.toDouble());
    }
    case State:
        return TableCell(stateText(order), {}, order.state == QueuedOrder::State::NeedsAttention);
    case LastError:
        return TableCell(order.lastError);
    // No default branch: each remaining value is named and falls through to the empty cell below.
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
    // The buttons keep the ref rather than the index, since an index means something only within
    // this object's list.
    const QString ref = m_orders.at(index).ref;
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    // A row rebuilt while its order is on the way must come up with the button already disabled,
    // because the new button knows nothing of the earlier click.
    const bool sending = m_context.outbox.isSending(ref);
    QPushButton* send = tableButton(sending ? QStringLiteral("Sending…") : QStringLiteral("Send now"), 100, true, cell);
    send->setObjectName(QStringLiteral("sendNowButton"));
    send->setEnabled(!sending);
    QPushButton* receipt = tableButton(QStringLiteral("Receipt"), 90, false, cell);
    receipt->setObjectName(QStringLiteral("waitingReceiptButton"));
    receipt->setToolTip(QStringLiteral("A provisional receipt, marked \"Not yet recorded\""));
    QPushButton* discard = tableButton(QStringLiteral("Discard"), 90, false, cell);
    discard->setObjectName(QStringLiteral("discardOrderButton"));
    layout->addWidget(send);
    layout->addWidget(receipt);
    layout->addWidget(discard);
    layout->addStretch(1);
    // Each connection has its button as context, so it ends with the button. The handlers also use
    // this object, which must therefore outlive the buttons.
    QObject::connect(send, &QPushButton::clicked, send, [this, ref, send] { sendNow(ref, send); });
    // The order is captured as a copy, so the receipt shows it as it stood when the row was built.
    QObject::connect(receipt, &QPushButton::clicked, receipt, [this, order = m_orders.at(index)] {
        if (m_page)
            showWaitingOrderReceipt(m_context, m_page, m_user, order, std::nullopt);
    });
    QObject::connect(discard, &QPushButton::clicked, discard, [this, ref] { showDiscardDialog(ref); });
    return cell;
}

// Starts one sending of the order and reports how it ended. A temporary watch object waits for
// this order's answer; a zero timer then lets the outbox finish deciding before its journal is
// read and a toast chosen. An order already being sent is left alone, which keeps a second watch
// from being set up for it.
void WaitingOrderRows::sendNow(const QString& ref, QPushButton* button)
{
    Outbox& outbox = m_context.outbox;
    if (outbox.isSending(ref))
        return;
    button->setText(QStringLiteral("Sending…"));
    button->setEnabled(false);
    QPointer<QWidget> page = m_page;
    // The outcome is told once the outbox has decided it: the answer first, the decision in the
    // same turn of the event loop.
    auto* watch = new QObject(&outbox);
    // Connected before outbox.sendNow() below, so that an answer arriving within that call would
    // still be heard.
    QObject::connect(
        &outbox, &Outbox::answerArrived, watch,
        [&outbox, ref, page, watch](const QString& answered, int status, const QString&) {
            // The signal reports the answers of all orders; one for another order leaves the watch
            // in place.
            if (answered != ref)
                return;
            // The watch has served its purpose: deleting it ends the connection, so later answers
            // for the same ref are not reported by this click.
            watch->deleteLater();
            QTimer::singleShot(0, &outbox, [&outbox, ref, page, status] {
                // The page may have been closed while the order was on the way; the order is still
                // handled by the outbox, and only the toast is dropped.
                if (!page)
                    return;
                const std::optional<QueuedOrder> kept = outbox.journal().find(ref);
                // Recorded, the window names it, as every order of the queue; a
                // refusal too.
                if (!kept)
                    return;
                // The order is still queued, but only for the check of its code, so this counts as
                // good news and is told in green.
                if (kept->state == QueuedOrder::State::Queued && kept->step == QueuedOrder::Step::Verify)
                    Toast::show(page, QStringLiteral("The order was recorded; its M-Pesa code is checked next"),
                                palette::green);
                else if (kept->state == QueuedOrder::State::Queued)
                    Toast::show(page,
                                status == 0 ? QStringLiteral("Still no answer from the server: the order "
                                                             "stays queued and is tried again by itself")
                                            : QStringLiteral("The server failed (HTTP status %1): the order "
                                                             "stays queued and is tried again by itself")
                                                  .arg(status),
                                palette::red, Toast::Length::Long);
            });
        });
    outbox.sendNow(ref);
    // Nothing is on the way after the call, so there is no answer to wait for: the watch is
    // dropped and the button can be used again.
    if (!outbox.isSending(ref)) {
        watch->deleteLater();
        button->setText(QStringLiteral("Send now"));
        button->setEnabled(true);
    }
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
    // The dialog's handler captures the outbox, the ref and a guarded page pointer instead of this
    // object, because refetch() may replace the rows while the dialog is still open.
    QPointer<QWidget> page = m_page;
    QObject::connect(dialog, &ConfirmDialog::confirmed, dialog, [&outbox, ref, dialog, page] {
        dialog->accept();
        // The toast appears only if the outbox reports that it discarded the order; otherwise the
        // dialog just closes.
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
    // The panel and its layout must exist before refetch() is called at the end, because
    // showRecorded() fills them.
    m_recordedPanel = new QWidget(this);
    m_recordedPanel->setObjectName(QStringLiteral("recordedOrdersPanel"));
    m_recordedLines = new QVBoxLayout(m_recordedPanel);
    m_recordedLines->setContentsMargins(24, 8, 24, 8);
    m_recordedLines->setSpacing(6);
    showNote(m_recordedPanel);
    connect(&context.outbox, &Outbox::changed, this, &WaitingOrdersPage::refetch);
    // The signal tells only of later changes, so the first fill is done by hand.
    refetch();
}

// Reads the outbox directly, with no request to wait for, so the pending flag is cleared at once.
// The table gets a whole new source with its own copy of the list, which keeps row indexes and
// orders in step.
void WaitingOrdersPage::refetch()
{
    m_orders = context().outbox.orders();
    m_fetchPending = false;
    table()->setSource(std::make_unique<WaitingOrderRows>(context(), user(), m_orders, this));
    showRows(!m_orders.isEmpty());
    showRecorded();
}

void WaitingOrdersPage::showRecorded()
{
    // Empties the panel, title included, before it is filled anew. The layout gives up its items
    // but does not delete their widgets, so both are deleted here.
    while (QLayoutItem* item = m_recordedLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Outbox::Recorded> recorded = context().outbox.recorded();
    m_recordedPanel->setVisible(!recorded.isEmpty());
    if (recorded.isEmpty())
        return;
    const bool dark = context().appState.darkMode();
    const QString textColour = dark ? QStringLiteral("white") : QStringLiteral("black");
    // One entry gives "Recorded since it waited: 1 order", three give "Recorded since they waited:
    // 3 orders".
    auto* title =
        new QLabel(recorded.size() == 1 ? QStringLiteral("Recorded since it waited: 1 order")
                                        : QStringLiteral("Recorded since they waited: %1 orders").arg(recorded.size()),
                   m_recordedPanel);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(textColour));
    m_recordedLines->addWidget(title);
    for (const Outbox::Recorded& entry : recorded) {
        auto* line = new QWidget(m_recordedPanel);
        line->setObjectName(QStringLiteral("recordedOrderLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The three values go into a single arg() call, which fills all places in one pass, so a
        // "%1" inside a name or phone is left as text.
        auto* what = new QLabel(
            QStringLiteral("%1 · %2 · %3")
                .arg(entry.name(), entry.order.field(u"phone"), formatAmount(entry.order.field(u"amount"), kshPrefix)),
            line);
        what->setObjectName(QStringLiteral("recordedOrderText"));
        what->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
        QPushButton* receipt = tableButton(QStringLiteral("Receipt"), 90, true, line);
        receipt->setObjectName(QStringLiteral("recordedReceiptButton"));
        QPushButton* dismiss = tableButton(QStringLiteral("Dismiss"), 90, false, line);
        dismiss->setObjectName(QStringLiteral("dismissRecordedButton"));
        row->addWidget(what);
        row->addWidget(receipt);
        row->addWidget(dismiss);
        row->addStretch(1);
        // Copied for the handlers below, since entry belongs to a local list that is gone by the
        // time a button is clicked.
        const QueuedOrder order = entry.order;
        const QString number = entry.number;
        connect(receipt, &QPushButton::clicked, this,
                [this, order, number] { showWaitingOrderReceipt(context(), this, user(), order, number); });
        Outbox& outbox = context().outbox;
        // Captures the outbox and the ref only, and the timer hangs on the outbox, so the
        // dismissal still runs if this line or the page has gone by then.
        connect(dismiss, &QPushButton::clicked, this, [&outbox, ref = order.ref] {
            // Later, once the click is over: the button goes with its line.
            QTimer::singleShot(0, &outbox, [&outbox, ref] { outbox.dismissRecorded(ref); });
        });
        m_recordedLines->addWidget(line);
    }
}
