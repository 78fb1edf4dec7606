#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

// One column of a paged table.
struct TableColumn
{
    QString header = {};
    QString toolTip = {};
    // Right-aligned.
    bool numeric = false;
    int width = 120;
    // The cell holds a widget (a button) built by the row source; its text is not drawn.
    bool widget = false;
    // Written to CSV exports; action-only columns are left out.
    bool exported = true;
    // Not shown (a column the signed-in role never uses); still exported.
    bool hidden = false;
    // Never narrower than its widest text (a date): the table scrolls sideways first.
    bool whole = false;
};

// One cell as a row source produces it: what is shown, and the value an export writes (numbers
// stay numbers, so amounts are not exported with their prefix and grouping).
struct TableCell
{
    QString display;
    QVariant raw;
    bool bold = false;

    TableCell() = default;
    TableCell(QString text, QVariant value = {}, bool isBold = false)
        : display(std::move(text)), raw(value.isValid() ? std::move(value) : QVariant(display)), bold(isBold)
    {}
};

using TableRow = QList<TableCell>;

// Produces a table's rows on demand. Indexes count over the whole list, not the page; the table
// asks only for the rows it shows (and for all of them when exporting).
class TableRowSource
{
public:
    virtual ~TableRowSource() = default;

    virtual QList<TableColumn> columns() const = 0;
    // Exact.
    virtual int rowCount() const = 0;
    virtual bool isRowCountApproximate() const { return false; }
    // The table's own multi-selection is not used: selection lives in the shared state.
    virtual int selectedRowCount() const { return 0; }
    // The cells of the row at index, one per column; nothing past the end.
    virtual std::optional<TableRow> getRow(int index) const = 0;
    // Whether the row's record is the one held in the shared state's selection.
    virtual bool isSelected(int index) const = 0;
    // Ticking, unticking or tapping a row: its record becomes the selection.
    virtual void select(int index) = 0;
    // The widget of a widget column's cell, owned by parent; nullptr leaves the cell empty.
    virtual QWidget* cellWidget(int /*index*/, int /*column*/, QWidget* /*parent*/) { return nullptr; }

    // Index of the selected row, if it is in this list.
    std::optional<int> selectedIndex() const;
};

// The rows of the current page over a row source. Column 0 is the tick box; the source's columns
// follow. A change of page, page size or source is one reset.
class PagedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RawValueRole = Qt::UserRole + 1
    };

    explicit PagedTableModel(QObject* parent = nullptr);

    // Takes the source; page 0 is shown.
    void setSource(std::unique_ptr<TableRowSource> source);
    TableRowSource* source() const { return m_source.get(); }

    int rowsPerPage() const { return m_rowsPerPage; }
    // Keeps the first row shown on the page that now holds it.
    void setRowsPerPage(int rows);
    int page() const;
    int pageCount() const;
    void setPage(int page);
    // Index of the first row shown, over the whole list.
    int firstRow() const { return m_firstRow; }
    int totalRows() const;

    // The selection changed elsewhere: redraw the ticks of the page.
    void refreshSelection();

    int sourceColumn(int modelColumn) const { return modelColumn - 1; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The headers of these sections are written on two lines, broken at the space nearest their
    // middle, so that they read in full in a narrow column.
    void setWrappedHeaders(const QSet<int>& sections);
    // The header broken as a wrapped section shows it.
    static QString wrappedHeader(const QString& header);

Q_SIGNALS:
    void pageChanged();

private:
    void loadPage();
    QSet<int> m_wrapped;

    std::unique_ptr<TableRowSource> m_source;
    QList<TableColumn> m_columns;
    QList<TableRow> m_rows;
    int m_rowsPerPage = 10;
    int m_firstRow = 0;
};

// A button for a table cell, 40 high: white text on the primary colour, corners rounded by 10, as
// the table's style sheet draws it.
QPushButton* tableButton(const QString& text, int width, bool bold, QWidget* parent = nullptr);

// An icon button for a table cell: the named icon in colour, iconSize pixels, flat until hovered,
// with its tool tip.
QToolButton* tableIconButton(const QString& objectName, QStringView icon, const QColor& colour, const QString& toolTip,
                             int iconSize, QWidget* parent);

// A paged data table: header text, the tick-box column and the source's columns, a footer with
// the rows-per-page choice, a CSV export button, "first–last of total" and page navigation.
// Ctrl+C copies the selected row as tab-separated text.
class PagedTable : public QWidget
{
    Q_OBJECT

public:
    // Asks where to write an export; an empty answer cancels. Tests answer it themselves.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;

    // The widest a text column is sized; how many rows of a long list are measured for it.
    static constexpr int maxColumnWidth = 360;
    // A column no wider than this keeps its width when the table fits its columns to the view.
    static constexpr int shortColumnWidth = 180;
    static constexpr int measuredRows = 500;

    PagedTable(const AppState& appState, const QString& header, const QList<int>& pageSizes, int rowsPerPage,
               QWidget* parent = nullptr);

    void setHeader(const QString& header);
    // Room kept at the right of the footer, for a button floating over the table's corner.
    void setFooterInset(int right);
    QString header() const;
    void setSource(std::unique_ptr<TableRowSource> source);
    TableRowSource* source() const { return m_model->source(); }

    PagedTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    QList<int> pageSizes() const { return m_pageSizes; }
    void setRowsPerPage(int rows);
    int rowsPerPage() const { return m_model->rowsPerPage(); }
    void setPage(int page);
    // "1–10 of 12".
    QString rangeText() const;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setExportName(const QString& name) { m_exportName = name; }
    // Writes every row, not only the page; false when the file cannot be written.
    bool exportCsv(const QString& path) const;
    // The rows as CSV text.
    QString csvText() const;
    // The selected row's shown texts separated by tabs; empty when the selection is not in this table.
    QString selectedRowText() const;
    void copySelectedRow() const;

Q_SIGNALS:
    void rowsPerPageChanged(int rows);
    void exported(const QString& path);

private:
    void onReset();
    void updateFooter();
    // Sized once per list, so that the columns stay put from page to page: each text column as
    // wide as its header and the widest of the list's rows need (sampled evenly from a long
    // list), at most maxColumnWidth; a longer text is elided and shown whole in its tooltip. The
    // last column takes what is left.
    void sizeColumns();
    // Narrows the text columns, widest first, when the sized columns are wider than the view.
    void fitColumns();
    void applyTheme();
    void exportRequested();

    const AppState& m_appState;
    QList<int> m_pageSizes;
    PagedTableModel* m_model;
    QLabel* m_header;
    QHBoxLayout* m_footer;
    QTableView* m_view;
    QLabel* m_rowsLabel;
    QComboBox* m_pageSize;
    QPushButton* m_export;
    QLabel* m_range;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
    FileChooser m_chooseFile;
    QString m_exportName = QStringLiteral("table.csv");
    std::optional<bool> m_styledDark;
    // Each column's sized width, and whether it holds text (a widget column keeps its width).
    QList<std::pair<int, bool>> m_naturalWidths;
    // Each column's header on one line and on two, as wide as the header draws it.
    QList<std::pair<int, int>> m_headerWidths;
    static constexpr int headerPadding = 24;
};
