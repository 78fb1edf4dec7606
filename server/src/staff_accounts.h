#pragma once

// The company's accounts: the company with its first SuperAdmin, the staff users added later, and
// the operator's way to set a password.

#include "addition.h"
#include "server_context.h"

#include <QString>
#include <optional>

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

// Creates the company and its first SuperAdmin; the id is that user's. A duplicate: a user has the
// e-mail address already.
Addition createCompany(ServerContext& context, const NewCompany& company);
StaffOutcome addStaffUser(ServerContext& context, const NewStaff& staff);
// For the operator's set-password command; false when no user has this e-mail address.
bool setStaffPassword(ServerContext& context, const QString& email, const QString& password);
