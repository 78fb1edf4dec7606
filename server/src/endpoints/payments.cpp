#include "payments.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "ledger.h"
#include "payment_requests.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

struct LedgerEntry
{
    qint64 id = 0;
    qint64 amountCents = 0;
    bool used = false;
    std::optional<qint64> order;
};

// The shop's payment with this code: another shop's code is as unknown as a made-up one.
std::optional<std::optional<LedgerEntry>> findPayment(ServerContext& context, qint64 shop, const QString& code)
{
    auto query = context.db.exec(
        QStringLiteral("SELECT id, amount_cents, used, order_id FROM payments WHERE trans_id = ? AND shop_id = ?"),
        {code, shop});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return std::optional<LedgerEntry>();
    LedgerEntry entry{query->value(0).toLongLong(), query->value(1).toLongLong(), query->value(2).toInt() != 0,
                      query->value(3).isNull() ? std::nullopt : std::optional<qint64>(query->value(3).toLongLong())};
    return std::optional<LedgerEntry>(entry);
}

// Checks a code while it is typed: valid and enough, below the total, used, or unknown.
Reply checkCode(ServerContext& context, const ApiRequest& request)
{
    const auto code = transactionCode(request.form.value(QStringLiteral("code")));
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto amount = fields::cents(request.form.value(QStringLiteral("amount")));
    if (!code || !shop || !amount)
        return Reply::code(500);
    const auto entry = findPayment(context, *shop, *code);
    if (!entry)
        return Reply::serverError();
    if (!*entry)
        return Reply::code(500);
    if ((*entry)->used)
        return Reply::code(403);
    return Reply::code((*entry)->amountCents < *amount ? 202 : 201);
}

Reply confirmCode(ServerContext& context, const ApiRequest& request)
{
    const auto code = transactionCode(request.form.value(QStringLiteral("code")));
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    if (!code || !shop)
        return Reply::code(405);
    const auto entry = findPayment(context, *shop, *code);
    if (!entry)
        return Reply::serverError();
    if (!*entry)
        return Reply::code(405);
    if ((*entry)->used)
        return Reply::code(402);
    switch (confirmPayment(context, *shop, *code, std::nullopt, std::nullopt, context.now())) {
    case Confirmation::Confirmed:
        return Reply::code(201);
    // Another desk confirmed it a moment ago.
    case Confirmation::NotFree:
        return Reply::code(402);
    case Confirmation::Failed:
        break;
    }
    return Reply::serverError();
}

// The order a code is given for: the one with the desk's reference or, from a desk that sends
// none, the one the shop recorded last. Its id and total, or an empty list when there is none.
std::optional<QList<qint64>> orderToPay(ServerContext& context, qint64 shop, const std::optional<QString>& ref)
{
    auto query =
        ref ? context.db.exec(QStringLiteral("SELECT id, amount_cents FROM orders WHERE shop_id = ? AND ref = ?"),
                              {shop, *ref})
            : context.db.exec(QStringLiteral("SELECT id, amount_cents FROM orders WHERE shop_id = ? "
                                             "ORDER BY created_at DESC, id DESC LIMIT 1"),
                              {shop});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return QList<qint64>();
    return QList<qint64>{query->value(0).toLongLong(), query->value(1).toLongLong()};
}

