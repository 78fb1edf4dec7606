#include "mpesa_express.h"

#include "../mpesa_express.h"
#include "common.h"
#include "daraja_client.h"
#include "fields.h"
#include "ledger.h"
#include "payment_requests.h"

#include <QDateTime>
#include <QJsonObject>

namespace {

// Well past the end of waiting: a request still open then has lost its watch.
qint64 forgottenAfterMs(const ServerContext& context)
{
    return qint64(context.options.mpesaExpressTimings.giveUpMs) * 2;
}

Reply refused(const QString& reason)
{
    return Reply::json(QJsonObject{{QStringLiteral("offered"), true},
                                   {QStringLiteral("state"), QStringLiteral("refused")},
                                   {QStringLiteral("reason"), reason}});
}

Reply notOffered()
{
    return Reply::json(
        QJsonObject{{QStringLiteral("offered"), false}, {QStringLiteral("state"), QStringLiteral("not_offered")}});
}

// A waiting request says how long it has waited, so that a desk that shows it again (the sheet
// reopened, the desk restarted) counts the time from when it was sent.
void addWaited(ServerContext& context, const PaymentRequest& request, QJsonObject& object)
{
    if (request.state != QLatin1String(request_state::waiting))
        return;
    // Both times read back the way they are stored, so that their zones agree.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime created = QDateTime::fromString(request.createdAt, format);
    const QDateTime now = QDateTime::fromString(timestampText(context.now()), format);
    if (created.isValid() && now.isValid())
        object.insert(QStringLiteral("waited_seconds"), qMax<qint64>(0, created.secsTo(now)));
}

Reply answerFor(ServerContext& context, const PaymentRequest& request)
{
    QJsonObject object = request.toJson();
    object.insert(QStringLiteral("offered"), true);
    addWaited(context, request, object);
    return Reply::json(object);
}

// ref (the order's UUID), phone and amount (whole shillings): the request that answers, new or
// the one already open. A paid ref sends nothing and answers "already_paid".
Reply requestPayment(ServerContext& context, const ApiRequest& request)
{
    const auto shop = knownShop(context, request.form.value(QStringLiteral("shop")));
    const auto ref = fields::reference(request.form.value(QStringLiteral("ref")));
    const auto phoneField = fields::phone(request.form.value(QStringLiteral("phone")));
    const auto cents = fields::cents(request.form.value(QStringLiteral("amount")));
    if (!shop || !ref || !phoneField || !cents)
        return Reply::code(500);
    MpesaExpress* express = mpesaExpressOf(context);
    if (!express || !express->offers(*shop))
        return notOffered();
    const auto phone = daraja::phone(*phoneField);
    if (!phone)
        return refused(QStringLiteral("A payment request goes to a Kenyan M-Pesa number: 07XX XXX XXX or "
                                      "01XX XXX XXX."));
    if (*cents % 100 != 0)
        return refused(QStringLiteral("M-Pesa takes whole shillings: the amount has cents."));
    const qint64 shillings = *cents / 100;
    if (shillings < daraja::minimumShillings || shillings > daraja::maximumShillings)
        return refused(QStringLiteral("M-Pesa takes 1 to 250,000 shillings in one payment."));
    PaymentRequest opened;
    switch (openPaymentRequest(context, *shop, *ref, *phone, express->paidTo(*shop), *cents, forgottenAfterMs(context),
                               opened)) {
    case Opening::Opened:
        express->send(MpesaExpress::Prompt{opened.id, *shop, *phone, shillings});
        return answerFor(context, opened);
    case Opening::AlreadyOpen:
        return answerFor(context, opened);
    case Opening::AlreadyPaid: {
        QJsonObject object = opened.toJson();
        object.insert(QStringLiteral("offered"), true);
        object.insert(QStringLiteral("state"), QStringLiteral("already_paid"));
        return Reply::json(object);
    }
    case Opening::Failed:
        break;
    }
    return Reply::serverError();
}

// The state of a request named by "request", or of the ref's latest one; "none" when the ref has
// none. "offered" says whether the company can send requests at all.
Reply requestStatus(ServerContext& context, const ApiRequest& request)
{
    const auto shop = knownShop(context, request.form.value(QStringLiteral("shop")));
    const auto idField = request.form.value(QStringLiteral("request"));
    const auto id = fields::reference(idField);
    const auto ref = fields::reference(request.form.value(QStringLiteral("ref")));
    if (!shop || (idField && !id) || (!id && !ref))
        return Reply::code(500);
    MpesaExpress* express = mpesaExpressOf(context);
    const bool offered = express && express->offers(*shop);
    const auto foundRow = id ? paymentRequestById(context, *shop, *id) : latestPaymentRequest(context, *shop, *ref);
    if (!foundRow)
        return Reply::serverError();
    if (!*foundRow)
        return Reply::json(
            QJsonObject{{QStringLiteral("offered"), offered},
                        {QStringLiteral("state"), id ? QStringLiteral("unknown") : QStringLiteral("none")}});
    PaymentRequest found = **foundRow;
    endIfForgotten(context, found, forgottenAfterMs(context));
    // A payment that came before its order was recorded pays the order once it is.
    linkRequestedPayment(context, found);
    QJsonObject object = found.toJson();
    object.insert(QStringLiteral("offered"), offered);
    addWaited(context, found, object);
    return Reply::json(object);
}

Reply providerAnswer(int resultCode, const QString& description, int status = 200)
{
    return Reply::json(
        QJsonObject{{QStringLiteral("ResultCode"), resultCode}, {QStringLiteral("ResultDesc"), description}}, status);
}

// The provider's result of a prompt, guarded by the same URL token as its payment confirmations.
Reply stkCallback(ServerContext& context, const ApiRequest& request)
{
    if (!callbackAuthenticated(context, request))
        return providerAnswer(1, QStringLiteral("Rejected"), 403);
    const std::optional<StkCallback> callback = readStkCallback(request.body);
    if (!callback)
        return providerAnswer(1, QStringLiteral("Rejected"), 400);
    if (applyStkCallback(context, *callback, request.body) == CallbackOutcome::Failed)
        return providerAnswer(1, QStringLiteral("Failed"), 500);
    return providerAnswer(0, QStringLiteral("Accepted"));
}

} // namespace

void addMpesaExpressRoutes(ApiServer& server)
{
    server.post(QStringLiteral("pellarund/request_payment.php"), requestPayment);
    server.post(QStringLiteral("pellarund/payment_request_status.php"), requestStatus);
    server.post(QStringLiteral("pellarund/stk_callback.php"), stkCallback);
}
