/*
 * Keeps a copy of the user and passes the theme colours on.
 */
#include "pages/home_page.h"

#include "utils/theme.h"

HomePage::HomePage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("homePage"));
}
