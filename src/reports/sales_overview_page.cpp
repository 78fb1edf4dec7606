/*
 * Shows one day's cash sales as cards below a bar chart of that month's takings, with a mark when
 * the day was closed. m_chosen drives the page: choose() sets it from the date picker or a clicked
 * bar, then brings cards, chart and closes up to date, each with its own request where one is
 * needed. An answer may arrive after another day was chosen, so request numbers and the month
 * asked for tell which ones still count. The chart asks for sums by day first and falls back to
 * the whole order history.
 */
#include "reports/sales_overview_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bar_chart.h"
#include "controls/busy_indicator.h"
#include "controls/date_picker.h"
#include "controls/lottie_player.h"
#include "controls/scroll_bar_style.h"
#include "controls/style_sheet_parts.h"
#include "controls/table_area.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "reports/cash_sales_card.h"
#include "utils/app_state.h"
#include "utils/report_format.h"
#include "utils/theme.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int cardsPerRow = 4;
constexpr int cardSpacing = 16;
// The answers showTakings() waits for, orders and payments. It must equal the number of arrivals
// added up there, or the chart would be drawn too early or not at all.
constexpr int chartAnswers = 2;

QString monthName(QDate day)
{
    // The C locale gives English month names whatever the system's language.
    return QLocale::c().toString(day, QStringLiteral("MMMM yyyy"));
}

QString ksh(double amount)
{
    return formatAmount(decimalText(amount), kshPrefix);
}

