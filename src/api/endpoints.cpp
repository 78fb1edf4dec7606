/*
 * Builds the requests the application can make, without sending anything. Each function pairs a
 * path with its form fields, and api() or payments() picks the base that ApiClient::urlFor() later
 * resolves the path against; the place lookups return a finished URL for ApiClient::get() instead.
 * ApiClient refuses to send a form holding an absent value, so optional fields are appended only
 * when there is something to send. It also recognises a request asked for ahead by its exact URL
 * and body, so equal arguments must keep giving the same fields, order and number formats.
 */
#include "api/endpoints.h"

#include "api/settings.h"
#include "models/number_text.h"
#include "models/service.h"

namespace endpoints {

namespace {

// The path must not start with a slash. It is resolved against a base that ends in one, so
// "trevanda/login.php" on a base path "/v1/" gives "/v1/trevanda/login.php", while
// "/trevanda/login.php" would lose the "/v1".
Request api(const QString& path, QList<FormField> fields)
{
    return {Request::Base::Api, path, std::move(fields)};
}

// Same path rule as api(), but resolved against paymentsBaseUrl. ApiClient adds the sign-in token
// for either base, so choosing the wrong helper shows only in the address.
Request payments(const QString& path, QList<FormField> fields)
{
    return {Request::Base::Payments, path, std::move(fields)};
}

// Flags travel as "1" and "0"; every bool sent as a field here goes through this, so the spelling
// is the same for each endpoint.
QString yesNo(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Puts the key in the query, since a GET has no form to carry it. The URL therefore holds a
// secret: log it only through something like ApiClient::redacted().
QUrl placesUrl(const AppSettings& settings, QStringView path, QStringView parameter, const QString& value)
{
    // Both values are encoded before joining, so an "&" or "=" typed by the user cannot start
    // another parameter. ApiClient::redacted() searches for the key as formComponent() writes it,
    // so the encoding here has to stay the same as there.
    const QByteArray query =
        "key=" + formComponent(settings.placesApiKey) + '&' + parameter.toLatin1() + '=' + formComponent(value);
    // ApiClient normalises only its own copy of the settings, and these may come from elsewhere.
    // Without the slash, resolved() would replace the last segment of the base path instead of
    // adding to it.
    QUrl url = withTrailingSlash(settings.placesBaseUrl).resolved(QUrl(path.toString()));
    // The query is already percent-encoded. Strict mode takes it as it stands, where the default
    // tolerant mode would try to repair it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace

// The surrounding double quotes are part of the value: ids 3 and 7 give "[3, 7]" with the quotes
// included, which is a JSON string holding an array, not an array. No ids give "[]", again quoted,
// so the field is still sent and never absent.
QString serviceChoicePayload(const QList<qint64>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return QStringLiteral("\"[") + parts.join(u", ") + QStringLiteral("]\"");
}

// servicesToJson() yields UTF-8 bytes while a form field holds text, hence the decoding. Reading
// the bytes as Latin-1 would garble any service name outside ASCII.
QString cartPayload(const QList<std::shared_ptr<const Service>>& cart)
{
    return QString::fromUtf8(servicesToJson(cart));
}

// The invitation field exists only when the optional holds a value. An optional holding an empty
// string still sends the field, empty, so pass nullopt to leave it out.
Request login(const Text& email, const Text& password, const std::optional<QString>& invitation)
{
    Request request = api(QStringLiteral("trevanda/login.php"), {{"email", email}, {"password", password}});
    if (invitation)
        request.fields.append({QStringLiteral("invitation"), invitation});
    return request;
}

// The form says nothing about who is logging out. Only the Bearer token that ApiClient adds does,
// so the request has to be sent while that token is still set.
Request logOut()
{
    return api(QStringLiteral("trevanda/logout.php"), {});
}

// Latitude comes before longitude here, the reverse of addShop(). Both are doubles, so the
// compiler does not notice a swap.
Request createShop(const Text& name, const Text& email, const Text& phone, const Text& location, const Text& password,
                   double latitude, double longitude)
{
    return api(QStringLiteral("trevanda/create_shop.php"), {{"name", name},
                                                            {"email", email},
                                                            {"phone", phone},
                                                            {"location", location},
                                                            {"password", password},
                                                            {"latitude", decimalText(latitude)},
                                                            {"longitude", decimalText(longitude)}});
}

// Without a current password the field is omitted, not sent as absent, since one absent value
// would keep the whole request from being sent.
Request updatePass(const Text& id, const Text& password, const Text& confirm, const std::optional<QString>& current)
{
    Request request =
        api(QStringLiteral("trevanda/update_pass.php"), {{"id", id}, {"password", password}, {"confirm", confirm}});
    if (current)
        request.fields.append({QStringLiteral("current"), current});
    return request;
}

Request fetchServices(const Text& shop)
{
    return api(QStringLiteral("trevanda/fetch_services.php"), {{"shop", shop}});
}

// Takes the search text first and the shop second, whereas searchAgents() takes the shop first.
// Swapped arguments compile, as both have the same type.
Request searchService(const Text& search, const Text& shop)
{
    return api(QStringLiteral("trevanda/search_service.php"), {{"search", search}, {"shop", shop}});
}

Request deleteService(const Text& shop, const Text& id)
{
    return api(QStringLiteral("trevanda/delete_service.php"), {{"shop", shop}, {"id", id}});
}

// The duration goes out as given, with no carry between its parts: 0 hours and 90 minutes are sent
// as 0 and 90, not as 1 and 30.
Request createServices(const Text& name, const Text& shop, int hour, int minutes, double amount, const Text& image,
                       const Text& commission)
{
    return api(QStringLiteral("trevanda/create_services.php"), {{"name", name},
                                                                {"shop", shop},
                                                                {"hour", QString::number(hour)},
                                                                {"minutes", QString::number(minutes)},
                                                                {"amount", decimalText(amount)},
                                                                {"image", image},
                                                                {"commission", commission}});
}

// Unlike createServices(), takes the numbers as text and sends them unconverted, so the caller
// answers for their format. Every field is always listed: an absent one does not mean "leave
// unchanged" but stops the request. The image is not among them; updateImage() changes it.
Request updateServices(const Text& id, const Text& name, const Text& shop, const Text& hour, const Text& minutes,
                       const Text& amount, const Text& commission)
{
    return api(QStringLiteral("trevanda/update_services.php"), {{"id", id},
                                                                {"name", name},
                                                                {"shop", shop},
                                                                {"hour", hour},
                                                                {"minutes", minutes},
                                                                {"amount", amount},
                                                                {"commission", commission}});
}

Request updateImage(const Text& id, const Text& image)
{
    return api(QStringLiteral("trevanda/update.php"), {{"id", id}, {"image", image}});
}

Request fetchAgents(const Text& shop)
{
    return api(QStringLiteral("trevanda/fetch_employees.php"), {{"shop", shop}});
}

Request searchAgents(const Text& shop, const Text& name)
{
    return api(QStringLiteral("trevanda/search_employees.php"), {{"shop", shop}, {"name", name}});
}

// The chosen services go out twice: names joined as "Cut, Wash" in "service", ids in "json".
// Nothing here compares the two lists, so the caller must build both from the same choice.
Request addAgent(const Text& name, const Text& email, const Text& phone, const QStringList& serviceNames,
                 const Text& shop, const Text& location, const QList<qint64>& serviceIds)
{
    return api(QStringLiteral("trevanda/add_employee.php"), {{"name", name},
                                                             {"email", email},
                                                             {"phone", phone},
                                                             {"service", serviceNames.join(u", ")},
                                                             {"shop", shop},
                                                             {"location", location},
                                                             {"json", serviceChoicePayload(serviceIds)}});
}

// Sends the complete list of ids it is given, in the same quoted form as addAgent(). An empty list
// is sent as an empty choice, not left out.
Request updateUserService(const Text& id, const Text& shop, const QList<qint64>& serviceIds)
{
    return api(QStringLiteral("trevanda/update_user_service.php"),
               {{"id", id}, {"shop", shop}, {"json", serviceChoicePayload(serviceIds)}});
}

// Has the same fields as updateUser() and differs only in the endpoint, so a mix-up between the
// two compiles and still sends a well-formed request.
Request updateArchive(const Text& shop, const Text& id, bool archive)
{
    return api(QStringLiteral("trevanda/update_archive.php"),
               {{"shop", shop}, {"id", id}, {"archive", yesNo(archive)}});
}

// The role's spelling on the wire comes from roles::wireName(), so a change to it is made there
// and not here.
Request addStaff(const Text& shop, const Text& name, const Text& email, const Text& phone, Roles type)
{
    return api(QStringLiteral("trevanda/add_staff.php"), {{"shop", shop},
                                                          {"name", name},
                                                          {"email", email},
                                                          {"phone", phone},
                                                          {"type", roles::wireName(type).toString()}});
}

Request fetchStaffs(const Text& shop)
{
    return api(QStringLiteral("trevanda/fetch_staffs.php"), {{"shop", shop}});
}

Request updateUser(const Text& shop, const Text& id, bool archive)
{
    return api(QStringLiteral("trevanda/update_user.php"), {{"shop", shop}, {"id", id}, {"archive", yesNo(archive)}});
}

Request fetchShops(const Text& shop)
{
    return api(QStringLiteral("trevanda/fetch_shops.php"), {{"shop", shop}});
}

// Longitude comes first, as in updateShop() and unlike createShop(). The field names are the short
// "lng" and "lat" here, not the long ones createShop() sends.
Request addShop(const Text& name, const Text& location, double lng, double lat, const Text& shop)
{
    return api(
        QStringLiteral("trevanda/add_shop.php"),
        {{"name", name}, {"location", location}, {"lng", decimalText(lng)}, {"lat", decimalText(lat)}, {"shop", shop}});
}

Request updateShop(const Text& name, const Text& location, const Text& lng, const Text& lat, const Text& id)
{
    return api(QStringLiteral("trevanda/update_shop.php"),
               {{"name", name}, {"location", location}, {"lng", lng}, {"lat", lat}, {"id", id}});
}

Request deleteStore(const Text& id)
{
    return api(QStringLiteral("trevanda/delete_store.php"), {{"id", id}});
}

// Two fields look alike: "mode" is the constant "mpesa" for every order, while "pay_mode" carries
// the caller's choice. The press time is converted to a fixed offset before formatting because
// Qt's ISO format writes no offset for a plain local time: 09:15 at three hours ahead of UTC
// becomes 09:15:00+03:00.
Request completeOrder(const Text& shop, const Text& time, const Text& agent, const Text& phone,
                      const QList<std::shared_ptr<const Service>>& cart, const Text& agentId, const Text& store,
                      double amount, const QString& payMode, const std::optional<QString>& ref,
                      const std::optional<QDateTime>& pressedAt)
{
    Request request = api(QStringLiteral("trevanda/complete_order.php"), {{"shop", shop},
                                                                          {"time", time},
                                                                          {"agent", agent},
                                                                          {"phone", phone},
                                                                          {"json", cartPayload(cart)},
                                                                          {"mode", QStringLiteral("mpesa")},
                                                                          {"id", agentId},
                                                                          {"store", store},
                                                                          {"amount", decimalText(amount)},
                                                                          {"pay_mode", payMode}});
    // Left out when there is none, because an absent value would stop the whole order from being
    // sent.
    if (ref)
        request.fields.append({QStringLiteral("ref"), ref});
    // The time of the press with its offset (East Africa Time at the desk), so that an order sent
    // late keeps its day.
    if (pressedAt)
        request.fields.append({QStringLiteral("pressed_at"),
                               pressedAt->toOffsetFromUtc(pressedAt->offsetFromUtc()).toString(Qt::ISODate)});
    return request;
}

// "ref" and "amounts" are both additions to a form that is complete without them. Amounts are
// requested with "1"; otherwise the field is missing altogether and never sent as "0".
Request verifyPayment(const Text& shop, const Text& mpesaRid, const Text& agent, const std::optional<QString>& ref,
                      Amounts amounts)
{
    Request request = payments(QStringLiteral("pellarund/verify_payment.php"),
                               {{"shop", shop}, {"mpesa_rid", mpesaRid}, {"agent", agent}});
    if (ref)
        request.fields.append({QStringLiteral("ref"), ref});
    if (amounts == Amounts::Asked)
        request.fields.append({QStringLiteral("amounts"), QStringLiteral("1")});
    return request;
}

Request stopit(const Text& code, const Text& shop, Amounts amounts)
{
    Request request = payments(QStringLiteral("pellarund/stopit.php"), {{"code", code}, {"shop", shop}});
    if (amounts == Amounts::Asked)
        request.fields.append({QStringLiteral("amounts"), QStringLiteral("1")});
    return request;
}

Request swalletCodes(const Text& code, const Text& shop, double amount, Amounts amounts)
{
    Request request = payments(QStringLiteral("pellarund/swallet_codes.php"),
                               {{"code", code}, {"shop", shop}, {"amount", decimalText(amount)}});
    if (amounts == Amounts::Asked)
        request.fields.append({QStringLiteral("amounts"), QStringLiteral("1")});
    return request;
}

Request releaseCode(const Text& code, const Text& shop)
{
    return payments(QStringLiteral("pellarund/release_code.php"), {{"code", code}, {"shop", shop}});
}

// An empty key is left out, unlike the other values, which are sent as they are or, when absent,
// keep the request from going out.
Request recordCash(const Text& shop, const Text& ref, double received, const Text& agent, const QString& key)
{
    Request request = payments(QStringLiteral("pellarund/record_cash.php"),
                               {{"shop", shop}, {"ref", ref}, {"received", decimalText(received)}, {"agent", agent}});
    if (!key.isEmpty())
        request.fields.append({QStringLiteral("key"), key});
    return request;
}

// Asks the same endpoint as orderPaymentOf(), but names the order by "ref" instead of "order". The
// parameter types are identical, so the two cannot be overloads and need separate names.
Request orderPayment(const Text& shop, const Text& ref)
{
    return payments(QStringLiteral("pellarund/order_payment.php"), {{"shop", shop}, {"ref", ref}});
}

Request orderFigures(const Text& shop)
{
    return payments(QStringLiteral("pellarund/order_figures.php"), {{"shop", shop}});
}

Request orderPaymentOf(const Text& shop, const Text& orderId)
{
    return payments(QStringLiteral("pellarund/order_payment.php"), {{"shop", shop}, {"order", orderId}});
}

// paymentRequestStatus() asks with the same shop and ref fields, so the caller has to keep the ref
// to follow up on this request.
Request requestPayment(const Text& shop, const Text& ref, const Text& phone, double amount)
{
    return payments(QStringLiteral("pellarund/request_payment.php"),
                    {{"shop", shop}, {"ref", ref}, {"phone", phone}, {"amount", decimalText(amount)}});
}

Request paymentRequestStatus(const Text& shop, const Text& ref)
{
    return payments(QStringLiteral("pellarund/payment_request_status.php"), {{"shop", shop}, {"ref", ref}});
}

Request fetchOrdersDesktop(const Text& shop)
{
    return api(QStringLiteral("trevanda/android/fetch_orders_desktop.php"), {{"shop", shop}});
}

// Extends the plain request, so path and shop stay defined in one place. The page's own fields
// change the body, so an answer asked for ahead without a page is not taken for a paged request,
// nor one page for another.
Request fetchOrdersDesktop(const Text& shop, const OrdersPage& page)
{
    Request request = fetchOrdersDesktop(shop);
    request.fields.append({QStringLiteral("rows"), QString::number(page.rows)});
    // Exactly one position is sent, and "after" wins: with rows 50, offset 100 and an empty after,
    // the form carries rows=50 and offset=100; once after is set, the offset is ignored. An offset
    // of 0 is still sent.
    if (!page.after.isEmpty())
        request.fields.append({QStringLiteral("after"), page.after});
    else
        request.fields.append({QStringLiteral("offset"), QString::number(page.offset)});
    // Empty means "no filter", so the field is dropped instead of asking for orders whose value is
    // empty. The lambda writes into request by reference and so has to finish its work before
    // request is returned.
    const auto filter = [&request](const char* name, const QString& value) {
        if (!value.isEmpty())
            request.fields.append({QString::fromLatin1(name), value});
    };
    filter("phone", page.phone);
    filter("order", page.order);
    filter("agent", page.agent);
    filter("store", page.store);
    // Each end of the range is optional by itself: an invalid date leaves that side out. The order
    // of the two dates is not checked.
    if (page.from.isValid())
        filter("from", page.from.toString(QStringLiteral("yyyy-MM-dd")));
    if (page.to.isValid())
        filter("to", page.to.toString(QStringLiteral("yyyy-MM-dd")));
    if (page.owingOnly)
        filter("payment", QStringLiteral("unpaid"));
    return request;
}

Request updateRedo(const Text& shop, const Text& id, const Text& order)
{
    return api(QStringLiteral("trevanda/update_redo.php"), {{"shop", shop}, {"id", id}, {"order", order}});
}

Request orderByRef(const Text& shop, const Text& ref)
{
    return api(QStringLiteral("trevanda/order_by_ref.php"), {{"shop", shop}, {"ref", ref}});
}

Request findClient(const Text& shop, const Text& phone)
{
    return api(QStringLiteral("trevanda/find_client.php"), {{"shop", shop}, {"phone", phone}});
}

Request fetchAgentQueue(const Text& shop)
{
    return api(QStringLiteral("trevanda/android/fetch_agent_queue.php"), {{"shop", shop}});
}

Request fetchSales(const Text& shop)
{
    return api(QStringLiteral("trevanda/android/fetch_sales.php"), {{"shop", shop}});
}

Request summary(const Text& shop)
{
    return api(QStringLiteral("trevanda/android/summary.php"), {{"shop", shop}});
}

// Both dates are always sent, unlike the optional range of an orders page, so they have to be
// valid: an invalid QDate formats as empty text.
Request salesRange(const Text& shop, QDate from, QDate to)
{
    return api(QStringLiteral("trevanda/android/sales_range.php"),
               {{"shop", shop},
                {"from", from.toString(QStringLiteral("yyyy-MM-dd"))},
                {"to", to.toString(QStringLiteral("yyyy-MM-dd"))}});
}

// Differs from its neighbours twice: the path has no "trevanda/" in front, and the date is written
// without dashes, so March 5 ends in 0305 and not in 03-05.
Request salesOverview(QDate today, const Text& shop)
{
    return api(QStringLiteral("android/sales_overview.php"),
               {{"today", today.toString(QStringLiteral("yyyyMMdd"))}, {"shop", shop}});
}

// Only the month of the day is sent, so any day of the same month builds an identical request.
Request dailyTakings(const Text& shop, QDate day)
{
    return api(QStringLiteral("trevanda/android/daily_takings.php"),
               {{"shop", shop}, {"month", day.toString(QStringLiteral("yyyy-MM"))}});
}

Request fetchVerified(const Text& shop)
{
    return payments(QStringLiteral("pellarund/fetch_verified.php"), {{"shop", shop}});
}

// Only names the day by shop, store and date. closeDay() is the near namesake that also submits
// the counted sum, so take care not to confuse them.
Request dayClose(const Text& shop, const Text& store, QDate day)
{
    return api(QStringLiteral("trevanda/android/day_close.php"),
               {{"shop", shop}, {"store", store}, {"day", day.toString(QStringLiteral("yyyy-MM-dd"))}});
}

// The counted sum is sent as the text given, without passing through decimalText(). The note is
// sent even when empty.
Request closeDay(const Text& shop, const Text& store, QDate day, const Text& counted, const QString& note,
                 const Text& agent)
{
    return api(QStringLiteral("trevanda/android/close_day.php"), {{"shop", shop},
                                                                  {"store", store},
                                                                  {"day", day.toString(QStringLiteral("yyyy-MM-dd"))},
                                                                  {"counted", counted},
                                                                  {"note", note},
                                                                  {"agent", agent}});
}

// Covers a month and names no store, unlike dayClose(); the day within the month is dropped.
Request dayCloses(const Text& shop, QDate day)
{
    return api(QStringLiteral("trevanda/android/day_closes.php"),
               {{"shop", shop}, {"month", day.toString(QStringLiteral("yyyy-MM"))}});
}

Request fetchClients(const Text& shop)
{
    return api(QStringLiteral("trevanda/fetch_clients.php"), {{"shop", shop}});
}

namespace {
// Takes the request by value, so it can extend a temporary and hand it back. Rows and offset are
// always sent, an offset of 0 included; an empty search is left out.
Request withWindow(Request request, const ListWindow& window)
{
    request.fields.append({QStringLiteral("rows"), QString::number(window.rows)});
    request.fields.append({QStringLiteral("offset"), QString::number(window.offset)});
    if (!window.search.isEmpty())
        request.fields.append({QStringLiteral("search"), window.search});
    return request;
}
} // namespace

Request fetchVerified(const Text& shop, const ListWindow& window)
{
    return withWindow(fetchVerified(shop), window);
}

Request fetchClients(const Text& shop, const ListWindow& window)
{
    return withWindow(fetchClients(shop), window);
}

// The input may be raw user text, as placesUrl() encodes it; encoding it beforehand would encode
// it twice. The same holds for the id given to placeDetails().
QUrl placesAutocomplete(const AppSettings& settings, const QString& input)
{
    return placesUrl(settings, u"maps/api/place/autocomplete/json", u"input", input);
}

QUrl placeDetails(const AppSettings& settings, const QString& placeId)
{
    return placesUrl(settings, u"maps/api/place/details/json", u"placeid", placeId);
}

} // namespace endpoints
