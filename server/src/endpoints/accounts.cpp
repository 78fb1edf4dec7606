#include "accounts.h"

#include "api/field_rules.h"
#include "api_server.h"
#include "common.h"
#include "database.h"
#include "fields.h"
#include "invitations.h"
#include "sessions.h"
#include "staff_accounts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcSignIn, "tallowick.signin")

namespace {

// Accepts a role with or without the "Roles." prefix, so "Roles.Admin" and "Admin" both give
// Admin. The match is case-sensitive, and other text or a missing field gives no role, which
// addStaff refuses.
std::optional<QString> roleFromForm(const std::optional<QString>& type)
{
    if (!type)
        return std::nullopt;
    QString role = *type;
    if (role.startsWith(u"Roles."))
        role = role.mid(6);
    if (role == u"SuperAdmin" || role == u"Admin" || role == u"FrontOffice")
        return role;
    return std::nullopt;
}

// Applied where a request sets a new password. login checks only the upper limit itself and leaves
// the lower one to firstSignIn.
bool passwordAcceptable(const QString& password)
{
    return password.size() >= PasswordHasher::minimumPasswordLength &&
           password.size() <= PasswordHasher::maximumPasswordLength;
}

// The user record of the login and registration answers. "name" and the place are the company's;
// "user" is the staff member's own name, empty for the owner who registered the company.
std::optional<QJsonObject> userRecord(ServerContext& context, qint64 userId)
{
    // A failed query and an unknown user look the same to the caller, and the join also drops a
    // user whose shop row is gone.
    auto query = context.db.exec(
        QStringLiteral("SELECT u.id, s.name, u.email, u.phone, s.location, u.created_at, s.lat, s.lng, u.role, "
                       "s.id, u.commission, u.name, u.archived FROM users u JOIN shops s ON s.id = u.shop_id "
                       "WHERE u.id = ?"),
        {userId});
    if (!query || !query->next())
        return std::nullopt;
    const QSqlQuery& q = *query;
    return QJsonObject{
        {QStringLiteral("id"), q.value(0).toString()},
        {QStringLiteral("name"), q.value(1).toString()},
        {QStringLiteral("email"), q.value(2).toString()},
        {QStringLiteral("phone"), q.value(3).toString()},
        {QStringLiteral("location"), q.value(4).toString()},
        {QStringLiteral("date"), q.value(5).toString()},
        {QStringLiteral("lat"), q.value(6).toString()},
        {QStringLiteral("lng"), q.value(7).toString()},
        {QStringLiteral("type"), q.value(8).toString()},
        {QStringLiteral("shop"), q.value(9).toString()},
        {QStringLiteral("commission"), q.value(10).toString()},
        {QStringLiteral("user"), q.value(11).toString()},
        {QStringLiteral("isArchived"), q.value(12).toInt() != 0},
    };
}

// The user record with a new sign-in token beside it, which the client sends back as
// "Authorization: Bearer TOKEN".
Reply signedInAnswer(ServerContext& context, qint64 userId)
{
    // The record is read before the session is opened, so a user who cannot be read leaves no
    // session behind.
    const auto record = userRecord(context, userId);
    if (!record)
        return Reply::serverError();
    const auto token = sessions::open(context, userId);
    if (!token)
        return Reply::serverError();
    return Reply::json(QJsonObject{{QStringLiteral("userdata"), *record}, {QStringLiteral("token"), *token}});
}

// The key under which sign-ins for an e-mail address are counted, whether or not it is an
// account's: the address as the server stores it, or the text as typed, cut short.
QString accountKey(const std::optional<QString>& email, const QString& typed)
{
    return email ? *email : typed.trimmed().toLower().left(320);
}

// A hash that matches no password, made with the server's own cost: checking a sign-in for an
// unknown e-mail address against it takes as long as a wrong password does.
QString dummyHash(const PasswordHasher& hasher)
{
    static QMutex mutex;
    static QHash<int, QString> made;
    QMutexLocker lock(&mutex);
    auto found = made.find(hasher.iterations());
    if (found == made.end())
        found = made.insert(hasher.iterations(), hasher.hash(invitations::makeCode()));
    return *found;
}

// A staff user added from the application is invited: their first sign-in carries the invitation
// code the server made at the addition, within invitations::validHours, and sets the password
// they type. The conditional update lets only one sign-in claim the account, even when two
// arrive at once.
Reply firstSignIn(ServerContext& context, const ApiRequest& request, qint64 userId, const QString& stored,
                  const QString& addedAt, bool archived, const QString& password, const Reply& wrong,
                  bool& codeAccepted)
{
    const std::optional<QString> code = request.form.value(QStringLiteral("invitation"));
    const QString codeHash = invitations::codeHashOf(stored);
    // Checked against a hash even without a code, so that the answer takes as long either way.
    const bool codeRight = context.hasher.verify(code ? invitations::normalized(*code) : QString(),
                                                 code && !codeHash.isEmpty() ? codeHash : dummyHash(context.hasher));
    if (!code || codeHash.isEmpty() || !codeRight)
        return wrong;
    codeAccepted = true;
    const QDateTime added = timestampTime(addedAt);
    const QDateTime now = context.now();
    if (!added.isValid() || now < added || added.secsTo(now) > qint64(invitations::validHours) * 3600)
        return wrong;
    // Whoever holds the code may learn that the account is archived, or that the password being
    // chosen does not meet the rules.
    if (archived)
        return Reply::code(403);
    if (!passwordAcceptable(password))
        return Reply::code(411);
    const auto claimed = context.db.change(
        QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ? AND archived = 0 AND password_hash = ?"),
        {context.hasher.hash(password), userId, stored});
    if (!claimed)
        return Reply::serverError();
    if (*claimed != 1)
        return wrong;
    return signedInAnswer(context, userId);
}

// An unknown e-mail address, a wrong password, an account not yet claimed and an invitation code
// missing or wrong all get the same answer, after the same work: one password hash checked.
Reply login(ServerContext& context, const ApiRequest& request)
{
    const auto emailField = request.form.value(QStringLiteral("email"));
    const auto password = request.form.value(QStringLiteral("password"));
    if (!emailField || !password || password->size() > PasswordHasher::maximumPasswordLength)
        return Reply::code(500);
    const auto email = fields::email(emailField);
    const QString account = accountKey(email, *emailField);
    SignInLimiter& limiter = *context.signIns;
    // Counted before anything is checked; refused as a wrong password is, without a check.
    const SignInLimiter::Attempt attempt = limiter.attempt(account, request.peer, context.now());
    switch (attempt.verdict) {
    case SignInLimiter::Verdict::Check:
        break;
    case SignInLimiter::Verdict::PairCooling:
        qCWarning(lcSignIn).noquote() << "sign-in refused from" << request.peer.toString()
                                      << "(too many failed sign-ins for this account from there in a minute)";
        return Reply::code(500);
    case SignInLimiter::Verdict::AddressCooling:
        qCWarning(lcSignIn).noquote() << "sign-in refused from" << request.peer.toString()
                                      << "(too many failed sign-ins from this address in a minute)";
        return Reply::code(500);
    }
    Reply wrong = Reply::code(500);
    wrong.delayMs = attempt.delayMs;
    std::optional<QSqlQuery> query;
    if (email) {
        query = context.db.exec(
            QStringLiteral("SELECT id, password_hash, archived, created_at FROM users WHERE email = ?"), {*email});
        if (!query)
            return Reply::serverError();
    }
    if (!query || !query->next()) {
        context.hasher.verify(*password, dummyHash(context.hasher));
        return wrong;
    }
    const qint64 userId = query->value(0).toLongLong();
    const QString stored = query->value(1).toString();
    const bool archived = query->value(2).toInt() != 0;
    const QString addedAt = query->value(3).toString();
    if (stored.isEmpty() || !invitations::codeHashOf(stored).isEmpty()) {
        bool codeAccepted = false;
        Reply answer = firstSignIn(context, request, userId, stored, addedAt, archived, *password, wrong, codeAccepted);
        if (codeAccepted)
            limiter.succeeded(account, request.peer);
        return answer;
    }
    if (!context.hasher.verify(*password, stored))
        return wrong;
    limiter.succeeded(account, request.peer);
    // An archived user cannot sign in. Only who knows the password learns that the account is
    // archived; anyone else hears of a wrong password.
    if (archived)
        return Reply::code(403);
    if (context.hasher.needsRehash(stored))
        context.db.change(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                          {context.hasher.hash(*password), userId});
    return signedInAnswer(context, userId);
}

Reply createShop(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto name = fields::text(form.value(QStringLiteral("name")), field_rules::companyNameLength);
    const auto email = fields::email(form.value(QStringLiteral("email")));
    const auto phone = fields::phone(form.value(QStringLiteral("phone")));
    const auto location = fields::text(form.value(QStringLiteral("location")), field_rules::locationLength);
    const auto password = form.value(QStringLiteral("password"));
    const auto lat = fields::decimal(form.value(QStringLiteral("latitude")), -90, 90);
    const auto lng = fields::decimal(form.value(QStringLiteral("longitude")), -180, 180);
    if (!name || !email || !phone || !location || !password || !passwordAcceptable(*password) || !lat || !lng)
        return Reply::code(500);
    // Each registration hashes a password: one address registers a few companies an hour.
    if (!context.registrations->allow(request.peer, context.now(), context.options.registrationsPerHour)) {
        qCWarning(lcSignIn).noquote() << "registration refused from" << request.peer.toString()
                                      << "(too many in an hour)";
        return Reply::text(429, QByteArrayLiteral("429"));
    }
    const Addition company =
        createCompany(context, {*name, *email, *phone, *location, numberText(*lat), numberText(*lng), *password});
    if (company.outcome == Addition::Outcome::Duplicate)
        return Reply::code(403);
    if (!company.created())
        return Reply::serverError();
    return signedInAnswer(context, company.id);
}

// A signed-in user changes their own password, giving the current one: a stolen token alone does
// not take the account. "current" may be left out only while the account has no password yet.
Reply updatePassword(ServerContext& context, const ApiRequest& request)
{
    const auto userId = fields::id(request.form.value(QStringLiteral("id")));
    const auto password = request.form.value(QStringLiteral("password"));
    const auto confirm = request.form.value(QStringLiteral("confirm"));
    const auto current = request.form.value(QStringLiteral("current"));
    if (!userId || !password || !confirm)
        return Reply::code(500);
    if (*password != *confirm)
        return Reply::code(403);
    if (!passwordAcceptable(*password) || (current && current->size() > PasswordHasher::maximumPasswordLength))
        return Reply::code(500);
    if (request.caller && request.caller->user != *userId)
        return Reply::code(500);
    auto query = context.db.exec(QStringLiteral("SELECT password_hash, email FROM users WHERE id = ? AND archived = 0"),
                                 {*userId});
    if (!query)
        return Reply::serverError();
    if (!query->next())
        return Reply::code(500);
    const QString stored = query->value(0).toString();
    const QString account = query->value(1).toString();
    const bool hasPassword = !stored.isEmpty() && invitations::codeHashOf(stored).isEmpty();
    if (hasPassword) {
        // Guesses at the current password are counted as sign-ins are.
        const SignInLimiter::Attempt attempt = context.signIns->attempt(account, request.peer, context.now());
        Reply wrong = Reply::code(401);
        wrong.delayMs = attempt.delayMs;
        if (attempt.verdict != SignInLimiter::Verdict::Check)
            return Reply::code(401);
        if (!current || !context.hasher.verify(*current, stored))
            return wrong;
        context.signIns->succeeded(account, request.peer);
    }
    const auto changed = context.db.change(
        QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ? AND archived = 0 AND password_hash = ?"),
        {context.hasher.hash(*password), *userId, stored});
    if (!changed)
        return Reply::serverError();
    if (*changed != 1)
        return Reply::code(500);
    // Whoever knew the old password is signed out everywhere but here.
    if (!sessions::revokeUser(context, *userId, request.caller ? request.caller->tokenHash : QByteArray()))
        return Reply::serverError();
    return Reply::code(201);
}

Reply addStaff(ServerContext& context, const ApiRequest& request)
{
    const Form& form = request.form;
    const auto shop = knownShop(context, form.value(QStringLiteral("shop")));
    const PersonFields contact = readPersonFields(form);
    const auto role = roleFromForm(form.value(QStringLiteral("type")));
    if (!shop || !contact.complete() || !role)
        return Reply::code(500);
    QString code;
    qint64 userId = 0;
    switch (addStaffUser(context, {*shop, *contact.name, *contact.email, *contact.phone, *role, std::nullopt}, &code,
                         &userId)) {
    case StaffOutcome::Created:
        // The staff list shows the code once, to the administrator, who hands it on.
        context.invitations->keep(*shop, userId, code, context.now().addSecs(qint64(invitations::validHours) * 3600));
        return Reply::code(201);
    case StaffOutcome::EmailTaken:
        return Reply::code(403);
    case StaffOutcome::PhoneTaken:
        return Reply::code(402);
    case StaffOutcome::Failed:
        break;
    }
    return Reply::serverError();
}

Reply fetchStaffs(ServerContext& context, const ApiRequest& request)
{
    qint64 shop = 0;
    if (auto failure = shopOrFailure(request, shop))
        return *failure;
    auto query = context.db.exec(
        QStringLiteral("SELECT u.id, u.name, u.email, u.phone, u.created_at, u.role, u.archived, s.name "
                       "FROM users u JOIN shops s ON s.id = u.shop_id WHERE u.shop_id = ? ORDER BY u.id"),
        {shop});
    if (!query)
        return Reply::serverError();
    const QHash<qint64, QString> codes = context.invitations->take(shop, context.now());
    QJsonArray staff;
    while (query->next()) {
        // The owner who registered the company has no name of their own.
        const QString name =
            query->value(1).toString().isEmpty() ? query->value(7).toString() : query->value(1).toString();
        staff.append(QJsonObject{
            {QStringLiteral("id"), query->value(0).toString()},
            {QStringLiteral("n"), staff.size() + 1},
            {QStringLiteral("name"), name},
            {QStringLiteral("email"), query->value(2).toString()},
            {QStringLiteral("phone"), query->value(3).toString()},
            {QStringLiteral("date"), query->value(4).toString()},
            {QStringLiteral("type"), query->value(5).toString()},
            {QStringLiteral("isArchived"), query->value(6).toInt() != 0},
        });
        if (const auto code = codes.constFind(query->value(0).toLongLong()); code != codes.constEnd()) {
            QJsonObject row = staff.last().toObject();
            row.insert(QStringLiteral("invitation"), *code);
            staff.replace(staff.size() - 1, row);
        }
    }
    return Reply::list(QStringLiteral("users"), staff);
}

// Archives or restores one staff user of the given shop. Restoring skips both the SuperAdmin check
// and the ending of sessions.
Reply updateStaffArchive(ServerContext& context, const ApiRequest& request)
{
    const auto shop = fields::id(request.form.value(QStringLiteral("shop")));
    const auto userId = fields::id(request.form.value(QStringLiteral("id")));
    const auto archive = fields::flag(request.form.value(QStringLiteral("archive")));
    if (!shop || !userId || !archive)
        return Reply::code(500);
    // Opened before the role is read, so that the count of other SuperAdmins and the update belong
    // to one transaction. The early returns leave it uncommitted.
    Transaction transaction(context.db);
    auto query =
        context.db.exec(QStringLiteral("SELECT role FROM users WHERE id = ? AND shop_id = ?"), {*userId, *shop});
    if (!transaction.isOpen() || !query)
        return Reply::serverError();
    if (!query->next())
        return Reply::code(500);
    if (*archive && query->value(0).toString() == u"SuperAdmin") {
        // The company keeps at least one SuperAdmin who can sign in.
        const auto others = context.db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM users WHERE shop_id = ? AND role = 'SuperAdmin' AND archived = 0 "
                           "AND id <> ?"),
            {*shop, *userId});
        if (!others)
            return Reply::serverError();
        // With two active SuperAdmins, archiving the first finds 1 other and goes on; archiving
        // the second then finds 0 and is refused.
        if (others->toLongLong() == 0)
            return Reply::code(500);
    }
    const auto changed = context.db.change(QStringLiteral("UPDATE users SET archived = ? WHERE id = ? AND shop_id = ?"),
                                           {*archive ? 1 : 0, *userId, *shop});
    // The || chain fixes the order: the update, the ending of sessions when archiving, then the
    // commit. If the sessions cannot be ended, the function returns before committing the
    // archiving.
    if (!changed || (*archive && !sessions::revokeUser(context, *userId)) || !transaction.commit())
        return Reply::serverError();
    return Reply::code(201);
}

// Ends the session of the token the request carries.
Reply logOut(ServerContext& context, const ApiRequest& request)
{
    if (!request.caller)
        return Reply::code(500);
    // Takes the hash of the one token presented, whereas revokeUser, used for archiving and
    // password changes, works on the user's sessions together.
    return sessions::revoke(context, request.caller->tokenHash) ? Reply::code(201) : Reply::serverError();
}

} // namespace

void addAccountRoutes(ApiServer& server)
{
    // These hash a password.
    server.post(QStringLiteral("trevanda/login.php"), login, ApiServer::Lane::Slow);
    server.post(QStringLiteral("trevanda/create_shop.php"), createShop, ApiServer::Lane::SlowLast);
    server.post(QStringLiteral("trevanda/update_pass.php"), updatePassword, ApiServer::Lane::Slow);
    // It hashes the new user's invitation code.
    server.post(QStringLiteral("trevanda/add_staff.php"), addStaff, ApiServer::Lane::Slow);
    server.post(QStringLiteral("trevanda/fetch_staffs.php"), fetchStaffs);
    server.post(QStringLiteral("trevanda/update_user.php"), updateStaffArchive);
    server.post(QStringLiteral("trevanda/logout.php"), logOut);
}
