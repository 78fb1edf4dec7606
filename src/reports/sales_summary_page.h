#pragma once

#include "models/payment.h"
#include "models/sales_group.h"
#include "models/user.h"
#include "widgets/page.h"

#include <QList>
#include <memory>

class AnimatedBox;
class BarChart;
class QLabel;
class SalesTile;
class TableArea;

// Today's sales, all-time sales and the commissions owed to agents, hosted in the home page's
// body. Three requests go out together and are handled in whatever order they come back.
class SalesSummaryPage : public Page
{
    Q_OBJECT

public:
    SalesSummaryPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchSales();
    void getSales();
    void fetchSummary();
    static double getTotalCommission(const QList<std::shared_ptr<const SalesGroup>>& analysis);

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const Payment>>& payments() const { return m_payments; }
    const QList<std::shared_ptr<const SalesGroup>>& analysis() const { return m_analysis; }
    TableArea* area() const { return m_area; }
    SalesTile* todayTile() const { return m_today; }
    SalesTile* totalTile() const { return m_total; }
    SalesTile* commissionTile() const { return m_commission; }
    BarChart* commissionChart() const { return m_chart; }

protected:
    void applyTheme() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSummary();
    void fitChart();
    void fitToWindow();
    void styleTitle();
    void styleBox();

    User m_user;
    QList<std::shared_ptr<const Payment>> m_payments;
    QList<std::shared_ptr<const SalesGroup>> m_analysis;
    bool m_loading = true;
    QString m_todaySales = QStringLiteral("0.0");
    QString m_totalSales = QStringLiteral("0.0");
    AnimatedBox* m_panel;
    QLabel* m_title;
    QWidget* m_topGap;
    SalesTile* m_today;
    SalesTile* m_total;
    SalesTile* m_commission;
    TableArea* m_area;
    BarChart* m_chart;
    int m_agents = 0;
    int m_panelWidth = 0;
    int m_panelHeight = 0;
};
