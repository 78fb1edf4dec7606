/*
 * Shows one store's orders and takings for one day, and closes that day with the cash counted. The
 * stores are fetched first and the first one is chosen; choosing a store or another day then leads
 * through fetchDay and takeDay to showFigures. m_figures holds the day's figures and is empty
 * while none are in, which hides the cards and blocks closing and the report. m_asked numbers the
 * fetches so that late answers are dropped. Closing goes from askToClose to sendClose, whose
 * answer carries a day that is shown like a fetched one.
 */
#include "reports/day_close_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/date_picker.h"
#include "controls/style_sheet_parts.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/payment_answer.h"
#include "utils/app_state.h"
#include "utils/day_close_report.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/receipt_dialog.h"
#include "widgets/record_row_source.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane takes
// two.
constexpr int noteLength = 500;

// Cents as the decimal text the server reads: 165050 -> "1650.50".
QString centsText(qint64 cents)
{
    // The cents are padded to two digits, so 5 becomes "0.05". The sum has to be zero or more:
    // both parts would carry the sign, and -150 would give "-1.-50".
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString line(const QString& label, const QString& value)
{
    // Label and value are escaped here, so callers pass plain text; text escaped beforehand would
    // show its entities.
    return QStringLiteral("<tr><td>%1</td><td align=\"right\">&nbsp;&nbsp;<b>%2</b></td></tr>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

QString card(const QString& title, const QString& rows)
{
    // Only the title is escaped. The rows go in as markup, so they have to come from line() or be
    // escaped by the caller.
    return QStringLiteral("<div style=\"font-size:15px; font-weight:bold;\">%1</div><table width=\"100%\" "
                          "cellspacing=\"0\" cellpadding=\"2\">%2</table>")
        .arg(title.toHtmlEscaped(), rows);
}

QString orderName(const DayClose::Order& order)
{
    return order.orderNo.isEmpty() ? QStringLiteral("an order") : QStringLiteral("order %1").arg(order.orderNo);
}

AnswerNotices closeNotices()
{
    // Starts from the general change notices and adds texts for codes 500 and 405 that fit closing
    // a day. sendClose uses them for answers it does not accept as a closed day.
    AnswerNotices notices = changeNotices();
    notices.codes.insert(500, AnswerNotice::toast(QStringLiteral("The day could not be closed: check the cash counted "
                                                                 "and the day"),
                                                  palette::red));
    notices.codes.insert(405, AnswerNotice::toast(QStringLiteral("The server does not know this store"), palette::red));
    return notices;
}

} // namespace

QList<TableColumn> DayOrderRows::columns() const
{
    // The order has to follow the Column values, since getRow fills a row by column index and
    // cell() decides what each index shows.
    return {
        {QStringLiteral("Order No."), {}, false, 100},
        {QStringLiteral("Time"), {}, false, 160, false, true, false, true},
        {QStringLiteral("Agent"), {}, false, 160},
        {QStringLiteral("Total"), {}, true, 120},
        {QStringLiteral("M-Pesa"), QStringLiteral("What M-Pesa paid of the order"), true, 120},
        {QStringLiteral("Cash"), QStringLiteral("What cash paid of the order, change taken off"), true, 120},
        {QStringLiteral("Due"), QStringLiteral("Still to be paid"), true, 120},
        {QStringLiteral("State"), {}, false, 230},
    };
}

std::optional<TableRow> DayOrderRows::getRow(int index) const
{
    // An index outside the list gives no row, which also covers the empty source set while a day
    // is being fetched.
    if (index < 0 || index >= m_orders.size())
        return std::nullopt;
    TableRow row;
    for (int c = 0; c < ColumnCount; ++c)
        row.append(cell(m_orders.at(index), Column(c)));
    return row;
}

TableCell DayOrderRows::cell(const DayClose::Order& order, Column column)
{
    // A money cell pairs the formatted text with the plain number: 165050 cents go in as 1650.5.
    const auto money = [](qint64 cents) { return TableCell(dayCloseAmount(cents), double(cents) / 100); };
    switch (column) {
    case OrderNo:
        return order.orderNo;
    case Time:
        return serverDateText(order.date);
    case Agent:
        return order.agent;
    case Total:
        return money(order.totalCents);
    case Mpesa:
        return money(order.mpesaCents);
    case Cash:
        return money(order.cashCents);
    case Due:
        // The third argument is set only while something is still owed, so an order paid in full
        // or overpaid does not get it.
        return TableCell(dayCloseAmount(order.dueCents), double(order.dueCents) / 100, order.dueCents > 0);
    case State:
        return dayOrderStateText(order);
    case ColumnCount:
        break;
    }
    return QString();
}

// The widgets made here without a parent are taken over by m_panel and m_closeForm once their
// layouts hold them. The constructor ends by drawing the state without figures and asking for the
// stores, so the page is usable before the first answer.
DayClosePage::DayClosePage(AppContext& context, const User& user, QWidget* parent)
    : ListPage(context, user,
               {.objectName = QStringLiteral("dayClosePage"),
                .backTitle = QStringLiteral("Close the Day"),
                .header = QStringLiteral("Orders of the day"),
                .pageSizes = {5, 10, 20},
                .rowsPerPage = 5,
                .emptyText = QStringLiteral("No orders on this day."),
                .emptyTile = std::nullopt,
                .exportName = QStringLiteral("day-orders.csv")},
               parent),
      m_day(east_africa::today()), m_panel(new QWidget(this)), m_store(new QComboBox), m_dateButton(new QPushButton),
      m_reportButton(new QPushButton(QStringLiteral("Print or save report"))), m_title(new QLabel),
      m_ordersCard(new QLabel), m_cashCard(new QLabel), m_mpesaCard(new QLabel), m_closeForm(new QWidget),
      m_counted(new QLineEdit), m_difference(new QLabel), m_note(new QPlainTextEdit),
      m_closeButton(new QPushButton(QStringLiteral("Close the day"))), m_closedCard(new QLabel), m_lists(new QLabel)
{
    m_store->setObjectName(QStringLiteral("dayCloseStore"));
    forgetPopupWhenGone(m_store);
    m_store->setMinimumWidth(200);
    m_dateButton->setObjectName(QStringLiteral("dayCloseDate"));
    m_reportButton->setObjectName(QStringLiteral("dayCloseReport"));
    m_title->setObjectName(QStringLiteral("dayCloseTitle"));
    // Names typed by people are shown as they are, never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_ordersCard->setObjectName(QStringLiteral("dayCloseOrders"));
    m_cashCard->setObjectName(QStringLiteral("dayCloseCash"));
    m_mpesaCard->setObjectName(QStringLiteral("dayCloseMpesa"));
    m_closedCard->setObjectName(QStringLiteral("dayCloseClosed"));
    m_counted->setObjectName(QStringLiteral("dayCloseCounted"));
    m_counted->setPlaceholderText(QStringLiteral("Cash counted, e.g. 1500 or 1500.50"));
    m_difference->setObjectName(QStringLiteral("dayCloseDifference"));
    m_difference->setWordWrap(true);
    m_difference->setTextFormat(Qt::PlainText);
    m_note->setObjectName(QStringLiteral("dayCloseNote"));
    m_note->setPlaceholderText(QStringLiteral("Note (optional)"));
    m_note->setFixedHeight(44);
    m_closeButton->setObjectName(QStringLiteral("dayCloseButton"));
    m_lists->setObjectName(QStringLiteral("dayCloseLists"));
    m_lists->setWordWrap(true);
    m_lists->setTextFormat(Qt::RichText);
    // These cards show the HTML tables built by card(), hence rich text, unlike the title and the
    // difference line.
    for (QLabel* label : {m_ordersCard, m_cashCard, m_mpesaCard, m_closedCard}) {
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        label->setMinimumWidth(220);
    }
    for (QPushButton* button : {m_dateButton, m_reportButton, m_closeButton})
        button->setCursor(Qt::PointingHandCursor);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_store);
    top->addWidget(m_dateButton);
    top->addWidget(m_reportButton);

    auto* form = new QVBoxLayout(m_closeForm);
    form->setContentsMargins(10, 8, 10, 8);
    form->setSpacing(6);
    auto* formTitle = new QLabel(QStringLiteral("Cash counted"));
    formTitle->setObjectName(QStringLiteral("dayCloseFormTitle"));
    form->addWidget(formTitle);
    form->addWidget(m_counted);
    form->addWidget(m_difference);
    form->addWidget(m_note);
    form->addWidget(m_closeButton);
    m_closeForm->setAttribute(Qt::WA_StyledBackground);
    m_closeForm->setMinimumWidth(260);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(m_ordersCard, 1);
    cards->addWidget(m_cashCard, 1);
    cards->addWidget(m_mpesaCard, 1);
    cards->addWidget(m_closeForm, 1);
    cards->addWidget(m_closedCard, 1);

    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 10, 16, 0);
    panel->setSpacing(10);
    panel->addLayout(top);
    panel->addLayout(cards);
    panel->addWidget(m_lists);
    showNote(m_panel);

    // activated is emitted only when the user picks an entry. Filling the box in fetchStores or
    // setting the index in chooseStore therefore does not start a second fetch through this
    // connection.
    connect(m_store, &QComboBox::activated, this, &DayClosePage::chooseStore);
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        auto* picker = new DatePicker(this, m_day, darkMode());
        connect(picker, &DatePicker::picked, this, &DayClosePage::chooseDay);
        picker->open();
    });
    connect(m_reportButton, &QPushButton::clicked, this, &DayClosePage::openReport);
    connect(m_counted, &QLineEdit::textChanged, this, &DayClosePage::showDifference);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no length limit of its own, so a longer note is cut back here.
        // Setting the text emits textChanged again, and that nested call finds exactly 500 and
        // stops.
        if (m_note->toPlainText().size() > noteLength) {
            QString text = m_note->toPlainText().left(noteLength);
            m_note->setPlainText(text);
            // setPlainText leaves the cursor at the start, so it is moved back to where typing or
            // pasting usually ends.
            m_note->moveCursor(QTextCursor::End);
        }
    });
    connect(m_closeButton, &QPushButton::clicked, this, &DayClosePage::askToClose);

    showFigures();
    fetchStores();
}

