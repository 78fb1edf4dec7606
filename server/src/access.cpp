/*
 * Decides who may call a route by wrapping its handler before requests reach it. The path's access
 * level is looked up once, when the handler is wrapped, and the wrapper built then checks each
 * request in a fixed order: token, session, role, shop. A check that fails answers at once and the
 * handler does not run. Roles and access levels are compared as numbers on one scale, so the order
 * of the Access enumerators is part of the logic.
 */
#include "access.h"

#include "fields.h"
#include "server_context.h"
#include "sessions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccess, "tallowick.access")

namespace {

// Keep README.md's table in step with this one.
constexpr EndpointAccess table[] = {
    {"trevanda/login.php", Access::Open},
    {"trevanda/create_shop.php", Access::Open},
    {"maps/api/place/autocomplete/json", Access::Open},
    {"maps/api/place/details/json", Access::Open},
    {"photos/", Access::Open},
    {"pellarund/c2b_confirmation.php", Access::Open},
    // For a monitor: the version and whether the database answers, nothing else.
    {"healthz", Access::Open},
    {"pellarund/stk_callback.php", Access::Open},
    // Any signed-in user: their own password and session, the catalogue, the desk and its
    // payments, the orders and the queue.
    {"trevanda/logout.php", Access::FrontOffice},
    {"trevanda/update_pass.php", Access::FrontOffice},
    {"trevanda/fetch_services.php", Access::FrontOffice},
    {"trevanda/search_service.php", Access::FrontOffice},
    {"trevanda/search_employees.php", Access::FrontOffice},
    {"trevanda/fetch_shops.php", Access::FrontOffice},
    {"trevanda/complete_order.php", Access::FrontOffice},
    {"pellarund/verify_payment.php", Access::FrontOffice},
    {"pellarund/stopit.php", Access::FrontOffice},
    {"pellarund/swallet_codes.php", Access::FrontOffice},
    {"pellarund/release_code.php", Access::FrontOffice},
    {"pellarund/record_cash.php", Access::FrontOffice},
    {"pellarund/order_payment.php", Access::FrontOffice},
    {"pellarund/request_payment.php", Access::FrontOffice},
    {"pellarund/payment_request_status.php", Access::FrontOffice},
    {"trevanda/android/fetch_orders_desktop.php", Access::FrontOffice},
    {"trevanda/order_by_ref.php", Access::FrontOffice},
    {"trevanda/find_client.php", Access::FrontOffice},
    {"trevanda/update_redo.php", Access::FrontOffice},
    {"trevanda/android/fetch_agent_queue.php", Access::FrontOffice},
    // Admin: also the agents list, sales and transactions, and closing the day.
    {"trevanda/fetch_employees.php", Access::Admin},
    {"trevanda/update_user_service.php", Access::Admin},
    {"trevanda/update_archive.php", Access::Admin},
    {"trevanda/android/fetch_sales.php", Access::Admin},
    {"trevanda/android/summary.php", Access::Admin},
    {"trevanda/android/sales_range.php", Access::Admin},
    {"android/sales_overview.php", Access::Admin},
    {"trevanda/android/daily_takings.php", Access::Admin},
    {"pellarund/fetch_verified.php", Access::Admin},
    {"pellarund/order_figures.php", Access::Admin},
    {"trevanda/android/day_close.php", Access::Admin},
    {"trevanda/android/close_day.php", Access::Admin},
    {"trevanda/android/day_closes.php", Access::Admin},
    // SuperAdmin: also services, agents, stores, staff users and the clients list.
    {"trevanda/create_services.php", Access::SuperAdmin},
    {"trevanda/update_services.php", Access::SuperAdmin},
    {"trevanda/update.php", Access::SuperAdmin},
    {"trevanda/delete_service.php", Access::SuperAdmin},
    {"trevanda/add_employee.php", Access::SuperAdmin},
    {"trevanda/add_shop.php", Access::SuperAdmin},
    {"trevanda/update_shop.php", Access::SuperAdmin},
    {"trevanda/delete_store.php", Access::SuperAdmin},
    {"trevanda/add_staff.php", Access::SuperAdmin},
    {"trevanda/fetch_staffs.php", Access::SuperAdmin},
    {"trevanda/update_user.php", Access::SuperAdmin},
    {"trevanda/fetch_clients.php", Access::SuperAdmin},
};

// No shop has this id: ids count up from 1 and never come near it. It is a well-formed id (the
// largest the field readers take), so each endpoint answers as for a shop that does not exist.
const QString noShop = QStringLiteral("999999999999999999");

// Follows the declaration order of Access: Open 0, FrontOffice 1, Admin 2, SuperAdmin 3. A new
// level must be declared at its place in that order, or the comparison in guardedHandler() goes
// wrong.
int rank(Access access)
{
    return static_cast<int>(access);
}

// The match is exact and case-sensitive. Any other role ranks 0, below what every guarded endpoint
// requires, so a session with an unknown role gets 403 there.
int rankOf(const QString& role)
{
    if (role == u"SuperAdmin")
        return rank(Access::SuperAdmin);
    if (role == u"Admin")
        return rank(Access::Admin);
    if (role == u"FrontOffice")
        return rank(Access::FrontOffice);
    return rank(Access::Open);
}

Reply unauthorized()
{
    return Reply::text(401, QByteArrayLiteral("Unauthorized"));
}

Reply forbidden()
{
    return Reply::text(403, QByteArrayLiteral("Forbidden"));
}

} // namespace

