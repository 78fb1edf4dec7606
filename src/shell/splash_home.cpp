/*
 * Centres a logo scaled to a tenth of the window's height and starts a single timer that leads on
 * to sign-in.
 */
#include "shell/splash_home.h"

#include "controls/logo.h"
#include "utils/theme.h"
#include "widgets/navigator.h"
#include "widgets/page_stack.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

SplashHome::SplashHome(AppContext& context, QWidget* parent)
    : Page(context, theme::darkPanel, theme::primary, parent), m_logo(new QLabel(this))
{
    setObjectName(QStringLiteral("splashHome"));
    m_logo->setObjectName(QStringLiteral("splashLogo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_logo, 0, Qt::AlignCenter);
    // With this page as the timer's context, the call is dropped if the page is destroyed first.
    // The check covers a page that is still alive but no longer on top, which must not navigate.
    QTimer::singleShot(2000, this, [this] {
        if (this->context().pages.top() == this)
            this->context().navigator.signIn();
    });
}

void SplashHome::resizeEvent(QResizeEvent*)
{
    m_logo->setPixmap(Logo::pixmap(qMax(1, window()->height() / 10)));
}
