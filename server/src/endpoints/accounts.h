#pragma once

#include "server_context.h"

#include <QString>
#include <optional>

class ApiServer;

struct NewCompany
{
    QString name;
    QString email;
    QString phone;
    QString location;
    QString lat;
    QString lng;
    QString password;
};

// How long after a staff user was added without a password their first sign-in may set one.
inline constexpr int firstSignInHours = 48;

struct NewStaff
{
    qint64 shop = 0;
    QString name;
    QString email;
    QString phone;
    // "SuperAdmin", "Admin" or "FrontOffice".
    QString role;
    // Without one, the user's first sign-in within firstSignInHours of the addition sets it;
    // after that time only the operator's set-password command can.
    std::optional<QString> password;
};

enum class StaffOutcome
{
    Created,
    EmailTaken,
    PhoneTaken,
    Failed
};

// Creates the company and its first SuperAdmin; yields that user's id, or nothing when the e-mail
// address is taken (emailTaken set) or the database failed.
std::optional<qint64> createCompany(ServerContext& context, const NewCompany& company, bool& emailTaken);
StaffOutcome addStaffUser(ServerContext& context, const NewStaff& staff);
// For the operator's set-password command; false when no user has this e-mail address.
bool setStaffPassword(ServerContext& context, const QString& email, const QString& password);

// trevanda/login.php, create_shop.php, update_pass.php, add_staff.php, fetch_staffs.php,
// update_user.php, and the bundled server's own logout.php.
void addAccountRoutes(ApiServer& server);
