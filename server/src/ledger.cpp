/*
 * Records mobile-money payments under their transaction code and moves them from unassigned to
 * assigned and from unused to used. A provider body is parsed by readProviderPayment, then
 * recordProviderPayment finds its shop through shop_short_codes and inserts it unused;
 * confirmPayment later ties it to an order. State changes are conditional updates whose row count
 * tells whether this caller won. Throughout, an empty optional from the database means the
 * statement failed, while an invalid value means that no row was found, and the two lead to
 * different outcomes.
 */
#include "ledger.h"

#include "database.h"
#include "fields.h"
#include "models/east_africa_time.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

// Trimming and upper-casing come before the match, so " abc123x " is accepted as "ABC123X".
// Look-ups by trans_id compare exact text, so codes need this one form on both sides.
std::optional<QString> transactionCode(const std::optional<QString>& field)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{6,20}$"));
    if (!field)
        return std::nullopt;
    const QString code = field->trimmed().toUpper();
    if (!pattern.match(code).hasMatch())
        return std::nullopt;
    return code;
}

namespace {

// The provider sends text for most fields, but numbers are read too. Missing is empty, not null.
QString providerText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString().trimmed().left(100);
    // Fixed notation keeps a long number readable as digits: 254700000000 stays "254700000000"
    // instead of turning into an exponent form that no later reader of digits would accept.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest).left(100);
    return QStringLiteral("");
}

} // namespace

QDateTime providerTime(const QString& text)
{
    // Read as date and time of day, never in the host's zone, where a spring-forward night skips
    // an hour.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{14}$"));
    // Exactly fourteen digits make the split below sound: "20240131093005" gives "20240131" and
    // "093005".
    if (!pattern.match(text).hasMatch())
        return QDateTime();
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(8), QStringLiteral("HHmmss"));
    // The pattern lets through digits that name no real time, such as 20240231 as a date or 250000
    // as a time; they end here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return east_africa::wallClock(date, time);
}

std::optional<QString> providerTransId(const QByteArray& json)
{
    // Text that does not parse yields a null document, which is not an object, so broken JSON
    // takes the same exit as a JSON array.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    return transactionCode(providerText(document.object(), QStringLiteral("TransID")));
}

LedgerOutcome keepUnreadablePayment(ServerContext& context, const QByteArray& body)
{
    // The code is looked for even though the body as a whole was unreadable: a confirmation with a
    // bad amount can still carry a good TransID, which lets the operator recognise it in the list.
    const std::optional<QString> transId = providerTransId(body);
    // Kept as it came, up to what a confirmation can hold, so that the operator can enter it.
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO unreadable_payments (trans_id, body, received_at) VALUES (?, ?, ?) RETURNING id"),
        // Empty, not null, without a readable TransID.
        {transId.value_or(QStringLiteral("")), QString::fromUtf8(body.left(16 * 1024)), timestampText(context.now())});
    return inserted ? LedgerOutcome::Recorded : LedgerOutcome::Failed;
}

std::optional<ProviderPayment> readProviderPayment(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject body = document.object();
    // A missing field arrives as empty text, which the code pattern refuses, so absent and
    // malformed codes need no separate check.
    const auto code = transactionCode(providerText(body, QStringLiteral("TransID")));
    // The provider may group the thousands: "1,000.00".
    const auto amount = fields::cents(providerText(body, QStringLiteral("TransAmount")).remove(u','));
    const QDateTime paidAt = providerTime(providerText(body, QStringLiteral("TransTime")));
    // The three fields the ledger cannot do without are checked together; the others may be empty.
    // "1,000.00" has become 100000 cents by now, and an amount of "0" parses but is refused here.
    if (!code || !amount || *amount <= 0 || !paidAt.isValid())
        return std::nullopt;
    // Blank parts are left out before joining, so a missing middle name does not leave two spaces
    // in a row.
    QStringList names;
    for (const char* key : {"FirstName", "MiddleName", "LastName"}) {
        const QString part = providerText(body, QString::fromLatin1(key));
        if (!part.isEmpty())
            names << part;
    }
    // The payer's number stays as the provider sent it: often masked or hashed.
    return ProviderPayment{*code, providerText(body, QStringLiteral("TransactionType")), *amount,
                           providerText(body, QStringLiteral("MSISDN")),
                           // Empty, not null, without a name: the ledger keeps a name for every payment.
                           names.isEmpty() ? QStringLiteral("") : names.join(u' '), paidAt,
                           providerText(body, QStringLiteral("BusinessShortCode")),
                           providerText(body, QStringLiteral("BillRefNumber"))};
}

