#include "payments.h"

#include "common.h"
#include "database.h"
#include "fields.h"
#include "json_text.h"
#include "ledger.h"
#include "list_window.h"
#include "order_payments.h"
#include "payment_requests.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSqlError>

Q_LOGGING_CATEGORY(lcPayments, "tallowick.payments")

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
    const QString stale = timestampText(context.now().addSecs(-unlinkedConfirmationHours * 3600));
    if (!context.db.change(QStringLiteral("UPDATE payments SET used = 0, confirmed_at = NULL, confirmed_by = NULL "
                                          "WHERE trans_id = ? AND shop_id = ? AND used = 1 AND order_id IS NULL "
                                          "AND confirmed_at < ?"),
                           {code, shop, stale}))
        return std::nullopt;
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

// A desk that asks for the amounts ("amounts" = "1") gets the answer code in a JSON object with
// them; any other gets the bare code.
bool wantsAmounts(const ApiRequest& request)
{
    return request.form.value(QStringLiteral("amounts")) == u"1";
}

// The code, and the amount the payment brought, for a desk that asks.
Reply codeWithAmount(const ApiRequest& request, int code, qint64 amountCents)
{
    if (!wantsAmounts(request))
        return Reply::code(code);
    return Reply::json(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("amount"), moneyText(amountCents)}});
}

Reply codeWithAmountJson(int code, qint64 amountCents)
{
    return Reply::json(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("amount"), moneyText(amountCents)}});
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
    const int answer = (*entry)->used ? 403 : (*entry)->amountCents < *amount ? 202 : 201;
    return codeWithAmount(request, answer, (*entry)->amountCents);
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
        return codeWithAmount(request, 201, (*entry)->amountCents);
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

// The order's figures after a payment: what it kept, what is still due and the change given.
Reply orderFigures(ServerContext& context, int code, qint64 orderId, qint64 amountCents, qint64 changeCents)
{
    const std::optional<OrderPayments> order = orderPayments(context, orderId);
    if (!order)
        return Reply::serverError();
    return Reply::json(paymentAnswer(code, *order, amountCents, changeCents));
}

