/*
 * Keeps a payment request from the moment it is opened for a shop's ref until an answer closes it,
 * and passes the money to the ledger. A request starts as a row with is_open = 1, gets its
 * checkout id once the prompt is sent, and is closed by a callback, a status query, a timeout or a
 * failed send. The closing updates other than the callback's ask for is_open = 1, so they leave an
 * ended request alone, while callback_at lets one callback claim a request. A callback that
 * matches no request is stored in stk_unmatched_callbacks and replayed when its checkout id is
 * recorded. Database failures come back as an empty optional, false or a Failed outcome, apart
 * from "no such row".
 */
#include "payment_requests.h"

#include "daraja_client.h"
#include "database.h"
#include "fields.h"
#include "ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUuid>

namespace {

// readRow reads these columns by position, 0 to 16, and applyStkCallback appends callback_at as
// number 17. A column added, removed or moved here needs the indices changed in both places.
const QString columns =
    QStringLiteral("id, public_id, shop_id, ref, phone, paid_to, amount_cents, state, is_open, result_code, reason, "
                   "checkout_request_id, receipt, paid_cents, paid_phone, paid_at, created_at");

// The query must stand on a row already. Text columns that are null come out as empty strings and
// a null paid_cents as 0.
PaymentRequest readRow(const QSqlQuery& query)
{
    PaymentRequest row;
    row.id = query.value(0).toLongLong();
    row.publicId = query.value(1).toString();
    row.shop = query.value(2).toLongLong();
    row.ref = query.value(3).toString();
    row.phone = query.value(4).toString();
    row.paidTo = query.value(5).toString();
    row.amountCents = query.value(6).toLongLong();
    row.state = query.value(7).toString();
    row.open = query.value(8).toInt() != 0;
    // Null has to stay apart from 0: toInt() would turn a request without a result into one with
    // code 0, which is success.
    if (!query.value(9).isNull())
        row.resultCode = query.value(9).toInt();
    row.reason = query.value(10).toString();
    row.checkoutRequestId = query.value(11).toString();
    row.receipt = query.value(12).toString();
    row.paidCents = query.value(13).toLongLong();
    row.paidPhone = query.value(14).toString();
    row.paidAt = query.value(15).toString();
    row.createdAt = query.value(16).toString();
    return row;
}

// The query of the requests the clause (WHERE ..., ORDER BY ...) picks.
std::optional<QSqlQuery> selectRequests(ServerContext& context, const QString& where, const QVariantList& values)
{
    // The clause becomes part of the SQL text, so it must be fixed wording from this code.
    // Anything that comes from a client goes into values, through the placeholders.
    return context.db.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM payment_requests ") + where,
                           values);
}

// The first request the clause picks; an empty optional inside when there is none, nothing when
// the database fails.
std::optional<std::optional<PaymentRequest>> oneRow(ServerContext& context, const QString& where,
                                                    const QVariantList& values)
{
    auto query = selectRequests(context, where, values);
    if (!query)
        return std::nullopt;
    if (!query->next())
        return std::optional<PaymentRequest>();
    return std::optional<PaymentRequest>(readRow(*query));
}

// Every request the clause picks, in its order; nothing when the database fails.
std::optional<QList<PaymentRequest>> allRows(ServerContext& context, const QString& where,
                                             const QVariantList& values = {})
{
    auto query = selectRequests(context, where, values);
    if (!query)
        return std::nullopt;
    QList<PaymentRequest> requests;
    while (query->next())
        requests.append(readRow(*query));
    return requests;
}

// What an order costs against the sum of the payments linked to it, both in cents.
struct OrderTotal
{
    qint64 id = 0;
    qint64 amountCents = 0;
    qint64 paidCents = 0;
};

