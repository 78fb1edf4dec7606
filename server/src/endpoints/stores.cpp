#include "stores.h"

#include "api/field_rules.h"
#include "common.h"
#include "database.h"
#include "fields.h"
#include "shop_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A store as the add and update forms give it: "name", "location", "lat" and "lng".
struct StoreFields
{
    std::optional<QString> name;
    std::optional<QString> location;
    std::optional<double> lat;
    std::optional<double> lng;

    bool complete() const { return name && location && lat && lng; }
};

StoreFields readStoreFields(const Form& form)
{
    StoreFields store;
    store.name = fields::text(form.value(QStringLiteral("name")), field_rules::storeNameLength);
    store.location = fields::text(form.value(QStringLiteral("location")), field_rules::locationLength);
    store.lng = fields::decimal(form.value(QStringLiteral("lng")), -180, 180);
    store.lat = fields::decimal(form.value(QStringLiteral("lat")), -90, 90);
    return store;
}

// The handlers of the store endpoints (the wire calls a store a "shop" in their paths); the
// records' writes are shop_records.h's.
Reply listStores(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto query = context.db.exec(
        QStringLiteral("SELECT id, name, created_at, location, lat, lng FROM stores WHERE shop_id = ? ORDER BY id"),
        {shop});
    if (!query)
        return Reply::serverError();
    QJsonArray stores;
    while (query->next())
        stores.append(QJsonObject{
            {QStringLiteral("id"), query->value(0).toString()},
            {QStringLiteral("n"), stores.size() + 1},
            {QStringLiteral("name"), query->value(1).toString()},
            {QStringLiteral("date"), query->value(2).toString()},
            {QStringLiteral("location"), query->value(3).toString()},
            {QStringLiteral("lat"), query->value(4).toString()},
            {QStringLiteral("lng"), query->value(5).toString()},
        });
    return Reply::list(QStringLiteral("shops"), stores);
}

Reply addNewStore(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const StoreFields given = readStoreFields(form);
    const auto shop = knownShop(context, form.value(QStringLiteral("shop")));
    if (!given.complete() || !shop)
        return Reply::code(500);
    switch (addStore(context, {*shop, *given.name, *given.location, numberText(*given.lat), numberText(*given.lng)})
                .outcome) {
    case Addition::Outcome::Created:
        return Reply::code(201);
    case Addition::Outcome::Duplicate:
        return Reply::code(403);
    case Addition::Outcome::Refused:
    case Addition::Outcome::Failed:
        break;
    }
    return Reply::serverError();
}

// The request names only the store; a rename must stay unique within the store's own shop. The
// store's orders take its new name with it, in the same transaction, so that they read as its
// orders wherever a name is shown or asked for.
Reply updateStore(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const StoreFields given = readStoreFields(form);
    const auto store = fields::id(form.value(QStringLiteral("id")));
    if (!given.complete() || !store)
        return Reply::code(500);
    Transaction transaction(context.db);
    if (!transaction.isOpen())
        return Reply::serverError();
    const auto shop = context.db.scalar(QStringLiteral("SELECT shop_id FROM stores WHERE id = ?"), {*store});
    if (!shop)
        return Reply::serverError();
    if (!shop->isValid() || !reachesShop(request, shop->toLongLong()))
        return Reply::code(500);
    const auto taken = storeNameTaken(context, shop->toLongLong(), *given.name, *store);
    if (!taken)
        return Reply::serverError();
    if (*taken)
        return Reply::code(500);
    const auto changed =
        context.db.change(QStringLiteral("UPDATE stores SET name = ?, location = ?, lat = ?, lng = ? WHERE id = ?"),
                          {*given.name, *given.location, numberText(*given.lat), numberText(*given.lng), *store});
    if (!changed)
        return Reply::serverError();
    if (*changed != 1)
        return Reply::code(500);
    if (!context.db.change(QStringLiteral("UPDATE orders SET store_name = ? WHERE shop_id = ? AND store_id = ? "
                                          "AND store_name <> ?"),
                           {*given.name, *shop, *store, *given.name}) ||
        !transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

// Orders keep the store's name (and its id, which no other store takes), so they outlive the store.
Reply deleteStore(ServerContext& context, const ApiRequest& request)
{
    const auto store = fields::id(request.form.value(QStringLiteral("id")));
    if (!store)
        return Reply::code(500);
    // A signed-in caller deletes only a store of their own shop.
    const auto deleted = request.caller
                             ? context.db.change(QStringLiteral("DELETE FROM stores WHERE id = ? AND shop_id = ?"),
                                                 {*store, request.caller->shop})
                             : context.db.change(QStringLiteral("DELETE FROM stores WHERE id = ?"), {*store});
    if (!deleted)
        return Reply::serverError();
    return Reply::code(*deleted == 1 ? 201 : 500);
}

} // namespace

void addStoreRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/fetch_shops.php"), listStores);
    server.post(QStringLiteral("trevanda/add_shop.php"), addNewStore);
    server.post(QStringLiteral("trevanda/update_shop.php"), updateStore);
    server.post(QStringLiteral("trevanda/delete_store.php"), deleteStore);
}
