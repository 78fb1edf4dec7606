#pragma once

#include "models/day_close.h"
#include "utils/receipt.h"

#include <QDateTime>
#include <QString>

// A store's day in words, for the day-close page and its printed report. Money in the one amount
// format, after "KES ".

// Cents as money: 165000 -> "KES 1,650".
QString dayCloseAmount(qint64 cents);
// The cash counted against the cash expected: "Balanced", "Short by KES 50", "Over by KES 20".
QString cashDifferenceText(qint64 differenceCents);
// How an order of the day stands: "Paid by M-Pesa", "Paid in cash", "Paid by M-Pesa and cash",
// "Partly paid: KES 400 due", "Not paid: KES 800 due", "Redo, no charge".
QString dayOrderStateText(const DayClose::Order& order);
// What was recorded after the close: "Cash for order 12", "M-Pesa QAB1234567 for order 12",
// "Order 14 recorded".
QString latePaymentText(const DayClose::Late& late);

// The day-close report, laid out as a receipt is (widgets/receipt_document.h): the company, the
// store and the day, the orders and what paid them, the drawer, the till, the unpaid orders, the
// codes that paid no order, the close and what came after it.
Receipt dayCloseReport(const DayClose& day, const QString& company, const QDateTime& printedAt);
