/*
 * Checks a paged table widget from three sides: the Qt model it exposes, the buttons, labels and
 * size box the user works, and the view that draws it. Each test builds its own AppState and
 * PagedTable, hands the table a row source through setSource(), then drives it by calls, clicks or
 * key presses and compares model data, spied signals, files or the clipboard. PaymentRows over
 * generated payments serves the tests about records, selection and export, while two small sources
 * defined here serve those about widths and row counts. The table takes ownership of its source,
 * and the selected record lives in AppState, so it outlasts a change of page or source.
 */
#include "controls/paged_table.h"
#include "reports/payments_page.h"
#include "utils/app_state.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

using Payments = QList<std::shared_ptr<const Payment>>;

// Builds records whose values all follow from their index, so that a test can work out any row.
// Index 12 gives id 13, "Client 13", "QK1012", amount 1512, paid "2024-03-18 10:12" and confirmed
// "2024-03-13". The export and clipboard tests spell such rows out, so a change here must be
// carried over to them.
Payments payments(int count)
{
    Payments list;
    for (int i = 0; i < count; ++i) {
        Payment payment;
        payment.id = i + 1;
        // The remainder keeps the day between 1 and 28, a range that each month has: index 27
        // gives 28 and index 28 starts again at 1. Days and minutes are not padded with zeros, so
        // the first record reads "2024-03-1" and "10:0".
        payment.date_confirmed = u"2024-03-%1"_s.arg(i % 28 + 1);
        Detail detail;
        detail.name = u"Client %1"_s.arg(i + 1);
        detail.TransID = u"QK%1"_s.arg(1000 + i);
        detail.amount = 1500 + i;
        detail.paid = u"2024-03-18 10:%1"_s.arg(i % 60);
        payment.details.append(detail);
        // Each record is an object of its own. Two calls give equal contents but different
        // pointers, which matters wherever a test compares a selected record with list.at(n).
        list.append(std::make_shared<const Payment>(payment));
    }
    return list;
}

// Rows of names, one of them given.
class NameSource : public TableRowSource
{
public:
    explicit NameSource(QStringList names) : m_names(std::move(names)) {}
    QList<TableColumn> columns() const override { return {{u"#"_s, {}, true}, {u"Name"_s, {}}, {u"Store"_s, {}}}; }
    int rowCount() const override { return int(m_names.size()); }
    // An index at or past the end gives no row. Only that upper bound is checked, so the index
    // must not be negative.
    std::optional<TableRow> getRow(int index) const override
    {
        if (index >= m_names.size())
            return std::nullopt;
        // The number cell carries its value as qint64 beside the text, while the other two cells
        // have text alone. Cells follow the order of columns().
        return TableRow{{QString::number(index + 1), qint64(index + 1)}, {m_names.at(index)}, {u"Kilimani"_s}};
    }
    bool isSelected(int) const override { return false; }
    void select(int) override {}

private:
    QStringList m_names;
};

// Counts the rows asked for, to show that a page builds only its own rows.
class CountingSource : public TableRowSource
{
public:
    explicit CountingSource(int rows) : m_rows(rows) {}
    QList<TableColumn> columns() const override { return {{u"#"_s, {}, true}, {u"Name"_s, {}}}; }
    int rowCount() const override { return m_rows; }
    std::optional<TableRow> getRow(int index) const override
    {
        // Counted before the bounds check, so that a request past the end shows up in the total
        // too.
        ++asked;
        if (index >= m_rows)
            return std::nullopt;
        // The index is shown as it is, counted from 0, so the first cell of a page reads the same
        // as the page's first row number.
        return TableRow{{QString::number(index), qint64(index)}, {u"row %1"_s.arg(index)}};
    }
    bool isSelected(int index) const override { return index == selected; }
    void select(int index) override { selected = index; }

    // Mutable because getRow() is const; public so that the test can read it through the pointer
    // it keeps.
    mutable int asked = 0;
    int selected = -1;

private:
    int m_rows;
};

// Gives the text of the "#" cell of each row on the current page. It reads column 1, since column
// 0 of the model holds the tick box and the source's own columns start after it.
QStringList shownIds(const PagedTableModel& model)
{
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.append(model.index(r, 1).data().toString());
    return ids;
}

} // namespace

class TestReportsTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelPassesTester();
    void pageChangeIsOneReset();
    void paging_data();
    void paging();
    void pageBuildsOnlyItsRows();
    void columnsAlignAndExplain();
    void columnWidthsHoldFromPageToPage();
    void columnsGiveWayInANarrowView();
    void selectionFollowsRecordIdentity();
    void exportWritesEveryRowWithRawValues();
    void exportCancelledWritesNothing();
    void ctrlCCopiesSelectedRow();
};

// Takes the model through sources and pages of changing size while Qt's model tester watches its
// signals and indexes.
void TestReportsTable::modelPassesTester()
{
    AppState state;
    PagedTable table(state, u"Amina's M-Pesa Transactions (Verified)"_s, {5, 10, 20}, 10);
    // Attached while the table is still without a source, so the empty model and every later
    // change come under the checks. In QtTest mode a broken rule counts as a failure of this test.
    QAbstractItemModelTester tester(table.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const Payments list = payments(23);
    table.setSource(std::make_unique<PaymentRows>(state, list));
    // 23 rows at ten a page make three pages, and index 2 is the last, with rows 20 to 22. At five
    // a page those same rows are on page index 4.
    table.setPage(2);
    table.setRowsPerPage(5);
    table.setPage(4);
    // The second row of the page that starts at row 20 is record 21. Setting its check state
    // selects that record, although the value passed is Unchecked.
    QVERIFY(table.model()->setData(table.model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(state.selectedTransaction(), list.at(21));
    // The source shrinks while a late page is shown: 3 rows fill one page only, and the source
    // after it has none. The model must come out of both with valid indexes.
    table.setSource(std::make_unique<PaymentRows>(state, payments(3)));
    table.setSource(std::make_unique<PaymentRows>(state, Payments()));
}

// Turning a page must reach the view as a single model reset, not as a run of row signals that
// would each make it update.
void TestReportsTable::pageChangeIsOneReset()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    table.setSource(std::make_unique<PaymentRows>(state, payments(100)));
    PagedTableModel* model = table.model();
    // The spies are made after setSource(), so the reset that a new source causes is not among
    // those counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    table.findChild<QToolButton*>(u"nextPageButton"_s)->click();
    QCOMPARE(resets.size(), 1);
    // None of the three sizes can be negative, so a sum of 0 proves that each of them is 0.
    QCOMPARE(inserted.size() + removed.size() + changed.size(), 0);
    QCOMPARE(model->firstRow(), 10);
    table.findChild<QToolButton*>(u"lastPageButton"_s)->click();
    QCOMPARE(resets.size(), 2);
    // Already on the last page: no page change, no reset.
    table.findChild<QToolButton*>(u"nextPageButton"_s)->click();
    QCOMPARE(resets.size(), 2);
}

// The expected page count is rows divided by page size, rounded up, but at least 1. Twelve rows at
// five a page give 3 pages, and the last one holds 12 - 10 = 2 rows. An empty table still has one
// page and shows its range as 0–0.
void TestReportsTable::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstRange");
    QTest::addColumn<QString>("lastRange");
    QTest::addColumn<int>("rowsOnLastPage");
    QTest::newRow("twelve at ten") << 12 << 10 << 2 << u"1–10 of 12"_s << u"11–12 of 12"_s << 2;
    QTest::newRow("twelve at twenty") << 12 << 20 << 1 << u"1–12 of 12"_s << u"1–12 of 12"_s << 12;
    QTest::newRow("twelve at five") << 12 << 5 << 3 << u"1–5 of 12"_s << u"11–12 of 12"_s << 2;
    QTest::newRow("exactly full") << 20 << 10 << 2 << u"1–10 of 20"_s << u"11–20 of 20"_s << 10;
    QTest::newRow("one row") << 1 << 10 << 1 << u"1–1 of 1"_s << u"1–1 of 1"_s << 1;
    QTest::newRow("no rows") << 0 << 10 << 1 << u"0–0 of 0"_s << u"0–0 of 0"_s << 0;
}

// Sets the page size through the combo box as a user would, then checks the first and the last
// page.
void TestReportsTable::paging()
{
    QFETCH(int, rows);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QFETCH(QString, firstRange);
    QFETCH(QString, lastRange);
    QFETCH(int, rowsOnLastPage);
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    table.setSource(std::make_unique<PaymentRows>(state, payments(rows)));
    auto* sizes = table.findChild<QComboBox*>(u"rowsPerPage"_s);
    QCOMPARE(sizes->count(), 3);
    sizes->setCurrentIndex(sizes->findData(perPage));
    // QComboBox does not emit activated() when its index is set from code, so the test emits it to
    // stand for the user's choice. For the rows at ten the index does not even change.
    Q_EMIT sizes->activated(sizes->currentIndex());
    QCOMPARE(table.rowsPerPage(), perPage);
    QCOMPARE(table.model()->pageCount(), pages);
    QCOMPARE(table.findChild<QLabel*>(u"pageRange"_s)->text(), firstRange);
    QCOMPARE(table.findChild<QToolButton*>(u"nextPageButton"_s)->isEnabled(), pages > 1);
    // The table is still on its first page after the change of size, so there is nothing to go
    // back to.
    QVERIFY(!table.findChild<QToolButton*>(u"previousPageButton"_s)->isEnabled());
    table.findChild<QToolButton*>(u"lastPageButton"_s)->click();
    QCOMPARE(table.findChild<QLabel*>(u"pageRange"_s)->text(), lastRange);
    QCOMPARE(table.model()->rowCount(), rowsOnLastPage);
    QVERIFY(!table.findChild<QToolButton*>(u"nextPageButton"_s)->isEnabled());
}

// Counts calls to getRow() on a list of 100000 rows, to hold the cost of a page to the size of the
// page.
void TestReportsTable::pageBuildsOnlyItsRows()
{
    AppState state;
    PagedTable table(state, u"Big"_s, {5, 10, 20}, 10);
    auto source = std::make_unique<CountingSource>(100000);
    // The table owns the source after the move, so this plain pointer is good only as long as the
    // table keeps that source.
    CountingSource* counting = source.get();
    table.setSource(std::move(source));
    // The first page, and a bounded sample of the list for the column widths: never the whole list.
    const int afterSource = counting->asked;
    // Ten rows for the first page and at most 500 for measuring the columns.
    QVERIFY2(afterSource <= 10 + 500, qPrintable(QString::number(afterSource)));
    table.setPage(5000);
    // Page index 5000 starts at row 5000 * 10 = 50000. Going there asks for its ten rows and does
    // not measure the columns again.
    QCOMPARE(counting->asked, afterSource + 10);
    QCOMPARE(shownIds(*table.model()).first(), u"50000"_s);
    // A larger page size keeps the first row shown on the page that holds it.
    table.setRowsPerPage(20);
    // Row 50000 is the start of page 2500 at twenty rows a page, so the first row stays put. The
    // new page costs 20 more requests, which with the 10 before makes 30.
    QCOMPARE(table.model()->firstRow(), 50000);
    QCOMPARE(counting->asked, afterSource + 30);
}

// Checks headers, tooltips, alignment and the two forms of an amount. The seven model columns are
// the tick box and the six of a payment, so "#" is section 1 and the amount is section 4.
void TestReportsTable::columnsAlignAndExplain()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    table.setSource(std::make_unique<PaymentRows>(state, payments(3)));
    const PagedTableModel* model = table.model();
    QCOMPARE(model->columnCount(), 7);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"#"_s);
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), u"Amount Charged"_s);
    QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), u"Price"_s);
    QCOMPARE(model->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(), u"Payment Confirmation"_s);
    // A column without an explanation gives an invalid QVariant rather than an empty string.
    QVERIFY(!model->headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    QCOMPARE(model->index(0, 4).data().toString(), u"KES 1,500"_s);
    // The display text is formatted for reading, while RawValueRole gives the plain number as
    // qint64. The export test relies on the same difference.
    QCOMPARE(model->index(0, 4).data(PagedTableModel::RawValueRole), QVariant(qint64(1500)));
    // Every row is one fixed height; nothing sizes rows to their contents.
    QCOMPARE(table.view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

// Sized columns wider than the view give way, so that the last one is never pushed out of
// sight; with room again they take back their widths.
void TestReportsTable::columnsGiveWayInANarrowView()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10}, 5);
    table.resize(1300, 500);
    table.show();
    // The widths compared below come from a window that is laid out, so the test waits until it is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    Payments list = payments(3);
    // The records are const, so the long name goes into a copy, which then takes the first
    // record's place in the list.
    Payment wordy = *list.first();
    wordy.details.first().name = u"Wanjiru Kamau-Odhiambo Njeri wa Kariuki Mwangi"_s;
    list.first() = std::make_shared<const Payment>(wordy);
    table.setSource(std::make_unique<PaymentRows>(state, list));
    QHeaderView* header = table.view()->horizontalHeader();
    // The last section is left out because it stretches over what room is left, and so has no
    // width of its own to compare.
    QList<int> roomy;
    for (int section = 0; section < header->count() - 1; ++section)
        roomy << header->sectionSize(section);
    QVERIFY(header->length() <= table.view()->viewport()->width());
    // Wider than the narrow view below.
    QVERIFY(std::accumulate(roomy.begin(), roomy.end(), 0) > 760);

    table.resize(760, 500);
    // Retried because the columns may settle only after the event loop has handled the resize.
    QTRY_VERIFY2(header->length() <= table.view()->viewport()->width(),
                 qPrintable(u"%1 > %2"_s.arg(header->length()).arg(table.view()->viewport()->width())));
    // The tick box column keeps its width; the room has to come from the others.
    QCOMPARE(header->sectionSize(0), roomy.at(0));

    table.resize(1300, 500);
    QTRY_COMPARE(header->sectionSize(2), roomy.at(2));
}

