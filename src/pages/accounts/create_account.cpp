/*
 * Sets up the createAccount page with its dark and light theme colours.
 */
#include "pages/accounts/create_account.h"

#include "utils/theme.h"

CreateAccount::CreateAccount(AppContext& context, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent)
{
    setObjectName(QStringLiteral("createAccount"));
}
