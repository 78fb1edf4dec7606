/*
 * Shows a row source one page at a time in a table view, with a footer for paging, page size and
 * CSV export. A source goes to the model, and a model reset leads to onReset, which builds the
 * page's cell widgets and refreshes the footer. Columns are laid out in two steps: sizeColumns
 * measures natural widths, and fitColumns shrinks copies of them to the space there is, again when
 * the view is resized. View rows count from the page's first row, and view columns are one ahead
 * of the source's, because the tick box takes column 0.
 */
#include "controls/paged_table.h"

#include "controls/icons.h"
#include "controls/style_sheet_parts.h"
#include "controls/table_buttons.h"
#include "controls/table_csv.h"
#include "controls/table_delegate.h"
#include "controls/table_view.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int rowHeight = 52;
constexpr int tickColumnWidth = 48;

} // namespace

// Keeps a reference to appState, which must outlive the table. The model's reset signal is
// connected near the end, so the first footer text is set by hand.
PagedTable::PagedTable(const AppState& appState, const QString& header, const QList<int>& pageSizes, int rowsPerPage,
                       QWidget* parent)
    : QWidget(parent), m_appState(appState), m_pageSizes(pageSizes), m_model(new PagedTableModel(this)),
      m_header(new QLabel(header, this)), m_view(new TableView), m_rowsLabel(new QLabel(tr("Rows per page:"), this)),
      m_pageSize(new QComboBox(this)), m_export(new QPushButton(tr("Export CSV"), this)), m_range(new QLabel(this)),
      m_first(new QToolButton(this)), m_previous(new QToolButton(this)), m_next(new QToolButton(this)),
      m_last(new QToolButton(this))
{
    // The style sheet in applyTheme selects pagedTable, tableHeader and exportCsvButton by these
    // names, so a rename has to be made in both places.
    setObjectName(QStringLiteral("pagedTable"));
    // Without this a plain QWidget subclass does not paint the background its style sheet gives
    // it.
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("tableHeader"));
    m_view->setParent(this);
    m_view->setObjectName(QStringLiteral("pagedTableView"));
    forgetViewportWhenGone(m_view);
    m_pageSize->setObjectName(QStringLiteral("rowsPerPage"));
    forgetPopupWhenGone(m_pageSize);
    m_export->setObjectName(QStringLiteral("exportCsvButton"));
    m_range->setObjectName(QStringLiteral("pageRange"));
    m_first->setObjectName(QStringLiteral("firstPageButton"));
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_last->setObjectName(QStringLiteral("lastPageButton"));

    m_model->setRowsPerPage(rowsPerPage);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TableDelegate(m_appState, m_view));
    // The selected row is held by the source and set through select(), so the view's own selection
    // stays off.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setMouseTracking(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setFixedHeight(56);

    auto* view = static_cast<TableView*>(m_view);
    view->onCopy = [this] { copySelectedRow(); };
    view->onResized = [this] { fitColumns(); };
    // The view reports a row of the page, while the source counts over the whole table: row 3 of a
    // page that starts at 20 is row 23.
    view->onTick = [this](int row) {
        if (TableRowSource* rows = source())
            rows->select(m_model->firstRow() + row);
    };
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The tick box toggles through the model; a tap elsewhere on the row selects it.
        if (index.column() != 0 && source())
            source()->select(m_model->firstRow() + index.row());
    });

    for (int size : m_pageSizes)
        m_pageSize->addItem(QString::number(size), size);
    // A size that is not on offer gives -1 here, which becomes the first entry.
    m_pageSize->setCurrentIndex(std::max(0, int(m_pageSizes.indexOf(rowsPerPage))));
    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
    // setRowsPerPage can move the box without being called again.
    connect(m_pageSize, &QComboBox::activated, this,
            [this](int index) { setRowsPerPage(m_pageSize->itemData(index).toInt()); });

    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setToolTip(tr("Save every row of this table as a CSV file"));
    connect(m_export, &QPushButton::clicked, this, &PagedTable::exportRequested);

    const std::pair<QToolButton*, QString> navigation[] = {{m_first, tr("First page")},
                                                           {m_previous, tr("Previous page")},
                                                           {m_next, tr("Next page")},
                                                           {m_last, tr("Last page")}};
    for (const auto& [button, tip] : navigation) {
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setIconSize({24, 24});
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(m_first, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_model->page() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_model->page() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setPage(m_model->pageCount() - 1); });

    // Kept as a member so that setFooterInset can change its right margin later.
    auto* footer = m_footer = new QHBoxLayout;
    footer->setContentsMargins(16, 4, 8, 4);
    footer->setSpacing(12);
    footer->addStretch(1);
    footer->addWidget(m_rowsLabel);
    footer->addWidget(m_pageSize);
    footer->addWidget(m_export);
    footer->addSpacing(20);
    footer->addWidget(m_range);
    footer->addSpacing(12);
    footer->addWidget(m_first);
    footer->addWidget(m_previous);
    footer->addWidget(m_next);
    footer->addWidget(m_last);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addLayout(footer);

    connect(m_model, &QAbstractItemModel::modelReset, this, &PagedTable::onReset);
    connect(&m_appState, &AppState::changed, m_model, &PagedTableModel::refreshSelection);
    connect(&m_appState, &AppState::darkModeChanged, this, &PagedTable::applyTheme);
    // There is no source yet, so the sizing at the end of applyTheme does nothing here; setSource
    // does it.
    applyTheme();
    updateFooter();
}

