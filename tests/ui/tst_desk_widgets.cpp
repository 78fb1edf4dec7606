/*
 * Drives the shared controls on their own, in bare windows without a session or a server, using
 * simulated keys and clicks, and reads the result from their accessors and from signal spies.
 * Tests with several cases take their rows from the slot of the same name ending in _data. The
 * fonts are loaded once before the first test, since the text controls are measured with them. The
 * tests share the process-wide pixmap cache, so the one that shrinks it must put its limit back.
 * Whatever follows an animation, a load or a deferred deletion is waited for, not read at once.
 */
#include "app/main_window.h"
#include "controls/bottom_sheet.h"
#include "controls/clock_time_picker.h"
#include "controls/icons.h"
#include "controls/lottie_player.h"
#include "controls/network_image.h"
#include "controls/phone_input.h"
#include "controls/shared_palette_style.h"
#include "controls/shrink_text.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QtTest>

// Qt Test runs these slots in the order declared, with initTestCase() first. iconsDrawnOnce()
// compares cached pixmaps and equalColoursDrawnOnce() empties the cache, but each builds what it
// needs, so neither relies on the other.
class TestDeskWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void international_data();
    void international();
    void phoneInputReportsEveryChange();
    void countryChooser_data();
    void countryChooser();
    void choosingACountry();
    void bottomSheetCloses_data();
    void bottomSheetCloses();
    void clockDialPicksHourThenMinute();
    void iconsDrawnOnce();
    void equalColoursDrawnOnce();
    void animationsLoad_data();
    void animationsLoad();
    void shrinkTextStopsAtItsMinimum();
    void photoFromAnAddress();
};

void TestDeskWidgets::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Fonts belong to the application, so one call serves all the tests below.
    MainWindow::loadFonts();
}

void TestDeskWidgets::international_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("valid");
    QTest::newRow("Kenya") << "KE"
                           << "712345678"
                           << "+254712345678" << true;
    // The leading 0 of the national form is dropped before the dial code goes in front: 0712345678
    // becomes +254712345678, the same as without it.
    QTest::newRow("Kenya, trunk 0") << "KE"
                                    << "0712345678"
                                    << "+254712345678" << true;
    // A number still being typed is reported with its dial code all the same, so the reported text
    // alone does not tell whether it is whole.
    QTest::newRow("Kenya, partial") << "KE"
                                    << "71"
                                    << "+25471" << false;
    // An empty field reports the bare dial code and not an empty string. A caller that wants to
    // know whether anything was typed cannot test for emptiness.
    QTest::newRow("Kenya, empty") << "KE"
                                  << ""
                                  << "+254" << false;
    QTest::newRow("United Kingdom") << "GB"
                                    << "7400123456"
                                    << "+447400123456" << true;
    QTest::newRow("Uganda") << "UG"
                            << "712345678"
                            << "+256712345678" << true;
    // Surplus digits are kept, not cut off; validity is what tells the caller.
    QTest::newRow("Kenya, too long") << "KE"
                                     << "71234567890"
                                     << "+25471234567890" << false;
}

void TestDeskWidgets::international()
{
    QFETCH(QString, region);
    QFETCH(QString, typed);
    QFETCH(QString, reported);
    QFETCH(bool, valid);
    // Both functions are static and take the region and the text, so no widget is needed here.
    QCOMPARE(PhoneInput::international(region, typed), reported);
    QCOMPARE(PhoneInput::isValidNumber(region, typed), valid);
}

void TestDeskWidgets::phoneInputReportsEveryChange()
{
    QWidget window;
    window.resize(800, 600);
    auto* input =
        new PhoneInput(QStringLiteral("Phone Number"), QStringLiteral("712345678"), QStringLiteral("KE"), &window);
    window.show();
    QCOMPARE(input->region(), QStringLiteral("KE"));
    QCOMPARE(input->dialCode(), 254);
    QCOMPARE(input->lineEdit()->placeholderText(), QStringLiteral("712345678"));
    // Attached after construction, so the count starts with the first key typed.
    QSignalSpy reports(input, &PhoneInput::changed);
    // Five keys, of which the letter and the dash are refused without a report: 712 remains, and
    // three reports were made.
    QTest::keyClicks(input->lineEdit(), QStringLiteral("7a1-2"));
    QCOMPARE(input->text(), QStringLiteral("712"));
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.last().first().toString(), QStringLiteral("+254712"));
    QTest::keyClick(input->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(reports.last().first().toString(), QStringLiteral("+25471"));
    // A new region reports the same digits under its own code: 71 goes from +25471 to +25571.
    input->setRegion(QStringLiteral("TZ"));
    QCOMPARE(reports.last().first().toString(), QStringLiteral("+25571"));
    input->clear();
    // Three digits, one Backspace and one change of region make five, so clear() itself reports
    // nothing.
    QCOMPARE(reports.size(), 5);
}

