// The libraries only some screens use are loaded when one of them is first shown, never at the
// start: Qt Charts (and the OpenGL libraries it brings) with the first chart, Print Support with
// the first print.
#include "app_harness.h"
#include "controls/bar_chart.h"
#include "fake_server.h"
#include "shell/home_page.h"
#include "widgets/navigator.h"
#include "widgets/receipt_document.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Whether a shared library whose file name starts so is mapped into this process.
bool loaded(const QString& library)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        if (path.section(u'/', -1).startsWith(library))
            return true;
    }
    return false;
}

// Says no, as a cancelled print dialog does, without touching the printer.
struct CancellingChooser : PrinterChooser
{
    bool choosePrinter(QWidget*, QPrinter&) override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

} // namespace

class TestLoadedOnUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartsAndPrintingLoadWhenFirstUsed()
    {
        FakeServer server;
        server.setDefaultReply(FakeServer::Reply::text("404"));
        AppHarness harness(server.baseUrl());
        harness.saveSession(u"Amina"_s, u"SuperAdmin"_s, u"7"_s);
        harness.start();
        QTRY_COMPARE(harness.topName(), u"homePage"_s);
        QVERIFY(loaded(u"libQt6Widgets.so"_s));
        QVERIFY2(!loaded(u"libQt6Charts.so"_s), "Qt Charts is loaded at the start");
        QVERIFY2(!loaded(u"libQt6OpenGLWidgets.so"_s), "Qt's OpenGL widgets are loaded at the start");
        QVERIFY2(!loaded(u"libQt6PrintSupport.so"_s), "Print Support is loaded at the start");

        auto* home = qobject_cast<HomePage*>(harness.top());
        QVERIFY(home);
        harness.window()->context().navigator.open(Navigator::Screen::SalesOverview, home->user());
        QTRY_VERIFY(harness.top() && harness.top()->findChild<BarChart*>());
        QVERIFY(harness.top()->findChild<BarChart*>()->view());
        QVERIFY(loaded(u"libQt6Charts.so"_s));
        QVERIFY(!loaded(u"libQt6PrintSupport.so"_s));

        Receipt receipt;
        receipt.company = u"Amani Spa"_s;
        receipt.total = u"KES 1,500.0"_s;
        CancellingChooser chooser;
        const ReceiptDocument document(receipt, ReceiptPaper::Roll80mm);
        QCOMPARE(document.print(harness.window(), &chooser).outcome, receipt_printing::Outcome::Cancelled);
        QCOMPARE(chooser.asked, 1);
        QVERIFY(loaded(u"libQt6PrintSupport.so"_s));
    }
};

QTEST_MAIN(TestLoadedOnUse)
#include "tst_loaded_on_use.moc"