// The shop's order with this ref, with what the ledger holds for it; an empty optional inside
// when it is not recorded yet.
std::optional<std::optional<OrderTotal>> orderOfRef(ServerContext& context, qint64 shop, const QString& ref)
{
    // The LEFT JOIN keeps an order without payments, and COALESCE makes its empty sum 0. With
    // payments of 50000 and 30000 on an order of 150000 the row reads 150000 and 80000. GROUP BY
    // also matters for an unknown ref: a bare SUM would still return one row, and the order would
    // seem to exist.
    auto query =
        context.db.exec(QStringLiteral("SELECT o.id, o.amount_cents, COALESCE(SUM(p.amount_cents), 0) FROM orders o "
                                       "LEFT JOIN payments p ON p.order_id = o.id WHERE o.shop_id = ? AND o.ref = ? "
                                       "GROUP BY o.id, o.amount_cents"),
                        {shop, ref});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return std::optional<OrderTotal>();
    return std::optional<OrderTotal>(
        OrderTotal{query->value(0).toLongLong(), query->value(1).toLongLong(), query->value(2).toLongLong()});
}

// The context's clock in the form the timestamp columns use. Times are written and compared in
// this form, so new writes should go through it too.
QString now(ServerContext& context)
{
    return timestampText(context.now());
}

} // namespace

// Turns a result code into the state a request is stored with; 1032 gives cancelled, for example,
// and an unlisted code gives failed, so that it still ends the request. Both callers in this code
// deal with 0 before they call, because a success needs more than a state: an amount, and a
// receipt or the wait for one.
QString stateOfResult(int resultCode)
{
    switch (resultCode) {
    case 0:
        return QString::fromLatin1(request_state::paid);
    case 1032:
        return QString::fromLatin1(request_state::cancelled);
    case 2001:
        return QString::fromLatin1(request_state::wrongPin);
    case 1037:
        return QString::fromLatin1(request_state::unreachable);
    case 1019:
        return QString::fromLatin1(request_state::expired);
    case 1:
        return QString::fromLatin1(request_state::insufficientFunds);
    case 1001:
    case 17:
        return QString::fromLatin1(request_state::busy);
    default:
        return QString::fromLatin1(request_state::failed);
    }
}

// Fields without a value are left out instead of being sent empty, so a reader has to test for
// their presence.
QJsonObject PaymentRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("request"), publicId},
                       {QStringLiteral("ref"), ref},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("amount"), wholeShillings(amountCents)},
                       {QStringLiteral("phone"), phone}};
    if (paidCents > 0) {
        object.insert(QStringLiteral("paid_amount"), moneyText(paidCents).toDouble());
        object.insert(QStringLiteral("paid_phone"), paidPhone);
    }
    if (!receipt.isEmpty())
        object.insert(QStringLiteral("receipt"), receipt);
    if (!paidAt.isEmpty())
        object.insert(QStringLiteral("paid_at"), paidAt);
    // Tests whether there is a code, not its value: a result code of 0 is written as well.
    if (resultCode)
        object.insert(QStringLiteral("result_code"), *resultCode);
    if (!reason.isEmpty())
        object.insert(QStringLiteral("reason"), reason);
    return object;
}

// A ref can gather several requests over time, as a new one may follow a failed one. The highest
// id is the newest.
std::optional<std::optional<PaymentRequest>> latestPaymentRequest(ServerContext& context, qint64 shop,
                                                                  const QString& ref)
{
    return oneRow(context, QStringLiteral("WHERE shop_id = ? AND ref = ? ORDER BY id DESC LIMIT 1"), {shop, ref});
}

// The shop is part of the condition, so a public id of one shop finds nothing when asked for by
// another.
std::optional<std::optional<PaymentRequest>> paymentRequestById(ServerContext& context, qint64 shop,
                                                                const QString& publicId)
{
    return oneRow(context, QStringLiteral("WHERE shop_id = ? AND public_id = ?"), {shop, publicId});
}

// Closes an open request that has waited at least olderThanMs and returns true only if it did so.
// With a limit of 120000, a request made at 12:00:00 stays open at 12:01:59 and is closed at
// 12:02:00. A creation time that cannot be read leaves it open.
bool endIfForgotten(ServerContext& context, PaymentRequest& request, qint64 olderThanMs)
{
    const QDateTime created = timestampTime(request.createdAt);
    if (!request.open || !created.isValid() || created.msecsTo(context.now()) < olderThanMs)
        return false;
    if (!recordNoAnswer(context, request.id))
        return false;
    // The caller's copy is brought in line with what recordNoAnswer wrote, so it needs no second
    // read. The reason text is the same in both places and has to change in both.
    request.open = false;
    request.state = QString::fromLatin1(request_state::expired);
    request.reason = QStringLiteral("No answer came from the phone in time.");
    return true;
}