namespace {

// The shop a payment belongs to: the only shop of its till or paybill number or, for a paybill
// several shops share, the one of them that its account reference names. Null when none.
std::optional<QVariant> shopOfPayment(ServerContext& context, const ProviderPayment& payment)
{
    // A null that still carries the integer type, so that it can be bound to shop_id as SQL NULL.
    QVariant none(QMetaType::fromType<qint64>());
    auto owners =
        context.db.exec(QStringLiteral("SELECT shop_id FROM shop_short_codes WHERE short_code = ? ORDER BY shop_id"),
                        {payment.shortCode});
    if (!owners)
        return std::nullopt;
    QList<qint64> shops;
    while (owners->next())
        shops.append(owners->value(0).toLongLong());
    // A sole owner gets the payment whatever the account reference says, so a payer's typing
    // mistake there does no harm.
    if (shops.size() == 1)
        return QVariant(shops.first());
    // The reference counts only if it names one of the shops sharing the number. With shops 3 and
    // 8, "8" picks shop 8, while "5" or "rent" leaves the payment unassigned. A number with no
    // shops also falls through to null.
    const auto named = fields::id(payment.billRef);
    if (named && shops.contains(*named))
        return QVariant(*named);
    return none;
}

} // namespace

LedgerOutcome recordProviderPayment(ServerContext& context, const ProviderPayment& payment)
{
    // Looking first makes a repeated confirmation cheap and harmless: the stored row keeps its
    // shop, its used flag and its order.
    const auto known =
        context.db.scalar(QStringLiteral("SELECT id FROM payments WHERE trans_id = ?"), {payment.transId});
    if (!known)
        return LedgerOutcome::Failed;
    if (known->isValid())
        return LedgerOutcome::AlreadyKnown;
    // A payment that reaches no shop is kept in the ledger, unassigned.
    const auto shop = shopOfPayment(context, payment);
    // An empty optional is a failed query, not a payment without a shop. Storing it as unassigned
    // here would hide the failure and leave the payment for manual assignment.
    if (!shop)
        return LedgerOutcome::Failed;
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO payments (trans_id, trans_type, amount_cents, msisdn, payer_name, paid_at, "
                       "short_code, bill_ref, shop_id, used, received_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?) RETURNING id"),
        {payment.transId, payment.transType, payment.amountCents, payment.msisdn, payment.payerName,
         timestampText(payment.paidAt), payment.shortCode, payment.billRef, *shop, timestampText(context.now())});
    if (inserted)
        return LedgerOutcome::Recorded;
    // Another server on the same database may have stored it a moment ago.
    const auto again =
        context.db.scalar(QStringLiteral("SELECT id FROM payments WHERE trans_id = ?"), {payment.transId});
    // If the row is there now, the failed insert lost a race and the payment is safe; otherwise
    // the failure was real and is reported.
    return again && again->isValid() ? LedgerOutcome::AlreadyKnown : LedgerOutcome::Failed;
}

Confirmation confirmPayment(ServerContext& context, qint64 shop, const QString& transId, std::optional<qint64> order,
                            std::optional<qint64> confirmedBy, const QDateTime& when)
{
    // Both links are optional and are written as typed nulls when absent, so a payment can be
    // marked used without naming an order or a user.
    const QVariant orderValue = order ? QVariant(*order) : QVariant(QMetaType::fromType<qint64>());
    const QVariant userValue = confirmedBy ? QVariant(*confirmedBy) : QVariant(QMetaType::fromType<qint64>());
    // "used = 0" in the statement makes the check and the change one step, whoever asks at once.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payments SET used = 1, confirmed_at = ?, order_id = ?, confirmed_by = ? "
                       "WHERE trans_id = ? AND shop_id = ? AND used = 0"),
        {timestampText(when), orderValue, userValue, transId, shop});
    if (!changed)
        return Confirmation::Failed;
    // Zero changed rows covers an unknown code, another shop's payment, one already used and one
    // still unassigned, since a NULL shop_id equals no shop. The caller cannot tell these apart.
    return *changed == 1 ? Confirmation::Confirmed : Confirmation::NotFree;
}

std::optional<QString> shortCodeText(const QString& text)
{
    // The number stays text and is compared as text, so leading zeros are kept.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{5,10}$"));
    const QString code = text.trimmed();
    if (!pattern.match(code).hasMatch())
        return std::nullopt;
    return code;
}

bool addShortCode(ServerContext& context, const QString& shortCode, qint64 shop)
{
    const auto known = context.db.scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {shop});
    if (!known || !known->isValid())
        return false;
    // The look-up is for the pair, not the number alone: several shops may share one paybill, and
    // adding the same pair again succeeds without a second row.
    const auto taken = context.db.scalar(
        QStringLiteral("SELECT shop_id FROM shop_short_codes WHERE short_code = ? AND shop_id = ?"), {shortCode, shop});
    if (!taken)
        return false;
    return taken->isValid() ||
           context.db
               .exec(QStringLiteral("INSERT INTO shop_short_codes (short_code, shop_id) VALUES (?, ?)"),
                     {shortCode, shop})
               .has_value();
}

bool removeShortCode(ServerContext& context, const QString& shortCode, qint64 shop)
{
    const auto changed = context.db.change(
        QStringLiteral("DELETE FROM shop_short_codes WHERE short_code = ? AND shop_id = ?"), {shortCode, shop});
    // A failed statement and a pair that was not registered both give false.
    return changed && *changed == 1;
}

