#pragma once

#include "api/wire.h"
#include "models/user.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <memory>
#include <optional>

struct AppSettings;
struct Service;

// One builder per server endpoint: the base, the path and the form fields in the order the server
// expects them. Text values are optional because most come from forms or records that may lack
// them; an absent one makes the request fail without being sent. Numbers given as double are sent
// as decimal text (1500 -> "1500.0"); where a screen may resend a record's stored value instead of
// a typed number, the builder takes the text and the screen formats a typed number with decimalText.
namespace endpoints {

using Text = std::optional<QString>;

// Keys of the list answers.
namespace keys {
inline constexpr QStringView services = u"services";
inline constexpr QStringView search = u"search";
inline constexpr QStringView agents = u"employees";
inline constexpr QStringView users = u"users";
inline constexpr QStringView shops = u"shops";
inline constexpr QStringView orders = u"orders";
inline constexpr QStringView queue = u"queue";
inline constexpr QStringView analysis = u"analysis";
inline constexpr QStringView overview = u"overview";
inline constexpr QStringView payments = u"payments";
inline constexpr QStringView clients = u"clients";
inline constexpr QStringView order = u"order";
inline constexpr QStringView days = u"days";
inline constexpr QStringView figures = u"figures";
inline constexpr QStringView range = u"range";
inline constexpr QStringView closes = u"closes";
} // namespace keys

// The JSON string literal of the chosen service ids: {3, 5} -> "\"[3, 5]\"", {} -> "\"[]\"".
QString serviceChoicePayload(const QList<qint64>& ids);
// The JSON array of the cart's services, each written by the service record's writer.
QString cartPayload(const QList<std::shared_ptr<const Service>>& cart);

// Account and session
// invitation: the code a staff user was invited with, for their first sign-in only.
Request login(const Text& email, const Text& password, const std::optional<QString>& invitation = std::nullopt);
// The bundled server's log-out: ends the session of the token the request carries.
Request logOut();
Request createShop(const Text& name, const Text& email, const Text& phone, const Text& location, const Text& password,
                   double latitude, double longitude);
// current: the password being replaced, which the bundled server requires once there is one.
Request updatePass(const Text& id, const Text& password, const Text& confirm,
                   const std::optional<QString>& current = std::nullopt);

// Services
Request fetchServices(const Text& shop);
Request searchService(const Text& search, const Text& shop);
Request deleteService(const Text& shop, const Text& id);
Request createServices(const Text& name, const Text& shop, int hour, int minutes, double amount, const Text& image,
                       const Text& commission);
// hour, minutes and amount: the typed value's text, or the record's stored text.
Request updateServices(const Text& id, const Text& name, const Text& shop, const Text& hour, const Text& minutes,
                       const Text& amount, const Text& commission);
// trevanda/update.php: a service's new photo.
Request updateImage(const Text& id, const Text& image);

// Agents and staff users. archive: true sends "1" (archive now), false sends "0" (restore).
Request fetchAgents(const Text& shop);
Request searchAgents(const Text& shop, const Text& name);
Request addAgent(const Text& name, const Text& email, const Text& phone, const QStringList& serviceNames,
                 const Text& shop, const Text& location, const QList<qint64>& serviceIds);
Request updateUserService(const Text& id, const Text& shop, const QList<qint64>& serviceIds);
Request updateArchive(const Text& shop, const Text& id, bool archive);
Request addStaff(const Text& shop, const Text& name, const Text& email, const Text& phone, Roles type);
Request fetchStaffs(const Text& shop);
Request updateUser(const Text& shop, const Text& id, bool archive);

// Stores
Request fetchShops(const Text& shop);
Request addShop(const Text& name, const Text& location, double lng, double lat, const Text& shop);
// lng and lat: the picked place's decimalText, or the store record's stored text.
Request updateShop(const Text& name, const Text& location, const Text& lng, const Text& lat, const Text& id);
Request deleteStore(const Text& id);

// Orders and payments at the front desk. payMode: "PaymentMethod.Before", ".After" or ".Redo".
// ref: the order's own reference (a UUID made by the desk), sent as "ref" after the other fields;
// without one the field is left out, as a desk that predates it sends the request.
Request completeOrder(const Text& shop, const Text& time, const Text& agent, const Text& phone,
                      const QList<std::shared_ptr<const Service>>& cart, const Text& agentId, const Text& store,
                      double amount, const QString& payMode, const std::optional<QString>& ref = std::nullopt,
                      const std::optional<QDateTime>& pressedAt = std::nullopt);
// The payment requests a desk sends with amounts = "1" get their answer code in a JSON object with
// the amounts ({"code": 201, "amount": "1500", ...}; models/payment_answer.h); servers that predate it
// answer the bare code. With it, verify_payment.php links a code that pays part of the order too.
enum class Amounts
{
    Bare,
    Asked
};
Request verifyPayment(const Text& shop, const Text& mpesaRid, const Text& agent,
                      const std::optional<QString>& ref = std::nullopt, Amounts amounts = Amounts::Bare);
Request stopit(const Text& code, const Text& shop, Amounts amounts = Amounts::Bare);
Request swalletCodes(const Text& code, const Text& shop, double amount, Amounts amounts = Amounts::Bare);
// Frees a code confirmed for a cart that was emptied: 201, 402 (it pays an order), 405 (unknown).
Request releaseCode(const Text& code, const Text& shop);
// Cash handed over for the order with this reference ("received", decimal text), recorded by the
// signed-in user ("agent"): the order's figures, 403 with them when it is paid already, 405 unknown.
// key: the desk's UUID for this handing over, sent again with it, so that the server records it
// once however often it arrives; left out when empty.
Request recordCash(const Text& shop, const Text& ref, double received, const Text& agent, const QString& key = {});
// The figures of the order with this reference (what paid it, what is due), or 405.
Request orderPayment(const Text& shop, const Text& ref);
// What each order of the shop charged and what paid it: {"figures": [OrderFigures...]}, or 404.
Request orderFigures(const Text& shop);
// The same for the order with this id (an order of the orders list).
Request orderPaymentOf(const Text& shop, const Text& orderId);
// A payment prompt on the client's phone for the order with this ref (its UUID); amount in whole
// shillings. Answers {"offered", "request", "state", ...}; "offered": false when the company has
// none set up.
Request requestPayment(const Text& shop, const Text& ref, const Text& phone, double amount);
// The state of the ref's latest payment prompt.
Request paymentRequestStatus(const Text& shop, const Text& ref);

// Reports
Request fetchOrdersDesktop(const Text& shop);
// One page of the orders, newest first, of those that pass the filters; a filter left empty is
// not sent. A server that pages answers "total" beside "orders" (unless the page goes on from an
// order); one that does not answers every order, as to the request without them.
struct OrdersPage
{
    int rows = 10;
    qint64 offset = 0;
    // The page after this order (its id), instead of an offset.
    QString after = {};
    QString phone = {};
    QString order = {};
    QString agent = {};
    QString store = {};
    QDate from = {};
    QDate to = {};
    // Only the orders with an amount still due: "payment" = "unpaid".
    bool owingOnly = false;
};
Request fetchOrdersDesktop(const Text& shop, const OrdersPage& page);
Request updateRedo(const Text& shop, const Text& id, const Text& order);
// The order recorded with the desk's reference: {"order": {...}} as in the orders answer, or 404.
// Servers that predate it answer HTTP 404.
Request orderByRef(const Text& shop, const Text& ref);
// A returning client by phone: {"client":{"phone","visits","last_visit", and "name" when an M-Pesa
// payment gave one}}, or "404" for a phone the shop does not know.
Request findClient(const Text& shop, const Text& phone);
Request fetchAgentQueue(const Text& shop);
Request fetchSales(const Text& shop);
Request summary(const Text& shop);
// The sales and commissions of the days from from to to, both included, summed by the server
// ({"range": ...}, models/sales_range.h). Servers that predate it answer HTTP 404.
Request salesRange(const Text& shop, QDate from, QDate to);
Request salesOverview(QDate today, const Text& shop);
// The takings of each day of the month that holds day, by means of payment.
Request dailyTakings(const Text& shop, QDate day);
Request fetchVerified(const Text& shop);
// A store's day (store: its id): the orders, the cash expected, the M-Pesa received against what
// paid orders, the codes that paid no order and, once closed, the close and what came after it.
// A JSON object (models/day_close.h); 405 for an unknown store.
Request dayClose(const Text& shop, const Text& store, QDate day);
// Closes the store's day with the cash counted (decimal text of shillings) and a note, by the
// signed-in user ("agent"): {"code": 201, ...the day} closed, 403 closed already.
Request closeDay(const Text& shop, const Text& store, QDate day, const Text& counted, const QString& note,
                 const Text& agent);
// The closed days of the month that holds day: {"closes": [...]}, or 404.
Request dayCloses(const Text& shop, QDate day);
Request fetchClients(const Text& shop);
// One page of a list, of the records that hold search (left out when empty). A server that pages
// answers "total" beside the list; one that does not answers the whole list, as to the request
// without them.
struct ListWindow
{
    int rows = 10;
    qint64 offset = 0;
    QString search = {};
};
Request fetchVerified(const Text& shop, const ListWindow& window);
Request fetchClients(const Text& shop, const ListWindow& window);

// Places web API (GET)
QUrl placesAutocomplete(const AppSettings& settings, const QString& input);
QUrl placeDetails(const AppSettings& settings, const QString& placeId);

} // namespace endpoints
