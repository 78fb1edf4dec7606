#include "common.h"

#include "api/field_rules.h"
#include "database.h"
#include "fields.h"

std::optional<qint64> knownShop(ServerContext& context, const std::optional<QString>& field)
{
    const auto shop = fields::id(field);
    if (!shop)
        return std::nullopt;
    const auto found = context.db.scalar(QStringLiteral("SELECT id FROM shops WHERE id = ?"), {*shop});
    if (!found || !found->isValid())
        return std::nullopt;
    return shop;
}

bool reachesShop(const ApiRequest& request, qint64 shop)
{
    return !request.caller || request.caller->shop == shop;
}

std::optional<Reply> shopOrFailure(const ApiRequest& request, qint64& shop)
{
    const auto field = request.form.value(QStringLiteral("shop"));
    if (!field)
        return Reply::code(500);
    const auto id = fields::id(field);
    if (!id)
        return Reply::code(404);
    shop = *id;
    return std::nullopt;
}

PersonFields readPersonFields(const Form& form)
{
    return {fields::text(form.value(QStringLiteral("name")), field_rules::personNameLength),
            fields::email(form.value(QStringLiteral("email"))), fields::phone(form.value(QStringLiteral("phone")))};
}
