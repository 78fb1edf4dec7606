/*
 * Adds up orders, payments and ready-made day records by date and serves them as months with one
 * entry per day. m_split decides what month() reads: the full figures in m_figures, or m_takings
 * divided by m_mpesa. setPayments() and setFigures() each replace their own map and set the split,
 * so the later call decides. Records whose day or needed amounts cannot be read are counted rather
 * than added.
 */
#include "utils/daily_takings.h"

#include "models/order_takings.h"
#include "utils/report_format.h"

#include <algorithm>

DailyTakings::DailyTakings(const QList<std::shared_ptr<const Order>>& orders)
{
    m_takings.reserve(512);
    for (const std::shared_ptr<const Order>& order : orders) {
        // Redo orders are skipped before their fields are read, so they never count as unreadable
        // here.
        if (order->mode == u"Redo")
            continue;
        const std::optional<QDate> day = dayOf(order->date);
        const std::optional<double> amount = report_format::decimalValue(order->amount);
        if (!day || !amount) {
            ++m_unreadableOrders;
            continue;
        }
        m_takings[*day] += *amount;
    }
}

DailyTakings DailyTakings::fromDays(const QList<std::shared_ptr<const DayTakingsRecord>>& days)
{
    DailyTakings result;
    result.m_split = Split::CashAndMpesa;
    for (const std::shared_ptr<const DayTakingsRecord>& day : days) {
        const std::optional<QDate> date = dayOf(day->day);
        const std::optional<double> takings = report_format::decimalValue(day->takings);
        const std::optional<double> mpesa = report_format::decimalValue(day->mpesa);
        if (!date || !takings || !mpesa) {
            ++result.m_unreadableOrders;
            continue;
        }
        result.m_takings[*date] += *takings;
        result.m_mpesa[*date] += *mpesa;
        const std::optional<double> cash = report_format::decimalValue(day->cash);
        const std::optional<double> unpaid = report_format::decimalValue(day->unpaid);
        // Cash and unpaid may be absent; the day then counts only in the two maps above. When both
        // are present, the day also fills m_figures and switches the split, so that month()
        // returns the recorded cash instead of takings less M-Pesa.
        if (cash && unpaid) {
            DayTakings& figures = result.m_figures[*date];
            figures.cash += *cash;
            figures.mpesa += *mpesa;
            figures.unpaid += *unpaid;
            figures.redo += int(day->redo.value_or(0));
            result.m_split = Split::CashMpesaAndDue;
        }
    }
    return result;
}

namespace {

// The ledger's figures are shillings with at most two decimals.
qint64 centsOf(double shillings)
{
    // Rounded, not truncated: 0.29 * 100 comes out just below 29 as a double and would otherwise
    // lose a cent.
    return qRound64(shillings * 100);
}

double shillingsOf(qint64 cents)
{
    return double(cents) / 100;
}

} // namespace

void DailyTakings::setPayments(const QList<std::shared_ptr<const Payment>>& payments)
{
    m_mpesa.clear();
    m_unreadablePayments = 0;
    for (const std::shared_ptr<const Payment>& payment : payments) {
        const std::optional<QDate> confirmed = dayOf(payment->date_confirmed);
        for (const Detail& detail : payment->details) {
            // The payment's confirmation day applies to all its details; a detail's own paid day
            // is used only when that one is missing or unreadable. Unreadable entries are counted
            // per detail, not per payment.
            const std::optional<QDate> day = confirmed ? confirmed : dayOf(detail.paid);
            if (!day || !detail.amount) {
                ++m_unreadablePayments;
                continue;
            }
            m_mpesa[*day] += double(*detail.amount);
        }
    }
    m_split = Split::CashAndMpesa;
}

