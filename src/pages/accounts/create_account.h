#pragma once

#include "widgets/page.h"

// Registration of a new company.
class CreateAccount : public Page
{
    Q_OBJECT

public:
    explicit CreateAccount(AppContext& context, QWidget* parent = nullptr);
};
