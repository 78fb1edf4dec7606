#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The sales of a range of days and the commissions owed for them, as the server sums them
// (trevanda/android/sales_range.php). Amounts are the server's decimal texts ("1500.5").
struct SalesRange
{
    struct Agent
    {
        qint64 id = 0;
        QString name;
        qint64 orders = 0;
        QString sales;
        QString commission;

        bool operator==(const Agent&) const = default;
    };

    QDate from;
    QDate to;
    // Sales orders, and the redos apart (they charge nothing).
    qint64 orders = 0;
    qint64 redo = 0;
    QString sales;
    QString commission;
    // The agent owed most first.
    QList<Agent> agents;

    bool operator==(const SalesRange&) const = default;
};

// Reads the object under "range" of a whole answer body; nothing when any part of it does not
// read (a day that is not yyyy-MM-dd, an amount that is not a number).
std::optional<SalesRange> salesRangeFromJson(const QByteArray& body);
