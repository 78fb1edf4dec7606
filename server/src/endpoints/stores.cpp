#include "stores.h"

#include "common.h"
#include "database.h"
#include "fields.h"

#include "api/field_rules.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

std::optional<bool> nameTaken(ServerContext& context, qint64 shop, const QString& name, qint64 exceptId)
{
    auto query = context.db.exec(QStringLiteral("SELECT id, name FROM stores WHERE shop_id = ?"), {shop});
    if (!query)
        return std::nullopt;
    while (query->next())
        if (query->value(0).toLongLong() != exceptId &&
            query->value(1).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Reply fetchShops(ServerContext& context, const ApiRequest& request)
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

Reply addShop(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto name = fields::text(form.value(QStringLiteral("name")), field_rules::storeNameLength);
    const auto location = fields::text(form.value(QStringLiteral("location")), field_rules::locationLength);
    const auto lng = fields::decimal(form.value(QStringLiteral("lng")), -180, 180);
    const auto lat = fields::decimal(form.value(QStringLiteral("lat")), -90, 90);
    const auto shop = knownShop(context, form.value(QStringLiteral("shop")));
    if (!name || !location || !lng || !lat || !shop)
        return Reply::code(500);
    bool duplicate = false;
    const auto store = addStore(context, {*shop, *name, *location, numberText(*lat), numberText(*lng)}, duplicate);
    if (duplicate)
        return Reply::code(403);
    return store ? Reply::code(201) : Reply::serverError();
}

// The request names only the store; a rename must stay unique within the store's own shop.
Reply updateShop(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto name = fields::text(form.value(QStringLiteral("name")), field_rules::storeNameLength);
    const auto location = fields::text(form.value(QStringLiteral("location")), field_rules::locationLength);
    const auto lng = fields::decimal(form.value(QStringLiteral("lng")), -180, 180);
    const auto lat = fields::decimal(form.value(QStringLiteral("lat")), -90, 90);
    const auto store = fields::id(form.value(QStringLiteral("id")));
    if (!name || !location || !lng || !lat || !store)
        return Reply::code(500);
    const auto shop = context.db.scalar(QStringLiteral("SELECT shop_id FROM stores WHERE id = ?"), {*store});
    if (!shop)
        return Reply::serverError();
    if (!shop->isValid() || !reachesShop(request, shop->toLongLong()))
        return Reply::code(500);
    const auto taken = nameTaken(context, shop->toLongLong(), *name, *store);
    if (!taken)
        return Reply::serverError();
    if (*taken)
        return Reply::code(500);
    const auto changed =
        context.db.change(QStringLiteral("UPDATE stores SET name = ?, location = ?, lat = ?, lng = ? WHERE id = ?"),
                          {*name, *location, numberText(*lat), numberText(*lng), *store});
    if (!changed)
        return Reply::serverError();
    return Reply::code(*changed == 1 ? 201 : 500);
}

// Orders keep the store's name, so they outlive the store.
Reply deleteStore(ServerContext& context, const ApiRequest& request)
{
    const auto store = fields::id(request.form.value(QStringLiteral("id")));
    if (!store)
        return Reply::code(500);
    // A signed-in caller deletes only a store of their own shop.
    const auto deleted =
        request.caller ? context.db.change(QStringLiteral("DELETE FROM stores WHERE id = ? AND shop_id = ?"),
                                           {*store, request.caller->shop})
                       : context.db.change(QStringLiteral("DELETE FROM stores WHERE id = ?"), {*store});
    if (!deleted)
        return Reply::serverError();
    return Reply::code(*deleted == 1 ? 201 : 500);
}

} // namespace

std::optional<qint64> addStore(ServerContext& context, const NewStore& store, bool& duplicate)
{
    const auto taken = nameTaken(context, store.shop, store.name, 0);
    duplicate = taken && *taken;
    if (!taken || duplicate)
        return std::nullopt;
    return context.db.insert(
        QStringLiteral("INSERT INTO stores (shop_id, name, location, lat, lng, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {store.shop, store.name, store.location, store.lat, store.lng, timestampText(context.now())});
}

void addStoreRoutes(ApiServer& server)
{
    server.post(QStringLiteral("trevanda/fetch_shops.php"), fetchShops);
    server.post(QStringLiteral("trevanda/add_shop.php"), addShop);
    server.post(QStringLiteral("trevanda/update_shop.php"), updateShop);
    server.post(QStringLiteral("trevanda/delete_store.php"), deleteStore);
}
