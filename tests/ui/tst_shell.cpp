/*
 * Runs the application window through Qt Test and checks its start-up screens, toasts, notices,
 * fonts and theme colours. Most cases build their own AppHarness, write preferences or a session
 * into it, call start() and then examine the page on top; what is stored has to be written before
 * start() to shape the first screen. The colour cases take the colours a widget reports, and in
 * places the pixels it paints, and ask for a contrast of at least 4.5. Effects that arrive later
 * are awaited with the QTRY macros, which keep the event loop running so that timers and deferred
 * deletions can happen.
 */
#include "app_harness.h"
#include "controls/bundled_fonts.h"
#include "controls/empty_notice.h"
#include "controls/snackbar.h"
#include "controls/toast.h"
#include "desk/catalogue_card.h"
#include "paint_counter.h"
#include "shell/collapsing_list_tile.h"
#include "shell/collapsing_navigation_drawer.h"
#include "shell/home_page.h"
#include "utils/app_state.h"
#include "utils/contrast.h"
#include "utils/theme.h"
#include "widgets/loading_dialog.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a case:
// it fills the table for the slot of the same name without the ending, which then runs once per
// row.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunIsDark();
    void lightThemeWhenStoredFalse();
    void savedSessionOpensHomeAtOnce();
    void noSessionGoesThroughLogoToLogin();
    void sessionWithoutNameGoesToLogin();
    void loadingDialogRefusesEscapeAndClose();
    void secondToastReplacesFirst();
    void toastTextReadsOnItsBox_data();
    void toastTextReadsOnItsBox();
    void errorToastStaysTwoSeconds_data();
    void errorToastStaysTwoSeconds();
    void noticeIsCutAfterTwoLines();
    void usualNoticesReadInFull_data();
    void usualNoticesReadInFull();
    void noticeRestsAndFollowsTheTheme();
    void typefacesRegisteredOnce();
    void snackbarTextReadsOnItsBar_data();
    void snackbarTextReadsOnItsBar();
    void emptyNoticeReadsOnItsTile_data();
    void emptyNoticeReadsOnItsTile();
    void iconsReadOnWhatTheyStandOn_data();
    void iconsReadOnWhatTheyStandOn();
};

void TestShell::firstRunIsDark()
{
    // Nothing is stored before start(), so the dark mode seen here is the default and not a saved
    // choice.
    AppHarness harness;
    harness.start();
    QVERIFY(harness.appState.darkMode());
    QCOMPARE(harness.app->windowTitle(), QStringLiteral("Tallowick"));
}

void TestShell::lightThemeWhenStoredFalse()
{
    AppHarness harness;
    // Stored before start(), so the window comes up light instead of being switched afterwards.
    harness.preferences->setFlag(QStringLiteral("dark"), false);
    harness.start();
    QVERIFY(!harness.appState.darkMode());
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0x2D, 0x76, 0x8C));
    // The theme's typefaces are there when it writes in them.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Varela Round"));
    // QFontInfo gives the family Qt really resolved, where QFont would only repeat the name asked
    // for, so a typeface that failed to load shows as a mismatch.
    QCOMPARE(QFontInfo(QApplication::font("QLabel")).family(), QStringLiteral("Josefin Sans"));
}

void TestShell::savedSessionOpensHomeAtOnce()
{
    AppHarness harness;
    harness.saveSession(QStringLiteral("Amina"), QStringLiteral("SuperAdmin"));
    harness.start();
    // The 500 ms limit matters: noSessionGoesThroughLogoToLogin still finds the logo on top after
    // 1.5 s, so getting home this quickly means the logo was not waited for.
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), QStringLiteral("homePage"), 500);
    // A depth of 1 means that no page lies beneath home to go back to.
    QCOMPARE(harness.app->pages().depth(), 1);
}