void PagedTable::setFooterInset(int right)
{
    m_footer->setContentsMargins(16, 4, 8 + right, 4);
}

void PagedTable::setHeader(const QString& header)
{
    m_header->setText(header);
}

QString PagedTable::header() const
{
    return m_header->text();
}

void PagedTable::setSource(std::unique_ptr<TableRowSource> source)
{
    // The model gets the source first, because sizeColumns asks for the current one.
    m_model->setSource(std::move(source));
    sizeColumns();
}

// Swaps the rows but keeps the measured widths and hands the model the current first row, so
// columns do not jump when data is refreshed. The new source needs the same columns as the old,
// since the kept widths are looked up by column index. With nothing measured yet it is a plain
// setSource.
void PagedTable::replaceRows(std::unique_ptr<TableRowSource> source)
{
    if (m_naturalWidths.isEmpty()) {
        setSource(std::move(source));
        return;
    }
    m_model->setSource(std::move(source), m_model->firstRow());
}

// Finds each column's natural width from its header and a sample of cells, then stores what
// fitColumns needs. To be called again whenever the source or the fonts change; without a source
// it leaves everything as it was.
void PagedTable::sizeColumns()
{
    TableRowSource* rows = source();
    if (!rows)
        return;
    const QList<TableColumn> columns = rows->columns();
    QHeaderView* header = m_view->horizontalHeader();
    header->resizeSection(0, tickColumnWidth);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    // The longest texts of each column by length; only these are measured. A few, since the
    // longest by length is not always the widest drawn.
    constexpr int kept = 3;
    QList<QList<TableCell>> longest(columns.size());
    const auto [first, end] = rows->rowsAtHand();
    const int count = end - first;
    const int measured = std::min(count, measuredRows);
    for (int i = 0; i < measured; ++i) {
        // A large table is sampled evenly rather than from its top: with 1000 rows at hand and 200
        // to measure, every fifth is read. The product is taken in 64 bits, as it could overflow
        // an int.
        const int index = first + (count <= measuredRows ? i : int(qint64(i) * count / measured));
        const std::optional<TableRow> row = rows->getRow(index);
        // A row that cannot be had ends the sampling; the rows read so far still count.
        if (!row)
            break;
        for (int c = 0; c < columns.size() && c < row->size(); ++c) {
            // The list is kept longest first. With lengths 9, 7 and 4, a text of 8 goes in second
            // and the 4 drops out; one of 4 or less is skipped without a search.
            QList<TableCell>& cells = longest[c];
            const TableCell& cell = row->at(c);
            if (columns.at(c).widget || (cells.size() == kept && cell.display.size() <= cells.last().display.size()))
                continue;
            const auto place = std::find_if(cells.begin(), cells.end(), [&](const TableCell& other) {
                return cell.display.size() > other.display.size();
            });
            cells.insert(place, cell);
            if (cells.size() > kept)
                cells.removeLast();
        }
    }
    // Measured in the fonts the style sheet gives.
    m_view->ensurePolished();
    header->ensurePolished();
    const auto* view = static_cast<const TableView*>(m_view);
    for (int c = 0; c < columns.size(); ++c) {
        const int section = c + 1;
        m_view->setColumnHidden(section, columns.at(c).hidden);
        // Cell widgets are not measured: their column states its own width.
        if (columns.at(c).widget) {
            header->resizeSection(section, columns.at(c).width);
            continue;
        }
        // Starts from the header's size, so short cells do not cut the header off, and ends at
        // maxColumnWidth however long the text is.
        int width = header->sectionSizeHint(section);
        for (const TableCell& cell : std::as_const(longest[c]))
            width = std::max(width, view->cellWidth(cell.display, cell.bold));
        header->resizeSection(section, std::min(width, maxColumnWidth));
    }
    m_naturalWidths.clear();
    m_headerWidths.clear();
    const QFontMetrics headerMetrics(header->font());
    for (int c = 0; c < columns.size(); ++c) {
        const int natural = columns.at(c).hidden ? 0 : header->sectionSize(c + 1);
        // The flag tells fitColumns whether the column may give way. Hidden columns stay in the
        // list with width 0, so that indexes keep matching the source's columns.
        m_naturalWidths.append({natural, !columns.at(c).widget && !columns.at(c).hidden});
        // On one line, and on two: the narrowest a column may become with its header in full.
        const QStringList lines = PagedTableModel::wrappedHeader(columns.at(c).header).split(u'\n');
        // The wider of the header's lines decides: lines of 40 and 65 pixels need 65 plus the
        // padding.
        int twoLines = 0;
        for (const QString& line : lines)
            twoLines = std::max(twoLines, headerMetrics.horizontalAdvance(line));
        m_headerWidths.append({header->sectionSizeHint(c + 1), twoLines + headerPadding});
    }
    // The sections now have their natural widths, which may be too much for the view.
    fitColumns();
}

