// What the desk's shared pieces leave readable: table columns, toasts, centred titles.

#include "controls/paged_table.h"
#include "controls/toast.h"
#include "ui_test_support.h"
#include "utils/app_state.h"
#include "widgets/title_bar.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace uitest;

namespace {

// A long list whose "#" holds six digits; it counts the rows it is asked for.
class NumberedRows : public TableRowSource
{
public:
    explicit NumberedRows(int count) : m_count(count) {}

    // The declared widths, 40, 60 and 120, are not what the test checks. It measures the text of
    // the shown cells and compares that with the sections the table ends up with.
    QList<TableColumn> columns() const override
    {
        QList<TableColumn> columns;
        for (const auto& [header, width] :
             {std::pair{QStringLiteral("#"), 40}, {QStringLiteral("Status"), 60}, {QStringLiteral("Store"), 120}}) {
            TableColumn column;
            column.header = header;
            column.width = width;
            columns.append(column);
        }
        return columns;
    }
    int rowCount() const override { return m_count; }
    std::optional<TableRow> getRow(int index) const override
    {
        // Counted before the range check, so a request outside the list counts as well.
        ++asked;
        if (index < 0 || index >= m_count)
            return std::nullopt;
        // Row 0 reads 100000 and row 100020 reads 200020, which is the text the test measures.
        return TableRow{TableCell(QString::number(100000 + index)), TableCell(QStringLiteral("REDO APPROVED")),
                        TableCell(QStringLiteral("Westlands"))};
    }
    bool isSelected(int) const override { return false; }
    void select(int) override {}

    // Mutable because getRow() is const; the test reads it to see how much of the list the table
    // fetched.
    mutable int asked = 0;

private:
    int m_count;
};

} // namespace

class TestDeskLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void columnsFitThePageShown();
    void toastWidensBeforeItWraps_data();
    void toastWidensBeforeItWraps();
    void centredTitleIsCentredOnTheBar_data();
    void centredTitleIsCentredOnTheBar();
};

void TestDeskLook::init()
{
    // Keeps what goes through QStandardPaths out of the user's own directories.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDeskLook::columnsFitThePageShown()
{
    // Declared before the window, so it is still there when the window deletes the table that was
    // built with it.
    AppState state;
    QWidget window;
    window.resize(1000, 600);
    auto* table = new PagedTable(state, QStringLiteral("Orders"), {10, 20}, 10, &window);
    table->setGeometry(window.rect());
    // At 10 rows a page, 10002 full pages cover the first 100020 rows and five rows remain, the
    // first of them numbered 200020.
    auto source = std::make_unique<NumberedRows>(100025);
    // Taken before ownership moves to the table. It is read again below, so the table has to keep
    // this source until then.
    NumberedRows* rows = source.get();
    table->setSource(std::move(source));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    table->setPage(10002);
    QCoreApplication::processEvents();

    // The page's rows, a handful of times at most, and the one sample of at most 500 rows that
    // sizes the columns when the list is loaded.
    QVERIFY2(rows->asked <= 60 + 500, qPrintable(QString::number(rows->asked)));
    QTableView* view = table->view();
    const QFontMetrics metrics(view->font());
    QHeaderView* header = view->horizontalHeader();
    // The source's columns are one section further right in the view: "#", its first column, is
    // checked at section 1 and "Status" at section 2.
    for (const auto& [column, text] : {std::pair{1, QStringLiteral("200020")}, {2, QStringLiteral("REDO APPROVED")}})
        QVERIFY2(header->sectionSize(column) >= metrics.horizontalAdvance(text) + 16,
                 qPrintable(QStringLiteral("%1: %2").arg(text).arg(header->sectionSize(column))));
    // The last column takes the rest of the width, so nothing scrolls sideways.
    QCOMPARE(header->length(), view->viewport()->width());
}

void TestDeskLook::toastWidensBeforeItWraps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("short") << "Manicure added to cart" << true;
    // 123 characters, which have to wrap, because the test holds each toast below half the
    // window's width.
    QTest::newRow("long") << QString(QStringLiteral("A service in the cart has no valid price ")).repeated(3) << false;
}

void TestDeskLook::toastWidensBeforeItWraps()
{
    QFETCH(QString, text);
    QFETCH(bool, oneLine);
    QWidget window;
    window.resize(1366, 768);
    window.show();
    Toast::show(&window, text, palette::green);
    auto* toast = qobject_cast<QLabel*>(Toast::current(&window));
    QVERIFY(toast);
    const QFontMetrics metrics(toast->font());
    // The limit is 683 pixels for a 1366 wide window, and the wrapped toast has to keep to it too.
    QVERIFY(toast->width() < window.width() / 2);
    // A toast lower than two lines of text plus 20 pixels counts as one line. The long text must
    // reach at least that height.
    QCOMPARE(toast->height() < 2 * metrics.lineSpacing() + 20, oneLine);
    // Halving whole numbers can lose half a pixel on each side, hence the tolerance of one.
    QVERIFY(qAbs(toast->x() + toast->width() / 2 - window.width() / 2) <= 1);
}

void TestDeskLook::centredTitleIsCentredOnTheBar_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("actions");
    // The number of action buttons varies because they take room on the bar, and the title's
    // centre may not move with them.
    QTest::newRow("no action") << "View Queue" << 0;
    QTest::newRow("one action") << "My Cart" << 1;
    QTest::newRow("two actions") << "Sales Overview" << 2;
}

void TestDeskLook::centredTitleIsCentredOnTheBar()
{
    QFETCH(QString, title);
    QFETCH(int, actions);
    AppState state;
    QWidget window;
    window.resize(1366, 768);
    auto* bar = new TitleBar(state, title, true, &window);
    for (int i = 0; i < actions; ++i)
        bar->addAction(QStringLiteral("receipt"), QString());
    bar->setGeometry(0, 0, window.width(), 56);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* text = bar->findChild<QLabel*>(QStringLiteral("titleBarText"));
    QCOMPARE(text->text(), title);
    // A label narrower than its size hint would cut the title, so being centred is not enough.
    QVERIFY(text->width() >= text->sizeHint().width());
    QVERIFY(qAbs(text->geometry().center().x() - bar->width() / 2) <= 1);
}

QTEST_MAIN(TestDeskLook)
#include "tst_desk_look.moc"
