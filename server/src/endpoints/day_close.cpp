/*
 * Answers three POST requests about closing a store's day: the figures of one day, the close
 * itself and the closes of a month. The first two begin with readStoreDay, which turns the form
 * into a StoreDay or a failure, then take their numbers from dayFigures and shape them with
 * figuresJson, so a desk reads the same body from both. Closing needs the figures twice: before
 * closeDay, which receives them, and after it, for the answer. The handlers keep nothing between
 * requests.
 */
#include "day_close.h"

#include "common.h"
#include "database.h"
#include "day_closing.h"
#include "fields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Counted in UTF-16 units after trimming, so spaces around the note do not use it up.
constexpr int noteLength = 500;

// "store" (the store's id) and "day" (yyyy-MM-dd) of the shop the request names, with the
// store's name; the failure to answer otherwise.
struct StoreDay
{
    // The field order matters: readStoreDay fills this struct by position, and swapping the two
    // ids here would still compile while exchanging shop and store.
    qint64 shop = 0;
    qint64 store = 0;
    QString name;
    QDate day;
};

std::optional<Reply> readStoreDay(ServerContext& context, const ApiRequest& request, StoreDay& out)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto store = fields::id(request.form.value(QStringLiteral("store")));
    const auto dayField = request.form.value(QStringLiteral("day"));
    // A missing field, a wrong length and an impossible date all end as an invalid QDate, so one
    // isValid() check covers them: "2024-3-5" fails on its 8 characters, "2024-02-30" in
    // fromString.
    const QDate day =
        dayField && dayField->size() == 10 ? QDate::fromString(*dayField, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!shop || !store || !day.isValid())
        return Reply::code(500);
    // Two layers of optional: the outer one is empty when the lookup failed, the inner one when
    // the shop has no such store. Test them in that order, since the inner one is reached through
    // the outer.
    const auto name = storeName(context, *shop, *store);
    if (!name)
        return Reply::serverError();
    // Another shop's store is as unknown as one that does not exist.
    if (!*name)
        return Reply::code(405);
    // Written only once everything holds, so a caller that gets a failure still has the defaults.
    out = {*shop, *store, **name, day};
    return std::nullopt;
}