void TestShell::noSessionGoesThroughLogoToLogin()
{
    AppHarness harness;
    harness.start();
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), QStringLiteral("splashHome"), 500);
    // The logo must still be up after this wait and give way within the next 1.5 s, so the change
    // is expected roughly 1.5 to 3 s after the logo is first seen.
    QTest::qWait(1500);
    QCOMPARE(harness.topName(), QStringLiteral("splashHome"));
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), QStringLiteral("loginPage"), 1500);
    // The brand title's typeface is there when it shows.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Lobster"))).family(), QStringLiteral("Lobster"));
    // The splash screens replaced themselves: nothing lies below the login screen.
    QCOMPARE(harness.app->pages().depth(), 1);
}

void TestShell::sessionWithoutNameGoesToLogin()
{
    AppHarness harness;
    harness.saveSession(QStringLiteral("Amina"), QStringLiteral("Admin"));
    // Only the name is taken out and the rest of the session stays, which tells an incomplete
    // session from a missing one.
    harness.preferences->remove(QStringLiteral("name"));
    harness.start();
    // The check stops at the logo, which a complete session does not wait on;
    // noSessionGoesThroughLogoToLogin follows the way from there to the login page.
    QTRY_COMPARE_WITH_TIMEOUT(harness.topName(), QStringLiteral("splashHome"), 500);
}