// The panel under the divider: top corners rounded by 20.
class SalesPanel : public QWidget
{
public:
    explicit SalesPanel(const AppState& appState) : m_appState(appState)
    {
        setObjectName(QStringLiteral("salesPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The shape is 20 longer than the widget and clipped to it, so its lower round corners
        // fall outside: at a height of 600 they start at 600 and end at 620, which leaves a
        // straight bottom edge.
        path.addRoundedRect(r.adjusted(0, 0, 0, 20), 20, 20);
        p.setClipRect(r);
        p.fillPath(path, QColor::fromRgba(m_appState.darkMode() ? 0xFF023541 : theme::lightPage));
    }

private:
    // Held by reference, so the state must outlive the panel.
    const AppState& m_appState;
};

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// m_panel must be declared before m_states and m_grid before m_gridLayout, which take them as
// parents. Widgets made without a parent get one when they enter a layout, the scroll area or the
// stack.
SalesOverviewPage::SalesOverviewPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_chosen(east_africa::now()),
      m_dateButton(new QPushButton(this)), m_panel(new SalesPanel(context.appState)),
      m_states(new QStackedWidget(m_panel)), m_scroll(new QScrollArea), m_grid(new QWidget),
      m_gridLayout(new QGridLayout(m_grid)),
      m_emptySales(new LottiePlayer(QStringLiteral(":/assets/lottie/emptySales.json"))), m_emptySalesText(new QLabel),
      m_chart(new BarChart(context.appState, BarChart::Direction::Vertical)), m_closedMark(new QLabel)
{
    setObjectName(QStringLiteral("salesOverview"));
    auto* bar = createBackBar(QStringLiteral("Sales Overview"), true);

    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setMinimumHeight(40);
    connect(m_dateButton, &QPushButton::clicked, this, &SalesOverviewPage::openPicker);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(20, 12, 20, 12);
    dateRow->addStretch(1);
    m_closedMark->setObjectName(QStringLiteral("closedDayMark"));
    // The mark holds names sent by the server; plain text keeps any markup in them from being
    // interpreted.
    m_closedMark->setTextFormat(Qt::PlainText);
    m_closedMark->hide();
    dateRow->addWidget(m_closedMark);
    dateRow->addSpacing(12);
    dateRow->addWidget(m_dateButton);

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("salesDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);

    m_gridLayout->setContentsMargins(cardSpacing, cardSpacing, cardSpacing, cardSpacing);
    m_gridLayout->setSpacing(cardSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_grid->setObjectName(QStringLiteral("salesGrid"));
    m_grid->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setObjectName(QStringLiteral("salesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    // The cards' size follows the viewport's width, which can change without a resize of the page,
    // for instance when the vertical scroll bar appears. eventFilter() then lays the cards out
    // again.
    m_scroll->viewport()->installEventFilter(this);
    forgetViewportWhenGone(m_scroll);
    m_emptySales->setObjectName(QStringLiteral("emptySales"));
    m_emptySalesText->setObjectName(QStringLiteral("emptySalesText"));
    m_emptySalesText->setAlignment(Qt::AlignCenter);
    m_emptySalesText->setWordWrap(true);
    auto* emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyHolder);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptySales, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptySalesText);
    emptyLayout->addStretch(1);

    // These three must be added in the order of the Shown enum: busy, empty, cards. showSales()
    // and shown() cast between the enum and the stack's index.
    m_states->addWidget(centred(new BusyIndicator(context.appState)));
    m_states->addWidget(emptyHolder);
    m_states->addWidget(m_scroll);
    m_chart->setObjectName(QStringLiteral("takingsChart"));
    m_chart->setToolTips([this](int day) { return takingsToolTip(day); });
    // Bars are numbered from 0 and m_chartMonth is the first of its month, so bar 4 chooses the
    // 5th. With no month drawn a click does nothing.
    connect(m_chart, &BarChart::barClicked, this, [this](int day) {
        if (m_chartMonth.isValid())
            choose(m_chartMonth.addDays(day));
    });
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 8, 0, 0);
    panelLayout->setSpacing(8);
    auto* chartRow = new QHBoxLayout;
    chartRow->setContentsMargins(cardSpacing, 4, cardSpacing, 0);
    chartRow->addWidget(m_chart);
    panelLayout->addLayout(chartRow);
    panelLayout->addWidget(m_states, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(dateRow);
    layout->addWidget(divider);
    layout->addStretch(1);
    layout->addWidget(m_panel);

    showSales();
    fetchCashSales();
    fetchTakings();
    fetchDayCloses();
}

// Brings the closed-day mark up to date. Closes are fetched by month and kept, so another day of
// the same month is answered from m_closes without a request.
void SalesOverviewPage::fetchDayCloses()
{
    const QDate day = m_chosen.date();
    const QDate month(day.year(), day.month(), 1);
    if (month == m_closesMonth) {
        showClosedDay();
        return;
    }
    // Set when asking, not when the answer comes, so that a second day picked meanwhile sends no
    // second request. The former month's closes are dropped at once, and the mark is cleared with
    // them while the answer is awaited.
    m_closesMonth = month;
    m_closes.clear();
    showClosedDay();
    // A server without closes of days answers something else than the list: no day shows as closed.
    context().api.send(endpoints::dayCloses(m_user.shop, month), this, [this, month](const Answer& answer) {
        // Another month has been chosen since; its own answer fills the list.
        if (month != m_closesMonth)
            return;
        ListAnswer<DayCloseMark> list = readList<DayCloseMark>(answer, endpoints::keys::closes);
        if (list.kind == ListAnswer<DayCloseMark>::Kind::Records)
            m_closes = std::move(list.records);
        showClosedDay();
    });
}

QStringList SalesOverviewPage::closesOf(QDate day) const
{
    QStringList stores;
    // Closes are matched by the text of the full date, so a day outside the fetched month finds
    // none. Passing both values to one arg() call fills them in a single pass, so a name that
    // contains "%2" stays as it is.
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto& close : m_closes)
        if (close->day == text)
            stores << tr("%1 closed by %2").arg(close->storeName.value_or(QString()), close->by.value_or(QString()));
    return stores;
}

QString SalesOverviewPage::closedDayText() const
{
    return m_closedMark->text();
}

void SalesOverviewPage::showClosedDay()
{
    const QStringList stores = closesOf(m_chosen.date());
    m_closedMark->setText(stores.isEmpty() ? QString() : tr("Day closed: %1").arg(stores.join(QStringLiteral("; "))));
    m_closedMark->setVisible(!stores.isEmpty());
}

QString SalesOverviewPage::dateFormat() const
{
    return dateText(m_chosen.date());
}

QString SalesOverviewPage::dateFormatToSend() const
{
    return m_chosen.date().toString(QStringLiteral("yyyyMMdd"));
}

void SalesOverviewPage::fetchCashSales()
{
    // Each request takes the next number, and only the answer to the latest is used: if request 2
    // answers after request 3 was sent, it is dropped. An answer that passes therefore belongs to
    // m_chosen, which is why the messages below can name that day.
    const int generation = ++m_generation;
    context().api.send(
        endpoints::salesOverview(m_chosen.date(), m_user.shop), this, [this, generation](const Answer& answer) {
            if (generation != m_generation)
                return;
            // The common end for a day without a list: it sets the flag showSales() looks for and
            // the message to show, ends the loading, and lets createCashSales() switch the view.
            const auto nothing = [this](bool failed) {
                (failed ? m_failureSeen : m_numberSeen) = true;
                m_emptySalesText->setText(failed ? tr("The sales of %1 could not be loaded.").arg(dateFormat())
                                                 : tr("No sales on %1.").arg(dateFormat()));
                m_loading = false;
                createCashSales(std::nullopt);
            };
            if (answer.failed || answer.status != 200)
                return nothing(true);
            // A code in the body is taken as a day without sales. It is looked for before the list
            // is read, so that such an answer does not end as a failure.
            if (parseCode(answer.body))
                return nothing(false);
            ListAnswer<CashSale> list = readList<CashSale>(answer, endpoints::keys::overview);
            if (list.kind != ListAnswer<CashSale>::Kind::Records)
                return nothing(true);
            createCashSales(list.records);
        });
}

// Turns the day's sales into cards. With nullopt there is no list, and the caller has already set
// the message. New cards are appended to m_cards, so those of the former day must be gone by then;
// choose() deletes them.
void SalesOverviewPage::createCashSales(const std::optional<QList<std::shared_ptr<const CashSale>>>& sales)
{
    if (!sales) {
        m_loading = false;
        showSales();
        return;
    }
    qsizetype withoutCash = 0;
    for (const std::shared_ptr<const CashSale>& sale : *sales) {
        // A server that says what the till kept of each sale: the sales that brought no cash are
        // no cash sales.
        if (sale->cash && report_format::decimalValue(sale->cash).value_or(0) <= 0) {
            // A cash of 0, or one that cannot be read, ends here without a card. A sale that lacks
            // the field altogether does get one.
            ++withoutCash;
            continue;
        }
        m_cards.append(new CashSalesCard(context().appState, *sale, m_grid));
    }
    // Sales came back but each was left out above: three sales with a cash of 0 give withoutCash 3
    // and no card, so the message speaks of cash sales only.
    if (m_cards.isEmpty() && withoutCash > 0) {
        m_numberSeen = true;
        m_loading = false;
        m_emptySalesText->setText(tr("No cash sales on %1.").arg(dateFormat()));
    }
    // No resize event need follow the answer, so new cards get their size and place here.
    layOutCards();
    showSales();
}

void SalesOverviewPage::fetchTakings()
{
    const QDate day = m_chosen.date();
    fetchMonthTakings(QDate(day.year(), day.month(), 1));
}

// Asks for one month's sums by day. A single answer covers orders and payments, so both arrivals
// change together. m_takingsMonth must be set before showTakings() runs at the end, which would
// otherwise see a different month and call back here without end.
void SalesOverviewPage::fetchMonthTakings(QDate month)
{
    m_orders = Arrival::Waiting;
    m_paymentsIn = Arrival::Waiting;
    m_takingsMonth = month;
    const int asked = ++m_takingsAsked;
    context().api.sendUtf8(endpoints::dailyTakings(m_user.shop, month), this, [this, asked](Utf8Answer answer) {
        if (asked != m_takingsAsked)
            return;
        ListAnswer<DayTakingsRecord> list = readList<DayTakingsRecord>(std::move(answer), endpoints::keys::days);
        switch (list.kind) {
        case ListAnswer<DayTakingsRecord>::Kind::Records:
        case ListAnswer<DayTakingsRecord>::Kind::Empty:
            m_takings = DailyTakings::fromDays(list.records);
            m_orders = Arrival::Read;
            m_paymentsIn = Arrival::Read;
            break;
        case ListAnswer<DayTakingsRecord>::Kind::Unusable:
            // A server that does not add up takings by day: the chart comes from the whole history.
            m_source = TakingsSource::OrderFigures;
            // The source is no longer DaySums, so showTakings() stops asking month by month.
            // fetchWholeHistory() shows the progress itself, hence the return.
            fetchWholeHistory();
            return;
        case ListAnswer<DayTakingsRecord>::Kind::Failed:
            m_orders = Arrival::Failed;
            m_paymentsIn = Arrival::Failed;
            break;
        }
        // Forgetting the month drawn makes showTakings() draw again even if it is the same one.
        m_chartMonth = QDate();
        showTakings();
    });
    showTakings();
}

// Asks for the orders and, beside them, for what paid them. The answers may come in either order;
// each sets its own arrival, and the chart is drawn once both are in.
void SalesOverviewPage::fetchWholeHistory()
{
    m_orders = Arrival::Waiting;
    m_paymentsIn = Arrival::Waiting;
    context().api.sendUtf8(endpoints::fetchOrdersDesktop(m_user.shop), this, [this](Utf8Answer answer) {
        ListAnswer<Order> list = readList<Order>(std::move(answer), endpoints::keys::orders);
        if (list.kind == ListAnswer<Order>::Kind::Records || list.kind == ListAnswer<Order>::Kind::Empty) {
            // The answer is grouped by day once; every month is then looked up from the groups.
            m_takings = DailyTakings(list.records);
            // The assignment above also replaced any figures or payments that arrived first. They
            // were kept in m_figures or m_payments and are applied to the new groups here; when
            // they arrive later, their own callback applies them.
            if (m_paymentsIn == Arrival::Read && m_source == TakingsSource::OrderFigures)
                m_takings.setFigures(m_figures);
            else if (m_paymentsIn == Arrival::Read && m_source == TakingsSource::VerifiedPayments)
                m_takings.setPayments(m_payments);
            m_orders = Arrival::Read;
        } else {
            m_orders = Arrival::Failed;
        }
        m_chartMonth = QDate();
        showTakings();
    });
    // What paid each order, from the ledger; a server without it gives the verified payments.
    context().api.send(endpoints::orderFigures(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<OrderFigures> list = readList<OrderFigures>(answer, endpoints::keys::figures);
        if (list.kind != ListAnswer<OrderFigures>::Kind::Records &&
            list.kind != ListAnswer<OrderFigures>::Kind::Empty) {
            // Changed before the next request, because the orders' callback chooses by it what to
            // apply. m_paymentsIn stays Waiting, so once the orders are in the chart shows 1 of 2
            // until the payments answer.
            m_source = TakingsSource::VerifiedPayments;
            fetchVerifiedPayments();
            return;
        }
        m_figures = std::move(list.records);
        m_takings.setFigures(m_figures);
        m_paymentsIn = Arrival::Read;
        m_chartMonth = QDate();
        showTakings();
    });
    showTakings();
}

// The last source for how orders were paid. Its failure does not stop the chart: showTakings()
// still draws the orders and says in the caption that the payments are missing.
void SalesOverviewPage::fetchVerifiedPayments()
{
    context().api.send(endpoints::fetchVerified(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<Payment> list = readList<Payment>(answer, endpoints::keys::payments);
        if (list.kind == ListAnswer<Payment>::Kind::Records || list.kind == ListAnswer<Payment>::Kind::Empty) {
            m_payments = std::move(list.records);
            m_takings.setPayments(m_payments);
            m_paymentsIn = Arrival::Read;
        } else {
            m_paymentsIn = Arrival::Failed;
        }
        m_chartMonth = QDate();
        showTakings();
    });
}

// Brings the chart to the chosen month from whatever has arrived: it asks, shows progress or a
// failure, or draws. It runs after answers and when a day is chosen, and the order of its checks
// matters, since each relies on those before it.
void SalesOverviewPage::showTakings()
{
    const QDate day = m_chosen.date();
    const QDate month(day.year(), day.month(), 1);
    const QString name = monthName(month);
    // Sums by day cover one month, so a new month needs its own request. With the whole history
    // held, the month is looked up instead.
    if (m_source == TakingsSource::DaySums && m_takingsMonth != month) {
        fetchMonthTakings(month);
        return;
    }
    // A failed answer counts as arrived too; orders read and payments waiting give 1 of 2.
    const int arrived = int(m_orders != Arrival::Waiting) + int(m_paymentsIn != Arrival::Waiting);
    if (arrived < chartAnswers) {
        m_chart->setCaption(tr("Takings in %1").arg(name));
        m_chart->showProgress(tr("Loading the takings: %1 of %2 answers in").arg(arrived).arg(chartAnswers));
        return;
    }
    // Without orders there is nothing to draw. m_chartMonth stays cleared, so tooltips are empty
    // and clicks on bars are ignored.
    if (m_orders == Arrival::Failed) {
        m_chart->setCaption(tr("Takings in %1").arg(name));
        m_chart->showProgress(tr("The takings could not be loaded."));
        return;
    }
    // Another day of the month already drawn changes nothing on the chart.
    if (m_chartMonth == month)
        return;
    m_chartMonth = month;
    QString caption = tr("Takings in %1").arg(name);
    if (m_paymentsIn == Arrival::Failed)
        caption += tr(" (M-Pesa payments could not be loaded)");
    if (m_takings.unreadableOrders() > 0)
        caption +=
            m_takings.unreadableOrders() == 1
                ? tr(", 1 order left out: its amount or date cannot be read")
                : tr(", %1 orders left out: their amount or date cannot be read").arg(m_takings.unreadableOrders());
    m_chart->setCaption(caption);
    if (!m_takings.hasSales(month)) {
        m_chart->showEmpty(tr("No sales in %1").arg(name));
        return;
    }
    const QList<DayTakings> days = m_takings.month(month);
    QStringList categories;
    QList<double> cash;
    QList<double> mpesa;
    QList<double> unpaid;
    QList<double> all;
    for (int i = 0; i < days.size(); ++i) {
        // Entry 0 is the 1st of the month; tooltips and clicks count on the same order.
        categories.append(QString::number(i + 1));
        cash.append(days[i].cash);
        mpesa.append(days[i].mpesa);
        unpaid.append(days[i].unpaid);
        all.append(days[i].total());
    }
    // The bars depend on how far the data tells the takings apart. With totals only, one bar a day
    // stands for them, rather than cash and M-Pesa bars with a split that is not known.
    switch (m_takings.split()) {
    case DailyTakings::Split::CashMpesaAndDue:
        m_chart->setBars(
            categories,
            {{tr("Cash"), QColor::fromRgba(theme::primary), QColor::fromRgba(theme::selectedColor), cash},
             {tr("M-Pesa"), QColor::fromRgba(palette::green), QColor::fromRgba(palette::green), mpesa},
             {tr("Unpaid"), QColor::fromRgba(palette::redAccent), QColor::fromRgba(palette::redAccent), unpaid}});
        break;
    case DailyTakings::Split::CashAndMpesa:
        m_chart->setBars(categories,
                         {{tr("Cash"), QColor::fromRgba(theme::primary), QColor::fromRgba(theme::selectedColor), cash},
                          {tr("M-Pesa"), QColor::fromRgba(palette::green), QColor::fromRgba(palette::green), mpesa}});
        break;
    case DailyTakings::Split::TotalsOnly:
        m_chart->setBars(categories, {{tr("Takings"), QColor::fromRgba(theme::primary),
                                       QColor::fromRgba(theme::selectedColor), all}});
        break;
    }
}

// Describes a day of the month drawn, not of the chosen date. With no month drawn, or an index
// outside the month, the text is empty.
QString SalesOverviewPage::takingsToolTip(int day) const
{
    if (!m_chartMonth.isValid())
        return QString();
    const QList<DayTakings> days = m_takings.month(m_chartMonth);
    if (day < 0 || day >= days.size())
        return QString();
    const DayTakings& takings = days[day];
    const QDate date = m_chartMonth.addDays(day);
    QStringList lines{dateText(date)};
    if (m_takings.split() != DailyTakings::Split::TotalsOnly) {
        lines.append(tr("Cash: %1").arg(ksh(takings.cash)));
        lines.append(tr("M-Pesa: %1").arg(ksh(takings.mpesa)));
    }
    lines.append(tr("Total: %1").arg(ksh(takings.total())));
    if (m_takings.split() == DailyTakings::Split::CashMpesaAndDue) {
        lines.append(tr("Unpaid: %1").arg(ksh(takings.unpaid)));
        if (takings.redo > 0)
            lines.append(takings.redo == 1 ? tr("1 redo, no charge") : tr("%1 redos, no charge").arg(takings.redo));
    }
    for (const QString& closed : closesOf(date))
        lines.append(tr("Day closed: %1").arg(closed));
    return lines.join(u'\n');
}

// Moves the page to another day. m_chosen is set first because the calls below read it, and the
// old cards go before showSales(), which would otherwise keep showing them.
void SalesOverviewPage::choose(QDate day)
{
    // The day is held as midnight, so picking it again compares equal and returns. m_chosen starts
    // as the time the page was made, so a first pick of today normally loads it again.
    const QDateTime picked = east_africa::wallClock(day, QTime(0, 0));
    if (picked == m_chosen)
        return;
    m_chosen = picked;
    m_loading = true;
    qDeleteAll(m_cards);
    // Until this runs the list holds pointers to deleted cards, which showSales(), layOutCards()
    // and applyTheme() rely on not finding.
    m_cards.clear();
    m_dateButton->setText(dateFormat());
    showSales();
    showTakings();
    fetchCashSales();
    fetchDayCloses();
}

void SalesOverviewPage::openPicker()
{
    auto* picker = new DatePicker(this, m_chosen.date(), darkMode());
    connect(picker, &DatePicker::picked, this, &SalesOverviewPage::choose);
    picker->open();
}

QString SalesOverviewPage::emptySalesText() const
{
    return m_emptySalesText->text();
}

SalesOverviewPage::Shown SalesOverviewPage::shown() const
{
    return Shown(m_states->currentIndex());
}

// Cards come before all else; the message needs the loading to be over and a flag that an answer
// was seen. choose() does not reset those flags, so it is m_loading that brings the busy state
// back.
void SalesOverviewPage::showSales()
{
    Shown shown = Shown::Busy;
    if (!m_cards.isEmpty())
        shown = Shown::Cards;
    else if (!m_loading && (m_numberSeen || m_failureSeen))
        shown = Shown::EmptySales;
    m_states->setCurrentIndex(int(shown));
}

void SalesOverviewPage::layOutCards()
{
    const int width = m_scroll->viewport()->width();
    // Four cards have five gaps: a width of 1000 gives (1000 - 80) / 4 = 230. Below a width of 560
    // the side stays at 120.
    const int side = std::max(120, (width - cardSpacing * (cardsPerRow + 1)) / cardsPerRow);
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setFixedSize(side, side);
        // Index 5 goes to row 1, column 1. A card already in the grid is moved, as Qt takes it out
        // of its layout before adding it again.
        m_gridLayout->addWidget(m_cards[i], i / cardsPerRow, i % cardsPerRow);
    }
}

// Sizes follow the height of the whole window, not of the page: at 1000 the panel gets 800, the
// chart inside it 320 and the animation 400 each way.
void SalesOverviewPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    const QSize window = this->window()->size();
    m_panel->setFixedHeight(qRound(window.height() * 0.8));
    m_emptySales->setFixedSize(qRound(window.height() * 0.4), qRound(window.height() * 0.4));
    m_chart->setFixedHeight(qRound(window.height() * 0.32));
}

bool SalesOverviewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layOutCards();
    // The viewport must still handle its own resize, so the base class decides the result instead
    // of true being returned here.
    return Page::eventFilter(watched, event);
}