// Ids go out as text, which keeps them exact for readers that hold JSON numbers as doubles, and
// amounts pass through moneyText from cents.
QJsonObject figuresJson(const DayFigures& figures)
{
    QJsonArray orders;
    for (const DayCloseOrder& order : figures.orders)
        orders.append(QJsonObject{{QStringLiteral("id"), QString::number(order.id)},
                                  {QStringLiteral("order"), order.orderNo},
                                  {QStringLiteral("date"), order.createdAt},
                                  {QStringLiteral("agent"), order.agent},
                                  {QStringLiteral("phone"), order.phone},
                                  {QStringLiteral("mode"), order.mode},
                                  {QStringLiteral("total"), moneyText(order.totalCents)},
                                  {QStringLiteral("mpesa"), moneyText(order.mpesaCents)},
                                  {QStringLiteral("cash"), moneyText(order.cashCents)},
                                  {QStringLiteral("due"), moneyText(order.dueCents)},
                                  {QStringLiteral("state"), order.state},
                                  {QStringLiteral("codes"), QJsonArray::fromStringList(order.codes)}});
    QJsonArray unlinked;
    for (const UnlinkedPayment& payment : figures.unlinked)
        unlinked.append(QJsonObject{{QStringLiteral("code"), payment.code},
                                    {QStringLiteral("amount"), moneyText(payment.amountCents)},
                                    {QStringLiteral("paid"), payment.paidAt},
                                    {QStringLiteral("name"), payment.payer}});
    QJsonObject answer{{QStringLiteral("day"), dayText(figures.day)},
                       {QStringLiteral("store"), QString::number(figures.storeId)},
                       {QStringLiteral("store_name"), figures.storeName},
                       {QStringLiteral("orders"), orders},
                       {QStringLiteral("charged"), moneyText(figures.chargedCents)},
                       {QStringLiteral("paid_mpesa"), moneyText(figures.paidMpesaCents)},
                       {QStringLiteral("paid_cash"), moneyText(figures.paidCashCents)},
                       {QStringLiteral("unpaid"), moneyText(figures.unpaidCents)},
                       {QStringLiteral("redo"), figures.redos},
                       {QStringLiteral("cash_received"), moneyText(figures.cashReceivedCents)},
                       {QStringLiteral("cash_change"), moneyText(figures.cashChangeCents)},
                       {QStringLiteral("mpesa_change"), moneyText(figures.mpesaChangeCents)},
                       {QStringLiteral("cash_expected"), moneyText(figures.expectedCashCents())},
                       {QStringLiteral("mpesa_received"), moneyText(figures.mpesaReceivedCents)},
                       {QStringLiteral("mpesa_linked"), moneyText(figures.mpesaLinkedCents)},
                       {QStringLiteral("unlinked"), unlinked}};
    // "closed" and "after_closing" appear only for a closed day, so a reader tells an open day by
    // their absence. The nested amounts come from the close's own record; keys of the same name at
    // the top level come from the figures just read.
    if (figures.closed) {
        const ClosedDay& closed = *figures.closed;
        answer.insert(QStringLiteral("closed"),
                      QJsonObject{{QStringLiteral("by"), closed.by},
                                  {QStringLiteral("at"), closed.at},
                                  {QStringLiteral("counted"), moneyText(closed.countedCents)},
                                  {QStringLiteral("cash_expected"), moneyText(closed.cashExpectedCents)},
                                  {QStringLiteral("mpesa_received"), moneyText(closed.mpesaReceivedCents)},
                                  {QStringLiteral("mpesa_linked"), moneyText(closed.mpesaLinkedCents)},
                                  {QStringLiteral("unpaid"), moneyText(closed.unpaidCents)},
                                  {QStringLiteral("note"), closed.note}});
        // Inserted even when empty: a closed day with nothing after it carries an empty array.
        QJsonArray late;
        for (const LatePayment& payment : figures.afterClosing)
            late.append(QJsonObject{{QStringLiteral("kind"), payment.kind},
                                    {QStringLiteral("order"), payment.orderNo},
                                    {QStringLiteral("code"), payment.code},
                                    {QStringLiteral("amount"), moneyText(payment.amountCents)},
                                    {QStringLiteral("at"), payment.at}});
        answer.insert(QStringLiteral("after_closing"), late);
    }
    return answer;
}

// The store's day: its orders, the unpaid ones, the cash the drawer should hold, the M-Pesa the
// till received against what paid the orders, the codes that paid no order; when it is closed,
// the close and what came after it. 405 for a store the shop does not have.
Reply dayClose(ServerContext& context, const ApiRequest& request)
{
    StoreDay storeDay;
    if (auto failure = readStoreDay(context, request, storeDay))
        return *failure;
    const auto figures = dayFigures(context, storeDay.shop, storeDay.store, storeDay.name, storeDay.day);
    if (!figures)
        return Reply::serverError();
    return Reply::json(figuresJson(*figures));
}

