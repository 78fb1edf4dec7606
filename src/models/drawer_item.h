#pragma once

#include <QString>
#include <functional>

// One drawer item: its title, the name of its icon and what tapping it does.
struct DrawerItem
{
    QString title;
    QString icon;
    std::function<void()> action;
};
