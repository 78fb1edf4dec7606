#pragma once

// What the tests that drive the whole application against the bundled server share: the server
// they start, the demo company's sign-in, waiting for a page, the home page's menu, and the
// catalogue and intake pieces a test clicks.

#include "app_harness.h"
#include "desk/catalogue_card.h"
#include "desk/catalogue_page.h"
#include "server_fixture.h"
#include "shell/home_page.h"
#include "ui_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointF>
#include <QPushButton>
#include <QRectF>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

namespace endtoend {

// The demo company's SuperAdmin, as the README lists it.
inline const QString ownerEmail = QStringLiteral("owner@amani.example");
inline const QString ownerPassword = QStringLiteral("amani-owner");

// The bundled server for a whole test case, the demo company in it unless told otherwise, on
// today's date, as a person drives the application; adjust sets any other option.
inline std::unique_ptr<ServerFixture> startServer(bool demo = true,
                                                  const std::function<void(ServerOptions&)>& adjust = {})
{
    QStandardPaths::setTestModeEnabled(true);
    auto fixture = std::make_unique<ServerFixture>([&](ServerOptions& options) {
        options.seedDemo = demo;
        if (adjust)
            adjust(options);
    });
    fixture->server->context().clock = {};
    return fixture;
}

// The page on top once it is the named one; null when it does not come.
template <typename P = QWidget> P* waitForTop(AppHarness& harness, const QString& name, int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([&] { return harness.topName() == name; }, timeoutMs))
        return nullptr;
    return qobject_cast<P*>(harness.top());
}

// Types the address and password on the login screen, which follows the splash screens on a first
// start, and presses "Sign in"; false when the login screen does not come.
// With an invitation code, as a staff user's first sign-in: through the link that opens its field.
inline bool signIn(AppHarness& harness, const QString& email = ownerEmail, const QString& password = ownerPassword,
                   const QString& invitation = {})
{
    QWidget* login = waitForTop(harness, QStringLiteral("loginPage"), 5000);
    if (!login)
        return false;
    QTest::keyClicks(uitest::child<QLineEdit>(login, QStringLiteral("loginEmailField")), email);
    QTest::keyClicks(uitest::child<QLineEdit>(login, QStringLiteral("loginPasswordField")), password);
    if (!invitation.isEmpty()) {
        QTest::mouseClick(uitest::child<QPushButton>(login, QStringLiteral("invitationLink")), Qt::LeftButton);
        QTest::keyClicks(uitest::child<QLineEdit>(login, QStringLiteral("loginInvitationField")), invitation);
    }
    QTest::mouseClick(uitest::child<QPushButton>(login, QStringLiteral("signInButton")), Qt::LeftButton);
    return true;
}

// The demo owner signed in, on the home page. The server's password check is deliberately slow
// (about a second), and holds the event loop that it shares with the application here.
inline HomePage* signInAsOwner(AppHarness& harness)
{
    return signIn(harness) ? waitForTop<HomePage>(harness, QStringLiteral("homePage")) : nullptr;
}

// Starts the application with its own default time for an answer, as the sign-in answer waits
// for the password check; the login screen follows.
inline MainWindow& startDesk(AppHarness& harness)
{
    harness.settings.requestTimeoutS = 30;
    return harness.start();
}

// The application started and the demo owner signed in, on the home page; null when it does not
// come.
inline HomePage* startSignedIn(AppHarness& harness)
{
    startDesk(harness);
    return signInAsOwner(harness);
}

// Runs the home page's menu entry without opening the popup.
inline void openFromMenu(HomePage* home, const QString& text)
{
    for (QAction* action : home->overflowMenu()->actions())
        if (action->text() == text)
            action->trigger();
}

// Runs the home page's menu entry and waits for the page it opens, by name; null when it does not
// come.
template <typename P> P* openFromMenu(AppHarness& harness, HomePage* home, const QString& text, const QString& name)
{
    openFromMenu(home, text);
    return waitForTop<P>(harness, name);
}

inline CatalogueCard* serviceCard(CataloguePage* catalogue, const QString& name)
{
    for (CatalogueCard* card : catalogue->findChildren<CatalogueCard*>())
        if (card->isVisible() && card->service()->name == name)
            return card;
    return nullptr;
}

// Adds the named service to the cart from the catalogue of this page (the home page), once the
// catalogue shows its grid with that service; false when it does not come.
inline bool addToCart(QWidget* page, const QString& name)
{
    auto* catalogue = page ? page->findChild<CataloguePage*>() : nullptr;
    const auto shown = [&] {
        return catalogue && catalogue->showing() == CataloguePage::Showing::Grid && serviceCard(catalogue, name);
    };
    if (!QTest::qWaitFor(shown, 10000))
        return false;
    QTest::mouseClick(uitest::child<QPushButton>(serviceCard(catalogue, name), QStringLiteral("addToCartButton")),
                      Qt::LeftButton);
    return true;
}

inline QPushButton* storeLine(QWidget* form, const QString& name)
{
    for (QPushButton* line : form->findChildren<QPushButton*>(QStringLiteral("storeLine")))
        if (line->isVisible() && line->text() == name)
            return line;
    return nullptr;
}

// A row of the agent matches carries the agent's name as its tool tip.
inline QWidget* agentMatch(QWidget* form, const QString& name)
{
    for (QWidget* row : form->findChildren<QWidget*>(QStringLiteral("agentMatch")))
        if (row->isVisible() && row->toolTip() == name)
            return row;
    return nullptr;
}

// Clicks the spot of a clock dial that sits at a fraction of a full turn from twelve o'clock.
inline void clickDial(QWidget* dial, double turn)
{
    const double radius = dial->width() / 2.0 - 28;
    const QPointF centre = QRectF(dial->rect()).center();
    const QPointF at(centre.x() + radius * std::sin(2 * M_PI * turn), centre.y() - radius * std::cos(2 * M_PI * turn));
    QTest::mouseClick(dial, Qt::LeftButton, {}, at.toPoint());
}

} // namespace endtoend