void DayClosePage::fetchStores()
{
    m_fetchPending = true;
    showRows(false);
    // Taking a new number outdates any fetch still on its way, whether it was for the stores or
    // for a day.
    const quint64 asked = ++m_asked;
    context().api.send(endpoints::fetchShops(user().shop), this, [this, asked](const Answer& answer) {
        if (asked != m_asked)
            return;
        const ListAnswer<Store> list = readList<Store>(answer, endpoints::keys::shops);
        // m_storesIn is not set on this path, so after a failed first load refetch asks for the
        // stores again instead of a day.
        if (list.kind == ListAnswer<Store>::Kind::Failed || list.kind == ListAnswer<Store>::Kind::Unusable) {
            m_fetchPending = false;
            showFailure(list.kind == ListAnswer<Store>::Kind::Failed);
            return;
        }
        m_storesIn = true;
        m_stores = list.records;
        m_store->clear();
        for (const auto& store : std::as_const(m_stores))
            m_store->addItem(store->name.value_or(QString()));
        // Without a store there is no day to ask for, so the wait ends here. m_storesIn is already
        // set, which lets showFigures say that the company has no store.
        if (m_stores.isEmpty()) {
            m_fetchPending = false;
            showRows(false);
            showFigures();
            return;
        }
        // The fetch stays pending: fetchDay takes over with the request for the first store.
        // Loading the stores again also returns to the first one.
        chooseStore(0);
    });
}

