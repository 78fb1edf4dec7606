#include "reports/sales_summary_page.h"

#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/bar_chart.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "models/sales_data.h"
#include "reports/sales_tile.h"
#include "utils/app_state.h"
#include "utils/daily_takings.h"
#include "utils/report_format.h"
#include "utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int tileGap = 16;
// Height of one agent's bar and of the chart's caption and value axis.
constexpr int barRow = 30;
constexpr int chartFrame = 70;
} // namespace

SalesSummaryPage::SalesSummaryPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user), m_panel(new AnimatedBox(5)),
      m_title(new QLabel(QStringLiteral("Sales Summary"), m_panel)), m_topGap(new QWidget(m_panel)),
      m_today(new SalesTile(context.appState, QString(), QStringLiteral("Today's Sales Summary"), m_panel)),
      m_total(new SalesTile(context.appState, QString(), QStringLiteral("Total Sales Summary"), m_panel)),
      m_commission(
          new SalesTile(context.appState, QString(), QStringLiteral("Total Commissions to be paid: "), m_panel)),
      m_chart(new BarChart(context.appState, BarChart::Direction::Horizontal))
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

    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->addStretch(1);
    holderLayout->addWidget(m_chart, 0, Qt::AlignHCenter);
    holderLayout->addSpacing(tileGap);
    holderLayout->addWidget(m_panel, 0, Qt::AlignHCenter);
    holderLayout->addStretch(1);
    m_area = new TableArea(context.appState, QStringLiteral("Your company does not have sales today."),
                           QColor(Qt::white), holder, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_area);

    showSummary();
    fetchSales();
    getSales();
    fetchSummary();
}

void SalesSummaryPage::fetchSales()
{
    context().api.send(endpoints::fetchVerified(m_user.shop), this, [this](const Answer& answer) {
        ListAnswer<Payment> list = readList<Payment>(answer, endpoints::keys::payments);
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
        if (sales.record->total)
            m_totalSales = QString::number(*sales.record->total);
        showSummary();
    });
}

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

void SalesSummaryPage::showSummary()
{
    m_today->setAmount(report_format::salesFigure(m_todaySales));
    m_total->setAmount(report_format::salesFigure(m_totalSales));
    m_commission->setAmount(report_format::commissionText(getTotalCommission(m_analysis)));
    m_area->showFor(!m_analysis.isEmpty(), m_loading);

    const QList<AgentCommission> agents = commissionsByAgent(m_analysis);
    QStringList names;
    QList<double> owed;
    for (const AgentCommission& agent : agents) {
        names.append(agent.agent);
        owed.append(agent.commission);
    }
    m_chart->setToolTips([agents](int index) {
        const AgentCommission& agent = agents.at(index);
        return QStringLiteral("%1: %2").arg(agent.agent, report_format::commissionText(agent.commission));
    });
    if (std::none_of(owed.cbegin(), owed.cend(), [](double c) { return c != 0; }))
        m_chart->showEmpty(tr("No commission is owed today."));
    else
        m_chart->setBars(names, {{tr("Commission"), QColor::fromRgba(theme::primary),
                                  QColor::fromRgba(theme::selectedColor), owed}});
    m_agents = int(agents.size());
    fitToWindow();
}

// The chart takes 30 px per agent, but never so much that the panel below it has to shrink under
// the height its tiles need; the panel then takes what is left, up to 73 % of the window.
void SalesSummaryPage::fitChart()
{
    const QSize window = this->window()->size();
    // What the panel's title and tiles need, as laid out now.
    const int tiles = m_panel->layout()->minimumSize().height();
    const int room = height() - 2 * tileGap - tileGap - 2 * 11;
    const int chart = std::clamp(chartFrame + barRow * std::max(3, m_agents), chartFrame + barRow * 3,
                                 std::max(chartFrame + barRow * 3, room - tiles));
    m_chart->setFixedHeight(chart);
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
    const QSize window = this->window()->size();
    for (SalesTile* tile : {m_today, m_total, m_commission})
        tile->fitTo(window);
    // The two upper tiles are 19 % of the window wide each: the panel widens to hold them.
    m_panelWidth = std::max(qRound(window.width() * 0.3), 2 * qRound(window.width() * 0.19) + 3 * tileGap);
    m_chart->setFixedWidth(m_panelWidth);
    m_topGap->setFixedHeight(qRound(window.height() * 0.003));
    styleTitle();
    fitChart();
    styleBox();
}

void SalesSummaryPage::applyTheme()
{
    styleTitle();
    styleBox();
}

// The title's colour is the mode's, its size the window's.
void SalesSummaryPage::styleTitle()
{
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
