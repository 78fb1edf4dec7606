/*
 * Creates companies and staff users and resets passwords, always storing a hash and never the
 * plain text. Both ways of adding look for duplicates first, so the caller learns of a clash as an
 * outcome distinct from a database failure. A company is written as several rows in one
 * transaction, while a staff user is a single insert. A password reset also ends the user's
 * sessions.
 */
#include "staff_accounts.h"

#include "database.h"
#include "fields.h"
#include "invitations.h"
#include "sessions.h"

Addition createCompany(ServerContext& context, const NewCompany& company)
{
    const auto existing = context.db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {company.email});
    // The lookup has three answers: no optional when the query failed, an invalid value when no
    // row matched, and a valid one when the address is taken. Testing only the optional would take
    // a free address for a used one.
    if (!existing)
        return {};
    if (existing->isValid())
        return {Addition::Outcome::Duplicate};
    // Hashed before the transaction opens, because the many iterations are slow on purpose and
    // would otherwise hold it open meanwhile.
    const QString hash = context.hasher.hash(company.password);
    const QString now = timestampText(context.now());
    Transaction transaction(context.db);
    const auto shop = context.db.insert(
        QStringLiteral("INSERT INTO shops (name, email, phone, location, lat, lng, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {company.name, company.email, company.phone, company.location, company.lat, company.lng, now});
    if (!shop)
        return {};
    const auto user = context.db.insert(
        QStringLiteral("INSERT INTO users (shop_id, name, email, phone, role, password_hash, commission, created_at) "
                       "VALUES (?, '', ?, ?, 'SuperAdmin', ?, '0', ?) RETURNING id"),
        {*shop, company.email, company.phone, hash, now});
    if (!user)
        return {};
    if (company.firstStore &&
        !context.db.insert(QStringLiteral("INSERT INTO stores (shop_id, name, location, lat, lng, created_at) "
                                          "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
                           {*shop, company.name, company.location, company.lat, company.lng, now}))
        return {};
    // Reached only when every insert succeeded; the early returns above leave without committing,
    // so a company is not left without its user.
    if (!transaction.commit())
        return {};
    return {Addition::Outcome::Created, *user};
}

StaffOutcome addStaffUser(ServerContext& context, const NewStaff& staff, QString* invitation, qint64* userId)
{
    const auto emailOwner = context.db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {staff.email});
    if (!emailOwner)
        return StaffOutcome::Failed;
    if (emailOwner->isValid())
        return StaffOutcome::EmailTaken;
    // A phone number need only be unique within the shop, whereas the e-mail address above is
    // looked up across all companies.
    const auto phoneOwner = context.db.scalar(QStringLiteral("SELECT id FROM users WHERE shop_id = ? AND phone = ?"),
                                              {staff.shop, staff.phone});
    if (!phoneOwner)
        return StaffOutcome::Failed;
    if (phoneOwner->isValid())
        return StaffOutcome::PhoneTaken;
    QString stored;
    if (staff.password) {
        stored = context.hasher.hash(*staff.password);
    } else {
        // The code is hashed like a password and then put in the form that marks an invitation.
        // The plain code leaves only through the pointer, and before the insert, so it is worth
        // handing on only when the outcome is Created.
        const QString code = invitations::makeCode();
        stored = invitations::storedForm(context.hasher.hash(code));
        if (invitation)
            *invitation = code;
    }
    const auto user = context.db.insert(
        QStringLiteral("INSERT INTO users (shop_id, name, email, phone, role, password_hash, commission, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, '0', ?) RETURNING id"),
        {staff.shop, staff.name, staff.email, staff.phone, staff.role, stored, timestampText(context.now())});
    if (!user)
        return StaffOutcome::Failed;
    if (userId)
        *userId = *user;
    return StaffOutcome::Created;
}

bool setStaffPassword(ServerContext& context, const QString& email, const QString& password)
{
    // Trimmed and lowercased here since an operator types it; the match relies on addresses being
    // stored in lower case.
    const auto user =
        context.db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email.trimmed().toLower()});
    if (!user || !user->isValid())
        return false;
    const auto changed = context.db.change(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                                           {context.hasher.hash(password), user->toLongLong()});
    // Sessions go only once the new hash is in place, and with no hash kept, so every device must
    // sign in again. If that deletion fails the result is false although the password has already
    // changed.
    return changed && *changed == 1 && sessions::revokeUser(context, user->toLongLong());
}