void TestShell::loadingDialogRefusesEscapeAndClose()
{
    AppHarness harness;
    harness.start();
    // Gives Escape something to close: if the key got past the dialog, the depth would fall from 2
    // to 1.
    harness.app->pages().push(new QWidget);
    LoadingDialogKey key = Dialogs::showLoadingDialog(harness.top());
    QVERIFY(key);
    QTRY_VERIFY(key->isVisible());
    // Four ways to dismiss the dialog are tried: Escape on the dialog, Escape on the window,
    // close() and a click near the dialog's corner. processEvents() then lets queued effects run,
    // so that a late close would be noticed too.
    QTest::keyClick(key.data(), Qt::Key_Escape);
    QTest::keyClick(harness.app.get(), Qt::Key_Escape);
    key->close();
    QTest::mouseClick(key.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    QVERIFY(key && key->isVisible());
    QCOMPARE(harness.app->pages().depth(), 2); // Escape did not close the page beneath either

    // Closing clears the key, so a pointer of its own is needed to follow the widget: it must be
    // hidden or gone at once, and deleted once the event loop has run.
    const QPointer<LoadingDialog> dialog = key.data();
    Dialogs::closeLoadingDialog(key);
    QVERIFY(!key);
    QVERIFY(!dialog || !dialog->isVisible());
    QTRY_VERIFY(!dialog);
    Dialogs::closeLoadingDialog(key); // a second close is harmless
}

void TestShell::secondToastReplacesFirst()
{
    AppHarness harness;
    harness.start();
    Toast::show(harness.top(), QStringLiteral("first"));
    // Shown while the first toast is still up, and given a different length so that the two can be
    // told apart by time as well as by text.
    Toast::show(harness.top(), QStringLiteral("second"), palette::green, Toast::Length::Long);
    auto* shown = qobject_cast<QLabel*>(Toast::current(harness.top()));
    QVERIFY(shown);
    QCOMPARE(shown->text(), QStringLiteral("second"));
    // If the first toast's timer could still end the second one, nothing would be left after this
    // wait. The long toast then has another 1.5 s to go away by itself.
    QTest::qWait(1200);
    QVERIFY(Toast::current(harness.top())); // the long toast outlives the short one's time
    QTRY_VERIFY_WITH_TIMEOUT(!Toast::current(harness.top()), 1500);
}

void TestShell::toastTextReadsOnItsBox_data()
{
    QTest::addColumn<bool>("dark");
    // Colours travel as uint because QFETCH must name the very type the column was added with;
    // hence the uint casts where rows are filled.
    QTest::addColumn<uint>("colour");
    // Every colour word, and the fixed colours the screens give.
    const QStringList words{u"white"_s,  u"black"_s, u"brown"_s, u"green"_s,  u"orange"_s, u"yellow"_s,
                            u"blue"_s,   u"gold"_s,  u"pink"_s,  u"purple"_s, u"red"_s,    u"navy"_s,
                            u"silver"_s, u"lime"_s,  u"cream"_s, u"maroon"_s, u"peach"_s,  u"plum"_s};
    const QList<std::pair<QString, uint>> fixed{{u"purple"_s, 0xFF9C27B0},
                                                {u"red accent"_s, 0xFFFF5252},
                                                {u"verification red"_s, 0xFFE53935},
                                                {u"server error red"_s, 0xFFD32F2F}};
    // Two themes times 18 words and 4 fixed colours make 44 rows. The theme in front of each name
    // tells in a failure which palette was in use.
    for (bool dark : {true, false}) {
        const QString theme = dark ? u"dark: "_s : u"light: "_s;
        for (const QString& word : words)
            QTest::newRow(qPrintable(theme + word)) << dark << uint(getColor(word));
        for (const auto& [name, colour] : fixed)
            QTest::newRow(qPrintable(theme + name)) << dark << colour;
    }
}

// At least 4.5:1 between the text and its box (WCAG AA), with the message's colour kept at the
// box's left end; both as the toast paints them.
void TestShell::toastTextReadsOnItsBox()
{
    QFETCH(bool, dark);
    QFETCH(uint, colour);
    AppHarness harness;
    harness.preferences->setFlag(u"dark"_s, dark);
    harness.start();
    Toast::show(harness.top(), u"Beard Trim added to cart"_s, colour);
    auto* toast = qobject_cast<QLabel*>(Toast::current(harness.top()));
    QVERIFY(toast);
    // The toast publishes the colours it settled on as properties. The accent must be the colour
    // passed in, unchanged, while the text and the box only have to read well together.
    const Argb box = toast->property("box").toUInt();
    const Argb text = toast->property("textColour").toUInt();
    QCOMPARE(toast->property("accent").toUInt(), colour);
    // The property alone could drift from what the label uses, so the palette must hold the same
    // colour.
    QCOMPARE(toast->palette().color(QPalette::WindowText).rgba(), text);
    const double contrast = contrastRatio(text, box);
    QVERIFY2(
        contrast >= 4.5,
        qPrintable(u"%1 on %2: %3"_s.arg(QColor::fromRgba(text).name(), QColor::fromRgba(box).name()).arg(contrast)));
    // As painted (blending may round a channel by one).
    const QImage shot = toast->grab().toImage();
    // Allows a difference of 2 in each of red, green and blue: a painted 0x2E passes for an
    // expected 0x2C, 0x2F does not. Alpha is not compared.
    const auto near = [](QRgb painted, Argb expected) {
        return qAbs(qRed(painted) - qRed(expected)) <= 2 && qAbs(qGreen(painted) - qGreen(expected)) <= 2 &&
               qAbs(qBlue(painted) - qBlue(expected)) <= 2;
    };
    // Two sample points: near the top edge at mid-width the plain box must show, and three pixels
    // from the left at mid-height the accent, compared after compositing it on the box.
    QVERIFY(near(shot.pixel(shot.width() / 2, 2), box));
    QVERIFY(near(shot.pixel(3, shot.height() / 2), composite(colour, box)));
}

void TestShell::errorToastStaysTwoSeconds_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<bool>("error");
    // Red, red accent and pink must all last as errors; green is the counter-example that keeps
    // the ordinary short time.
    QTest::newRow("red") << uint(palette::red) << true;
    QTest::newRow("red accent") << uint(palette::redAccent) << true;
    QTest::newRow("pink") << uint(palette::pink) << true;
    QTest::newRow("green") << uint(palette::green) << false;
}

void TestShell::errorToastStaysTwoSeconds()
{
    QFETCH(uint, colour);
    QFETCH(bool, error);
    AppHarness harness;
    harness.start();
    // The clock starts before show() and is read after the toast is seen to be gone, so it can
    // only overstate the toast's life. A green toast must therefore end well before 2000 ms to
    // pass.
    QElapsedTimer shown;
    shown.start();
    // Each row asks for the short length, so the longer stay of the error rows comes from the
    // colour alone.
    Toast::show(harness.top(), u"The image is larger than 5 MiB"_s, colour, Toast::Length::Short);
    QVERIFY(Toast::current(harness.top()));
    QTRY_VERIFY_WITH_TIMEOUT(!Toast::current(harness.top()), 3000);
    if (error)
        QVERIFY2(shown.elapsed() >= 2000, qPrintable(QString::number(shown.elapsed())));
    else
        QVERIFY2(shown.elapsed() < 2000, qPrintable(QString::number(shown.elapsed())));
}

