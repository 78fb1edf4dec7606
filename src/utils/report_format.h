#pragma once

#include "models/cash_sale.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/queue_line.h"
#include "models/sales_group.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Texts of the report pages, kept apart from the widgets so that they can be checked headless.
namespace report_format {

// A decimal read from text the way amounts arrive ("1500", "1500.50"); nothing for an absent,
// empty or non-numeric text.
std::optional<double> decimalValue(const std::optional<QString>& text);

// An order's service time, no spaces around the units: 90 -> "1hr 30min".
QString serviceTime(qint64 minutes);
// The queue's total time, units spaced: 125 -> "2 hr 5 min".
QString queueTime(qint64 minutes);

// Minutes of all the orders; an order without a time adds nothing.
qint64 totalTime(const QList<queue_line::Order>& orders);
// The orders' amounts added up; nothing when one of them is absent or not a number.
std::optional<double> salesTotal(const QList<queue_line::Order>& orders);
// "0" without orders, "KES 1,500.0" for 1000 + 500, a dash when an amount cannot be added.
QString expectedSales(const QList<queue_line::Order>& orders);
// "0" without orders, else queueTime of their total.
QString queueTimeCell(const QList<queue_line::Order>& orders);

// "Ksh. " and the amount text grouped in thousands: "1500.50" -> "Ksh. 1,500.50".
QString orderAmount(const std::optional<QString>& amount);

struct RedoStatus
{
    QString text;
    bool bold = false;
};
// Only a "Redo" order has a redo status: approved when "approve" is 1.
RedoStatus redoStatus(const Order& order);
// A "Redo" order waiting for approval, seen by an administrator.
bool showsApproveRedo(const Order& order, const std::optional<QString>& userType);
// "Before" when the order type is absent.
QString orderType(const Order& order);
// How the order was paid, from what the server said of it: "Paid M-Pesa TJK4M7QW2P", "Paid cash",
// "Paid M-Pesa TJK4M7QW2P and cash", "Partly paid: Ksh. 1,300 due", "Unpaid" or "No charge"; empty
// when the server sent no payment state (one that predates it), rather than a guess.
QString paymentState(const Order& order);
// An "After" order with an amount still due and a reference to record a payment against.
bool takesPaymentFromRow(const Order& order);

// A service line's name without its brackets: "[Haircut]" -> "Haircut".
QString serviceName(const std::optional<QString>& name);
// The names of the order's services put together, brackets left in; empty when it has none.
QString joinedServiceNames(const Order& order);
bool hasServices(const Order& order);

// The details' values in order, joined by ", "; an absent value is the empty text.
QString joinedDetails(const QList<Detail>& details, std::optional<QString> Detail::*field);
QString joinedDetailAmounts(const QList<Detail>& details);
// "KES " and the joined amounts, grouped: 1500 and 200 -> "KES 1,500, 200".
QString transactionAmount(const Payment& payment);

// Commission of every order of every group.
double totalCommission(const QList<std::shared_ptr<const SalesGroup>>& analysis);
// Whether any of the texts holds the search, as the server searches a list: the digits of a
// search written as a phone number ("+254 712", "0712-34") in a text's digits, any other search in
// a text, case aside.
bool holdsSearch(const QStringList& texts, const QString& search);
// The digits of a search written as a phone number; empty for any other search.
QString phoneDigits(const QString& search);

// A sales figure as the tiles show it: "15000" -> "Ksh. 15,000.0".
QString salesFigure(const QString& figureText);
// Grouped like the sales figures: 29684 -> "Ksh. 29,684.0".
QString commissionText(double commission);

// The sum of the sale's line prices.
double netAmount(const CashSale& sale);
// "Ksh. 1,500".
QString netAmountText(const CashSale& sale);

} // namespace report_format