void DayClosePage::chooseStore(int index)
{
    // The index is checked against m_stores and not the combo box, because fetchDay looks up the
    // store's id there.
    if (index < 0 || index >= m_stores.size())
        return;
    m_store->setCurrentIndex(index);
    // Fetches even if this store was already current, so picking it again refreshes the day.
    // chooseDay differs and ignores the day already shown.
    fetchDay();
}

void DayClosePage::chooseDay(QDate day)
{
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    fetchDay();
}

void DayClosePage::refetch()
{
    // Until a list of stores has arrived there is no store id to ask a day with, so the stores
    // come first.
    if (!m_storesIn)
        fetchStores();
    else
        fetchDay();
}

void DayClosePage::fetchDay()
{
    const int index = m_store->currentIndex();
    if (index < 0 || index >= m_stores.size())
        return;
    // The old figures go before the request is sent. Otherwise the previous day's numbers would
    // stand under the new date, and the close form could act on them while the answer is awaited.
    m_figures.reset();
    table()->setSource(std::make_unique<DayOrderRows>(QList<DayClose::Order>()));
    m_fetchPending = true;
    showRows(false);
    showFigures();
    // If Monday was asked as 4 and Tuesday as 5, Monday's answer finds m_asked at 5 and is
    // dropped, even when it arrives last. The newer request then clears the pending flag itself.
    const quint64 asked = ++m_asked;
    context().api.send(endpoints::dayClose(user().shop, m_stores.at(index)->id, m_day), this,
                       [this, asked](const Answer& answer) {
                           if (asked != m_asked)
                               return;
                           m_fetchPending = false;
                           if (answer.failed) {
                               showFailure(true);
                               return;
                           }
                           // takeDay runs only for status 200 and shows the day as it goes. A body
                           // it cannot read ends in the same failure as any other status.
                           if (answer.status != 200 || !takeDay(answer.body.toUtf8()))
                               showFailure(false);
                       });
}