void TestShell::noticeIsCutAfterTwoLines()
{
    // EmptyNotice needs only an AppState, so no window is started for this case.
    AppState state;
    EmptyNotice notice(state, QStringLiteral("There are no clients in this shop yet, add one from the front desk "
                                             "and they will appear in this list"));
    // shownText() is the text as laid out, with a newline between lines, whereas text() stays
    // whole.
    const QStringList lines = notice.shownText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    // U+2026 is the ellipsis character, a single character and not three dots, so chopped(1) below
    // removes exactly that.
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    // The words of the second line keep their spaces when it is cut.
    const QString shownWords = lines.join(u' ').chopped(1);
    // With the ellipsis gone, trimmed() drops a space that may have stood before it, and the rest
    // must be a prefix of the full text. For example, "There are no" and "clients in…" would join
    // to "There are no clients in".
    QVERIFY2(notice.text().startsWith(shownWords.trimmed()), qPrintable(shownWords));
    EmptyNotice shortNotice(state, QStringLiteral("404"));
    QCOMPARE(shortNotice.shownText(), QStringLiteral("404"));
}

void TestShell::usualNoticesReadInFull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        // addRow() formats its name in the manner of printf, so the theme is a plain C string here
        // and not a QString.
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("catalogue, %s", theme) << QStringLiteral("No Services available at the moment") << dark;
        QTest::addRow("agents, %s", theme) << QStringLiteral("Your company doesn't have agents at the moment") << dark;
        QTest::addRow("transactions, %s", theme)
            << QStringLiteral("Your company does not have transactions at the moment.") << dark;
    }
}

// The notices the lists give when they are empty read in full: the tile widens instead.
void TestShell::usualNoticesReadInFull()
{
    QFETCH(QString, text);
    QFETCH(bool, dark);
    AppHarness harness;
    harness.start();
    // Switches the running state, not the stored flag, before the notice is built.
    harness.appState.setDarkMode(dark);
    EmptyNotice notice(harness.appState, text);
    // Putting the lines back together with spaces must give the exact text: an ellipsis, a lost
    // word or a word broken in two would differ. The width below bounds how far the tile may widen
    // for this.
    QCOMPARE(notice.shownText().split(u'\n').join(u' '), text);
    QVERIFY(notice.width() <= 300);
}

void TestShell::noticeRestsAndFollowsTheTheme()
{
    AppState state;
    state.setDarkMode(false);
    EmptyNotice notice(state, QStringLiteral("Your shop has not assigned any orders today"));
    auto* label = notice.findChild<QLabel*>(QStringLiteral("emptyNoticeText"));
    QVERIFY(label);
    PaintCounter counter;
    // Installed before show() so that the first paint is counted as well.
    notice.installEventFilter(&counter);
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    QTRY_VERIFY(counter.paints > 0);
    // Shown and left alone, the notice paints no more (an idle list page costs no processor).
    QTest::qWait(100);
    // The 100 ms before this let the repaints that come with showing die down. An animation or
    // timer still running would raise the count during the next 300 ms.
    const int settled = counter.paints;
    QTest::qWait(300);
    QCOMPARE(counter.paints, settled);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor::fromRgba(theme::primary));

    // On the dark tile black would not read (2.2:1): a grey that does.
    state.setDarkMode(true);
    // Nobody touches the notice here: the label has to change because the state did, and QTRY
    // leaves time for that to happen through the event loop.
    QTRY_COMPARE(label->palette().color(QPalette::WindowText), QColor(u"#b7b7b7"_s));
}