namespace {

// The checks run from the request to the ledger: a request still open, then one already paid, then
// an order paid in some other way. Only when none of them holds is a row inserted. On Failed the
// caller's request is left untouched.
Opening openInTransaction(ServerContext& context, qint64 shop, const QString& ref, const QString& phone,
                          const QString& paidTo, qint64 amountCents, qint64 forgottenAfterMs, PaymentRequest& request)
{
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return Opening::Failed;
    auto latest = latestPaymentRequest(context, shop, ref);
    if (!latest)
        return Opening::Failed;
    // A forgotten request is ended first, or it would block its ref. endIfForgotten clears open in
    // this same copy, so the next test lets a new request through.
    if (*latest && (*latest)->open)
        endIfForgotten(context, **latest, forgottenAfterMs);
    if (*latest && (*latest)->open) {
        request = **latest;
        return Opening::AlreadyOpen;
    }
    // A request whose receipt is still to follow counts as paid, since the status query reported
    // success. A partly paid one is not in the list, so another request can be opened for the
    // rest.
    const auto paid = oneRow(context,
                             QStringLiteral("WHERE shop_id = ? AND ref = ? AND state IN ('paid', 'receipt_to_follow') "
                                            "ORDER BY id DESC LIMIT 1"),
                             {shop, ref});
    const auto order = orderOfRef(context, shop, ref);
    if (!paid || !order)
        return Opening::Failed;
    if (*paid) {
        request = **paid;
        return Opening::AlreadyPaid;
    }
    // The order may have been paid without a request. The test for an amount above 0 keeps an
    // order of 0 from passing as paid through 0 >= 0. With 150000 owed, 150000 in the ledger stops
    // here and 149900 goes on. No request row lies behind this answer, so it carries no public id.
    if (*order && (*order)->amountCents > 0 && (*order)->paidCents >= (*order)->amountCents) {
        request = PaymentRequest{};
        request.ref = ref;
        request.shop = shop;
        request.state = QString::fromLatin1(request_state::paid);
        return Opening::AlreadyPaid;
    }
    const QString publicId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString at = now(context);
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO payment_requests (public_id, shop_id, ref, phone, paid_to, amount_cents, state, "
                       "is_open, reason, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, '', ?, ?) "
                       "RETURNING id"),
        {publicId, shop, ref, phone, paidTo, amountCents, QString::fromLatin1(request_state::waiting), at, at});
    if (!inserted || !transaction.commit())
        return Opening::Failed;
    // Read back after the commit, so that the caller gets the row as stored, with its id.
    const auto created = paymentRequestById(context, shop, publicId);
    if (!created || !*created)
        return Opening::Failed;
    request = **created;
    return Opening::Opened;
}

} // namespace

// On Opened or AlreadyOpen, request holds the stored row the caller can go on with. On AlreadyPaid
// it holds the paid request, or just ref, shop and state when only the ledger shows the payment.
Opening openPaymentRequest(ServerContext& context, qint64 shop, const QString& ref, const QString& phone,
                           const QString& paidTo, qint64 amountCents, qint64 forgottenAfterMs, PaymentRequest& request)
{
    // Failed can mean a database fault or an insert lost to another server. The second look below
    // tells them apart, and runs once openInTransaction has returned and its Transaction is gone.
    const Opening opening =
        openInTransaction(context, shop, ref, phone, paidTo, amountCents, forgottenAfterMs, request);
    if (opening != Opening::Failed)
        return opening;
    // Another server on the same database may have opened one a moment ago.
    const auto again = latestPaymentRequest(context, shop, ref);
    if (again && *again && (*again)->open) {
        request = **again;
        return Opening::AlreadyOpen;
    }
    return Opening::Failed;
}

