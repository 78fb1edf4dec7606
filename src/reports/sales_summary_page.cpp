/*
 * Shows sales figures on three tiles, commission per agent in a bar chart, and a pair of buttons
 * that choose the days counted. An answer that can be read is stored in members, and showSummary
 * then redraws from those members alone, so no handler relies on another having run before it.
 * m_serverSumsRanges selects one of two sources for the figures: it starts true, and a 404 to the
 * range request turns it off for the life of the page. A redraw passes through showChart into
 * fitToWindow, as a resize does, because the number of agents changes how the height is shared
 * between chart and panel.
 */
#include "reports/sales_summary_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bar_chart.h"
#include "controls/date_picker.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "models/east_africa_time.h"
#include "models/number_text.h"
#include "models/sales_data.h"
#include "reports/sales_tile.h"
#include "utils/app_state.h"
#include "utils/daily_takings.h"
#include "utils/report_format.h"
#include "utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int tileGap = 16;
// Height of one agent's bar and of the chart's caption and value axis.
constexpr int barRow = 30;
// Five agents ask for 70 + 5 * 30 = 220 px. fitChart keeps room for three rows even with fewer
// agents, so 160 px is the least.
constexpr int chartFrame = 70;
} // namespace

// Members are initialised in the order the header declares them, and some depend on it: m_panel
// must exist before the widgets created inside it, m_from before m_to, which is the last day of
// the same month, and m_rangeRow before its labels and buttons.
SalesSummaryPage::SalesSummaryPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_panel(new AnimatedBox(5)),
      m_title(new QLabel(QStringLiteral("Sales Summary"), m_panel)), m_topGap(new QWidget(m_panel)),
      m_today(new SalesTile(context.appState, QString(), QStringLiteral("Today's Sales Summary"), m_panel)),
      m_total(new SalesTile(context.appState, QString(), QStringLiteral("Total Sales Summary"), m_panel)),
      m_commission(
          new SalesTile(context.appState, QString(), QStringLiteral("Total Commissions to be paid: "), m_panel)),
      m_chart(new BarChart(context.appState, BarChart::Direction::Horizontal)),
      m_from(east_africa::firstOfMonth(east_africa::today())), m_to(east_africa::lastOfMonth(m_from)),
      m_rangeRow(new QWidget(this)), m_rangeLabel(new QLabel(QStringLiteral("Sales of"), m_rangeRow)),
      m_fromButton(new QPushButton(m_rangeRow)), m_toLabel(new QLabel(QStringLiteral("to"), m_rangeRow)),
      m_toButton(new QPushButton(m_rangeRow))
{
    setObjectName(QStringLiteral("salesSummaryPage"));
    m_panel->setObjectName(QStringLiteral("summaryPanel"));
    m_title->setObjectName(QStringLiteral("summaryTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_today->setObjectName(QStringLiteral("todaySales"));
    m_total->setObjectName(QStringLiteral("totalSales"));
    m_commission->setObjectName(QStringLiteral("commissionSales"));

    auto* upper = new QHBoxLayout;
    upper->setSpacing(tileGap);
    upper->addStretch(1);
    upper->addWidget(m_today);
    upper->addWidget(m_total);
    upper->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addStretch(1);
    lower->addWidget(m_commission);
    lower->addStretch(1);
    auto* panelLayout = new QVBoxLayout(m_panel);
    // The title keeps the same margin from the panel's top as the tiles from its sides.
    panelLayout->setContentsMargins(tileGap, tileGap, tileGap, tileGap);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(m_topGap);
    panelLayout->addWidget(m_title);
    panelLayout->addLayout(upper);
    panelLayout->addSpacing(20);
    panelLayout->addLayout(lower);
    panelLayout->addStretch(1);

    m_chart->setObjectName(QStringLiteral("commissionChart"));
    m_chart->setCaption(tr("Commission owed per agent"));

    // The stretches above and below keep chart and panel together in the middle when the holder is
    // taller than both.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->addStretch(1);
    holderLayout->addWidget(m_chart, 0, Qt::AlignHCenter);
    holderLayout->addSpacing(tileGap);
    holderLayout->addWidget(m_panel, 0, Qt::AlignHCenter);
    holderLayout->addStretch(1);
    // The area holds chart and panel together, while the range chooser is laid out beside it on
    // the page. A failure shown in the area therefore leaves the chooser in place, and other days
    // can still be picked.
    m_area = new TableArea(context.appState, QStringLiteral("Your company does not have sales today."),
                           QColor(Qt::white), holder, this);
    m_rangeRow->setObjectName(QStringLiteral("salesRangeChooser"));
    m_fromButton->setObjectName(QStringLiteral("rangeFromButton"));
    m_toButton->setObjectName(QStringLiteral("rangeToButton"));
    for (QPushButton* button : {m_fromButton, m_toButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(130);
    }
    m_fromButton->setToolTip(QStringLiteral("The first day counted"));
    m_toButton->setToolTip(QStringLiteral("The last day counted"));
    connect(m_fromButton, &QPushButton::clicked, this, [this] { openPicker(true); });
    connect(m_toButton, &QPushButton::clicked, this, [this] { openPicker(false); });
    auto* rangeLayout = new QHBoxLayout(m_rangeRow);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->setSpacing(10);
    rangeLayout->addStretch(1);
    rangeLayout->addWidget(m_rangeLabel);
    rangeLayout->addWidget(m_fromButton);
    rangeLayout->addWidget(m_toLabel);
    rangeLayout->addWidget(m_toButton);
    rangeLayout->addStretch(1);
    // Retry repeats the range request only, with the days chosen at that moment.
    connect(m_area, &TableArea::retryRequested, this, &SalesSummaryPage::fetchRange);

    auto* layout = new QVBoxLayout(this);
    // The chooser takes from the page's margins what it needs, so that the panel keeps its room.
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(4);
    layout->addWidget(m_rangeRow);
    layout->addWidget(m_area, 1);

    // These calls come last because showSummary uses m_area and, through fitChart, the page's
    // layout and the chooser's height. The dates go onto the buttons first so that this height is
    // measured with their text and style. The page is drawn once from the members' starting values
    // before the requests go out.
    styleRange();
    showSummary();
    fetchSales();
    getSales();
    fetchRange();
}

void SalesSummaryPage::chooseRange(QDate from, QDate to)
{
    // An invalid date leaves the present range as it is and sends nothing.
    if (!from.isValid() || !to.isValid())
        return;
    if (to < from)
        std::swap(from, to);
    // Choosing the same days again sends no request, even after a failure; Retry goes straight to
    // fetchRange and so is not stopped here.
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    styleRange();
    fetchRange();
}

void SalesSummaryPage::openPicker(bool from)
{
    auto* picker = new DatePicker(this, from ? m_from : m_to, darkMode());
    picker->setObjectName(from ? QStringLiteral("rangeFromPicker") : QStringLiteral("rangeToPicker"));
    // The day not being picked gives way, so the range never comes out reversed from here. With 1
    // to 31 March chosen, picking 5 April as the first day gives 5 April to 5 April, and picking
    // 20 February as the last day gives 20 February to 20 February.
    connect(picker, &DatePicker::picked, this, [this, from](QDate day) {
        if (from)
            chooseRange(day, std::max(day, m_to));
        else
            chooseRange(std::min(day, m_from), day);
    });
    picker->open();
}

void SalesSummaryPage::fetchRange()
{
    if (!m_serverSumsRanges)
        return;
    // Each request remembers its own number. If a second range is asked for while the first is on
    // its way, the first answer carries 1 while m_rangeAsked is 2, and it is dropped, whether it
    // holds figures or a failure.
    const quint64 asked = ++m_rangeAsked;
    // Both are cleared before the redraw: without a range and without a failure, showSummary puts
    // the area into its loading state instead of keeping the old figures or the old failure.
    m_range.reset();
    m_rangeFailed = false;
    showSummary();
    context().api.send(endpoints::salesRange(m_user.shop, m_from, m_to), this, [this, asked](const Answer& answer) {
        if (asked != m_rangeAsked)
            return;
        RecordAnswer<SalesRange> read = readRecord<SalesRange>(answer, salesRangeFromJson);
        using Kind = RecordAnswer<SalesRange>::Kind;
        switch (read.kind) {
        case Kind::Record:
            m_range = std::move(read.record);
            break;
        case Kind::HttpStatus:
            // A server without the endpoint: today's analysis and the all-time total, as before.
            if (read.status == 404) {
                // The flag is turned off before the redraw below, which then already takes the
                // branch for the analysis and the all-time total. The analysis itself arrives
                // later and causes a redraw of its own.
                m_serverSumsRanges = false;
                m_rangeRow->hide();
                fetchSummary();
                break;
            }
            [[fallthrough]];
        case Kind::Code:
        case Kind::Unusable:
            // The flag outlives this handler: the answers of fetchSales and getSales also call
            // showSummary, and without it they would replace the failure with the loading state.
            m_rangeFailed = true;
            m_area->showFailure(TableArea::Failure::Unreadable);
            return;
        case Kind::Failed:
            m_rangeFailed = true;
            m_area->showFailure(TableArea::Failure::Unreachable);
            return;
        }
        showSummary();
    });
}

void SalesSummaryPage::fetchSales()
{
    context().api.send(endpoints::fetchVerified(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<Payment> list = readList<Payment>(answer, endpoints::keys::payments);
        // Only an empty list ends m_loading, which showSummary reads just when the server cannot
        // sum ranges. An answer that is neither empty nor a list of records changes nothing.
        if (list.kind == ListAnswer<Payment>::Kind::Empty)
            m_loading = false;
        else if (list.kind == ListAnswer<Payment>::Kind::Records)
            m_payments = std::move(list.records);
        else
            return;
        showSummary();
    });
}

void SalesSummaryPage::getSales()
{
    context().api.send(endpoints::fetchSales(m_user.shop), this, [this](const Answer& answer) {
        const RecordAnswer<SalesData> sales = readRecord<SalesData>(answer, salesDataFromJson);
        if (sales.kind != RecordAnswer<SalesData>::Kind::Record)
            return;
        // A figure the answer lacks keeps what the tile showed.
        if (sales.record->today)
            m_todaySales = QString::number(*sales.record->today);
        // The total is kept even while the range's sum is shown in its tile, so that it is ready
        // if the range request turns out to be unsupported.
        if (sales.record->total)
            m_totalSales = QString::number(*sales.record->total);
        showSummary();
    });
}

// Sent from fetchRange once the server has answered 404. An empty or unreadable answer leaves
// m_analysis as it was.
void SalesSummaryPage::fetchSummary()
{
    context().api.send(endpoints::summary(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<SalesGroup> list = readList<SalesGroup>(answer, endpoints::keys::analysis);
        if (list.kind == ListAnswer<SalesGroup>::Kind::Empty) {
            Toast::show(this, QStringLiteral("EMPTY"));
            return;
        }
        if (list.kind != ListAnswer<SalesGroup>::Kind::Records)
            return;
        m_analysis = std::move(list.records);
        showSummary();
    });
}

double SalesSummaryPage::getTotalCommission(const QList<std::shared_ptr<const SalesGroup>>& analysis)
{
    return report_format::totalCommission(analysis);
}

// Redraws everything from the members and may be called at any time, before any answer as well.
void SalesSummaryPage::showSummary()
{
    m_today->setAmount(report_format::salesFigure(m_todaySales));
    QStringList names;
    QList<double> owed;
    QStringList owedTexts;
    // Until m_range arrives, the total and commission tiles keep their last amounts, while the
    // chart gets empty lists.
    if (m_serverSumsRanges) {
        m_total->setCaption(QStringLiteral("Sales of the Chosen Days"));
        if (m_range) {
            m_total->setAmount(formatAmount(m_range->sales, kshPrefix));
            m_commission->setAmount(formatAmount(m_range->commission, kshPrefix));
            for (const SalesRange::Agent& agent : std::as_const(m_range->agents)) {
                names.append(agent.name);
                // The double serves only the length of the bar; the text is formatted from the
                // commission itself.
                owed.append(agent.commission.toDouble());
                owedTexts.append(formatAmount(agent.commission, kshPrefix));
            }
        }
        showChart(names, owed, owedTexts, tr("No commission is owed for these days."));
        // A failure stays in words until Retry.
        if (!m_rangeFailed)
            m_area->showFor(m_range.has_value(), !m_range.has_value());
        return;
    }
    m_total->setCaption(QStringLiteral("Total Sales Summary"));
    m_total->setAmount(report_format::salesFigure(m_totalSales));
    m_commission->setAmount(report_format::commissionText(getTotalCommission(m_analysis)));
    m_area->showFor(!m_analysis.isEmpty(), m_loading);
    // names, owed and owedTexts grow together, one entry per agent, because the chart's bars and
    // tooltips find an agent by the same index in each.
    for (const AgentCommission& agent : commissionsByAgent(m_analysis)) {
        names.append(agent.agent);
        owed.append(agent.commission);
        owedTexts.append(report_format::commissionText(agent.commission));
    }
    showChart(names, owed, owedTexts, tr("No commission is owed today."));
}

void SalesSummaryPage::showChart(const QStringList& names, const QList<double>& owed, const QStringList& owedTexts,
                                 const QString& noneText)
{
    // The lambda holds its own copies of the lists, so the tooltips stay valid after this call
    // returns. They are replaced on each redraw, together with the bars they describe.
    m_chart->setToolTips(
        [names, owedTexts](int index) { return QStringLiteral("%1: %2").arg(names.at(index), owedTexts.at(index)); });
    if (std::none_of(owed.cbegin(), owed.cend(), [](double c) { return c != 0; }))
        m_chart->showEmpty(noneText);
    else
        m_chart->setBars(names, {{tr("Commission"), QColor::fromRgba(theme::primary),
                                  QColor::fromRgba(theme::selectedColor), owed}});
    // Agents who are owed nothing count too, so the chart keeps its height for them even when it
    // shows the text instead of bars.
    m_agents = int(names.size());
    fitToWindow();
}

// The chart takes 30 px per agent, but never so much that the panel below it has to shrink under
// the height its tiles need; the panel then takes what is left, up to 73 % of the window.
void SalesSummaryPage::fitChart()
{
    const QSize window = this->window()->size();
    // What the panel's title and tiles need, as laid out now.
    const int tiles = m_panel->layout()->minimumSize().height();
    // The range chooser stands above the area, when it shows.
    const int chooser = m_rangeRow->isHidden() ? 0 : m_rangeRow->sizeHint().height() + layout()->spacing();
    // On a page 800 px high with the chooser hidden, chart and panel share 800 - 32 - 16 - 22 =
    // 730 px.
    const int room = height() - chooser - 2 * tileGap - tileGap - 2 * 11;
    // With room 730 and tiles 500, five agents get their 220 px, but ten ask for 370 and are held
    // to 230. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const int chart = std::clamp(chartFrame + barRow * std::max(3, m_agents), chartFrame + barRow * 3,
                                 std::max(chartFrame + barRow * 3, room - tiles));
    m_chart->setFixedHeight(chart);
    // With five agents, 730 - 220 leaves 510 px, within the 657 px that a 900 px high window
    // allows. In a low window the tiles' need replaces the 73 % as upper bound.
    m_panelHeight = std::clamp(room - chart, tiles, std::max(tiles, qRound(window.height() * 0.73)));
}

void SalesSummaryPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    fitToWindow();
}

// The tiles, the chart and the panel follow the window's size.
void SalesSummaryPage::fitToWindow()
{
    // Sizes come from the window, not from this page, whose own height counts only in fitChart.
    const QSize window = this->window()->size();
    for (SalesTile* tile : {m_today, m_total, m_commission})
        tile->fitTo(window);
    // The two upper tiles are 19 % of the window wide each: the panel widens to hold them.
    m_panelWidth = std::max(qRound(window.width() * 0.3), 2 * qRound(window.width() * 0.19) + 3 * tileGap);
    m_chart->setFixedWidth(m_panelWidth);
    m_topGap->setFixedHeight(qRound(window.height() * 0.003));
    // The order matters: the title's font size changes the height fitChart measures for the panel,
    // and fitChart sets the m_panelHeight that styleBox passes on.
    styleTitle();
    fitChart();
    styleBox();
}

void SalesSummaryPage::applyTheme()
{
    styleTitle();
    styleBox();
    styleRange();
}

// The range's days on buttons as the sales overview's day, in the mode's colours.
void SalesSummaryPage::styleRange()
{
    m_fromButton->setText(dateText(m_from));
    m_toButton->setText(dateText(m_to));
    const QString text = theme::textColorName(darkMode());
    for (QLabel* label : {m_rangeLabel, m_toLabel})
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 15px;").arg(text));
    const QString button = QColor::fromRgba(darkMode() ? 0xFF000F12 : theme::primary).name();
    for (QPushButton* day : {m_fromButton, m_toButton})
        day->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                           " padding: 5px 14px; font-weight: bold; font-size: 14px; }")
                .arg(button));
}

// The title's colour is the mode's, its size the window's.
void SalesSummaryPage::styleTitle()
{
    // A window 1366 px wide gives a title of 31 px; narrow windows stop at 12 px.
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: %2px;")
                               .arg(theme::textColorName(darkMode()))
                               .arg(std::max(12, qRound(this->window()->width() * 0.023))));
}

void SalesSummaryPage::styleBox()
{
    // Not fitted yet: the first fit places the box at its size, in the mode's colour.
    if (m_panelWidth == 0)
        return;
    m_panel->setBox(QSize(m_panelWidth, m_panelHeight),
                    QColor::fromRgba(darkMode() ? theme::darkTitleBox : palette::silver));
}
