/*
 * Keeps the state of a page with two sales figures, a commission total and a table area. The
 * figures are held as text, the records in two lists of shared read-only objects, and a flag tells
 * whether the page counts as loading. Accessors hand out the lists by reference and the widgets as
 * plain pointers, so a caller must not use them once the page is gone.
 */
#pragma once

#include "models/customer_data.h"
#include "models/summary_model2.h"
#include "models/user_model.h"
#include "widgets/page.h"

#include <QList>
#include <memory>

class AnimatedBox;
class QLabel;
class Sales;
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
    // Static, so a total can be worked out from a list without a page at hand.
    static double getTotalCommission(const QList<std::shared_ptr<const SummaryModel2>>& analysis);

    bool loading() const { return m_loading; }
    const QList<std::shared_ptr<const CustomerData>>& payments() const { return m_payments; }
    const QList<std::shared_ptr<const SummaryModel2>>& analysis() const { return m_analysis; }
    TableArea* area() const { return m_area; }
    Sales* todayTile() const { return m_today; }
    Sales* totalTile() const { return m_total; }
    Sales* commissionTile() const { return m_commission; }

protected:
    void applyTheme() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSummary();

    User m_user;
    QList<std::shared_ptr<const CustomerData>> m_payments;
    QList<std::shared_ptr<const SummaryModel2>> m_analysis;
    // True from construction, so the page starts out as loading.
    bool m_loading = true;
    QString m_todaySales = QStringLiteral("0.0");
    QString m_totalSales = QStringLiteral("0.0");
    AnimatedBox* m_panel;
    QLabel* m_title;
    QWidget* m_topGap;
    Sales* m_today;
    Sales* m_total;
    Sales* m_commission;
    TableArea* m_area;
};
