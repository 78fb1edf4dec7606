/*
 * Declares a page that holds its own copy of a user, readable through user().
 */
#pragma once

#include "models/user_model.h"
#include "widgets/page.h"

class HomePage : public Page
{
    Q_OBJECT

public:
    HomePage(AppContext& context, const User& user, QWidget* parent = nullptr);

    const User& user() const { return m_user; }

private:
    User m_user;
};
