#pragma once

#include "models/cash_sale.h"
#include "models/day_close.h"
#include "models/payment.h"
#include "models/user.h"
#include "utils/daily_takings.h"
#include "widgets/page.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

class BarChart;
class CashSalesCard;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The cash sales of one chosen day as a grid of cards, opened over the home page on today.
class SalesOverviewPage : public Page
{
    Q_OBJECT

public:
    enum class Shown
    {
        Busy,
        EmptySales,
        Cards
    };

    SalesOverviewPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchCashSales();
    // The orders and the verified payments, for the chart of the chosen day's month. Sent once,
    // beside the day's own request; the cards never wait for them.
    void fetchTakings();
    // The takings' M-Pesa part from the verified payments, from a server without the orders' figures.
    void fetchVerifiedPayments();
    void createCashSales(const std::optional<QList<std::shared_ptr<const CashSale>>>& sales);
    // What the date picker and the chart's bars hand back; the same day and time as now chosen
    // changes nothing.
    void choose(QDate day);

    QDateTime chosenDay() const { return m_chosen; }
    QString dateFormat() const;
    QString dateFormatToSend() const;
    bool loading() const { return m_loading; }
    const QList<CashSalesCard*>& cards() const { return m_cards; }
    Shown shown() const;
    QPushButton* dateButton() const { return m_dateButton; }
    // The line under the empty-sales animation: why there are no cards for the day.
    QString emptySalesText() const;
    BarChart* takingsChart() const { return m_chart; }
    // The stores whose chosen day is closed, said beside the date button; empty when none is.
    QString closedDayText() const;

protected:
    void applyTheme() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPicker();
    void showSales();
    void layOutCards();
    void showTakings();
    // The month's takings by day, as the server adds them up.
    void fetchMonthTakings(QDate month);
    // The whole history's orders and payments, for a server that does not add up takings by day.
    void fetchWholeHistory();
    QString takingsToolTip(int day) const;
    // The closed days of the chosen day's month, for the mark beside the date and the chart's tooltips.
    void fetchDayCloses();
    void showClosedDay();
    QStringList closesOf(QDate day) const;

    User m_user;
    QDateTime m_chosen;
    bool m_loading = false;
    bool m_numberSeen = false;
    bool m_failureSeen = false;
    // Answers for a day no longer chosen are dropped.
    int m_generation = 0;
    QList<CashSalesCard*> m_cards;
    QPushButton* m_dateButton;
    QWidget* m_panel;
    QStackedWidget* m_states;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    QWidget* m_emptySales;
    QLabel* m_emptySalesText;
    BarChart* m_chart;
    DailyTakings m_takings;
    QList<std::shared_ptr<const Payment>> m_payments;
    QList<std::shared_ptr<const OrderFigures>> m_figures;
    // What the server offers for the chart, tried in this order: its own sums per day, asked for
    // month by month (m_takings then holds one month, the last one asked for; only the last
    // request's answer is read); else the whole history's orders beside the ledger's figures of
    // each order; else the orders beside the verified payments.
    enum class TakingsSource
    {
        DaySums,
        OrderFigures,
        VerifiedPayments
    };
    TakingsSource m_source = TakingsSource::DaySums;
    // Each of the chart's two answers (the orders, and the figures or payments beside them): not
    // yet in, in, or failed.
    enum class Arrival
    {
        Waiting,
        Read,
        Failed
    };
    Arrival m_orders = Arrival::Waiting;
    Arrival m_paymentsIn = Arrival::Waiting;
    // The month the chart shows, and what it was drawn from.
    QDate m_chartMonth;
    QDate m_takingsMonth;
    int m_takingsAsked = 0;
    QList<std::shared_ptr<const DayCloseMark>> m_closes;
    QDate m_closesMonth;
    QLabel* m_closedMark;
};
