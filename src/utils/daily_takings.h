#pragma once

#include "models/day_takings.h"
#include "models/order.h"
#include "models/order_figures.h"
#include "models/payment.h"
#include "models/sales_group.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One day's takings: what the orders of the day charged, split by how it was paid. With the
// orders' own figures (setFigures) cash is the cash the orders kept (received less change), M-Pesa
// what M-Pesa paid of them (never more than an order's total), and what is still due stands apart,
// as do the redo orders, which charge nothing.
struct DayTakings
{
    double cash = 0;
    double mpesa = 0;
    double unpaid = 0;
    int redo = 0;

    double total() const { return cash + mpesa; }
    bool operator==(const DayTakings&) const = default;
};

// The takings of every day that has orders, grouped once from the orders answer; a month's bars
// are then looked up day by day, whatever the size of the answer.
//
// The orders answer says what each order charged and when, but not how it was paid. The verified
// M-Pesa payments (each one used for an order) say that: a day's M-Pesa part is what the payments
// confirmed that day brought in, never more than the day's takings, and the rest is cash. Until
// the payments are known the whole day counts as cash (split() says which).
class DailyTakings
{
public:
    // What the days' figures tell apart.
    enum class Split
    {
        // What the orders charged, nothing of how it was paid.
        TotalsOnly,
        // Cash and M-Pesa (the server's sums, or the verified payments beside the orders).
        CashAndMpesa,
        // Cash and M-Pesa as each order kept them, what is still due and the redos (the ledger's
        // figures of each order, or the server's sums that hold them).
        CashMpesaAndDue
    };

    DailyTakings() = default;
    // Redo orders charge nothing and are not counted. An order whose date or amount cannot be
    // read is left out, never counted as 0, and shows in unreadableOrders().
    explicit DailyTakings(const QList<std::shared_ptr<const Order>>& orders);
    // From the server's own sums per day (M-Pesa part included); a day whose date or amounts
    // cannot be read is left out and shows in unreadableOrders().
    static DailyTakings fromDays(const QList<std::shared_ptr<const DayTakingsRecord>>& days);

    // The M-Pesa part of each day: the payments grouped by the day they were confirmed for an
    // order (the transaction's own day when the confirmation has none). A transaction whose
    // amount or day cannot be read is left out and shows in unreadablePayments().
    void setPayments(const QList<std::shared_ptr<const Payment>>& payments);
    // What each order charged and what paid it, from the server's ledger: these then make every
    // day's figures. An entry whose day or amounts cannot be read is left out and shows in
    // unreadableOrders().
    void setFigures(const QList<std::shared_ptr<const OrderFigures>>& figures);
    Split split() const { return m_split; }

    // One entry per day of the month that holds day, the first of the month first.
    QList<DayTakings> month(QDate day) const;
    bool hasSales(QDate monthDay) const;

    int unreadableOrders() const { return m_unreadableOrders; }
    int unreadablePayments() const { return m_unreadablePayments; }

    // The calendar day at the start of a date as the server writes it ("2024-03-18 10:00:00",
    // "2024-03-18"); nothing for any other text.
    static std::optional<QDate> dayOf(const std::optional<QString>& text);

private:
    QHash<QDate, double> m_takings;
    QHash<QDate, double> m_mpesa;
    QHash<QDate, DayTakings> m_figures;
    Split m_split = Split::TotalsOnly;
    int m_unreadableOrders = 0;
    int m_unreadablePayments = 0;
};

// What one agent is owed: the commission of the agent's orders in the sales analysis.
struct AgentCommission
{
    QString agent;
    double commission = 0;

    bool operator==(const AgentCommission&) const = default;
};

// The commission of each group of the analysis (one group per agent), the groups of one name
// added together; largest first, equal ones by name.
QList<AgentCommission> commissionsByAgent(const QList<std::shared_ptr<const SalesGroup>>& analysis);
