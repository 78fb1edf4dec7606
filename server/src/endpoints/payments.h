#pragma once

#include "server_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class ApiServer;

// One confirmation from the mobile-money provider.
struct ProviderPayment
{
    QString transId;
    QString transType;
    qint64 amountCents = 0;
    QString msisdn;
    QString payerName;
    QDateTime paidAt;
    QString shortCode;
    // The account reference the payer typed: the shop's id.
    QString billRef;
};

enum class LedgerOutcome
{
    Recorded,
    // The provider repeats confirmations; a known TransID changes nothing.
    AlreadyKnown,
    Failed
};

// Reads the provider's JSON confirmation body (C2B); nothing when it is not JSON, not an object,
// or lacks a valid TransID, a positive TransAmount or a TransTime of the form yyyyMMddHHmmss.
// Pure: touches no database.
std::optional<ProviderPayment> readProviderPayment(const QByteArray& json);

LedgerOutcome recordProviderPayment(ServerContext& context, const ProviderPayment& payment);
// Marks the shop's unused payment as confirmed for an order; false when there is none.
bool confirmPayment(ServerContext& context, qint64 shop, const QString& transId, std::optional<qint64> order,
                    std::optional<qint64> confirmedBy, const QDateTime& when);

// pellarund/swallet_codes.php, stopit.php, verify_payment.php, fetch_verified.php and the
// provider's callback pellarund/c2b_confirmation.php.
void addPaymentRoutes(ApiServer& server, ServerContext& context);