// Links the code to its order, confirmed by the signed-in user. A code pays one order, and only
// an order whose total it covers (202 otherwise, and the code stays free). A code already
// confirmed in the payment sheet and not yet linked to an order may pay it.
Reply verifyPayment(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto code = transactionCode(request.form.value(QStringLiteral("mpesa_rid")));
    const auto user = fields::id(request.form.value(QStringLiteral("agent")));
    const auto refField = request.form.value(QStringLiteral("ref"));
    const auto ref = fields::reference(refField);
    if (!shop || !code || !user || (refField && !ref))
        return Reply::code(500);
    const auto staff =
        context.db.scalar(QStringLiteral("SELECT id FROM users WHERE id = ? AND shop_id = ?"), {*user, *shop});
    const auto order = orderToPay(context, *shop, ref);
    const auto entry = findPayment(context, *shop, *code);
    if (!staff || !order || !entry)
        return Reply::serverError();
    if (!staff->isValid() || order->isEmpty() || !*entry)
        return Reply::code(500);
    const qint64 orderId = order->at(0);
    if (requestedForAnotherOrder(context, *shop, *code, orderId))
        return Reply::code(500);
    if ((*entry)->order)
        return Reply::code(*(*entry)->order == orderId ? 201 : 500);
    if ((*entry)->amountCents < order->at(1))
        return Reply::code(202);
    const QString now = timestampText(context.now());
    // "order_id IS NULL" makes the check and the link one step: of two desks that give the same
    // code at once, one links it.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payments SET used = 1, confirmed_at = COALESCE(confirmed_at, ?), order_id = ?, "
                       "confirmed_by = COALESCE(confirmed_by, ?) WHERE id = ? AND order_id IS NULL"),
        {now, orderId, *user, (*entry)->id});
    if (!changed)
        return Reply::serverError();
    if (*changed == 1)
        return Reply::code(201);
    const auto linked = findPayment(context, *shop, *code);
    if (!linked || !*linked)
        return Reply::serverError();
    return Reply::code((*linked)->order == orderId ? 201 : 500);
}

Reply fetchVerified(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto query = context.db.exec(
        QStringLiteral("SELECT id, shop_id, confirmed_at, paid_at, amount_cents, msisdn, payer_name, trans_id "
                       "FROM payments WHERE shop_id = ? AND used = 1 ORDER BY confirmed_at DESC, id DESC"),
        {shop});
    if (!query)
        return Reply::serverError();
    QJsonArray payments;
    while (query->next())
        payments.append(QJsonObject{
            {QStringLiteral("id"), query->value(0).toLongLong()},
            {QStringLiteral("shop"), query->value(1).toString()},
            {QStringLiteral("date_confirmed"), query->value(2).toString()},
            {QStringLiteral("details"), QJsonArray{QJsonObject{
                                            {QStringLiteral("paid"), query->value(3).toString()},
                                            {QStringLiteral("amount"), wholeShillings(query->value(4).toLongLong())},
                                            {QStringLiteral("phone"), query->value(5).toString()},
                                            {QStringLiteral("name"), query->value(6).toString()},
                                            {QStringLiteral("TransID"), query->value(7).toString()},
                                        }}},
        });
    return Reply::list(QStringLiteral("payments"), payments);
}

Reply providerAnswer(int resultCode, const QString& description, int status = 200)
{
    return Reply::json(
        QJsonObject{{QStringLiteral("ResultCode"), resultCode}, {QStringLiteral("ResultDesc"), description}}, status);
}

// The provider's confirmation of a payment. Without a configured token the callback is refused
// unless the operator chose to accept unauthenticated callbacks.
Reply c2bConfirmation(ServerContext& context, const ApiRequest& request)
{
    if (!callbackAuthenticated(context, request))
        return providerAnswer(1, QStringLiteral("Rejected"), 403);
    const std::optional<ProviderPayment> payment = readProviderPayment(request.body);
    if (!payment)
        return providerAnswer(1, QStringLiteral("Rejected"), 400);
    const LedgerOutcome outcome = recordProviderPayment(context, *payment);
    if (outcome == LedgerOutcome::Failed)
        return providerAnswer(1, QStringLiteral("Failed"), 500);
    if (outcome == LedgerOutcome::Recorded)
        settleRequestByConfirmation(context, payment->transId);
    return providerAnswer(0, QStringLiteral("Success"));
}

} // namespace

void addPaymentRoutes(ApiServer& server)
{
    server.post(QStringLiteral("pellarund/swallet_codes.php"), checkCode);
    server.post(QStringLiteral("pellarund/stopit.php"), confirmCode);
    server.post(QStringLiteral("pellarund/verify_payment.php"), verifyPayment);
    server.post(QStringLiteral("pellarund/fetch_verified.php"), fetchVerified);
    server.post(QStringLiteral("pellarund/c2b_confirmation.php"), c2bConfirmation);
}
