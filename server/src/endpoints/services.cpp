/*
 * Answers the service endpoints: each handler turns form text into checked values, runs its
 * queries through context.db and replies with a list or a status code. Fetching and searching
 * share serviceList, which builds records from one fixed column list. Creating, deleting and
 * changing a photo touch both a service row and the photo store, so they open a Transaction, and
 * the 201 is sent only after its commit succeeds. Plain field updates are a single statement and
 * open none. addServiceRoutes ties the handlers to their paths.
 */
#include "services.h"

#include "api/field_rules.h"
#include "common.h"
#include "database.h"
#include "fields.h"
#include "photos.h"
#include "shop_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A service's duration: not 0 h 0 min, and within what the forms offer.
bool durationAcceptable(const std::optional<int>& hours, const std::optional<int>& minutes)
{
    // The upper limits are not tested here: callers parse both parts with fields::whole, which
    // gives nullopt outside its range, so a part that is too large fails like a missing one. 0 h
    // 30 min passes.
    return hours && minutes && (*hours > 0 || *minutes > 0);
}

// A price above 0 and at most the forms' limit, in cents.
bool priceAcceptable(const std::optional<qint64>& cents)
{
    // The limit is in whole units while the price is in cents, hence the factor of 100; widening
    // to qint64 first keeps the multiplication in 64 bits.
    return cents && *cents > 0 && *cents <= qint64(field_rules::maximumPrice) * 100;
}

// Reads columns by position, so the indexes must follow the order in serviceColumns: 8 is the
// commission and 9 the photo's mime. Numbers leave as text; 150050 cents becomes "1500.5".
QJsonObject serviceRecord(const QSqlQuery& q, const QUrl& base)
{
    return QJsonObject{
        {QStringLiteral("id"), q.value(0).toString()},
        {QStringLiteral("name"), q.value(1).toString()},
        {QStringLiteral("date"), q.value(2).toString()},
        {QStringLiteral("shop"), q.value(3).toString()},
        {QStringLiteral("hours"), q.value(4).toString()},
        {QStringLiteral("minutes"), q.value(5).toString()},
        {QStringLiteral("amount"), moneyText(q.value(6).toLongLong())},
        {QStringLiteral("image"), PhotoStore::url(base, q.value(7).toString(), q.value(9).toString())},
        {QStringLiteral("isChecked"), false},
        // The service record spells this key with one "s".
        {QStringLiteral("commision"), numberText(q.value(8).toDouble())},
    };
}

// The LEFT JOIN keeps a service in the list even when no photos row matches; its mime then reads
// as an empty string. The trailing space matters, because serviceList appends its WHERE clause
// directly.
const QString serviceColumns =
    QStringLiteral("SELECT s.id, s.name, s.created_at, s.shop_id, s.hours, s.minutes, s.amount_cents, s.photo_id, "
                   "s.commission, p.mime FROM services s LEFT JOIN photos p ON p.id = s.photo_id ");

// The key names the array in the reply. With search unset every service of the shop is listed; an
// empty search does the same, since every name contains the empty string.
Reply serviceList(ServerContext& context, const ApiRequest& request, const QString& key,
                  const std::optional<QString>& search)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto query = context.db.exec(serviceColumns + QStringLiteral("WHERE s.shop_id = ? ORDER BY s.id"), {shop});
    if (!query)
        return Reply::serverError();
    QJsonArray services;
    while (query->next()) {
        // The name is matched here rather than in SQL, so letter case is ignored by Qt's rules and
        // characters such as % have no wildcard meaning.
        if (search && !query->value(1).toString().contains(*search, Qt::CaseInsensitive))
            continue;
        services.append(serviceRecord(*query, request.publicBase));
    }
    return Reply::list(key, services);
}

Reply fetchServices(ServerContext& context, const ApiRequest& request)
{
    return serviceList(context, request, QStringLiteral("services"), std::nullopt);
}

Reply searchService(ServerContext& context, const ApiRequest& request)
{
    // A missing field is refused, while a blank one is accepted and lists everything.
    const auto search = request.form.value(QStringLiteral("search"));
    if (!search)
        return Reply::code(500);
    return serviceList(context, request, QStringLiteral("search"), search->trimmed().left(100));
}