bool DayClosePage::takeDay(const QByteArray& body)
{
    // The body is parsed before anything is replaced, so on false the page still shows what it did
    // and the caller decides what to tell the user. Both fetchDay and sendClose rely on this.
    std::optional<DayClose> day = DayClose::fromJson(body);
    if (!day)
        return false;
    m_figures = std::move(day);
    table()->setSource(std::make_unique<DayOrderRows>(m_figures->orders));
    showRows(!m_figures->orders.isEmpty());
    showFigures();
    return true;
}

std::optional<qint64> DayClosePage::countedCents() const
{
    // Commas and spaces are dropped as thousands separators, so "1,500.50" is read as 1500.50. A
    // leading minus is refused, and an empty result is what keeps the day from being closed.
    QString text = m_counted->text();
    text.remove(u',').remove(u' ');
    if (text.startsWith(u'-'))
        return std::nullopt;
    return centsOfMoneyText(text);
}

void DayClosePage::showFigures()
{
    // The page is redrawn from m_figures alone, so this has to run after each change to it. The
    // title, date and visibility are set even without figures; the texts of the cards only with
    // them.
    const bool shown = m_figures.has_value();
    const QString storeName = m_store->currentText();
    m_dateButton->setText(dateText(m_day));
    for (QWidget* widget : {static_cast<QWidget*>(m_ordersCard), static_cast<QWidget*>(m_cashCard),
                            static_cast<QWidget*>(m_mpesaCard), static_cast<QWidget*>(m_lists)})
        widget->setVisible(shown);
    m_reportButton->setEnabled(shown);
    // shown is tested first because m_figures may be empty. With figures, exactly one of the form
    // and the closed card is visible.
    m_closeForm->setVisible(shown && !m_figures->closed);
    m_closedCard->setVisible(shown && m_figures->closed);
    if (!shown) {
        // m_storesIn tells a company without stores from a list that has not arrived yet; both
        // have an empty m_stores.
        m_title->setText(m_stores.isEmpty() && m_storesIn ? QStringLiteral("Your company has no store yet.")
                                                          : QStringLiteral("%1, %2").arg(storeName, dateText(m_day)));
        return;
    }
    const DayClose& day = *m_figures;
    m_title->setText(
        QStringLiteral("%1, %2: %3")
            .arg(day.storeName, dateText(m_day), day.closed ? QStringLiteral("closed") : QStringLiteral("open")));
    m_ordersCard->setText(card(QStringLiteral("Orders: %1").arg(day.orders.size()),
                               line(QStringLiteral("Charged"), dayCloseAmount(day.chargedCents)) +
                                   line(QStringLiteral("Paid by M-Pesa"), dayCloseAmount(day.paidMpesaCents)) +
                                   line(QStringLiteral("Paid in cash"), dayCloseAmount(day.paidCashCents)) +
                                   line(QStringLiteral("Unpaid"), dayCloseAmount(day.unpaidCents)) +
                                   line(QStringLiteral("Redos, no charge"), QString::number(day.redos))));
    m_cashCard->setText(
        card(QStringLiteral("Cash"),
             line(QStringLiteral("Received"), dayCloseAmount(day.cashReceivedCents)) +
                 line(QStringLiteral("Change given"), dayCloseAmount(day.cashChangeCents)) +
                 line(QStringLiteral("Change for M-Pesa"), dayCloseAmount(day.mpesaChangeCents)) +
                 line(QStringLiteral("Expected in the drawer"), dayCloseAmount(day.cashExpectedCents))));
    m_mpesaCard->setText(card(QStringLiteral("M-Pesa"),
                              line(QStringLiteral("Received at the till"), dayCloseAmount(day.mpesaReceivedCents)) +
                                  line(QStringLiteral("Linked to orders"), dayCloseAmount(day.mpesaLinkedCents)) +
                                  line(QStringLiteral("Paid no order"), dayCloseAmount(day.unlinkedCents()))));
    if (day.closed) {
        // The expected sum here comes from the closing record, while the cash card shows the day's
        // own figure, so the two are kept apart on screen.
        const DayClose::Closed& closed = *day.closed;
        QString rows = line(QStringLiteral("By"), closed.by) + line(QStringLiteral("At"), serverDateText(closed.at)) +
                       line(QStringLiteral("Counted"), dayCloseAmount(closed.countedCents)) +
                       line(QStringLiteral("Expected"), dayCloseAmount(closed.cashExpectedCents)) +
                       line(QStringLiteral("Difference"), cashDifferenceText(closed.differenceCents()));
        // The note is escaped before its line breaks become <br>; the other way round the tags
        // themselves would be escaped and shown as text.
        if (!closed.note.isEmpty())
            rows += QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>")
                        .arg(closed.note.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        m_closedCard->setText(card(QStringLiteral("Day closed"), rows));
    }
    // Up to three paragraphs, each added only when it has entries. An entry is escaped as a whole
    // after its values are filled in, so names and codes cannot add markup, and the bold headings
    // are joined on afterwards.
    QStringList lists;
    const QList<DayClose::Order> unpaid = day.unpaidOrders();
    if (!unpaid.isEmpty()) {
        QStringList items;
        for (const DayClose::Order& order : unpaid)
            items << QStringLiteral("%1 (%2): %3 due")
                         .arg(orderName(order), order.agent, dayCloseAmount(order.dueCents))
                         .toHtmlEscaped();
        lists << QStringLiteral("<b>Unpaid:</b> ") + items.join(QStringLiteral("; "));
    }
    if (!day.unlinked.isEmpty()) {
        QStringList items;
        for (const DayClose::Unlinked& payment : day.unlinked)
            items << QStringLiteral("%1 (%2, %3)")
                         .arg(payment.code, dayCloseAmount(payment.amountCents), serverDateText(payment.paidAt))
                         .toHtmlEscaped();
        lists << QStringLiteral("<b>Codes that paid no order:</b> ") + items.join(QStringLiteral("; "));
    }
    if (!day.afterClosing.isEmpty()) {
        QStringList items;
        for (const DayClose::Late& late : day.afterClosing)
            items << QStringLiteral("%1, %2 (%3)")
                         .arg(latePaymentText(late), dayCloseAmount(late.amountCents), serverDateText(late.at))
                         .toHtmlEscaped();
        // A change to a closed day stands out.
        lists << QStringLiteral("<span style=\"color:%1;\"><b>After closing:</b> %2</span>")
                     .arg(darkMode() ? QStringLiteral("#FFB4A9") : QStringLiteral("#B71C1C"),
                          items.join(QStringLiteral("; ")));
    }
    m_lists->setText(lists.join(QStringLiteral("<br>")));
    // Overrides the visibility set at the top: a day with nothing to list would otherwise keep an
    // empty label and its spacing.
    m_lists->setVisible(!lists.isEmpty());
    // The typed count stays in its field when the day changes, so it has to be compared again with
    // the new expected sum.
    showDifference();
}

void DayClosePage::showDifference()
{
    const bool dark = darkMode();
    // Without an open day there is nothing to compare. The close button is left as it is, since
    // showFigures hides the whole form in both cases.
    if (!m_figures || m_figures->closed) {
        m_difference->clear();
        return;
    }
    const std::optional<qint64> counted = countedCents();
    m_closeButton->setEnabled(counted.has_value());
    if (!counted) {
        // An empty field shows the sum to expect; only text that cannot be read as money brings
        // the hint on how to type it.
        m_difference->setText(m_counted->text().isEmpty()
                                  ? QStringLiteral("Expected %1").arg(dayCloseAmount(m_figures->cashExpectedCents))
                                  : QStringLiteral("Type the cash counted, e.g. 1500 or 1500.50"));
        m_difference->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textColorName(dark)));
        return;
    }
    // Counted less expected: 150000 cents counted against 165050 expected give -15050, a shortage
    // shown in red. An exact match and a surplus are both green.
    const qint64 difference = *counted - m_figures->cashExpectedCents;
    m_difference->setText(QStringLiteral("Expected %1: %2")
                              .arg(dayCloseAmount(m_figures->cashExpectedCents), cashDifferenceText(difference)));
    const QString colour = difference < 0 ? (dark ? QStringLiteral("#FFB4A9") : QStringLiteral("#B71C1C"))
                                          : (dark ? QStringLiteral("#A5D6A7") : QStringLiteral("#1B5E20"));
    m_difference->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
}