void PagedTable::fitColumns()
{
    // A hidden view has no width of its own yet: it fits when shown (its resize comes then).
    const int available = m_view->viewport()->width();
    if (!m_view->isVisible() || available <= 0 || m_naturalWidths.isEmpty())
        return;
    // Starts from the natural widths each time, not from the present ones, so columns grow back
    // when the view gets wider.
    QList<int> widths;
    // The tick column is not in m_naturalWidths, so its width is counted here.
    int total = tickColumnWidth;
    for (const auto& [width, text] : std::as_const(m_naturalWidths)) {
        widths.append(width);
        total += width;
    }
    // Too wide for the view: the long text columns give way, the widest first, down to their
    // floors (their texts elide, whole in the tooltip); the buttons keep their width. Still too
    // wide, the table scrolls sideways.
    // Long columns first, down to their header on one line; then any, down to the header on two
    // lines (and no less than the floor).
    const QList<TableColumn> columns = source() ? source()->columns() : QList<TableColumn>();
    // The width below which a column is not cut. In the first pass a column up to shortColumnWidth
    // is left alone; in the second, one of 90 pixels still keeps its 90, since the floor never
    // exceeds the natural width. Columns marked whole never shrink.
    const auto floorOf = [this, &columns](int i, bool firstPass) {
        constexpr int floor = 110;
        const int natural = m_naturalWidths.at(i).first;
        if (i < columns.size() && columns.at(i).whole)
            return natural;
        if (firstPass)
            return natural <= shortColumnWidth ? natural : std::max(shortColumnWidth, m_headerWidths.at(i).first);
        return std::min(natural, std::max(floor, m_headerWidths.at(i).second));
    };
    // The second pass does work only if the first could not free enough space.
    for (bool firstPass : {true, false})
        while (total > available) {
            // Finds the widest column still above its floor and the next widest after it. Equal
            // widths count as second, so the two then take turns.
            int widest = -1;
            int second = 0;
            for (int i = 0; i < widths.size(); ++i) {
                if (!m_naturalWidths.at(i).second || widths.at(i) <= floorOf(i, firstPass))
                    continue;
                if (widest < 0 || widths.at(i) > widths.at(widest)) {
                    if (widest >= 0)
                        second = std::max(second, widths.at(widest));
                    widest = i;
                } else {
                    second = std::max(second, widths.at(i));
                }
            }
            if (widest < 0)
                break;
            // Cuts the widest down to the second, to its floor or by the excess, whichever is
            // least. With floors out of reach, widths 400, 300, 200 and 200 pixels too many: 100
            // comes off the first, then the two at 300 lose a pixel in turn until both are 250.
            // The minimum of 1 ends ties and makes each round progress; it cannot break a floor,
            // as the column was above it.
            second = std::max(second, floorOf(widest, firstPass));
            const int cut = std::clamp(widths.at(widest) - second, 1, total - available);
            widths[widest] -= cut;
            total -= cut;
        }
    QHeaderView* header = m_view->horizontalHeader();
    QSet<int> wrapped;
    for (int i = 0; i < widths.size(); ++i) {
        if (header->sectionSize(i + 1) != widths.at(i))
            header->resizeSection(i + 1, widths.at(i));
        // Narrower than its header on one line, so the model is told to show that header on two.
        if (widths.at(i) < m_headerWidths.value(i).first)
            wrapped.insert(i + 1);
    }
    m_model->setWrappedHeaders(wrapped);
}