void TestDeskWidgets::countryChooser_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<int>("atMost");
    QTest::newRow("name") << "keny" << QStringList{"KE"} << 1;
    QTest::newRow("name, capitals") << "UNITED KING" << QStringList{"GB"} << 1;
    // Two letters also occur inside country names, such as Portugal and Uruguay, so this row
    // allows more matches than the one it requires.
    QTest::newRow("code") << "ug" << QStringList{"UG"} << 5;
    // Four regions share this code. Four required and at most four shown means exactly these.
    QTest::newRow("dial code") << "+44" << QStringList{"GB", "GG", "IM", "JE"} << 4;
    QTest::newRow("dial code without plus") << "254" << QStringList{"KE"} << 1;
    QTest::newRow("nothing") << "zzzz" << QStringList() << 0;
}

void TestDeskWidgets::countryChooser()
{
    QFETCH(QString, query);
    QFETCH(QStringList, includes);
    QFETCH(int, atMost);
    CountryChooser chooser(QStringLiteral("KE"), Qt::white);
    QVERIFY(chooser.list()->count() > 200);
    // The region passed in is the current item from the start.
    QCOMPARE(chooser.list()->currentItem()->text(), QStringLiteral("Kenya"));
    QTest::keyClicks(chooser.searchField(), query);
    QVERIFY(chooser.shownCount() <= atMost);
    QStringList shown;
    // The filter hides items and leaves them in the list, so count() stays the same and the hidden
    // flag has to be asked. The region code is in the item's user data.
    for (int i = 0; i < chooser.list()->count(); ++i) {
        if (!chooser.list()->item(i)->isHidden())
            shown << chooser.list()->item(i)->data(Qt::UserRole).toString();
    }
    for (const QString& region : includes)
        QVERIFY2(shown.contains(region), qPrintable(shown.join(u',')));
}

void TestDeskWidgets::choosingACountry()
{
    QWidget window;
    window.resize(900, 700);
    auto* input =
        new PhoneInput(QStringLiteral("Phone Number"), QStringLiteral("712345678"), QStringLiteral("KE"), &window);
    window.show();
    QVERIFY(!PhoneInput::flag(QStringLiteral("KE")).isNull());
    // Typed before the spy exists, so the single report counted below comes from the change of
    // country.
    QTest::keyClicks(input->lineEdit(), QStringLiteral("7400123456"));
    QSignalSpy reports(input, &PhoneInput::changed);
    QTest::mouseClick(input->countryButton(), Qt::LeftButton);
    BottomSheet* sheet = BottomSheet::openOver(&window);
    QVERIFY(sheet);
    auto* chooser = qobject_cast<CountryChooser*>(sheet->content());
    QTest::keyClicks(chooser->searchField(), QStringLiteral("united kingdom"));
    // Return in the search field takes the country that the query left and starts closing the
    // sheet.
    QTest::keyClick(chooser->searchField(), Qt::Key_Return);
    QCOMPARE(input->region(), QStringLiteral("GB"));
    QCOMPARE(input->countryButton()->text().trimmed(), QStringLiteral("+44"));
    QCOMPARE(reports.size(), 1);
    // The digits typed under Kenya stay and are reported again under the new dial code.
    QCOMPARE(reports.first().first().toString(), QStringLiteral("+447400123456"));
    // The sheet does not go at once, hence the wait.
    QTRY_VERIFY(!BottomSheet::openOver(&window));
}

void TestDeskWidgets::bottomSheetCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("tap beside the sheet") << "tap";
    QTest::newRow("escape") << "escape";
}

void TestDeskWidgets::bottomSheetCloses()
{
    QFETCH(QString, how);
    QWidget host;
    host.resize(600, 500);
    host.show();
    BottomSheet::Style style;
    style.heightFraction = 0.8;
    BottomSheet* sheet = BottomSheet::open(&host, new QPushButton(QStringLiteral("inside")), style);
    // Becomes null when the sheet is deleted, which is how the end of the test sees that a
    // dismissed sheet removes itself.
    QPointer<BottomSheet> watch(sheet);
    // 0.8 of the host's 500 pixels is 400, so the sheet's top rests at 100. The wait covers the
    // time it takes to get there.
    QTRY_COMPARE(sheet->sheet()->geometry(), QRect(0, 100, 600, 400));
    // A tap on the sheet itself keeps it open.
    QTest::mouseClick(sheet->sheet(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!sheet->isDismissing());
    QSignalSpy dismissed(sheet, &BottomSheet::dismissed);
    if (how == u"tap")
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(300, 50));
    else
        QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_COMPARE(dismissed.size(), 1);
    QTRY_VERIFY(!watch);
}