// Column widths are settled per source, not per page, so columns do not jump when the user turns a
// page or changes the page size.
void TestReportsTable::columnWidthsHoldFromPageToPage()
{
    AppState state;
    PagedTable table(state, u"Clients"_s, {5, 10}, 5);
    table.resize(1300, 600);
    table.show();
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names << u"Amina %1"_s.arg(i);
    names[12] = u"Wanjiru Kamau-Odhiambo Njeri"_s; // on the third page
    // 60 repeats of 8 characters, less the trailing space, make a name of 479 characters, far
    // wider than any sensible column.
    const QString endless = u"Nyokabi "_s.repeated(60).trimmed();
    names[13] = endless;
    table.setSource(std::make_unique<NameSource>(names));
    QHeaderView* header = table.view()->horizontalHeader();
    const auto widths = [&] {
        QList<int> sizes;
        for (int section = 0; section < header->count() - 1; ++section) // the last stretches
            sizes << header->sectionSize(section);
        return sizes;
    };
    const QList<int> first = widths();
    // Visits the other two pages and comes back to the first; 15 names at five a page make three
    // pages.
    for (int page : {1, 2, 0}) {
        table.setPage(page);
        QCOMPARE(widths(), first);
    }
    table.setRowsPerPage(10);
    QCOMPARE(widths(), first);

    // Wide enough for the third page's long name, yet capped for the endless one, which is
    // elided and shown whole in its tooltip.
    const QFontMetrics metrics(table.view()->font());
    QVERIFY(header->sectionSize(2) > metrics.horizontalAdvance(u"Wanjiru Kamau-Odhiambo Njeri"_s));
    // The endless name pushes the column to its upper bound of 360 pixels.
    QCOMPARE(header->sectionSize(2), 360);
    table.setRowsPerPage(5);
    table.setPage(2);
    // Page index 2 starts at row 10, so its row 3 is names[13], the endless one. The model returns
    // the text in full; the shortening is done in drawing.
    QCOMPARE(table.model()->index(3, 2).data().toString(), endless);
    QTableView* view = table.view();
    const QRect cell = view->visualRect(table.model()->index(3, 2));
    // A tooltip normally waits for the mouse to rest. Sending the help event to the viewport asks
    // for it at once, at the cell's centre in local and global coordinates.
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), endless);
}