// A desk that asks for the amounts may pay part of an order with a code: the code is linked to the
// order whatever its amount, the order reads paid once its payments cover its total, and what the
// code brought beyond the amount due is the change given. 201 with the order's figures; 403 when
// the order is paid already (the code stays free); 402 when the code pays another order.
Reply payOrderWithCode(ServerContext& context, qint64 shop, const LedgerEntry& entry, qint64 orderId, qint64 user)
{
    if (entry.order) {
        if (*entry.order != orderId)
            return codeWithAmountJson(402, entry.amountCents);
        // The same code given again for its order: the order's figures, nothing more is taken.
        const auto change =
            context.db.scalar(QStringLiteral("SELECT change_cents FROM payments WHERE id = ?"), {entry.id});
        if (!change)
            return Reply::serverError();
        return orderFigures(context, 201, orderId, entry.amountCents, change->toLongLong());
    }
    qint64 change = 0;
    switch (linkMpesaPayment(context, shop, entry.id, orderId, user, change)) {
    case OrderPaymentOutcome::Recorded:
        return orderFigures(context, 201, orderId, entry.amountCents, change);
    case OrderPaymentOutcome::AlreadyPaid:
        return orderFigures(context, 403, orderId, entry.amountCents, 0);
    case OrderPaymentOutcome::NotFree:
        return codeWithAmountJson(402, entry.amountCents);
    case OrderPaymentOutcome::Failed:
        break;
    }
    return Reply::serverError();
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
    if (wantsAmounts(request))
        return payOrderWithCode(context, *shop, **entry, orderId, *user);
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

// A code confirmed at the desk for a cart that was emptied or abandoned is free again, so that it
// can pay another order. 201 released; 402 when it pays an order (it stays with it); 405 when the
// shop has no such code or it was never confirmed.
Reply releaseCode(ServerContext& context, const ApiRequest& request)
{
    const auto code = transactionCode(request.form.value(QStringLiteral("code")));
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    if (!code || !shop)
        return Reply::code(500);
    const auto entry = findPayment(context, *shop, *code);
    if (!entry)
        return Reply::serverError();
    if (!*entry || !(*entry)->used)
        return Reply::code(405);
    if ((*entry)->order)
        return Reply::code(402);
    const auto changed =
        context.db.change(QStringLiteral("UPDATE payments SET used = 0, confirmed_at = NULL, confirmed_by = NULL "
                                         "WHERE id = ? AND order_id IS NULL AND used = 1"),
                          {(*entry)->id});
    if (!changed)
        return Reply::serverError();
    // An order took it a moment ago.
    return Reply::code(*changed == 1 ? 201 : 402);
}

// Cash handed over at the desk for the order with this reference, recorded by the signed-in user:
// 201 with the order's figures and the change to give; 403 with the figures when the order is paid
// already (nothing is recorded); 405 when the shop has no such order. "key", optional, is the
// desk's UUID for this handing over: sent again, the same cash is answered 201 and not recorded
// twice; a key already used for another order is refused (500).
Reply recordCash(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto ref = fields::reference(request.form.value(QStringLiteral("ref")));
    const auto received = fields::cents(request.form.value(QStringLiteral("received")));
    const auto user = fields::id(request.form.value(QStringLiteral("agent")));
    const auto keyField = request.form.value(QStringLiteral("key"));
    const auto key = fields::reference(keyField);
    if (!shop || !ref || !received || *received <= 0 || !user || (keyField && !key))
        return Reply::code(500);
    const auto staff =
        context.db.scalar(QStringLiteral("SELECT id FROM users WHERE id = ? AND shop_id = ?"), {*user, *shop});
    const auto order = orderPaymentsByRef(context, *shop, *ref);
    if (!staff || !order)
        return Reply::serverError();
    if (!staff->isValid())
        return Reply::code(500);
    if (!*order)
        return Reply::code(405);
    qint64 change = 0;
    switch (recordCashPayment(context, *shop, (*order)->orderId, *received, *user, change, key)) {
    case OrderPaymentOutcome::Recorded:
        return orderFigures(context, 201, (*order)->orderId, *received, change);
    case OrderPaymentOutcome::AlreadyPaid:
        return orderFigures(context, 403, (*order)->orderId, *received, 0);
    case OrderPaymentOutcome::NotFree:
        return Reply::code(500);
    case OrderPaymentOutcome::Failed:
        break;
    }
    return Reply::serverError();
}

// The figures of the order with this reference ("ref"), or this id ("order"): what it was paid
// with, what is still due.
Reply orderPayment(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto refField = request.form.value(QStringLiteral("ref"));
    const auto ref = fields::reference(refField);
    const auto id = fields::id(request.form.value(QStringLiteral("order")));
    if (!shop || (refField ? !ref : !id))
        return Reply::code(500);
    const auto order = ref ? orderPaymentsByRef(context, *shop, *ref) : orderPaymentsOf(context, *shop, *id);
    if (!order)
        return Reply::serverError();
    if (!*order)
        return Reply::code(405);
    QJsonObject answer = paymentAnswer(201, **order, 0, (*order)->changeCents);
    answer.insert(QStringLiteral("mpesa"), moneyText((*order)->mpesaCents));
    answer.insert(QStringLiteral("cash"), moneyText((*order)->cashCents));
    answer.insert(QStringLiteral("codes"), QJsonArray::fromStringList((*order)->codes));
    return Reply::json(answer);
}

// What each order of the shop charged and what paid it, by day: the takings of a day count cash
// and M-Pesa only as far as they paid an order, with the change given back taken off.
Reply figuresOfOrders(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    QJsonArray figures;
    const bool read = forEachOrderPaymentSums(context, shop, std::nullopt, [&figures](const OrderPaymentSums& order) {
        figures.append(QJsonObject{{QStringLiteral("id"), QString::number(order.orderId)},
                                   {QStringLiteral("day"), order.day},
                                   {QStringLiteral("total"), moneyText(order.totalCents)},
                                   {QStringLiteral("mode"), order.payMode},
                                   {QStringLiteral("mpesa"), moneyText(order.mpesaCents)},
                                   {QStringLiteral("cash"), moneyText(order.cashCents)},
                                   {QStringLiteral("change"), moneyText(order.changeCents)}});
    });
    if (!read)
        return Reply::serverError();
    return Reply::list(QStringLiteral("figures"), figures);
}

// The shop's verified payments, the last confirmed first: {"payments":[...]}, each payment's keys
// in JSON object order, sent as its rows are read (the list runs with the history). Asked for a
// page ("rows", "offset") the answer also carries "total", how many payments the search
// ("search") finds: those whose phone holds its digits, or whose code or payer's name holds it.
Reply fetchVerified(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const std::optional<ListWindow> window = readListWindow(request.form);
    if (!window)
        return Reply::code(500);
    QVariantList values{shop};
    QString conditions = QStringLiteral("shop_id = ? AND used = 1");
    if (!window->search.isEmpty()) {
        const QString digits = window->phoneDigits();
        conditions += QStringLiteral(" AND (") + containsCondition(QStringLiteral("trans_id"), window->search, values) +
                      QStringLiteral(" OR ") + containsCondition(QStringLiteral("payer_name"), window->search, values);
        if (!digits.isEmpty())
            conditions += QStringLiteral(" OR ") + containsCondition(QStringLiteral("msisdn"), digits, values);
        conditions += u')';
    }
    std::optional<qint64> total;
    if (auto failure = countForPage(context.db, *window, QStringLiteral("payments"), conditions, values, total))
        return *failure;
    const QString sql =
        QStringLiteral("SELECT id, shop_id, confirmed_at, paid_at, amount_cents, msisdn, payer_name, trans_id "
                       "FROM payments WHERE ") +
        conditions + QStringLiteral(" ORDER BY confirmed_at DESC, id DESC") + window->limitClause();
    return Reply::streamedJson([&db = context.db, sql, values, total](AnswerSink& sink) -> std::optional<Reply> {
        auto query = db.stream(sql, values);
        if (!query)
            return Reply::serverError();
        using namespace json_text;
        QByteArray out = QByteArrayLiteral("{\"payments\":[");
        bool any = false;
        while (query->next()) {
            if (any && out.size() >= 64 * 1024) {
                if (!sink.write(out))
                    return std::nullopt;
                out.resize(0);
            }
            out += any ? ",{\"date_confirmed\":" : "{\"date_confirmed\":";
            any = true;
            appendString(out, query->value(2).toString());
            out += ",\"details\":[{\"TransID\":";
            appendString(out, query->value(7).toString());
            out += ",\"amount\":";
            appendNumber(out, wholeShillings(query->value(4).toLongLong()));
            out += ",\"name\":";
            appendString(out, query->value(6).toString());
            out += ",\"paid\":";
            appendString(out, query->value(3).toString());
            out += ",\"phone\":";
            appendString(out, query->value(5).toString());
            out += "}],\"id\":";
            appendNumber(out, query->value(0).toLongLong());
            out += ",\"shop\":";
            appendString(out, query->value(1).toString());
            out += '}';
        }
        // A query that stops before its last row says so only in its error.
        if (query->lastError().isValid())
            return Reply::serverError();
        return finishStreamedList(sink, out, "payments", any, total);
    });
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
    if (!payment) {
        // The provider does not send a confirmation again: one that cannot be read is kept as it
        // came, for the operator, and acknowledged.
        if (keepUnreadablePayment(context, request.body) == LedgerOutcome::Failed)
            return providerAnswer(1, QStringLiteral("Failed"), 500);
        qCWarning(lcPayments).noquote() << "Kept a payment confirmation that cannot be read, TransID"
                                        << providerTransId(request.body).value_or(QStringLiteral("(none readable)"));
        return providerAnswer(0, QStringLiteral("Accepted"));
    }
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
    server.post(QStringLiteral("pellarund/fetch_verified.php"), fetchVerified, ApiServer::Lane::Streamed);
    server.post(QStringLiteral("pellarund/c2b_confirmation.php"), c2bConfirmation);
    server.post(QStringLiteral("pellarund/release_code.php"), releaseCode);
    server.post(QStringLiteral("pellarund/record_cash.php"), recordCash);
    server.post(QStringLiteral("pellarund/order_payment.php"), orderPayment);
    server.post(QStringLiteral("pellarund/order_figures.php"), figuresOfOrders, ApiServer::Lane::Slow);
}