void TestDeskWidgets::clockDialPicksHourThenMinute()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // A default QTime is invalid, so the comparison at the end also proves that OK called back.
    QTime chosen;
    ClockTimePicker* picker = ClockTimePicker::pick(&window, QTime(9, 5), false, [&chosen](QTime t) { chosen = t; });
    QTRY_VERIFY(picker->isVisible());
    QCOMPARE(picker->mode(), ClockTimePicker::Mode::Hour);
    QWidget* dial = picker->findChild<QWidget*>(QStringLiteral("clockDial"));
    // Three o'clock sits to the right of the centre, half past at the bottom.
    QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(dial->width() - 28, dial->height() / 2));
    // The hour changes from 9 to 3, the 5 minutes stay, and the dial moves on to the minutes by
    // itself.
    QCOMPARE(picker->time(), QTime(3, 5));
    QCOMPARE(picker->mode(), ClockTimePicker::Mode::Minute);
    QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(dial->width() / 2, dial->height() - 28));
    QCOMPARE(picker->time(), QTime(3, 30));
    picker->findChild<QPushButton*>(QStringLiteral("timePickerPm"))->click();
    // The afternoon button moves the hour by twelve, 3:30 to 15:30, and leaves the minutes alone.
    QCOMPARE(picker->time(), QTime(15, 30));
    // With the dial on minutes, the Up key adds one minute.
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(picker->time(), QTime(15, 31));
    picker->findChild<QPushButton*>(QStringLiteral("timePickerOk"))->click();
    QCOMPARE(chosen, QTime(15, 31));
}

void TestDeskWidgets::animationsLoad_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("empty") << ":/assets/lottie/empty.json";
    QTest::newRow("search") << ":/assets/lottie/search.json";
    QTest::newRow("emptySales") << ":/assets/lottie/emptySales.json";
}

void TestDeskWidgets::animationsLoad()
{
    QFETCH(QString, resource);
    LottiePlayer player(resource);
    QVERIFY(player.isValid());
    QVERIFY(player.frameCount() > 1);
    player.resize(200, 200);
    player.show();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY(player.frame() > 2);
    const QImage frame = player.grab().toImage();
    int coloured = 0;
    // Every fourth pixel each way gives 50 x 50 = 2500 samples of the 200 x 200 widget at a pixel
    // ratio of 1. A sample counts when it is neither transparent nor the window colour, so a blank
    // frame gives 0.
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4)
            coloured += qAlpha(frame.pixel(x, y)) > 0 && frame.pixel(x, y) != player.palette().window().color().rgba();
    QVERIFY(coloured > 20);
    // Hiding the player must stop it, so an animation on a covered page costs nothing.
    player.hide();
    QVERIFY(!player.isPlaying());
    // A missing resource gives an invalid player, which the caller can ask about.
    QVERIFY(!LottiePlayer(QStringLiteral(":/assets/lottie/missing.json")).isValid());
}

void TestDeskWidgets::shrinkTextStopsAtItsMinimum()
{
    // The second argument is the smallest point size the text may shrink to.
    ShrinkText text(QStringLiteral("Please choose how the order will be paid for."), 12);
    QFont font = text.font();
    font.setPointSizeF(20);
    text.setFont(font);
    text.resize(2000, 40);
    QCOMPARE(text.shownPointSize(), 20.0);
    text.resize(300, 40);
    // Too narrow for 20 points on one line, so the size drops, but never below 12.
    QVERIFY(text.shownPointSize() < 20 && text.shownPointSize() >= 12);
    text.resize(60, 40);
    // Even 12 points do not fit in 60 pixels. The size stops there and the text wraps, which the
    // greater height below shows.
    QCOMPARE(text.shownPointSize(), 12.0);
    QVERIFY(text.heightForWidth(60) > QFontMetrics(QFont(font.family(), 12)).height());
}

void TestDeskWidgets::photoFromAnAddress()
{
    NetworkImage image;
    image.resize(80, 80);
    QSignalSpy states(&image, &NetworkImage::stateChanged);
    image.setAddress(QStringLiteral("qrc:/assets/images/logoshop.png"));
    // Setting the address loads nothing while the widget is hidden; showing it starts the load.
    QCOMPARE(image.state(), NetworkImage::State::Idle);
    image.show();
    QTRY_COMPARE(image.state(), NetworkImage::State::Loaded);

    NetworkImage broken;
    broken.resize(80, 80);
    broken.setAddress(QStringLiteral("not an address"));
    broken.show();
    // An address that cannot be loaded has to end in Failed, not stay in a loading state.
    QTRY_COMPARE(broken.state(), NetworkImage::State::Failed);
}