// The span views the static table, so it stays valid for as long as the program runs.
std::span<const EndpointAccess> endpointAccess()
{
    return table;
}

std::optional<Access> accessFor(QStringView path)
{
    for (const EndpointAccess& entry : table) {
        // The whole path must match, without a leading slash. "photos/" is found because
        // getNamed() hands its gate the prefix, not the path of a request.
        if (path == QLatin1StringView(entry.path))
            return entry.access;
    }
    return std::nullopt;
}

ApiServer::Handler guardedHandler(const QString& path, ApiServer::Handler handler)
{
    const std::optional<Access> access = accessFor(path);
    if (!access) {
        // Logged once, when the route is wrapped. The route still exists and answers 403 to
        // everyone.
        qCCritical(lcAccess).noquote() << "no access rule for" << path << "- nobody may call it";
        return [](ServerContext&, const ApiRequest&) { return forbidden(); };
    }
    // No session is looked up for an open endpoint, so its handler gets no caller even when a
    // token was sent.
    if (*access == Access::Open)
        return handler;
    return [required = rank(*access), handler = std::move(handler)](ServerContext& context, const ApiRequest& request) {
        const QByteArray token = sessions::bearerToken(request.authorization);
        if (token.isEmpty()) {
            // With this option a request without a token reaches the handler as it came, with no
            // caller set. One whose token finds no session still gets 401.
            if (context.options.acceptClaimedShops)
                return handler(context, request);
            return unauthorized();
        }
        bool failed = false;
        const std::optional<Caller> caller = sessions::find(context, token, failed);
        // Tested before the caller: a failed lookup would otherwise pass for an unknown token and
        // answer 401.
        if (failed)
            return Reply::serverError();
        if (!caller)
            return unauthorized();
        // An Admin (2) passes where FrontOffice (1) is required; a FrontOffice user (1) is refused
        // where Admin (2) is.
        if (rankOf(caller->role) < required)
            return forbidden();
        const std::optional<QString> shopField = request.form.value(QStringLiteral("shop"));
        const std::optional<qint64> shop = fields::id(shopField);
        // For a caller of shop 7, "9" is replaced and "7" is kept. A missing or malformed shop
        // gives no id, so the form goes on unchanged.
        if (shop && *shop != caller->shop) {
            const Form narrowed = request.form.with(QStringLiteral("shop"), noShop);
            // Only the form is narrowed; query and body go on as sent. The caller pointer refers
            // to a local of this lambda and ends with it, while a streamed reply's writer runs
            // after the handler has returned: such a writer must copy what it needs of the caller.
            return handler(context, ApiRequest{narrowed, request.query, request.body, request.publicBase, request.name,
                                               request.authorization, request.peer, &*caller});
        }
        return handler(context, ApiRequest{request.form, request.query, request.body, request.publicBase, request.name,
                                           request.authorization, request.peer, &*caller});
    };
}
