#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QWidget;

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
    // The cells of the row at index, one per column; nothing past the end, or for a row not at
    // hand.
    virtual std::optional<TableRow> getRow(int index) const = 0;
    // The rows at hand, from first up to (not including) end: all of them unless the source
    // holds only a stretch of a longer list.
    virtual std::pair<int, int> rowsAtHand() const { return {0, rowCount()}; }
    // The rows at hand are one stretch of a longer list: the first of them is the row at first,
    // and the whole list has total rows. A source that holds its whole list ignores it.
    virtual void setWindow(int /*first*/, int /*total*/) {}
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

    // Takes the source; the page that holds firstRow is shown (page 0 unless told).
    void setSource(std::unique_ptr<TableRowSource> source, int firstRow = 0);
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