void DayClosePage::askToClose()
{
    // The conditions are checked again here, so the question is asked only for an open day with a
    // readable count, whatever state the button was in.
    const std::optional<qint64> counted = countedCents();
    if (!m_figures || m_figures->closed || !counted)
        return;
    const QString text =
        QStringLiteral("Close %1 for %2 with %3 counted (%4)? Payments recorded for this day later show as changes "
                       "after closing.")
            .arg(m_figures->storeName, dateText(m_day), dayCloseAmount(*counted),
                 cashDifferenceText(*counted - m_figures->cashExpectedCents));
    // The confirmation is passed on as a QPointer because it may be gone by the time the server
    // answers.
    askBeforeChange(context().appState, this, QStringLiteral("dayCloseConfirmation"), text,
                    [this](QPointer<ConfirmDialog> confirmation) { sendClose(confirmation); });
}

void DayClosePage::sendClose(QPointer<ConfirmDialog> confirmation)
{
    // The count, store and note are read from the widgets at the moment of sending, not carried
    // over from the question, so the checks are repeated before the request is built.
    const std::optional<qint64> counted = countedCents();
    const int index = m_store->currentIndex();
    if (!counted || index < 0 || index >= m_stores.size())
        return;
    const Request request = endpoints::closeDay(user().shop, m_stores.at(index)->id, m_day, centsText(*counted),
                                                m_note->toPlainText().trimmed(), user().id);
    // Copied without being raised, because closing does not replace the day shown. It only serves
    // to notice whether another fetch began in the meantime.
    const quint64 asked = m_asked;
    Dialogs::sendWithLoading(context().api, this, request, this, [this, confirmation, asked](const Answer& answer) {
        if (!answer.failed && answer.status == 200) {
            const std::optional<DayClose> day = DayClose::fromJson(answer.body.toUtf8());
            // The code in the body decides, not the HTTP status, which is 200 in both cases: 201
            // means closed now, 403 closed earlier. Either way the question is settled and the
            // dialog is accepted; other answers leave it open and end in a notice.
            if (day && day->code && (*day->code == 201 || *day->code == 403)) {
                if (confirmation)
                    confirmation->accept();
                Toast::show(this,
                            *day->code == 201 ? QStringLiteral("Day closed")
                                              : QStringLiteral("This day was closed already: nothing was changed"),
                            *day->code == 201 ? palette::green : palette::red, Toast::Length::Long);
                context().appState.noteServerChange();
                // Read after noteServerChange, so the number remembered includes the change this
                // page has just made itself.
                m_changesSeen = context().appState.serverChanges();
                // The day shown is still the one closed.
                if (asked == m_asked)
                    takeDay(answer.body.toUtf8());
                return;
            }
        }
        notifyAnswer(this, readCheckedCode(answer), closeNotices());
    });
}

