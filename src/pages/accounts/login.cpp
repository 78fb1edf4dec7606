/*
 * Sets up the loginPage widget with its dark and light theme colours.
 */
#include "pages/accounts/login.h"

#include "utils/theme.h"

LoginPage::LoginPage(AppContext& context, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent)
{
    setObjectName(QStringLiteral("loginPage"));
}
