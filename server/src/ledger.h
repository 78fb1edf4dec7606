#pragma once

// The mobile-money ledger: the provider's confirmations as they arrive, the confirmation of a code
// for an order, and the till and paybill numbers that say which shop a payment belongs to.

#include "server_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// A transaction code as typed: 6 to 20 letters and digits, read in upper case.
std::optional<QString> transactionCode(const std::optional<QString>& field);

// One confirmation from the mobile-money provider.
struct ProviderPayment
{
    QString transId;
    QString transType;
    qint64 amountCents = 0;
    QString msisdn;
    QString payerName;
    QDateTime paidAt;
    // The till or paybill number paid to: it names the shop.
    QString shortCode;
    // The account reference the payer typed; empty at a till. It names the shop only at a
    // paybill several shops share.
    QString billRef;
};

enum class LedgerOutcome
{
    Recorded,
    // The provider repeats confirmations; a known TransID changes nothing.
    AlreadyKnown,
    Failed
};

// The provider's "TransTime" (yyyyMMddHHmmss, East Africa Time) as an instant; invalid when it is
// no such time.
QDateTime providerTime(const QString& text);
// The confirmation's TransID when it has a readable one, for the log of one that cannot be read.
std::optional<QString> providerTransId(const QByteArray& json);
// Reads the provider's JSON confirmation body (C2B); nothing when it is not JSON, not an object,
// or lacks a valid TransID, a positive TransAmount or a TransTime of the form yyyyMMddHHmmss.
// Pure: touches no database.
std::optional<ProviderPayment> readProviderPayment(const QByteArray& json);

LedgerOutcome recordProviderPayment(ServerContext& context, const ProviderPayment& payment);
// Keeps an authenticated confirmation that cannot be read, as it came: the provider does not send
// it again.
LedgerOutcome keepUnreadablePayment(ServerContext& context, const QByteArray& body);
enum class Confirmation
{
    Confirmed,
    // The shop has no such payment, or it is used already.
    NotFree,
    Failed
};

// Marks the shop's unused payment as confirmed for an order.
Confirmation confirmPayment(ServerContext& context, qint64 shop, const QString& transId, std::optional<qint64> order,
                            std::optional<qint64> confirmedBy, const QDateTime& when);

// A till or paybill number: 5 to 10 digits.
std::optional<QString> shortCodeText(const QString& text);
// Payments to this number now belong to the shop; false when the shop does not exist.
bool addShortCode(ServerContext& context, const QString& shortCode, qint64 shop);
// False when the number was not the shop's.
bool removeShortCode(ServerContext& context, const QString& shortCode, qint64 shop);
// The registered numbers, "CODE shop N" per line.
std::optional<QStringList> listShortCodes(ServerContext& context);

// The payments kept without a shop (paid to a number registered late, or to a shared paybill with
// an account reference that names no shop), "TRANSID KES AMOUNT paid PAID_AT to SHORT_CODE account
// BILL_REF" per line, then the confirmations that could not be read, "TRANSID unreadable, received
// RECEIVED_AT".
std::optional<QStringList> listUnassignedPayments(ServerContext& context);
enum class Assignment
{
    Assigned,
    UnknownPayment,
    // The payment belongs to a shop already: it is not moved.
    AlreadyAssigned,
    UnknownShop,
    Failed
};
// Gives a payment kept without a shop to the shop.
Assignment assignPayment(ServerContext& context, const QString& transId, qint64 shop);

// A payment the shop asked for on the client's phone: its shop is the one that asked, whatever the
// number paid to, and it pays the given order (when the order is recorded already) and no other.
// A known TransID is not stored again; it is linked to the order if it is still free.
LedgerOutcome recordRequestedPayment(ServerContext& context, const ProviderPayment& payment, qint64 shop,
                                     std::optional<qint64> order);
