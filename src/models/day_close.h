#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace json {
class Reader;
}

// A payment the till received that day that paid no order.
struct UnlinkedPayment
{
    QString code;
    qint64 amountCents = 0;
    QString paidAt;
    QString payer;
};

// Recorded after the day was closed: "order" (an order of the day), "cash" (into that day's drawer)
// or "mpesa" (a code linked to an order of that day).
struct LatePayment
{
    QString kind;
    QString orderNo;
    QString code;
    qint64 amountCents = 0;
    QString at;
};

// A store's day as the server adds it up (trevanda/android/day_close.php), money in cents: the
// day's orders and what paid them, the cash the drawer should hold, the M-Pesa the till received
// against what paid the orders, the codes that paid no order and, once the day is closed, the
// close and what was recorded after it.
struct DayClose
{
    struct Order
    {
        QString id;
        QString orderNo;
        // As the server writes it: "2024-06-11 10:30:00".
        QString date;
        QString agent;
        QString phone;
        // "After", "Before" or "Redo".
        QString mode;
        // "paid", "partly_paid", "unpaid" or "no_charge".
        QString state;
        qint64 totalCents = 0;
        // What the order kept of each kind, and what is still due.
        qint64 mpesaCents = 0;
        qint64 cashCents = 0;
        qint64 dueCents = 0;
        QStringList codes;
    };
    using Unlinked = UnlinkedPayment;
    using Late = LatePayment;
    struct Closed
    {
        QString by;
        QString at;
        QString note;
        qint64 countedCents = 0;
        // The figures when the day was closed.
        qint64 cashExpectedCents = 0;
        qint64 mpesaReceivedCents = 0;
        qint64 mpesaLinkedCents = 0;
        qint64 unpaidCents = 0;

        qint64 differenceCents() const { return countedCents - cashExpectedCents; }
    };

    // The answer code of a close (201 closed, 403 closed already); none for the day's figures.
    std::optional<int> code;
    QString day;
    QString store;
    QString storeName;
    QList<Order> orders;
    qint64 chargedCents = 0;
    qint64 paidMpesaCents = 0;
    qint64 paidCashCents = 0;
    qint64 unpaidCents = 0;
    qint64 redos = 0;
    qint64 cashReceivedCents = 0;
    qint64 cashChangeCents = 0;
    qint64 mpesaChangeCents = 0;
    qint64 cashExpectedCents = 0;
    qint64 mpesaReceivedCents = 0;
    qint64 mpesaLinkedCents = 0;
    QList<Unlinked> unlinked;
    std::optional<Closed> closed;
    QList<Late> afterClosing;

    // The orders with something still due.
    QList<Order> unpaidOrders() const;
    qint64 unlinkedCents() const;

    // Nothing when the text is not such an object, or an amount in it is not money text.
    static std::optional<DayClose> fromJson(const QByteArray& utf8);
};

// One closed day of a month (trevanda/android/day_closes.php), as the server writes it.
struct DayCloseMark
{
    std::optional<QString> day;
    std::optional<QString> store;
    std::optional<QString> storeName;
    std::optional<QString> by;
    std::optional<QString> at;
    std::optional<QString> counted;

    // Reads the object that comes next in the text.
    static std::optional<DayCloseMark> fromJson(json::Reader& reader);

    bool operator==(const DayCloseMark&) const = default;
};