void TestShell::typefacesRegisteredOnce()
{
    // Each harness loads the fonts as the window does, and the typefaces registered when first
    // written in are asked for again; every typeface is still registered once.
    AppHarness first;
    // Both harnesses stay alive together, so the fonts are asked for by two owners in one process,
    // where Qt's font database is shared.
    AppHarness second;
    for (int time = 0; time < 2; ++time) {
        QVERIFY(bundledFonts::useLightTheme());
        QVERIFY(bundledFonts::useBrand());
        QVERIFY(bundledFonts::useJosefinSans());
    }
    QStringList families;
    // An id that is not in use gives an empty list, so trying 0 to 99 gathers the families without
    // knowing the ids, as long as these stay below 100.
    for (int id = 0; id < 100; ++id)
        families << QFontDatabase::applicationFontFamilies(id);
    QCOMPARE(families.count(QStringLiteral("Varela Round")), 1);
    QCOMPARE(families.count(QStringLiteral("Lobster")), 1);
    // The bundled icon font has a family of its own: a system-installed "Material Icons" never
    // competes with it, and it is the one the icons are drawn in.
    QCOMPARE(families.count(QStringLiteral("Tallowick Icons")), 1);
    // The list holds only fonts the application registered, so a copy installed on the system
    // cannot make this fail.
    QVERIFY(!families.contains(QStringLiteral("Material Icons")));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Tallowick Icons"))).family(), QStringLiteral("Tallowick Icons"));
}

namespace {

// The colour an icon is drawn in: its most opaque pixel.
Argb inkOf(const QIcon& icon)
{
    // Format_ARGB32 is not premultiplied, so a half-transparent edge pixel keeps its real colour
    // instead of a darkened one.
    const QImage image = icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, and only a strictly more opaque pixel replaces it, so the first of
    // equals wins. A blank icon ends as opaque black.
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
    return ink | 0xFF000000;
}

// Failure text such as "#ffffff on #06232c: " followed by the ratio; name() leaves alpha out. It
// returns the bytes themselves, so constData() at the call stays valid until the whole check has
// been evaluated.
QByteArray ratioText(Argb text, Argb box)
{
    return u"%1 on %2: %3"_s.arg(QColor::fromRgba(text).name(), QColor::fromRgba(box).name())
        .arg(contrastRatio(text, box))
        .toUtf8();
}

} // namespace

void TestShell::snackbarTextReadsOnItsBar_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("word");
    for (bool dark : {true, false})
        for (const QString& word : {u"red"_s, u"green"_s, u"blue"_s, u"pink"_s, u"purple"_s, u"white"_s})
            QTest::newRow(qPrintable((dark ? u"dark: "_s : u"light: "_s) + word)) << dark << word;
}

void TestShell::snackbarTextReadsOnItsBar()
{
    QFETCH(bool, dark);
    QFETCH(QString, word);
    AppHarness harness;
    harness.preferences->setFlag(u"dark"_s, dark);
    harness.start();
    showSnackbar(harness.top(), u"The server could not be verified"_s, word);
    QWidget* bar = harness.window()->findChild<QWidget*>(u"snackbar"_s);
    QVERIFY(bar);
    auto* text = bar->findChild<QLabel*>(u"snackbarText"_s);
    const Argb box = bar->property("box").toUInt();
    const Argb ink = text->property("textColour").toUInt();
    // The accent must be exactly what getColor() gives for the word; only the ink and the box are
    // held to the contrast limit.
    QCOMPARE(bar->property("accent").toUInt(), getColor(word));
    QVERIFY2(contrastRatio(ink, box) >= 4.5, ratioText(ink, box).constData());
    // As painted.
    bar->ensurePolished();
    const QImage shot = bar->grab().toImage();
    // A grabbed pixel may carry its own alpha, so it is forced to full before the comparison.
    // Unlike the toast's check, this one allows no rounding.
    QCOMPARE(shot.pixel(3, 3) | 0xFF000000, box);
}

void TestShell::emptyNoticeReadsOnItsTile_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("whiteTile");
    QTest::newRow("dark, theme tile") << true << false;
    QTest::newRow("dark, white tile") << true << true;
    QTest::newRow("light, theme tile") << false << false;
    QTest::newRow("light, white tile") << false << true;
}

