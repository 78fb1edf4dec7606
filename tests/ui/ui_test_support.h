#pragma once

// Helpers shared by the UI tests: the application with a saved session over the fake server,
// what the notices show, whether the loading dialog is up.

#include "app_harness.h"
#include "fake_server.h"
#include "models/user_model.h"
#include "utils/colors.h"
#include "widgets/dialogs.h"
#include "widgets/toast.h"

#include <QColor>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace uitest {

inline QString toastText(QWidget* screen)
{
    auto* toast = qobject_cast<QLabel*>(Toast::current(screen));
    return toast ? toast->text() : QString();
}

// The toast's text colour as "#AARRGGBB", upper case; empty without a toast.
inline QString toastColour(QWidget* screen)
{
    QWidget* toast = Toast::current(screen);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("color: (#[0-9a-fA-F]{8})")).match(toast ? toast->styleSheet() : QString());
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

// A colour as toastColour gives it.
inline QString argb(Argb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb).toUpper();
}

// The texts of the snackbar showing in the window of screen, joined by spaces.
inline QString snackbarText(QWidget* screen)
{
    QWidget* bar = screen->window()->findChild<QWidget*>(QStringLiteral("snackbar"));
    QStringList texts;
    if (bar)
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
    return texts.join(u' ');
}

inline bool loadingDialogOpen(QWidget* window)
{
    const auto dialogs = window->findChildren<LoadingDialog*>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](LoadingDialog* d) { return d->isVisible(); });
}

// The application over a fresh fake server with a saved session of the given role, its home page
// shown.
struct Session
{
    explicit Session(const QString& type = QStringLiteral("SuperAdmin"), const QString& shop = QStringLiteral("7"),
                     int requestTimeoutS = 5)
        : harness(server.baseUrl())
    {
        harness.settings.requestTimeoutS = requestTimeoutS;
        harness.saveSession(QStringLiteral("Amina"), type, shop);
        user.id = QStringLiteral("42");
        user.name = QStringLiteral("Amina");
        user.type = type;
        user.shop = shop;
        user.user = QString();
        harness.start();
        (void)QTest::qWaitFor([this] { return harness.topName() == u"homePage"; }, 2000);
    }

    template <typename P> P* open(P* page)
    {
        harness.app->pages().push(page);
        return page;
    }

    AppContext& context() { return harness.app->context(); }
    QWidget* window() { return harness.app.get(); }

    FakeServer server;
    AppHarness harness;
    User user;
};

// Waits for the request and gives its answer time to be handled.
inline void settle(FakeServer& server, const QString& path, int count = 1)
{
    QVERIFY(server.waitForRequest(path, 3000, count));
    QTest::qWait(150);
}

} // namespace uitest