// Stores the ids the provider gave the prompt, then replays callbacks that came in before them.
// The update has to come first, because applyStkCallback finds the request by checkout_request_id.
// False means that the update or the search for kept callbacks failed; a kept callback that cannot
// be applied does not change the result.
bool recordRequestSent(ServerContext& context, qint64 id, const QString& merchantRequestId,
                       const QString& checkoutRequestId)
{
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payment_requests SET merchant_request_id = ?, checkout_request_id = ?, updated_at = ? "
                       "WHERE id = ?"),
        {merchantRequestId, checkoutRequestId, now(context), id});
    if (!changed)
        return false;
    // The phone may answer before the provider's answer to the prompt reached us.
    auto kept = context.db.exec(QStringLiteral("SELECT id, body FROM stk_unmatched_callbacks "
                                               "WHERE checkout_request_id = ? AND matched_at IS NULL ORDER BY id"),
                                {checkoutRequestId});
    if (!kept)
        return false;
    // The rows are read to the end before any is applied, because applyStkCallback opens its own
    // transaction and may write to this same table.
    QList<QPair<qint64, QByteArray>> bodies;
    while (kept->next())
        bodies.append({kept->value(0).toLongLong(), kept->value(1).toString().toUtf8()});
    for (const auto& [keptId, body] : bodies) {
        // A body that cannot be read or applied keeps matched_at null and so stays among the
        // unmatched. Any other outcome marks it, AlreadyKnown included: of two kept copies the
        // first is applied, the second is found known, and both are marked.
        const auto callback = readStkCallback(body);
        if (!callback || applyStkCallback(context, *callback, body) == CallbackOutcome::Failed)
            continue;
        context.db.change(QStringLiteral("UPDATE stk_unmatched_callbacks SET matched_at = ? WHERE id = ?"),
                          {now(context), keptId});
    }
    return true;
}

// True means that the statement ran, even if it changed no row because the request had already
// ended.
bool recordRequestNotSent(ServerContext& context, qint64 id, const QString& reason)
{
    return context.db
        .change(QStringLiteral("UPDATE payment_requests SET state = ?, is_open = 0, reason = ?, updated_at = ? "
                               "WHERE id = ? AND is_open = 1"),
                {QString::fromLatin1(request_state::notSent), reason.left(300), now(context), id})
        .has_value();
}

// A request without a checkout id is passed over, as the provider has given no id to ask about.
std::optional<QList<PaymentRequest>> requestsWaitingForThePhone(ServerContext& context)
{
    return allRows(context, QStringLiteral("WHERE is_open = 1 AND checkout_request_id IS NOT NULL ORDER BY id"));
}

// Nothing means the database failed, which a caller must not take for "no longer waiting". A
// request that is closed or not found gives false.
std::optional<bool> requestStillWaiting(ServerContext& context, qint64 id)
{
    const auto open = context.db.scalar(QStringLiteral("SELECT is_open FROM payment_requests WHERE id = ?"), {id});
    if (!open)
        return std::nullopt;
    return open->isValid() && open->toInt() == 1;
}

// Records what a status query said, unless the request has ended in the meantime. A success brings
// no receipt here, so the request goes to receiptToFollow with the amount and phone that were
// asked for: a request of 150000 gets paid_cents 150000, the sum by which
// settleRequestByConfirmation later finds it.
bool recordQueryResult(ServerContext& context, qint64 id, int resultCode, const QString& description)
{
    if (resultCode == 0)
        return context.db
            .change(QStringLiteral("UPDATE payment_requests SET state = ?, is_open = 0, result_code = 0, "
                                   "paid_cents = amount_cents, paid_phone = phone, updated_at = ? "
                                   "WHERE id = ? AND is_open = 1"),
                    {QString::fromLatin1(request_state::receiptToFollow), now(context), id})
            .has_value();
    return context.db
        .change(QStringLiteral("UPDATE payment_requests SET state = ?, is_open = 0, result_code = ?, reason = ?, "
                               "updated_at = ? WHERE id = ? AND is_open = 1"),
                {stateOfResult(resultCode), resultCode, description.left(300), now(context), id})
        .has_value();
}

// Expired is not final: a successful callback that arrives later still replaces this state,
// because its update in applyStkCallback does not ask for is_open = 1.
bool recordNoAnswer(ServerContext& context, qint64 id)
{
    return context.db
        .change(QStringLiteral("UPDATE payment_requests SET state = ?, is_open = 0, reason = ?, updated_at = ? "
                               "WHERE id = ? AND is_open = 1"),
                {QString::fromLatin1(request_state::expired), QStringLiteral("No answer came from the phone in time."),
                 now(context), id})
        .has_value();
}

