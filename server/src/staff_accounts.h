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
    // Registration also makes the company's first store, named as the company, where it said it
    // is, so that the desk can take the first order once a service and an agent are added.
    bool firstStore = false;
};

struct NewStaff
{
    qint64 shop = 0;
    QString name;
    QString email;
    QString phone;
    // "SuperAdmin", "Admin" or "FrontOffice".
    QString role;
    // Without one, the user is invited: their first sign-in within invitations::validHours of
    // the addition carries the invitation code and sets it; after that time only the operator's
    // set-password command can.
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
// For a user added without a password, invitation receives the code to hand on (it is stored
// hashed only); userId receives the new user's id.
StaffOutcome addStaffUser(ServerContext& context, const NewStaff& staff, QString* invitation = nullptr,
                          qint64* userId = nullptr);
// For the operator's set-password command; false when no user has this e-mail address.
bool setStaffPassword(ServerContext& context, const QString& email, const QString& password);
