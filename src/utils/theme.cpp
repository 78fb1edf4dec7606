/*
 * Gives each role its wire text; a value outside the enum falls back to front office.
 */
#include "utils/theme.h"

QStringView roles::wireName(Roles role)
{
    switch (role) {
    case Roles::FrontOffice:
        return u"Roles.FrontOffice";
    case Roles::Admin:
        return u"Roles.Admin";
    case Roles::SuperAdmin:
        return u"Roles.SuperAdmin";
    }
    return u"Roles.FrontOffice";
}
