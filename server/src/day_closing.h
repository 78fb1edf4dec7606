#pragma once

// Closing a store's day: what the day's orders charged and what paid them, the cash the drawer
// should hold, the M-Pesa the till received against what was linked to orders, and the close
// itself (who, when, the cash counted, a note). A day is an East Africa Time day whatever the
// server's zone. A payment recorded after the close is listed as a change after closing.

#include "models/day_close.h"
#include "server_context.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

struct DayCloseOrder
{
    qint64 id = 0;
    QString orderNo;
    QString createdAt;
    QString agent;
    QString phone;
    QString mode;
    qint64 totalCents = 0;
    // What the order kept of each kind (never past its total), and what is still due.
    qint64 mpesaCents = 0;
    qint64 cashCents = 0;
    qint64 dueCents = 0;
    QString state;
    QStringList codes;
};

// The close of a day as the desk reads it (who, when, the cash counted, the figures then, a note),
// and what the close counted, by id: what is not among them came after it.
struct ClosedDay : DayClose::Closed
{
    QSet<qint64> orderIds;
    QSet<qint64> cashIds;
    QSet<qint64> mpesaIds;
};

struct DayFigures
{
    QDate day;
    qint64 storeId = 0;
    QString storeName;
    QList<DayCloseOrder> orders;
    qint64 chargedCents = 0;
    qint64 paidMpesaCents = 0;
    qint64 paidCashCents = 0;
    qint64 unpaidCents = 0;
    int redos = 0;
    // The drawer: cash handed over that day for the store's orders, the change given back for it
    // and for M-Pesa over-payments linked that day, and what that leaves.
    qint64 cashReceivedCents = 0;
    qint64 cashChangeCents = 0;
    qint64 mpesaChangeCents = 0;
    qint64 expectedCashCents() const { return cashReceivedCents - cashChangeCents - mpesaChangeCents; }
    // The till: what it received that day for the store's orders and for no order, against what
    // the day's orders were paid by M-Pesa.
    qint64 mpesaReceivedCents = 0;
    qint64 mpesaLinkedCents = 0;
    QList<UnlinkedPayment> unlinked;
    // What these figures count, by id.
    QSet<qint64> orderIds;
    QSet<qint64> cashIds;
    QSet<qint64> mpesaIds;
    std::optional<ClosedDay> closed;
    QList<LatePayment> afterClosing;
};

// The store of the shop with this id: its name; nothing when the database fails, an empty
// value when the shop has no such store.
std::optional<std::optional<QString>> storeName(ServerContext& context, qint64 shop, qint64 store);

// The day's figures for the shop's store; nothing when the database fails.
std::optional<DayFigures> dayFigures(ServerContext& context, qint64 shop, qint64 store, const QString& name, QDate day);

// The East Africa Time day of a moment.
QDate eastAfricaDay(const QDateTime& moment);

enum class CloseOutcome
{
    Closed,
    AlreadyClosed,
    Failed
};

// Records the close of the day with the figures as they stand now.
CloseOutcome closeDay(ServerContext& context, qint64 shop, const DayFigures& figures, qint64 closedBy,
                      qint64 countedCents, const QString& note);

struct DayCloseEntry
{
    QString day;
    qint64 storeId = 0;
    QString storeName;
    QString closedBy;
    QString closedAt;
    qint64 countedCents = 0;
    qint64 expectedCashCents = 0;
};

// The closes of the shop's days from first up to (not including) next; nothing when the database fails.
std::optional<QList<DayCloseEntry>> dayCloses(ServerContext& context, qint64 shop, QDate first, QDate next);