// Closes the store's day with the cash counted ("counted") and a note ("note", may be empty),
// by the signed-in user ("agent" from a desk without a session): 201 with the day's figures;
// 403 with them when the day is closed already (the first close stays); 405 for an unknown
// store; 500 for a day that has not begun in East Africa Time, or a field that does not read.
Reply closeDayEndpoint(ServerContext& context, const ApiRequest& request)
{
    StoreDay storeDay;
    if (auto failure = readStoreDay(context, request, storeDay))
        return *failure;
    const auto counted = fields::cents(request.form.value(QStringLiteral("counted")));
    const QString note = request.form.value(QStringLiteral("note")).value_or(QString()).trimmed();
    // Newlines are the one control character let through; a tab or a carriage return inside the
    // note refuses the whole request, as trimming only takes them off the ends.
    bool noteReads = note.size() <= noteLength;
    for (const QChar c : note)
        noteReads = noteReads && (c.category() != QChar::Other_Control || c == u'\n');
    const auto agent = fields::id(request.form.value(QStringLiteral("agent")));
    // The signed-in user wins, and an "agent" sent along with a session is ignored.
    const std::optional<qint64> closedBy = request.caller ? std::optional<qint64>(request.caller->user) : agent;
    // The running day can be closed, as only a later one is refused. At 22:30 UTC on 3 March it is
    // 01:30 on 4 March in East Africa, so 4 March is already accepted.
    if (!counted || !noteReads || !closedBy || storeDay.day > eastAfricaDay(context.now()))
        return Reply::code(500);
    // Ties the closing user to the shop, which matters most for an "agent" taken from the form. An
    // empty optional means the query failed, an invalid value that no such user exists in this
    // shop.
    const auto staff = context.db.scalar(QStringLiteral("SELECT id FROM users WHERE id = ? AND shop_id = ?"),
                                         {*closedBy, storeDay.shop});
    if (!staff)
        return Reply::serverError();
    if (!staff->isValid())
        return Reply::code(500);
    const auto figures = dayFigures(context, storeDay.shop, storeDay.store, storeDay.name, storeDay.day);
    if (!figures)
        return Reply::serverError();
    // The outcome, not figures->closed, tells whether this request closed the day.
    const CloseOutcome outcome = closeDay(context, storeDay.shop, *figures, *closedBy, *counted, note);
    if (outcome == CloseOutcome::Failed)
        return Reply::serverError();
    // Read again because the earlier figures predate the close: only a fresh read can carry the
    // "closed" block, whether this request or an earlier one made it.
    const auto closed = dayFigures(context, storeDay.shop, storeDay.store, storeDay.name, storeDay.day);
    // A server error here does not mean the day is still open, since closeDay has already run.
    if (!closed)
        return Reply::serverError();
    QJsonObject answer = figuresJson(*closed);
    answer.insert(QStringLiteral("code"), outcome == CloseOutcome::Closed ? 201 : 403);
    return Reply::json(answer);
}

// The closed days of a month ("month": yyyy-MM): {"closes": [{"day", "store", "store_name", "by",
// "at", "counted", "cash_expected"}, ...]}, or 404 when none was closed.
Reply dayClosesOfMonth(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    // Unlike readStoreDay, this takes the shop by the rules for lists, so a shop that is not an id
    // gets 404 rather than 500.
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    const auto month = fields::month(request.form.value(QStringLiteral("month")));
    if (!month)
        return Reply::code(500);
    const QDate first = *month;
    // The second bound is the first day of the next month: from 2024-12-01 it is 2025-01-01.
    const auto closes = dayCloses(context, shop, first, first.addMonths(1));
    if (!closes)
        return Reply::serverError();
    QJsonArray list;
    for (const DayCloseEntry& close : *closes)
        list.append(QJsonObject{{QStringLiteral("day"), close.day},
                                {QStringLiteral("store"), QString::number(close.storeId)},
                                {QStringLiteral("store_name"), close.storeName},
                                {QStringLiteral("by"), close.closedBy},
                                {QStringLiteral("at"), close.closedAt},
                                {QStringLiteral("counted"), moneyText(close.countedCents)},
                                {QStringLiteral("cash_expected"), moneyText(close.expectedCashCents)}});
    return Reply::list(QStringLiteral("closes"), list);
}

} // namespace

// The handlers are local to this source file, so a new one can be reached only after it is
// registered here.
void addDayCloseRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/android/day_close.php"), dayClose);
    server.post(QStringLiteral("trevanda/android/close_day.php"), closeDayEndpoint);
    server.post(QStringLiteral("trevanda/android/day_closes.php"), dayClosesOfMonth);
}