void PagedTable::setRowsPerPage(int rows)
{
    const int index = int(m_pageSizes.indexOf(rows));
    // The box follows even when the model already has this size. A size that is not on offer
    // leaves the box as it is but still reaches the model.
    if (index >= 0)
        m_pageSize->setCurrentIndex(index);
    if (rows == m_model->rowsPerPage())
        return;
    m_model->setRowsPerPage(rows);
    Q_EMIT rowsPerPageChanged(rows);
}

void PagedTable::setPage(int page)
{
    // The number is passed on unchecked; updateFooter disables the buttons that would lead past
    // either end.
    m_model->setPage(page);
}

QString PagedTable::rangeText() const
{
    const int total = m_model->totalRows();
    // Shown counting from 1: first row 20, 10 per page and 25 in total give 21–25 of 25. An empty
    // table reads 0–0 of 0.
    const int first = total == 0 ? 0 : m_model->firstRow() + 1;
    const int last = std::min(m_model->firstRow() + m_model->rowsPerPage(), total);
    const bool about = source() && source()->isRowCountApproximate();
    return tr("%1\u2013%2 of %3%4").arg(first).arg(last).arg(about ? tr("about ") : QString()).arg(total);
}

// Index widgets do not survive a reset: the view drops them, and the page's are built anew.
void PagedTable::onReset()
{
    if (TableRowSource* rows = source()) {
        const QList<TableColumn> columns = rows->columns();
        for (int c = 0; c < columns.size(); ++c) {
            if (!columns.at(c).widget)
                continue;
            // The source is asked by its own row and column numbers. It may return null for a cell
            // that needs no widget.
            for (int r = 0; r < m_model->rowCount(); ++r) {
                QWidget* cell = rows->cellWidget(m_model->firstRow() + r, c, nullptr);
                if (!cell)
                    continue;
                // An index widget is stretched over its whole cell, so the holder takes that size
                // and its layout keeps the real widget at the left, centred in height. The holder
                // owns the widget, and the view owns the holder. Its background is translucent to
                // let the row show through.
                auto* holder = new QWidget;
                holder->setAttribute(Qt::WA_TranslucentBackground);
                auto* layout = new QHBoxLayout(holder);
                layout->setContentsMargins(0, 0, 8, 0);
                layout->addWidget(cell, 0, Qt::AlignVCenter);
                layout->addStretch(1);
                m_view->setIndexWidget(m_model->index(r, c + 1), holder);
            }
        }
    }
    m_view->scrollToTop();
    updateFooter();
}

void PagedTable::updateFooter()
{
    m_range->setText(rangeText());
    const int page = m_model->page();
    const int last = m_model->pageCount() - 1;
    // Pages count from 0: of three pages the last is 2, where next and last are disabled. With a
    // single page all four are.
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page < last);
    m_last->setEnabled(page < last);
    m_export->setEnabled(m_model->totalRows() > 0);
}

