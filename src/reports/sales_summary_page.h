#pragma once

#include "models/payment.h"
#include "models/sales_group.h"
#include "models/sales_range.h"
#include "models/user.h"
#include "widgets/page.h"

#include <QDate>
#include <QList>
#include <memory>
#include <optional>

class AnimatedBox;
class BarChart;
class QLabel;
class QPushButton;
class SalesTile;
class TableArea;

// Today's sales, the sales of a chosen range of days and the commissions owed to agents for them,
// hosted in the home page's body. The range opens on this month (in Kenya) and the server sums it;
// a server that cannot sum a range (it predates sales_range.php) gets today's analysis and the
// all-time total instead, and the range chooser is hidden. The requests go out together and are
// handled in whatever order they come back.
class SalesSummaryPage : public Page
{
    Q_OBJECT

public:
    SalesSummaryPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchSales();
    void getSales();
    void fetchSummary();
    // Asks for the figures of the range chosen.
    void fetchRange();
    // Chooses the days from from to to (both included) and asks for them; a range that ends
    // before it starts is turned around.
    void chooseRange(QDate from, QDate to);
    QDate rangeFrom() const { return m_from; }
    QDate rangeTo() const { return m_to; }
    // The server's sums of the range, once they came; nothing from a server without them.
    const std::optional<SalesRange>& salesRange() const { return m_range; }
    // False once the server has shown that it cannot sum a range.
    bool serverSumsRanges() const { return m_serverSumsRanges; }
    QWidget* rangeChooser() const { return m_rangeRow; }
    QPushButton* fromButton() const { return m_fromButton; }
    QPushButton* toButton() const { return m_toButton; }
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
    void showChart(const QStringList& names, const QList<double>& owed, const QStringList& owedTexts,
                   const QString& noneText);
    void openPicker(bool from);
    void styleRange();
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
    QDate m_from;
    QDate m_to;
    std::optional<SalesRange> m_range;
    bool m_serverSumsRanges = true;
    bool m_rangeFailed = false;
    // Only the last range asked for is shown: an earlier answer may come after it.
    quint64 m_rangeAsked = 0;
    QWidget* m_rangeRow;
    QLabel* m_rangeLabel;
    QPushButton* m_fromButton;
    QLabel* m_toLabel;
    QPushButton* m_toButton;
    int m_agents = 0;
    int m_panelWidth = 0;
    int m_panelHeight = 0;
};