Reply deleteService(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto service = fields::id(request.form.value(QStringLiteral("id")));
    if (!shop || !service)
        return Reply::code(500);
    Transaction transaction(context.db);
    // The photo's id has to be read before the row is deleted, as nothing else in this handler
    // knows it.
    const auto photo = context.db.scalar(QStringLiteral("SELECT photo_id FROM services WHERE id = ? AND shop_id = ?"),
                                         {*service, *shop});
    if (!transaction.isOpen() || !photo)
        return Reply::serverError();
    // The query ran but no row matched both ids: the service does not exist or belongs to another
    // shop.
    if (!photo->isValid())
        return Reply::code(500);
    const auto deleted =
        context.db.change(QStringLiteral("DELETE FROM services WHERE id = ? AND shop_id = ?"), {*service, *shop});
    if (!deleted)
        return Reply::serverError();
    // Done before the commit, so a failed removal of the row has already returned and left the
    // photo alone.
    context.photos.remove(photo->toString());
    if (!transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

Reply createServices(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto shop = knownShop(context, form.value(QStringLiteral("shop")));
    const auto name = fields::text(form.value(QStringLiteral("name")), field_rules::serviceNameLength);
    const auto hours = fields::whole(form.value(QStringLiteral("hour")), 0, field_rules::maximumHours);
    const auto minutes = fields::whole(form.value(QStringLiteral("minutes")), 0, field_rules::maximumMinutes);
    const auto amount = fields::cents(form.value(QStringLiteral("amount")));
    const auto image = form.value(QStringLiteral("image"));
    const auto commission =
        fields::decimal(form.value(QStringLiteral("commission")), 0, field_rules::maximumCommission);
    // This endpoint's failures are read from the status, not the body.
    if (!shop || !name || !durationAcceptable(hours, minutes) || !priceAcceptable(amount) || !image || !commission)
        return Reply::serverError();
    // The last argument is the service id to leave out of the check. fields::id yields only
    // positive ids, so 0 leaves none out; updateServices passes the service's own id.
    const auto taken = serviceNameTaken(context, *shop, *name, 0);
    if (!taken)
        return Reply::serverError();
    if (*taken)
        return Reply::code(403);
    const QString now = timestampText(context.now());
    Transaction transaction(context.db);
    // The photo is stored first because the new service row needs its id.
    const auto photo = context.photos.storeBase64(*shop, *image, now);
    if (!transaction.isOpen() || !photo)
        return Reply::serverError();
    const Addition service = addService(context, {*shop, *name, *hours, *minutes, *amount, *commission}, *photo);
    // The earlier name check ran before the transaction opened, so the name can still be taken by
    // now. Both cases give 403, and this one returns without committing the photo just stored.
    if (service.outcome == Addition::Outcome::Duplicate)
        return Reply::code(403);
    if (!service.created() || !transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

// Changes the text and number fields only; the photo has its own handler, updatePhoto. A taken
// name gives 500 here, unlike the 403 from createServices.
Reply updateServices(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto service = fields::id(form.value(QStringLiteral("id")));
    const auto shop = fields::id(form.value(QStringLiteral("shop")));
    const auto name = fields::text(form.value(QStringLiteral("name")), field_rules::serviceNameLength);
    const auto hours = fields::whole(form.value(QStringLiteral("hour")), 0, field_rules::maximumHours);
    const auto minutes = fields::whole(form.value(QStringLiteral("minutes")), 0, field_rules::maximumMinutes);
    const auto amount = fields::cents(form.value(QStringLiteral("amount")));
    const auto commission =
        fields::decimal(form.value(QStringLiteral("commission")), 0, field_rules::maximumCommission);
    if (!service || !shop || !name || !durationAcceptable(hours, minutes) || !priceAcceptable(amount) || !commission)
        return Reply::code(500);
    // Passing the service's own id lets it keep its present name without counting as a duplicate.
    const auto taken = serviceNameTaken(context, *shop, *name, *service);
    if (!taken)
        return Reply::serverError();
    if (*taken)
        return Reply::code(500);
    const auto changed = context.db.change(
        QStringLiteral("UPDATE services SET name = ?, hours = ?, minutes = ?, amount_cents = ?, commission = ? "
                       "WHERE id = ? AND shop_id = ?"),
        {*name, *hours, *minutes, *amount, *commission, *service, *shop});
    if (!changed)
        return Reply::serverError();
    // The WHERE clause needs both ids to match, so a service of another shop changes 0 rows and
    // gives 500.
    return Reply::code(*changed == 1 ? 201 : 500);
}

// The request names only the service; the photo is kept under the service's own shop.
Reply updatePhoto(ServerContext& context, const ApiRequest& request)
{
    const auto service = fields::id(request.form.value(QStringLiteral("id")));
    const auto image = request.form.value(QStringLiteral("image"));
    if (!service || !image)
        return Reply::code(500);
    Transaction transaction(context.db);
    auto query = context.db.exec(QStringLiteral("SELECT shop_id, photo_id FROM services WHERE id = ?"), {*service});
    if (!transaction.isOpen() || !query)
        return Reply::serverError();
    // next() must run first, as it moves the query onto the row that value(0) then reads; with no
    // row the || stops before that read.
    if (!query->next() || !reachesShop(request, query->value(0).toLongLong()))
        return Reply::code(500);
    const qint64 shop = query->value(0).toLongLong();
    // Kept now because the update below overwrites the only reference to it.
    const QString oldPhoto = query->value(1).toString();
    const auto photo = context.photos.storeBase64(shop, *image, timestampText(context.now()));
    if (!photo)
        return Reply::code(500);
    // The row is pointed at the new photo before the old one is removed, so a failure here returns
    // with the old photo untouched.
    if (!context.db.change(QStringLiteral("UPDATE services SET photo_id = ? WHERE id = ?"), {*photo, *service}))
        return Reply::serverError();
    context.photos.remove(oldPhoto);
    if (!transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

} // namespace

void addServiceRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/fetch_services.php"), fetchServices);
    server.post(QStringLiteral("trevanda/search_service.php"), searchService);
    server.post(QStringLiteral("trevanda/delete_service.php"), deleteService);
    // These two decode a photo of up to several megabytes.
    server.post(QStringLiteral("trevanda/create_services.php"), createServices, ApiServer::Lane::Slow);
    // Carries no image, so it stays off the slow lane.
    server.post(QStringLiteral("trevanda/update_services.php"), updateServices);
    server.post(QStringLiteral("trevanda/update.php"), updatePhoto, ApiServer::Lane::Slow);
}