// A tick belongs to the record object held by AppState, not to a row position or to equal
// contents.
void TestReportsTable::selectionFollowsRecordIdentity()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    table.resize(1200, 800);
    table.show();
    const Payments list = payments(12);
    table.setSource(std::make_unique<PaymentRows>(state, list));
    QSignalSpy notified(&state, &AppState::changed);
    QTableView* view = table.view();
    // The click lands in the name column, which shows that any part of a row selects it, not just
    // the tick box.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table.model()->index(2, 2)).center());
    QCOMPARE(state.selectedTransaction(), list.at(2));
    QCOMPARE(notified.size(), 1);
    QCOMPARE(table.model()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(table.model()->index(3, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    table.setPage(1);
    // Page index 1 holds the remaining two of the twelve records, and neither is the selected one.
    for (int r = 0; r < table.model()->rowCount(); ++r)
        QCOMPARE(table.model()->index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    table.setPage(0);
    QCOMPARE(table.model()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    // Reloaded records are new objects, equal or not: nothing is ticked.
    Payments reloaded;
    for (const auto& payment : list)
        reloaded.append(std::make_shared<const Payment>(*payment));
    table.setSource(std::make_unique<PaymentRows>(state, reloaded));
    for (int r = 0; r < table.model()->rowCount(); ++r)
        QCOMPARE(table.model()->index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

// The export must cover the whole list and not the page: there are eight records at five a page.
// It writes raw values in place of the formatted ones.
void TestReportsTable::exportWritesEveryRowWithRawValues()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 5);
    Payments list = payments(7);
    Payment twoDetails;
    twoDetails.id = 8;
    // A spreadsheet would run text that starts with "=" as a formula, so the export is expected to
    // put an apostrophe before it.
    twoDetails.date_confirmed = u"=HYPERLINK(\"x\")"_s;
    Detail first;
    first.name = u"Otieno, Jr"_s;
    first.amount = 1500;
    Detail second;
    second.name = u"Achieng \"Ace\""_s;
    second.amount = 200;
    // With two details in one payment, each detail column holds both values joined by ", ".
    // TransID and paid are left unset here, so their cells come out as the bare separator.
    twoDetails.details = {first, second};
    list.append(std::make_shared<const Payment>(twoDetails));
    table.setSource(std::make_unique<PaymentRows>(state, list));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.csv"_s);
    QString suggested;
    table.setExportName(u"mpesa-transactions.csv"_s);
    // The chooser stands in for the file dialog. It captures path and suggested by reference, so
    // both must live until the export button has been clicked.
    table.setFileChooser([&](QWidget*, const QString& name) {
        suggested = name;
        return path;
    });
    QSignalSpy exported(&table, &PagedTable::exported);
    table.findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QCOMPARE(exported.size(), 1);
    QCOMPARE(suggested, u"mpesa-transactions.csv"_s);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with the UTF-8 byte order mark, which is three bytes long; mid(3) below drops
    // it before the text is decoded.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Each line ends in CR LF, so the split leaves an empty part after the last one, which is
    // skipped.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 8);
    QCOMPARE(lines.at(0), u"#,Customer,Transaction Code,Amount Charged,Date Paid,Payment Confirmed"_s);
    QCOMPARE(lines.at(1), u"1,Client 1,QK1000,1500,2024-03-18 10:0,2024-03-1"_s);
    // Cells with a comma or a quote are quoted and inner quotes are doubled, so Achieng "Ace"
    // becomes Achieng ""Ace"". The formula cell has its apostrophe inside the quotes.
    const QString expected =
        u"8,\"Otieno, Jr, Achieng \"\"Ace\"\"\",\", \",\"1500, 200\",\", \",\"'=HYPERLINK(\"\"x\"\")\""_s;
    QCOMPARE(lines.at(8), expected);
}

// An empty path from the chooser means the user cancelled, and then no exported signal may come.
void TestReportsTable::exportCancelledWritesNothing()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    table.setSource(std::make_unique<PaymentRows>(state, payments(2)));
    table.setFileChooser([](QWidget*, const QString&) { return QString(); });
    QSignalSpy exported(&table, &PagedTable::exported);
    table.findChild<QPushButton*>(u"exportCsvButton"_s)->click();
    QCOMPARE(exported.size(), 0);

    PagedTable empty(state, u"Empty"_s, {5, 10, 20}, 10);
    empty.setSource(std::make_unique<PaymentRows>(state, Payments()));
    // With no rows there is nothing to write, so the button is disabled and the chooser is not
    // reached.
    QVERIFY(!empty.findChild<QPushButton*>(u"exportCsvButton"_s)->isEnabled());
}

// Ctrl+C copies the selected record, and leaves the clipboard as it was while there is none.
void TestReportsTable::ctrlCCopiesSelectedRow()
{
    AppState state;
    PagedTable table(state, u"Transactions"_s, {5, 10, 20}, 10);
    const Payments list = payments(15);
    table.setSource(std::make_unique<PaymentRows>(state, list));
    QApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(table.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);

    // Record 12 belongs to the second page, and the test does not turn to it: the copy follows the
    // selection, not the rows on screen.
    state.setSelectedTransaction(list.at(12));
    QTest::keyClick(table.view(), Qt::Key_C, Qt::ControlModifier);
    // Cells are parted by tabs and use the display text, so the amount reads "KES 1,512" where the
    // export would write 1512.
    QCOMPARE(QApplication::clipboard()->text(), u"13\tClient 13\tQK1012\tKES 1,512\t2024-03-18 10:12\t2024-03-13"_s);
}

QTEST_MAIN(TestReportsTable)
#include "tst_reports_table.moc"
