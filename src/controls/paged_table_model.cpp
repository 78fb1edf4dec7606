/*
 * Serves one page of a longer list to a Qt view, with a tick column placed before the source's own
 * columns. A new source, page or page size first settles m_firstRow, then loadPage copies that
 * page's cells into m_rows, all inside one model reset; pageChanged follows when the reset is
 * over. Cell contents are read from that copy, but the selection is asked of the source on each
 * read. Adding m_firstRow to a view row gives the index the source expects.
 */
#include "controls/paged_table_model.h"

#include <QColor>
#include <QFont>
#include <algorithm>

// Asks row by row and stops at the first match, so an unselected list costs a full pass.
std::optional<int> TableRowSource::selectedIndex() const
{
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        if (isSelected(i))
            return i;
    }
    return std::nullopt;
}

PagedTableModel::PagedTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PagedTableModel::setSource(std::unique_ptr<TableRowSource> source, int firstRow)
{
    beginResetModel();
    m_source = std::move(source);
    m_columns = m_source ? m_source->columns() : QList<TableColumn>();
    // The new source must already be in place, because pageCount() reads it. With 12 rows at 10 a
    // page, a firstRow of 25 gives page 2, is clamped to page 1 and ends as row 10.
    m_firstRow = std::clamp(firstRow / m_rowsPerPage, 0, pageCount() - 1) * m_rowsPerPage;
    loadPage();
    endResetModel();
    Q_EMIT pageChanged();
}

void PagedTableModel::setRowsPerPage(int rows)
{
    if (rows <= 0 || rows == m_rowsPerPage)
        return;
    beginResetModel();
    m_rowsPerPage = rows;
    // Integer division rounds down to a page start: first row 30 at 25 rows a page becomes 25. The
    // result never exceeds the old value, so it needs no clamp against the list's end.
    m_firstRow = m_firstRow / rows * rows;
    loadPage();
    endResetModel();
    Q_EMIT pageChanged();
}

int PagedTableModel::page() const
{
    return m_firstRow / m_rowsPerPage;
}

int PagedTableModel::totalRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

int PagedTableModel::pageCount() const
{
    // Rounds up, so 12 rows at 10 a page give 21 / 10 = 2. An empty list still counts as one page,
    // which keeps the upper bound of the clamps at 0 or more.
    return std::max(1, (totalRows() + m_rowsPerPage - 1) / m_rowsPerPage);
}

void PagedTableModel::setPage(int page)
{
    const int first = std::clamp(page, 0, pageCount() - 1) * m_rowsPerPage;
    if (first == m_firstRow)
        return;
    beginResetModel();
    m_firstRow = first;
    loadPage();
    endResetModel();
    Q_EMIT pageChanged();
}

void PagedTableModel::loadPage()
{
    m_rows.clear();
    if (!m_source)
        return;
    const int end = std::min(m_firstRow + m_rowsPerPage, m_source->rowCount());
    m_rows.reserve(end - m_firstRow);
    for (int i = m_firstRow; i < end; ++i) {
        std::optional<TableRow> row = m_source->getRow(i);
        // Stops rather than skips: a gap would shift the later rows, and m_firstRow plus the view
        // row would no longer name the right source row.
        if (!row)
            break;
        // Pads or cuts the row to the column count, so that data() can index any column with at().
        row->resize(m_columns.size());
        m_rows.append(std::move(*row));
    }
}

void PagedTableModel::refreshSelection()
{
    if (m_rows.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size())),
                       {Qt::CheckStateRole, Qt::BackgroundRole});
}

int PagedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size()) + 1;
}

QVariant PagedTableModel::data(const QModelIndex& index, int role) const
{
    // A valid index implies a loaded row, and rows are loaded only from a source, so m_source can
    // be used below without a null check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const bool selected = m_source->isSelected(m_firstRow + row);
    if (role == Qt::BackgroundRole)
        return selected ? QVariant(QColor::fromRgba(0x332D768C)) : QVariant();
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return selected ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const TableColumn& column = m_columns.at(sourceColumn(index.column()));
    const TableCell& cell = m_rows.at(row).at(sourceColumn(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return column.widget ? QVariant() : QVariant(cell.display);
    case Qt::AccessibleTextRole:
        return cell.display;
    case RawValueRole:
        return cell.raw;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (column.numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (cell.bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool PagedTableModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Unticking selects the row too: the tick only ever moves to the row touched.
    m_source->select(m_firstRow + index.row());
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const TableColumn& column = m_columns.at(sourceColumn(section));
    switch (role) {
    case Qt::DisplayRole:
        return m_wrapped.contains(section) ? wrappedHeader(column.header) : column.header;
    case Qt::ToolTipRole:
        return column.toolTip.isEmpty() ? QVariant() : QVariant(column.toolTip);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (column.numeric ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

void PagedTableModel::setWrappedHeaders(const QSet<int>& sections)
{
    if (sections == m_wrapped)
        return;
    m_wrapped = sections;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 1, int(m_columns.size()));
}

QString PagedTableModel::wrappedHeader(const QString& header)
{
    const qsizetype middle = header.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // The strict comparison keeps the earlier space on a tie: in "Rows per page" the middle is
        // 6 and the spaces at 4 and 8 are equally near, so the break falls after "Rows".
        if (header.at(i) == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    if (best < 0)
        return header;
    QString wrapped = header;
    wrapped[best] = u'\n';
    return wrapped;
}

Qt::ItemFlags PagedTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    // Without ItemIsSelectable the view cannot build a selection of its own; the selected row
    // shows through the background and tick from data().
    return Qt::ItemIsEnabled;
}
