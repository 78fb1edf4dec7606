#pragma once

#include "widgets/page.h"

class LoginPage : public Page
{
    Q_OBJECT

public:
    explicit LoginPage(AppContext& context, QWidget* parent = nullptr);
};
