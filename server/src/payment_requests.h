#pragma once

// The payment prompts a shop sends to its clients' phones, by order reference: at most one open
// at a time, none once the order is paid, and each result taken once, whether it comes by the
// provider's callback or by asking the provider.

#include "server_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The states as they travel ("state" of the answers).
namespace request_state {
inline constexpr char waiting[] = "waiting";
inline constexpr char paid[] = "paid";
// Paid, as the provider's status said, but without the receipt number yet.
inline constexpr char receiptToFollow[] = "receipt_to_follow";
inline constexpr char partlyPaid[] = "partly_paid";
inline constexpr char cancelled[] = "cancelled";
inline constexpr char wrongPin[] = "wrong_pin";
inline constexpr char unreachable[] = "unreachable";
inline constexpr char expired[] = "expired";
inline constexpr char insufficientFunds[] = "insufficient_funds";
inline constexpr char busy[] = "busy";
// Any other result of the phone; the reason says which.
inline constexpr char failed[] = "failed";
inline constexpr char notSent[] = "not_sent";
} // namespace request_state

struct PaymentRequest
{
    qint64 id = 0;
    // What the desk names the request by.
    QString publicId;
    qint64 shop = 0;
    QString ref;
    QString phone;
    // The till or paybill the client is asked to pay.
    QString paidTo;
    qint64 amountCents = 0;
    QString state;
    bool open = false;
    std::optional<int> resultCode;
    QString reason;
    QString checkoutRequestId;
    QString receipt;
    qint64 paidCents = 0;
    QString paidPhone;
    QString paidAt;
    QString createdAt;

    // The answer's record: "request", "ref", "state", "amount", "phone", and what the state has
    // ("receipt", "paid_amount", "paid_phone", "paid_at", "result_code", "reason").
    QJsonObject toJson() const;
};

// The state the provider's result code stands for.
QString stateOfResult(int resultCode);

// The shop's latest request for the ref, by id or by ref; an empty optional inside when none.
std::optional<std::optional<PaymentRequest>> latestPaymentRequest(ServerContext& context, qint64 shop,
                                                                  const QString& ref);
std::optional<std::optional<PaymentRequest>> paymentRequestById(ServerContext& context, qint64 shop,
                                                                const QString& publicId);

// Ends a request still open this long after it was made as "expired": its watch was lost (the
// server restarted while it waited), and an open request would hold its order's prompts forever.
// A later callback still records its payment. True when it ended it.
bool endIfForgotten(ServerContext& context, PaymentRequest& request, qint64 olderThanMs);

enum class Opening
{
    // A new request, to be sent.
    Opened,
    // One is open for this ref: it is the answer, and nothing is sent.
    AlreadyOpen,
    // The ref is paid: nothing is sent.
    AlreadyPaid,
    Failed
};

// A new request for the ref unless one is open or the ref is paid; request holds the one that
// answers.
// A request open for longer than forgottenAfterMs is ended first (endIfForgotten).
Opening openPaymentRequest(ServerContext& context, qint64 shop, const QString& ref, const QString& phone,
                           const QString& paidTo, qint64 amountCents, qint64 forgottenAfterMs, PaymentRequest& request);

// The provider took the prompt; a callback that came before this is applied now.
bool recordRequestSent(ServerContext& context, qint64 id, const QString& merchantRequestId,
                       const QString& checkoutRequestId);
// The provider did not take it: the request ends, nothing charged.
bool recordRequestNotSent(ServerContext& context, qint64 id, const QString& reason);
// The requests that wait for the phone with the provider's id, for a server that starts again.
std::optional<QList<PaymentRequest>> requestsWaitingForThePhone(ServerContext& context);
// Whether the request still waits for the phone; nothing when the database fails.
std::optional<bool> requestStillWaiting(ServerContext& context, qint64 id);
// The provider's status answered with a final result: the request ends, unless it ended already.
// A payment seen this way has no receipt yet: it reads "receipt to follow".
bool recordQueryResult(ServerContext& context, qint64 id, int resultCode, const QString& description);
// Nothing came from the phone in time.
bool recordNoAnswer(ServerContext& context, qint64 id);

// One result of a prompt as the provider's callback tells it.
struct StkCallback
{
    QString merchantRequestId;
    QString checkoutRequestId;
    int resultCode = 0;
    QString resultDescription;
    // For a payment (result 0):
    QString receipt;
    qint64 amountCents = 0;
    QString phone;
    QDateTime paidAt;
};

// Reads the provider's callback body ({"Body": {"stkCallback": ...}}); nothing when it is not
// one, or a payment lacks its receipt, amount or date. Pure.
std::optional<StkCallback> readStkCallback(const QByteArray& json);

enum class CallbackOutcome
{
    Applied,
    // This request's callback came already: nothing changes.
    AlreadyKnown,
    // No request has this CheckoutRequestID: the callback is kept for review.
    Kept,
    Failed
};

// Applies the callback once: a payment enters the ledger for the request's shop and order.
CallbackOutcome applyStkCallback(ServerContext& context, const StkCallback& callback, const QByteArray& body);

// A paid request whose order was recorded after the payment: links the payment to it now.
void linkRequestedPayment(ServerContext& context, const PaymentRequest& request);

// A code confirmed at the desk for a cart and linked to no order within this time is free again:
// the cart was abandoned without its release reaching the server. So is a code paid on a request
// whose cart never became an order (the desk closed before the order was taken).
inline constexpr qint64 unlinkedConfirmationHours = 12;

// Whether the code was paid on a request for another order than this one: such a code pays only
// the order it was asked for, unless no order came for it within unlinkedConfirmationHours.
bool requestedForAnotherOrder(ServerContext& context, qint64 shop, const QString& code, qint64 order);

// A confirmation from the provider that brings the receipt of a request whose status said paid.
void settleRequestByConfirmation(ServerContext& context, const QString& transId);