QTEST_MAIN(TestDeskWidgets)
// An icon asked for again is the very pixmap drawn the first time; another colour, size or
// ratio is drawn anew.
void TestDeskWidgets::iconsDrawnOnce()
{
    const QPixmap first = Icons::pixmap(u"lock", 24, Qt::red, 2.0);
    QVERIFY(!first.isNull());
    // 24 logical pixels at a ratio of 2 are 48 device pixels each way.
    QCOMPARE(first.size(), QSize(48, 48));
    // Equal cache keys mean the same pixmap data, not merely the same picture.
    QCOMPARE(Icons::pixmap(u"lock", 24, Qt::red, 2.0).cacheKey(), first.cacheKey());
    QCOMPARE(Icons::icon(u"lock", Qt::red).pixmap(QSize(24, 24), 2.0).toImage(), first.toImage());
    QVERIFY(Icons::pixmap(u"lock", 24, Qt::blue, 2.0).cacheKey() != first.cacheKey());
    QVERIFY(Icons::pixmap(u"lock", 18, Qt::red, 2.0).cacheKey() != first.cacheKey());
    QVERIFY(Icons::pixmap(u"lock", 24, Qt::red, 1.0).cacheKey() != first.cacheKey());
    QVERIFY(Icons::pixmap(u"home", 24, Qt::red, 2.0).cacheKey() != first.cacheKey());
}

// Every page's combo boxes and scroll bars come with palettes of their own in the same colours:
// the style's cached drawings of them are shared, so a day of pages does not fill the pixmap
// cache and push the icons out of it.
void TestDeskWidgets::equalColoursDrawnOnce()
{
    SharedPaletteStyle style;
    // The cache belongs to the whole process, so its limit is noted here and put back below.
    const int limit = QPixmapCache::cacheLimit();
    QPixmapCache::clear();
    // The limit is in kilobytes. The kept pixmap takes 64 x 64 x 4 bytes, 16 KB. A 120 x 30
    // drawing takes about 14 KB, so a thousand separate ones would need some 14 MB and push it
    // out.
    QPixmapCache::setCacheLimit(256);
    QPixmap kept(64, 64);
    kept.fill(Qt::red);
    QVERIFY(QPixmapCache::insert(QStringLiteral("tst-kept"), kept));
    QImage canvas(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (int i = 0; i < 1000; ++i) {
        QStyleOptionComboBox option;
        option.rect = QRect(0, 0, 120, 30);
        option.state = QStyle::State_Enabled;
        // A new palette on each turn has a cache key of its own although the colours are equal,
        // which is the case the style has to recognise.
        option.palette = QPalette(QColor(0x42, 0x42, 0x42), QColor(0x30, 0x30, 0x30));
        option.currentText = QStringLiteral("10");
        style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
    }
    painter.end();
    QPixmap found;
    // Looked up before the cache is cleared, and checked after the limit is restored, so a failure
    // here does not leave later tests with a small cache.
    const bool stillCached = QPixmapCache::find(QStringLiteral("tst-kept"), &found);
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(limit);
    QVERIFY(stillCached);
    // Colours of their own draw with palettes of their own, in the group the widget asks for.
    QPalette disabled(QColor(0x42, 0x42, 0x42), QColor(0x30, 0x30, 0x30));
    disabled.setCurrentColorGroup(QPalette::Disabled);
    const QPalette first = style.shared(QPalette(QColor(0x42, 0x42, 0x42), QColor(0x30, 0x30, 0x30)));
    QCOMPARE(style.shared(disabled).cacheKey(), first.cacheKey());
    // Sharing goes by colours, but the palette handed back must keep the group that was asked for,
    // or a disabled widget would be drawn as enabled.
    QCOMPARE(style.shared(disabled).currentColorGroup(), QPalette::Disabled);
    QVERIFY(style.shared(QPalette(Qt::white, Qt::black)).cacheKey() != first.cacheKey());
    QPalette gradient = first;
    gradient.setBrush(QPalette::Button, QLinearGradient(0, 0, 0, 30));
    // A palette with a gradient brush comes back as it was, under its own key, and is not shared.
    QCOMPARE(style.shared(gradient).cacheKey(), gradient.cacheKey());
}

#include "tst_desk_widgets.moc"