namespace {

// The provider writes numbers for most metadata values, and sometimes text.
QString metadataText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().trimmed().left(100);
    // Format 'f' avoids an exponent, which a long number would otherwise get: 20240131123045 stays
    // those fourteen digits, as the date and phone readers need.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest).left(100);
    return QString();
}

} // namespace

// Gives a callback only when it can be acted on. Any callback needs a checkout id and a numeric
// result code; a success also needs a valid receipt, an amount above 0 and a readable date. The
// phone may be missing.
std::optional<StkCallback> readStkCallback(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // Qt returns an empty object for a missing or wrongly typed member, so a body of another shape
    // needs no checks here and fails the test for the checkout id below.
    const QJsonObject callback =
        document.object().value(QStringLiteral("Body")).toObject().value(QStringLiteral("stkCallback")).toObject();
    StkCallback result;
    result.merchantRequestId = metadataText(callback.value(QStringLiteral("MerchantRequestID")));
    result.checkoutRequestId = metadataText(callback.value(QStringLiteral("CheckoutRequestID")));
    // A missing code converts to 0, the code for success. The flag is what tells the two apart.
    bool numeric = false;
    result.resultCode = metadataText(callback.value(QStringLiteral("ResultCode"))).toInt(&numeric);
    result.resultDescription = metadataText(callback.value(QStringLiteral("ResultDesc")));
    if (result.checkoutRequestId.isEmpty() || !numeric)
        return std::nullopt;
    if (result.resultCode != 0)
        return result;
    const QJsonArray items =
        callback.value(QStringLiteral("CallbackMetadata")).toObject().value(QStringLiteral("Item")).toArray();
    QString amount;
    QString date;
    // Items are matched by name, so their order does not matter. Unknown names are skipped, and of
    // a repeated name the last value counts.
    for (const QJsonValue& item : items) {
        const QString name = item.toObject().value(QStringLiteral("Name")).toString();
        const QString value = metadataText(item.toObject().value(QStringLiteral("Value")));
        if (name == u"MpesaReceiptNumber")
            result.receipt = value;
        else if (name == u"Amount")
            amount = value;
        else if (name == u"PhoneNumber")
            result.phone = value;
        else if (name == u"TransactionDate")
            date = value;
    }
    const auto receipt = transactionCode(result.receipt);
    const auto cents = fields::cents(amount);
    result.paidAt = daraja::readTimestamp(date);
    if (!receipt || !cents || *cents <= 0 || !result.paidAt.isValid())
        return std::nullopt;
    // The code as transactionCode returned it replaces the raw text, so the ledger is written and
    // searched with that one form.
    result.receipt = *receipt;
    result.amountCents = *cents;
    return result;
}

