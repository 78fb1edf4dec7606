#pragma once

#include "widgets/page.h"

// A blank screen standing in for one that is not built yet: its title bar and nothing else when
// opened on top, an empty body when hosted.
class PlaceholderPage : public Page
{
    Q_OBJECT

public:
    PlaceholderPage(AppContext& context, const QString& title, bool onTop, QWidget* parent = nullptr);
};
