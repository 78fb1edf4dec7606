/*
 * Reads and checks the parts of a request that several endpoints share: the shop id, a person's
 * contact fields and the callback token.
 */
#include "common.h"

#include "api/field_rules.h"
#include "database.h"
#include "fields.h"

// An unreadable id, an unknown shop and a failed query all give nullopt, so callers cannot tell
// them apart.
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

// An empty result means success, and only then is shop set. The id is parsed but not looked up.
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

// Fields that fail their check stay empty; callers test complete() before using them.
PersonFields readPersonFields(const Form& form)
{
    return {fields::text(form.value(QStringLiteral("name")), field_rules::personNameLength),
            fields::email(form.value(QStringLiteral("email"))), fields::phone(form.value(QStringLiteral("phone")))};
}

namespace {

// Compares in time that does not depend on where the texts differ.
bool sameSecret(const QString& given, const QString& expected)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    // Differing bits accumulate without an early exit: 'a' against 'c' leaves 2, which no later
    // byte clears. Unequal lengths start at 1, so a matching prefix is not enough.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool callbackAuthenticated(const ServerContext& context, const ApiRequest& request)
{
    // The query value is percent-decoded before the comparison, so a%2Bb matches a+b.
    return context.options.c2bToken.isEmpty()
               ? context.options.acceptUnauthenticatedCallbacks
               : sameSecret(request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
                            context.options.c2bToken);
}
