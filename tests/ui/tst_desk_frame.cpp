// The frame around the desk's pages: the drawer of each new home page, the Settings card.

#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "shell/settings_page.h"
#include "ui_test_support.h"
#include "widgets/page_stack.h"

#include <QFrame>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

using namespace uitest;

class TestDeskFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyHomePageStartsExpanded();
    void settingsCardStandsInPlace();
};

void TestDeskFrame::init()
{
    QStandardPaths::setTestModeEnabled(true);
}

// The collapse of one home page's drawer must not carry over to the next home page.
void TestDeskFrame::everyHomePageStartsExpanded()
{
    Session session;
    auto* first = qobject_cast<HomePage*>(session.harness.top());
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(first->drawer()->width(), CollapsingNavigationDrawer::collapsedWidth, 3000);

    auto* next = new HomePage(session.context(), session.user);
    session.context().pages.resetTo(next);
    CollapsingNavigationDrawer* drawer = next->drawer();
    QTRY_VERIFY(drawer->isVisible());
    QCOMPARE(drawer->width(), CollapsingNavigationDrawer::expandedWidth);
    QVERIFY(!drawer->collapsed());
    QVERIFY(drawer->logOutTile()->isVisible());
    QVERIFY(drawer->itemTiles().first()->titleShown());
    QTRY_COMPARE_WITH_TIMEOUT(drawer->width(), CollapsingNavigationDrawer::collapsedWidth, 3000);
}

// The card appears in place when the page opens, so a click lands at once; only a resize of the
// window moves it smoothly.
void TestDeskFrame::settingsCardStandsInPlace()
{
    Session session;
    auto* home = qobject_cast<HomePage*>(session.harness.top());
    QTest::mouseClick(home->drawer()->itemTiles().last(), Qt::LeftButton);
    auto* settings = qobject_cast<SettingsPage*>(home->hostedPage());
    QVERIFY(settings);
    auto* card = settings->findChild<QFrame*>(QStringLiteral("settingsCard"));
    auto* animation = settings->findChild<QPropertyAnimation*>();
    const auto centred = [&] {
        const QSize size(session.window()->width() / 2, int(session.window()->height() * 0.8));
        return QRect(QPoint((settings->width() - size.width()) / 2, (settings->height() - size.height()) / 2), size);
    };
    QCOMPARE(card->geometry(), centred());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    uitest::drainEvents();
    QCOMPARE(card->geometry(), centred());

    session.window()->resize(1200, 700);
    QTRY_COMPARE(animation->state(), QAbstractAnimation::Running);
    QTRY_COMPARE_WITH_TIMEOUT(card->geometry(), centred(), 3000);
}

QTEST_MAIN(TestDeskFrame)
#include "tst_desk_frame.moc"