void TestShell::emptyNoticeReadsOnItsTile()
{
    QFETCH(bool, dark);
    QFETCH(bool, whiteTile);
    AppState state;
    state.setDarkMode(dark);
    // An empty optional leaves the tile to the theme, while a colour fixes it; the white rows
    // therefore try the same tile under both themes.
    EmptyNotice notice(state, u"No orders yet"_s,
                       whiteTile ? std::optional<QColor>(QColor(Qt::white)) : std::optional<QColor>());
    const Argb tile = notice.tileColour();
    QCOMPARE(tile, whiteTile ? Argb(0xFFFFFFFF) : (dark ? Argb(0xFF044C5E) : theme::lightTile));
    QVERIFY2(contrastRatio(notice.textColour(), tile) >= 4.5, ratioText(notice.textColour(), tile).constData());
    auto* label = notice.findChild<QLabel*>(u"emptyNoticeText"_s);
    // The style sheet is searched for the colour in #rrggbb form, so the label must be told the
    // same colour that textColour() reports.
    QVERIFY(label->styleSheet().contains(QColor::fromRgba(notice.textColour()).name()));
    // The theme changes: so does the tint.
    state.setDarkMode(!dark);
    // Both colours are read again, because the tile can change with the theme as well as the text.
    QVERIFY2(contrastRatio(notice.textColour(), notice.tileColour()) >= 4.5,
             ratioText(notice.textColour(), notice.tileColour()).constData());
}

void TestShell::iconsReadOnWhatTheyStandOn_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// The search icon on the bar, the drawer's icons and the service card's menu, as drawn.
void TestShell::iconsReadOnWhatTheyStandOn()
{
    QFETCH(bool, dark);
    AppHarness harness;
    harness.preferences->setFlag(u"dark"_s, dark);
    // This session opens home directly, and its role is the one for which the drawer tiles and the
    // two menu actions below are expected.
    harness.saveSession(u"Amina"_s, u"SuperAdmin"_s);
    harness.start();
    QTRY_COMPARE(harness.topName(), u"homePage"_s);
    auto* home = qobject_cast<HomePage*>(harness.top());
    QVERIFY(home);

    auto* search = home->findChild<QToolButton*>(u"searchButton"_s);
    const Argb bar = dark ? Argb(0xFF06232C) : Argb(0xFF2D768C);
    // The search icon is judged by its drawn pixels through inkOf(), the drawer tiles further down
    // by the colour they report.
    QVERIFY2(contrastRatio(inkOf(search->icon()), bar) >= 4.5, ratioText(inkOf(search->icon()), bar).constData());

    const Argb drawer = dark ? Argb(0xFF06232C) : Argb(0xFF2D768C);
    const QList<CollapsingListTile*> tiles = home->drawer()->findChildren<CollapsingListTile*>();
    // Without this the loop below would pass on an empty list, having checked nothing.
    QVERIFY(tiles.size() > 2);
    for (CollapsingListTile* tile : tiles) {
        // The selected tile is left out: this case makes no demand on its icon against the
        // drawer's plain colour.
        if (tile->isSelected())
            continue;
        QVERIFY2(contrastRatio(tile->iconColour(), drawer) >= 4.5,
                 (tile->title().toUtf8() + ": " + ratioText(tile->iconColour(), drawer)).constData());
    }

    // The card is built straight from a made-up service, so no list has to be fetched to reach its
    // menu.
    Service model;
    model.id = u"1"_s;
    model.name = u"Haircut"_s;
    model.amount = u"800"_s;
    model.hours = u"1"_s;
    model.minutes = u"0"_s;
    CatalogueCard card(harness.window()->context(), std::make_shared<const Service>(model), home->user(), {});
    QMenu* menu = card.menuButton()->menu();
    const Argb menuBackground = menu->property("background").toUInt();
    QCOMPARE(menuBackground, dark ? Argb(0xFF0B313B) : Argb(0xFFFFFFFF));
    // Also keeps the loop below from passing on an empty menu.
    QCOMPARE(menu->actions().size(), 2);
    for (QAction* action : menu->actions())
        QVERIFY2(contrastRatio(inkOf(action->icon()), menuBackground) >= 4.5,
                 (action->objectName().toUtf8() + ": " + ratioText(inkOf(action->icon()), menuBackground)).constData());
}

// Supplies main() with a QApplication, which widgets need. The .moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