// Brings one callback into the request and the ledger. The claim, the payment and the new state
// are committed together at the end of each path that writes. Kept means that the body was stored
// aside, AlreadyKnown that an earlier callback has claimed the request.
CallbackOutcome applyStkCallback(ServerContext& context, const StkCallback& callback, const QByteArray& body)
{
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return CallbackOutcome::Failed;
    auto query =
        context.db.exec(QStringLiteral("SELECT ") + columns +
                            QStringLiteral(", callback_at FROM payment_requests WHERE checkout_request_id = ?"),
                        {callback.checkoutRequestId});
    if (!query)
        return CallbackOutcome::Failed;
    // The prompt's own answer may not be recorded yet. The body is stored with matched_at null,
    // which is how recordRequestSent finds it once the checkout id is known.
    if (!query->next()) {
        const bool kept = context.db
                              .insert(QStringLiteral("INSERT INTO stk_unmatched_callbacks (checkout_request_id, body, "
                                                     "received_at) VALUES (?, ?, ?) RETURNING id"),
                                      {callback.checkoutRequestId, QString::fromUtf8(body.left(8192)), now(context)})
                              .has_value();
        return kept && transaction.commit() ? CallbackOutcome::Kept : CallbackOutcome::Failed;
    }
    const PaymentRequest request = readRow(*query);
    // Number 17 is callback_at, right after the shared columns. This only spares the work for a
    // repeated callback; the conditional update below decides between two that run at once.
    if (!query->value(17).isNull())
        return CallbackOutcome::AlreadyKnown;
    const QString at = now(context);
    // The claim comes first: of two copies of one callback handled at once, the second waits for
    // the first here and then finds the request claimed.
    const auto claimed = context.db.change(
        QStringLiteral("UPDATE payment_requests SET callback_at = ? WHERE id = ? AND callback_at IS NULL"),
        {at, request.id});
    if (!claimed)
        return CallbackOutcome::Failed;
    if (*claimed == 0)
        return CallbackOutcome::AlreadyKnown;
    // A refusal brings no money, so the ledger is not touched. In the update the CASE tests see
    // is_open as it was before the statement, although the same statement sets it to 0.
    if (callback.resultCode != 0) {
        // A request that ended already (its status said otherwise) keeps its state.
        const auto changed = context.db.change(
            QStringLiteral("UPDATE payment_requests SET callback_at = ?, updated_at = ?, "
                           "state = CASE WHEN is_open = 1 THEN ? ELSE state END, "
                           "result_code = CASE WHEN is_open = 1 THEN ? ELSE result_code END, "
                           "reason = CASE WHEN is_open = 1 THEN ? ELSE reason END, is_open = 0 WHERE id = ?"),
            {at, at, stateOfResult(callback.resultCode), callback.resultCode, callback.resultDescription.left(300),
             request.id});
        return changed && transaction.commit() ? CallbackOutcome::Applied : CallbackOutcome::Failed;
    }
    // The order may not be recorded yet. The payment then enters the ledger without one, and
    // linkRequestedPayment can join them later.
    const auto order = orderOfRef(context, request.shop, request.ref);
    if (!order)
        return CallbackOutcome::Failed;
    const ProviderPayment payment{callback.receipt,     QStringLiteral("MpesaExpress"),
                                  callback.amountCents, callback.phone,
                                  QStringLiteral(""),   callback.paidAt,
                                  request.paidTo,       QStringLiteral("")};
    const std::optional<qint64> orderId = *order ? std::optional<qint64>((*order)->id) : std::nullopt;
    // Outcomes other than Failed go on, also when the ledger had the receipt before. That is why
    // the stored row is read back next instead of being taken to match this request.
    if (recordRequestedPayment(context, payment, request.shop, orderId) == LedgerOutcome::Failed)
        return CallbackOutcome::Failed;
    // A receipt the ledger holds for another company or order is not this request's payment.
    auto stored = context.db.exec(QStringLiteral("SELECT shop_id, order_id FROM payments WHERE trans_id = ?"),
                                  {callback.receipt});
    if (!stored || !stored->next())
        return CallbackOutcome::Failed;
    // A ledger row of the same shop without an order passes. If the row is linked to order 7 while
    // this ref belongs to order 9, or to no order yet, the callback is set aside.
    if (stored->value(0).toLongLong() != request.shop ||
        (!stored->value(1).isNull() && (!orderId || stored->value(1).toLongLong() != *orderId))) {
        // matched_at is filled at once so that recordRequestSent does not replay this body. The
        // claim is committed with it, while the request's state stays as it was.
        const bool kept = context.db
                              .insert(QStringLiteral("INSERT INTO stk_unmatched_callbacks (checkout_request_id, body, "
                                                     "received_at, matched_at) VALUES (?, ?, ?, ?) RETURNING id"),
                                      {callback.checkoutRequestId, QString::fromUtf8(body.left(8192)), at, at})
                              .has_value();
        return kept && transaction.commit() ? CallbackOutcome::Kept : CallbackOutcome::Failed;
    }
    // Short of the total, the payment is a part: the order stays to be paid.
    const qint64 owed = *order ? (*order)->amountCents : request.amountCents;
    // With 150000 owed, a payment of 100000 gives partlyPaid and one of 150000 gives paid. Without
    // a recorded order the amount requested is the measure.
    const bool whole = callback.amountCents >= owed;
    // Unlike the refusal above, this does not look at is_open: money that arrived overrides an
    // expired state and completes one whose receipt was still to follow.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payment_requests SET state = ?, is_open = 0, result_code = 0, reason = '', receipt = ?, "
                       "paid_cents = ?, paid_phone = ?, paid_at = ?, callback_at = ?, updated_at = ? WHERE id = ?"),
        {QString::fromLatin1(whole ? request_state::paid : request_state::partlyPaid), callback.receipt,
         callback.amountCents, callback.phone, timestampText(callback.paidAt), at, at, request.id});
    return changed && transaction.commit() ? CallbackOutcome::Applied : CallbackOutcome::Failed;
}