void DailyTakings::setFigures(const QList<std::shared_ptr<const OrderFigures>>& figures)
{
    m_figures.clear();
    // The count starts afresh with the new figures, dropping what the orders given at construction
    // had added.
    m_unreadableOrders = 0;
    for (const std::shared_ptr<const OrderFigures>& order : figures) {
        const std::optional<QDate> day = dayOf(order->day);
        const std::optional<double> total = report_format::decimalValue(order->total);
        const std::optional<double> mpesa = report_format::decimalValue(order->mpesa);
        const std::optional<double> cash = report_format::decimalValue(order->cash);
        const std::optional<double> change = report_format::decimalValue(order->change);
        if (!day || !total || !mpesa || !cash || !change) {
            ++m_unreadableOrders;
            continue;
        }
        DayTakings& takings = m_figures[*day];
        // A redo raises the day's count but adds no money. It comes after the check above, so a
        // redo with an unreadable amount counts as unreadable instead.
        if (order->mode == u"Redo") {
            ++takings.redo;
            continue;
        }
        // The order is divided up in whole cents, so that fractions of a shilling do not leave
        // rounding remnants, and only the results return to shillings.
        const OrderTakings kept = orderTakings(centsOf(*total), centsOf(*mpesa), centsOf(*cash), centsOf(*change));
        takings.mpesa += shillingsOf(kept.mpesaCents);
        takings.cash += shillingsOf(kept.cashCents);
        takings.unpaid += shillingsOf(kept.unpaidCents);
    }
    m_split = Split::CashMpesaAndDue;
}

// An invalid date gives an empty list. Otherwise the entry at index 0 is the 1st of the month, and
// days without data are present with zero figures, so a position always maps to a day.
QList<DayTakings> DailyTakings::month(QDate day) const
{
    QList<DayTakings> days;
    if (!day.isValid())
        return days;
    const QDate first(day.year(), day.month(), 1);
    days.reserve(first.daysInMonth());
    if (m_split == Split::CashMpesaAndDue) {
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
            days.append(m_figures.value(d));
        return days;
    }
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        const double takings = m_takings.value(d);
        // M-Pesa is held between 0 and the day's takings, since a payment may be confirmed on
        // another day than its order. Takings of 1000 with 1200 paid give 1000 M-Pesa and 0 cash.
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires: takings of -50 give 0 M-Pesa and -50 cash.
        const double mpesa = std::clamp(m_mpesa.value(d), 0.0, std::max(takings, 0.0));
        days.append(DayTakings{takings - mpesa, mpesa});
    }
    return days;
}

// A month with nothing but unpaid orders or redos still counts, and so does a negative total. An
// invalid date gives no days and therefore false.
bool DailyTakings::hasSales(QDate monthDay) const
{
    const QList<DayTakings> days = month(monthDay);
    return std::any_of(days.cbegin(), days.cend(),
                       [](const DayTakings& d) { return d.total() != 0 || d.unpaid != 0 || d.redo != 0; });
}

std::optional<QDate> DailyTakings::dayOf(const std::optional<QString>& text)
{
    if (!text || text->size() < 10)
        return std::nullopt;
    // The day may stand alone or be followed by a space or T, after which the rest is ignored. A
    // text that runs straight on with another character is refused rather than cut.
    if (text->size() > 10 && text->at(10) != u' ' && text->at(10) != u'T')
        return std::nullopt;
    const QDate day = QDate::fromString(text->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QList<AgentCommission> commissionsByAgent(const QList<std::shared_ptr<const SalesGroup>>& analysis)
{
    QList<AgentCommission> agents;
    for (const std::shared_ptr<const SalesGroup>& group : analysis) {
        const QString name = group->name.value_or(QString());
        double commission = 0;
        for (const sales_group::Summary& summary : group->summary)
            commission += summary.commission;
        // Groups with the same name are merged, and those without a name share the empty one.
        // Groups of 100 and 50 for one agent and 120 for another give 150 and 120.
        auto same =
            std::find_if(agents.begin(), agents.end(), [&](const AgentCommission& a) { return a.agent == name; });
        if (same == agents.end())
            agents.append({name, commission});
        else
            same->commission += commission;
    }
    std::stable_sort(agents.begin(), agents.end(), [](const AgentCommission& a, const AgentCommission& b) {
        // Highest commission first, with equal amounts ordered by name. Names are unique after the
        // merge, so the order does not depend on that of the input.
        return a.commission != b.commission ? a.commission > b.commission : a.agent < b.agent;
    });
    return agents;
}
