#pragma once

#include "widgets/page.h"

class QLabel;

// The logo for two seconds, then the login screen.
class SplashHome : public Page
{
    Q_OBJECT

public:
    explicit SplashHome(AppContext& context, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_logo;
};