std::optional<Receipt> DayClosePage::report() const
{
    // Only figures already shown go into a report; nothing is fetched for it. The time is taken at
    // each call, so opening it again gives a new time.
    if (!m_figures)
        return std::nullopt;
    return dayCloseReport(*m_figures, user().name.value_or(QString()), east_africa::now());
}

void DayClosePage::openReport()
{
    const std::optional<Receipt> receipt = report();
    if (!receipt)
        return;
    auto* dialog = new ReceiptDialog(context(), window(), QStringLiteral("Day close report"));
    dialog->setObjectName(QStringLiteral("dayCloseReportDialog"));
    dialog->setButtonTexts(QStringLiteral("Print report"), QStringLiteral("Close"));
    dialog->setReceipt({receipt, QString()});
    dialog->open();
}

void DayClosePage::applyTheme()
{
    const bool dark = darkMode();
    const QString text = theme::textColorName(dark);
    const QString tile = QColor::fromRgba(dark ? theme::darkTile : theme::lightTile).name();
    const QString cardStyle =
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 10px; font-size: 13px; }")
            .arg(text, tile);
    for (QLabel* label : {m_ordersCard, m_cashCard, m_mpesaCard, m_closedCard})
        label->setStyleSheet(cardStyle);
    // The QWidget rule also reaches the children of the form. Labels are therefore made
    // transparent again and the input fields get a background of their own.
    m_closeForm->setStyleSheet(
        QStringLiteral("QWidget { background: %2; border-radius: 10px; } QLabel { color: %1; font-size: 13px; "
                       "font-weight: bold; background: transparent; } "
                       "QLineEdit, QPlainTextEdit { color: %1; background: %3; border: 1px solid %4; "
                       "border-radius: 4px; padding: 4px; font-size: 13px; }")
            .arg(text, tile, dark ? QStringLiteral("#06232C") : QStringLiteral("white"),
                 dark ? QStringLiteral("#4AC8EA") : QStringLiteral("#2D768C")));
    m_title->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 18px; font-weight: bold; }").arg(text));
    m_lists->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(text));
    // The colour of the "After closing" paragraph is written into its markup, so a style sheet
    // alone would not change it and the texts have to be built again.
    if (m_figures)
        showFigures();
    const QString button =
        QStringLiteral(
            "QPushButton { color: white; font-weight: bold; background: %1; border: none; border-radius: 4px;"
            " padding: 8px 16px; } QPushButton:disabled { background: %2; color: %3; }")
            .arg(QColor::fromRgba(dark ? 0xFF000F12 : theme::primary).name(),
                 dark ? QStringLiteral("#37474F") : QStringLiteral("#CFD8DC"),
                 dark ? QStringLiteral("#CFD8DC") : QStringLiteral("#37474F"));
    // Set on each button itself, which for m_closeButton takes precedence over the QWidget rule
    // inherited from the form.
    for (QPushButton* b : {m_dateButton, m_reportButton, m_closeButton})
        b->setStyleSheet(button);
    m_store->setStyleSheet(QStringLiteral("QComboBox { color: %1; background: %2; padding: 6px; font-size: 13px; }"
                                          " QComboBox QAbstractItemView { color: %1; background: %2; }")
                               .arg(text, dark ? QStringLiteral("#06232C") : QStringLiteral("white")));
    showDifference();
}