std::optional<QStringList> listShortCodes(ServerContext& context)
{
    auto query = context.db.exec(
        QStringLiteral("SELECT short_code, shop_id FROM shop_short_codes ORDER BY short_code, shop_id"));
    // An empty optional means the query failed; no registered numbers gives an empty list.
    if (!query)
        return std::nullopt;
    QStringList lines;
    while (query->next())
        lines << QStringLiteral("%1 shop %2").arg(query->value(0).toString(), query->value(1).toString());
    return lines;
}

std::optional<QStringList> listUnassignedPayments(ServerContext& context)
{
    auto payments =
        context.db.exec(QStringLiteral("SELECT trans_id, amount_cents, paid_at, short_code, bill_ref FROM payments "
                                       "WHERE shop_id IS NULL ORDER BY paid_at, id"));
    if (!payments)
        return std::nullopt;
    QStringList lines;
    // All five values go into one arg call, which fills the places in a single pass. Chained calls
    // would replace a "%1" that a payer typed in the account reference.
    while (payments->next())
        lines << QStringLiteral("%1 KES %2 paid %3 to %4 account %5")
                     .arg(payments->value(0).toString(), moneyText(payments->value(1).toLongLong()),
                          payments->value(2).toString(), payments->value(3).toString(),
                          payments->value(4).toString().isEmpty() ? QStringLiteral("(none)")
                                                                  : payments->value(4).toString());
    // The first query is released before the next statement starts on the same database.
    payments.reset();
    auto unreadable = context.db.exec(
        QStringLiteral("SELECT trans_id, received_at FROM unreadable_payments ORDER BY received_at, id"));
    if (!unreadable)
        return std::nullopt;
    while (unreadable->next())
        lines << QStringLiteral("%1 unreadable, received %2")
                     .arg(unreadable->value(0).toString().isEmpty() ? QStringLiteral("(no TransID)")
                                                                    : unreadable->value(0).toString(),
                          unreadable->value(1).toString());
    return lines;
}

Assignment assignPayment(ServerContext& context, const QString& transId, qint64 shop)
{
    const auto known = context.db.scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {shop});
    auto payment = context.db.exec(QStringLiteral("SELECT id, shop_id FROM payments WHERE trans_id = ?"), {transId});
    // Failures are ruled out before anything is read from the results. After that an unknown shop
    // is reported ahead of an unknown payment, so when both are wrong the answer is UnknownShop.
    if (!known || !payment)
        return Assignment::Failed;
    if (!known->isValid())
        return Assignment::UnknownShop;
    if (!payment->next())
        return Assignment::UnknownPayment;
    if (!payment->value(1).isNull())
        return Assignment::AlreadyAssigned;
    // The id is copied out before the query that holds it is released, and the release comes
    // before the update.
    const qint64 id = payment->value(0).toLongLong();
    payment.reset();
    // The condition on shop_id is repeated in the update because another caller may assign the
    // payment after the check above; that caller's shop then stands and this one gets
    // AlreadyAssigned.
    const auto changed = context.db.change(
        QStringLiteral("UPDATE payments SET shop_id = ? WHERE id = ? AND shop_id IS NULL"), {shop, id});
    if (!changed)
        return Assignment::Failed;
    return *changed == 1 ? Assignment::Assigned : Assignment::AlreadyAssigned;
}

LedgerOutcome recordRequestedPayment(ServerContext& context, const ProviderPayment& payment, qint64 shop,
                                     std::optional<qint64> order)
{
    const auto known =
        context.db.scalar(QStringLiteral("SELECT id FROM payments WHERE trans_id = ?"), {payment.transId});
    if (!known)
        return LedgerOutcome::Failed;
    if (known->isValid()) {
        // The provider's own confirmation may have been stored first, still unused, so the order
        // is linked now. NotFree is accepted and leaves the row as it is; only a database failure
        // is passed on. Without an order the known row is not touched.
        if (order &&
            confirmPayment(context, shop, payment.transId, order, std::nullopt, context.now()) == Confirmation::Failed)
            return LedgerOutcome::Failed;
        return LedgerOutcome::AlreadyKnown;
    }
    // used, confirmed_at and order_id move together: with an order the row is inserted as 1 with a
    // time and the order, without one as 0 with two nulls. The latter is the state confirmPayment
    // looks for, so an order recorded later can still claim the payment.
    const QVariant orderValue = order ? QVariant(*order) : QVariant(QMetaType::fromType<qint64>());
    const QVariant confirmedAt =
        order ? QVariant(timestampText(context.now())) : QVariant(QMetaType::fromType<QString>());
    // The shop comes from the caller, so shop_short_codes is not consulted and the row does not
    // start out unassigned.
    const auto inserted = context.db.insert(
        QStringLiteral("INSERT INTO payments (trans_id, trans_type, amount_cents, msisdn, payer_name, paid_at, "
                       "short_code, bill_ref, shop_id, used, confirmed_at, order_id, received_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {payment.transId, payment.transType, payment.amountCents, payment.msisdn, payment.payerName,
         timestampText(payment.paidAt), payment.shortCode, payment.billRef, shop, order ? 1 : 0, confirmedAt,
         orderValue, timestampText(context.now())});
    return inserted ? LedgerOutcome::Recorded : LedgerOutcome::Failed;
}
