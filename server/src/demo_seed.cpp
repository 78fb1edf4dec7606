/*
 * Fills a database that has no shops with a demo company to try the screens on: staff, stores,
 * services with photos, agents, five days of orders and M-Pesa payments. The rows are made through
 * the server's own functions, and each step uses what earlier ones made: services need the shop,
 * agents need the service ids, orders need agents and stores, and payments need orders. The tables
 * at the top refer to each other by position. The first step that fails ends the seeding with a
 * text in error, while a database that already has a shop is left as it is.
 */
#include "demo_seed.h"

#include "database.h"
#include "fields.h"
#include "ledger.h"
#include "models/east_africa_time.h"
#include "order_book.h"
#include "photos.h"
#include "shop_records.h"
#include "staff_accounts.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcSeed, "tallowick.seed")

namespace {

struct DemoService
{
    const char* name;
    // The name of a picture among the program's resources, without folder or extension.
    const char* photo;
    int hours;
    int minutes;
    // Whole shillings; multiplied by 100 where the service is added, because the server counts in
    // cents.
    qint64 shillings;
    double commission;
};

// The agents below name services by their place in this table: {1, 6, 0} is Braiding, Hair
// Colouring and Haircut. Add new services at the end, or renumber the agents.
constexpr DemoService services[] = {
    {"Haircut", "haircut", 0, 45, 800, 10},
    {"Braiding", "braiding", 3, 0, 2500, 15},
    {"Manicure", "manicure", 0, 45, 1000, 12},
    {"Pedicure", "pedicure", 1, 0, 1200, 12},
    {"Facial", "facial", 1, 0, 2000, 10},
    {"Full Body Massage", "massage", 1, 30, 3500, 20},
    {"Hair Colouring", "hair-colouring", 2, 0, 3000, 15},
    {"Beard Trim", "beard-trim", 0, 20, 400, 10},
};

struct DemoAgent
{
    const char* name;
    const char* email;
    const char* phone;
    // Must not be empty, since the orders draw one of these at random, and each index must lie
    // inside the table.
    QList<int> services; // indexes into services[]
};

const QList<DemoAgent> agents = {
    {"Wanjiru Kamau", "wanjiru@amani.example", "+254712000101", {1, 6, 0}},
    {"Achieng Otieno", "achieng@amani.example", "+254712000102", {2, 3}},
    {"Mwangi Njoroge", "mwangi@amani.example", "+254712000103", {0, 7}},
    {"Fatuma Hassan", "fatuma@amani.example", "+254712000104", {4, 5}},
    {"Kiprono Cheruiyot", "kiprono@amani.example", "+254712000105", {5, 3, 2}},
};

struct DemoPayment
{
    const char* code;
    qint64 shillings;
    // Digits without the leading plus, the form in which the payments of the seeded orders carry
    // their phone too.
    const char* phone;
    const char* name;
};

// Unused codes the README lists, so that the payment screens can be tried.
constexpr DemoPayment unusedPayments[] = {
    {"TJK4M7QW2P", 800, "254722100201", "JANE"},   {"TJK8N3VR6C", 1200, "254722100202", "PETER"},
    {"TJL2P9XT4B", 2500, "254722100203", "MERCY"}, {"TJL5Q1WS8D", 3500, "254722100204", "KEVIN"},
    {"TJM7R4YU1E", 500, "254722100205", "FAITH"},
};

// Registered for the company and repeated on each seeded payment; a single constant keeps the two
// the same.
constexpr const char* shortCode = "174379";

// Picked by client number modulo 7, so a client pays under the same name each time; clients 3 and
// 10 are both DAVID.
const QStringList payerNames{QStringLiteral("AMINA"), QStringLiteral("JOHN"),   QStringLiteral("LUCY"),
                             QStringLiteral("DAVID"), QStringLiteral("ESTHER"), QStringLiteral("SAMUEL"),
                             QStringLiteral("ANN")};

QString randomCode(QRandomGenerator& random)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    QString code = QStringLiteral("TI");
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[random.bounded(int(sizeof(alphabet) - 1))]);
    return code;
}

} // namespace