// Joins a paid request to its order in the ledger, for an order recorded after the payment.
// Without a receipt or an order it does nothing.
void linkRequestedPayment(ServerContext& context, const PaymentRequest& request)
{
    if (request.receipt.isEmpty())
        return;
    const auto order = orderOfRef(context, request.shop, request.ref);
    if (order && *order)
        confirmPayment(context, request.shop, request.receipt, (*order)->id, std::nullopt, context.now());
}

// Tells whether a receipt came from a request made for a ref other than this order's. A code that
// no request of the shop holds gives false.
bool requestedForAnotherOrder(ServerContext& context, qint64 shop, const QString& code, qint64 order)
{
    auto asked = context.db.exec(
        QStringLiteral("SELECT r.ref, r.updated_at, EXISTS (SELECT 1 FROM orders o WHERE o.shop_id = r.shop_id AND "
                       "o.ref = r.ref) FROM payment_requests r WHERE r.shop_id = ? AND r.receipt = ?"),
        {shop, code});
    if (!asked || !asked->next())
        return false;
    const QString askedRef = asked->value(0).toString();
    const QString paidAt = asked->value(1).toString();
    const bool ordered = asked->value(2).toInt() != 0;
    // A ref that never became an order holds its receipt only for unlinkedConfirmationHours,
    // counted from the request's last update, which is what paidAt contains. The times are
    // compared as text, so timestampText has to keep a form that sorts by time.
    if (!ordered && paidAt < timestampText(context.now().addSecs(-unlinkedConfirmationHours * 3600)))
        return false;
    const auto ref = context.db.scalar(QStringLiteral("SELECT ref FROM orders WHERE id = ?"), {order});
    // An order that is not found, or a failed read, counts as another order, so the receipt stays
    // with the request.
    return !ref || !ref->isValid() || ref->toString() != askedRef;
}

// Gives a request in receiptToFollow the receipt of a payment that reached the ledger by another
// way, then links that payment to the order. A payment without a shop is left alone, as requests
// are searched within one shop.
void settleRequestByConfirmation(ServerContext& context, const QString& transId)
{
    auto payment = context.db.exec(
        QStringLiteral("SELECT shop_id, amount_cents, paid_at, msisdn FROM payments WHERE trans_id = ?"), {transId});
    if (!payment || !payment->next() || payment->value(0).isNull())
        return;
    const qint64 shop = payment->value(0).toLongLong();
    const qint64 cents = payment->value(1).toLongLong();
    const QString paidAt = payment->value(2).toString();
    const QString phone = payment->value(3).toString();
    const auto waiting =
        allRows(context, QStringLiteral("WHERE shop_id = ? AND state = ? AND receipt IS NULL AND paid_cents = ?"),
                {shop, QString::fromLatin1(request_state::receiptToFollow), cents});
    if (!waiting)
        return;
    QList<PaymentRequest> candidates = *waiting;
    // Only a confirmation that can be for one request alone brings its receipt: of several of the
    // same amount, the one of the payer's number (when the provider does not mask it).
    if (candidates.size() > 1)
        candidates.removeIf([&phone](const PaymentRequest& request) { return request.phone != phone; });
    // A single request of that amount is taken without comparing phones. Of two requests of 50000
    // from different phones, the payer's number leaves one; a masked number leaves none, and
    // nothing is settled.
    if (candidates.size() != 1)
        return;
    PaymentRequest request = candidates.first();
    // The receipt is tested again in the update, so if a callback has filled it since the search,
    // no row changes and the callback's receipt stays.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payment_requests SET state = ?, receipt = ?, paid_at = ?, updated_at = ? "
                       "WHERE id = ? AND receipt IS NULL"),
        {QString::fromLatin1(request_state::paid), transId, paidAt, now(context), request.id});
    if (!changed || *changed != 1)
        return;
    // linkRequestedPayment reads the receipt from this copy, which was loaded before the update
    // and would otherwise make it return at once.
    request.receipt = transId;
    linkRequestedPayment(context, request);
}