void PagedTable::applyTheme()
{
    const bool dark = m_appState.darkMode();
    // The shared state also reports selections; restyling every cell for those would be wasted.
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    const QColor text = dark ? QColor(Qt::white) : QColor(0, 0, 0, 222);
    const QColor icon = dark ? QColor(Qt::white) : QColor(0, 0, 0, 160);
    const QString card = QColor::fromRgba(dark ? theme::darkCard : theme::lightPage).name();
    const QString line = dark ? QStringLiteral("rgba(255,255,255,40)") : QStringLiteral("#E0E0E0");
    const QString primary = QColor::fromRgba(theme::primary).name();
    // %1 is the card colour, %2 the text, %3 the lines and %4 the primary colour. The text keeps
    // its alpha through HexArgb. The button style is added after the substitution, so a percent
    // sign in it is not taken for a placeholder.
    setStyleSheet(
        QStringLiteral("QWidget#pagedTable { background: %1; border-radius: 4px; }"
                       "QLabel { color: %2; background: transparent; }"
                       "QLabel#tableHeader { font-size: 20px; font-weight: 500; }"
                       "QTableView { background: %1; color: %2; border: none; border-top: 1px solid %3;"
                       " border-bottom: 1px solid %3; gridline-color: %3; }"
                       "QTableView::item { border-bottom: 1px solid %3; padding: 0 8px; }"
                       "QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3;"
                       " padding: 0 8px; font-weight: 600; }"
                       "QComboBox { color: %2; background: transparent; border: none; border-bottom: 1px solid %3;"
                       " padding: 2px 6px; min-width: 44px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %4; }"
                       "QPushButton#exportCsvButton { color: white; background: %4; border: none; border-radius: 10px;"
                       " padding: 6px 14px; font-weight: 600; }"
                       "QPushButton#exportCsvButton:disabled { background: %3; }"
                       "QToolButton { background: transparent; border: none; }")
            .arg(card, text.name(QColor::HexArgb), line, primary) +
        tableButtonStyle());
    // Icons are drawn in a fixed colour, which a style sheet cannot change, so they are made anew
    // for each theme.
    m_export->setIcon(Icons::icon(u"file_download", Qt::white, 18));
    m_first->setIcon(Icons::icon(u"first_page", icon));
    m_previous->setIcon(Icons::icon(u"chevron_left", icon));
    m_next->setIcon(Icons::icon(u"chevron_right", icon));
    m_last->setIcon(Icons::icon(u"last_page", icon));
    // The theme brings its own typeface.
    sizeColumns();
}

QString PagedTable::csvText() const
{
    TableRowSource* rows = source();
    return rows ? table_csv::text(*rows) : QString();
}

// Writes to a temporary file that replaces the target on commit, so a failed export leaves an
// existing file as it was. The writes are not checked one by one: QSaveFile remembers an error,
// and commit then returns false.
bool PagedTable::exportCsv(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The byte-order mark lets spreadsheets read the names as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(csvText().toUtf8());
    return file.commit();
}

void PagedTable::exportRequested()
{
    FileChooser choose = m_chooseFile;
    // A chooser that was set takes the place of the system's dialog.
    if (!choose) {
        choose = [](QWidget* parent, const QString& suggested) {
            return QFileDialog::getSaveFileName(parent, tr("Export table"), QDir::home().filePath(suggested),
                                                tr("CSV files (*.csv)"));
        };
    }
    const QString path = choose(this, m_exportName);
    // An empty path means that the user cancelled, which is not reported as a failure.
    if (path.isEmpty())
        return;
    // An exporter takes over the whole write. This path shows no toast and emits nothing itself;
    // finishExport does both once given the result.
    if (m_exporter) {
        m_exporter(path);
        return;
    }
    finishExport(path, exportCsv(path));
}

void PagedTable::finishExport(const QString& path, bool written)
{
    if (!written) {
        Toast::show(this, tr("Could not write %1").arg(QFileInfo(path).fileName()), palette::red, Toast::Length::Long);
        return;
    }
    Toast::show(this, tr("Saved %1").arg(QFileInfo(path).fileName()), palette::green);
    // Reached only after a successful write, so listeners can count on the file being there.
    Q_EMIT exported(path);
}

// Gives the selected row's display texts joined by tabs, which spreadsheets paste into separate
// cells. It is empty without a source, without a selection, or when the source cannot give the
// row.
QString PagedTable::selectedRowText() const
{
    TableRowSource* rows = source();
    if (!rows)
        return {};
    const std::optional<int> index = rows->selectedIndex();
    if (!index)
        return {};
    const std::optional<TableRow> row = rows->getRow(*index);
    if (!row)
        return {};
    const QList<TableColumn> columns = rows->columns();
    QStringList texts;
    // Bounded by both lengths, as a row may have fewer cells than there are columns. Columns not
    // meant for export are left out with no gap: A, B, C without B gives A, tab, C.
    for (int c = 0; c < columns.size() && c < row->size(); ++c) {
        if (columns.at(c).exported)
            texts.append(row->at(c).display);
    }
    return texts.join(u'\t');
}

void PagedTable::copySelectedRow() const
{
    const QString text = selectedRowText();
    // With nothing to copy, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