bool seedDemoCompany(ServerContext& context, QString& error)
{
    const auto shops = context.db.scalar(QStringLiteral("SELECT COUNT(*) FROM shops"));
    if (!shops) {
        error = QStringLiteral("cannot read the database to seed it");
        return false;
    }
    // Success as well: the caller gets true both for a database seeded now and for one that had a
    // shop before, and error stays untouched.
    if (shops->toLongLong() > 0)
        return true;
    qCInfo(lcSeed) << "seeding the demo company";
    const auto fail = [&error](const QString& what) {
        error = QStringLiteral("seeding failed: ") + what;
        return false;
    };

    const Addition owner =
        createCompany(context, {QStringLiteral("Amani Beauty & Spa"), QStringLiteral("owner@amani.example"),
                                QStringLiteral("+254711000100"), QStringLiteral("Kilimani"), QStringLiteral("-1.2906"),
                                QStringLiteral("36.7829"), QStringLiteral("amani-owner")});
    if (!owner.created())
        return fail(QStringLiteral("company"));
    // The id returned for the new company is that of its owner's user, so the shop is looked up
    // through that user.
    const qint64 shop = context.db.scalar(QStringLiteral("SELECT shop_id FROM users WHERE id = ?"), {owner.id})
                            .value_or(0)
                            .toLongLong();
    // The demo till: its payments belong to the demo company.
    if (!addShortCode(context, QString::fromLatin1(shortCode), shop))
        return fail(QStringLiteral("till number"));

    const auto staff = [&](const char* name, const char* email, const char* phone, const char* role,
                           const char* password) {
        return addStaffUser(context, {shop, QString::fromUtf8(name), QString::fromUtf8(email), QString::fromUtf8(phone),
                                      QString::fromUtf8(role), QString::fromUtf8(password)}) == StaffOutcome::Created;
    };
    if (!staff("Grace Wambui", "admin@amani.example", "+254711000200", "Admin", "amani-admin") ||
        !staff("Brian Odhiambo", "desk@amani.example", "+254711000300", "FrontOffice", "amani-desk"))
        return fail(QStringLiteral("staff users"));
    // addStaffUser() reports an outcome and no id, so the user is found again by email. The
    // payments below are confirmed in this user's name.
    const qint64 desk = context.db.scalar(QStringLiteral("SELECT id FROM users WHERE email = 'desk@amani.example'"))
                            .value_or(0)
                            .toLongLong();

    // Kept in a list because the orders below name their store by its text, not by an id.
    const QStringList storeNames{QStringLiteral("Amani Kilimani"), QStringLiteral("Amani Westlands")};
    if (!addStore(context, {shop, storeNames[0], QStringLiteral("Kilimani"), QStringLiteral("-1.2906"),
                            QStringLiteral("36.7829")})
             .created() ||
        !addStore(context, {shop, storeNames[1], QStringLiteral("Westlands"), QStringLiteral("-1.2676"),
                            QStringLiteral("36.8108")})
             .created())
        return fail(QStringLiteral("stores"));

    // Stays in step with the services table, since a service that fails ends the seeding; an
    // agent's index can therefore be used here directly.
    QList<qint64> serviceIds;
    const QString now = timestampText(context.now());
    for (const DemoService& service : services) {
        QFile photo(QStringLiteral(":/server/data/photos/%1.jpg").arg(QLatin1StringView(service.photo)));
        if (!photo.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("photo %1").arg(QLatin1StringView(service.photo)));
        // The photo is stored first because the service needs its token. Without a token
        // addService() is not called at all.
        const auto token = context.photos.storeImage(shop, photo.readAll(), now);
        const Addition added = token ? addService(context,
                                                  {shop, QString::fromUtf8(service.name), service.hours,
                                                   service.minutes, service.shillings * 100, service.commission},
                                                  *token)
                                     : Addition{};
        if (!added.created())
            return fail(QStringLiteral("service %1").arg(QLatin1StringView(service.name)));
        serviceIds.append(added.id);
    }

    QList<qint64> agentIds;
    for (const DemoAgent& agent : agents) {
        QList<qint64> chosen;
        for (const int index : agent.services)
            chosen.append(serviceIds[index]);
        const Addition added = addAgent(context, {shop, QString::fromUtf8(agent.name), QString::fromUtf8(agent.email),
                                                  QString::fromUtf8(agent.phone), QStringLiteral("Kilimani"), chosen});
        if (!added.created())
            return fail(QStringLiteral("agent %1").arg(QLatin1StringView(agent.name)));
        agentIds.append(added.id);
    }

    // A fixed seed gives every new demo database the same history, dated back from today.
    QRandomGenerator random(20240611);
    QStringList clients;
    // Each draw moves the generator on, so adding, removing or reordering one changes the whole
    // history after it. The numbers run from +254720000000 to +254729999998.
    for (int i = 0; i < 14; ++i)
        clients << QStringLiteral("+2547%1").arg(20000000 + random.bounded(9999999), 8, 10, QLatin1Char('0'));
    // Read once, so that the days, the limits and the payment times below are all measured from
    // the same moment.
    const QDateTime clock = context.now();
    int sales = 0;
    for (int daysBack = 4; daysBack >= 0; --daysBack) {
        const QDate day = clock.date().addDays(-daysBack);
        // Four to six orders a day, so the second order of today, made a redo below, always has
        // its turn.
        const int count = 4 + random.bounded(3);
        for (int i = 0; i < count; ++i) {
            const int agentIndex = random.bounded(int(agents.size()));
            const QList<int>& offered = agents[agentIndex].services;
            // About one cart in three gets a second service from the same agent, and that may be
            // the same service again.
            QList<qint64> cart{serviceIds[offered[random.bounded(int(offered.size()))]]};
            if (random.bounded(3) == 0)
                cart.append(serviceIds[offered[random.bounded(int(offered.size()))]]);
            // Arrivals fall on quarter hours from 08:00 to 17:45, and the order is made five
            // minutes before: 07:55 for an arrival at 08:00.
            const QTime arrival(8 + random.bounded(10), random.bounded(4) * 15);
            QDateTime createdAt = east_africa::wallClock(day, arrival.addSecs(-5 * 60));
            // Today's later arrivals would put orders in the future. They are moved to the last
            // few minutes instead, in the order of the loop: with five orders, the first goes to
            // five minutes ago and the last to one minute ago.
            if (createdAt > clock)
                createdAt = clock.addSecs(qint64(-60) * (count - i));
            const QString mode = daysBack == 2 && i == 0   ? QStringLiteral("Redo")
                                 : daysBack == 0 && i == 1 ? QStringLiteral("Redo")
                                 : random.bounded(4) == 0  ? QStringLiteral("Before")
                                                           : QStringLiteral("After");
            const int client = random.bounded(int(clients.size()));
            qint64 orderId = 0;
            const OrderOutcome outcome = recordOrder(context,
                                                     {shop, agentIds[agentIndex], storeNames[random.bounded(2)],
                                                      clients[client], arrival, mode, cart, createdAt, std::nullopt},
                                                     &orderId);
            // Random draws can repeat an order. A duplicate is passed over and not treated as a
            // failure, so a day may end up with fewer orders than count.
            if (outcome == OrderOutcome::Duplicate)
                continue;
            if (outcome != OrderOutcome::Recorded)
                return fail(QStringLiteral("orders"));
            // Redos are neither counted as sales nor paid. The one from two days ago is marked
            // approved, while today's stays as recordOrder() left it.
            if (mode == u"Redo") {
                if (daysBack > 0)
                    context.db.change(QStringLiteral("UPDATE orders SET approved = 1 WHERE id = ?"), {orderId});
                continue;
            }
            // Every other sale was paid by M-Pesa and verified at the desk.
            if (++sales % 2 != 0)
                continue;
            // The price is read back from the recorded order, so that the payment is for exactly
            // the amount the order holds.
            const auto amount =
                context.db.scalar(QStringLiteral("SELECT amount_cents FROM orders WHERE id = ?"), {orderId});
            const QString code = randomCode(random);
            const ProviderPayment payment{code,
                                          QStringLiteral("Buy Goods"),
                                          amount.value_or(0).toLongLong(),
                                          clients[client].mid(1),
                                          payerNames[client % payerNames.size()],
                                          std::min(createdAt.addSecs(120), clock),
                                          QString::fromLatin1(shortCode),
                                          QStringLiteral("")};
            // The payment must be in the ledger before it can be confirmed for the order. It is
            // dated two minutes after the order and confirmed after three, both held at the
            // present: for an order made a minute ago the two times are equal, never reversed.
            if (recordProviderPayment(context, payment) != LedgerOutcome::Recorded ||
                confirmPayment(context, shop, code, orderId, desk, std::min(createdAt.addSecs(180), clock)) !=
                    Confirmation::Confirmed)
                return fail(QStringLiteral("payments"));
        }
    }

    // Recorded but not confirmed, so these stay free to be linked to an order by hand. They are
    // dated one hour before the seeding.
    for (const DemoPayment& payment : unusedPayments) {
        const ProviderPayment entry{QString::fromLatin1(payment.code), QStringLiteral("Buy Goods"),
                                    payment.shillings * 100,           QString::fromLatin1(payment.phone),
                                    QString::fromLatin1(payment.name), clock.addSecs(-3600),
                                    QString::fromLatin1(shortCode),    QStringLiteral("")};
        if (recordProviderPayment(context, entry) != LedgerOutcome::Recorded)
            return fail(QStringLiteral("unused payments"));
    }
    qCInfo(lcSeed) << "demo company ready";
    return true;
}