void SalesOverviewPage::applyTheme()
{
    const bool dark = darkMode();
    // The constructor gives the button no text, so its first date is set here.
    m_dateButton->setText(dateFormat());
    m_closedMark->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 14px;"
                                               " font-weight: bold; }")
                                    .arg(theme::textColorName(dark)));
    m_emptySalesText->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-size: 18px;"
                                                   " font-weight: bold; }")
                                        .arg(theme::textColorName(dark)));
    m_dateButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-weight: bold; background: %1; border: none;"
                       " border-radius: 4px; padding: 8px 20px; }")
            .arg(QColor::fromRgba(dark ? 0xFF000F12 : theme::primary).name()));
    // Found by the object name set in the constructor and used at once, so the name must stay the
    // same in both places.
    findChild<QWidget*>(QStringLiteral("salesDivider"))
        ->setStyleSheet(dark ? QStringLiteral("background: rgba(255,255,255,40);")
                             : QStringLiteral("background: rgba(0,0,0,30);"));
    // The second selector reaches the grid, a child of the viewport, which is itself a child of
    // the scroll area. Being transparent, they let the panel's painted background through.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }") +
        thinScrollBarStyle(dark ? QStringLiteral("rgba(255,255,255,70)") : QStringLiteral("rgba(0,0,0,60)")));
    for (CashSalesCard* card : std::as_const(m_cards))
        card->applyTheme();
    // The panel has no style sheet; it reads the dark mode while painting, so a repaint is enough.
    m_panel->update();
}
