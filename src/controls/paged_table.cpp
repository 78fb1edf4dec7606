#include "controls/paged_table.h"

#include "controls/icons.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int rowHeight = 52;
constexpr int tickColumnWidth = 48;

class TableView : public QTableView
{
public:
    std::function<void()> onCopy;
    std::function<void(int row)> onTick;
    std::function<void()> onResized;

    // The width a cell needs for the text, as the delegate would size it (padding included).
    int cellWidth(const QString& text, bool bold) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        if (bold)
            option.font.setBold(true);
        option.fontMetrics = QFontMetrics(option.font);
        option.text = text;
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.widget = this;
        return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        if (onResized)
            onResized();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            if (onCopy)
                onCopy();
            event->accept();
            return;
        }
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && currentIndex().isValid()) {
            if (onTick)
                onTick(currentIndex().row());
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

// Draws the tick box in the mode's colours and tints the selected row; the style's own indicator
// is near invisible on the dark card. A release anywhere in the tick cell toggles it.
class TableDelegate : public QStyledItemDelegate
{
public:
    TableDelegate(const AppState& appState, QObject* parent) : QStyledItemDelegate(parent), m_appState(appState) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool dark = m_appState.darkMode();
        if (index.data(Qt::BackgroundRole).isValid())
            painter->fillRect(option.rect, dark ? QColor(0x4A, 0xC8, 0xEA, 0x38) : QColor(0x2D, 0x76, 0x8C, 0x24));
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          dark ? QColor(255, 255, 255, 40) : QColor(0xE0, 0xE0, 0xE0));
        const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const QColor accent = QColor::fromRgba(dark ? theme::selectedColor : theme::primary);
        const QRectF box(option.rect.left() + 15.0, option.rect.center().y() - 8.0, 16, 16);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            painter->drawRoundedRect(box.adjusted(-1, -1, 1, 1), 2, 2);
            painter->drawPixmap(box.toRect(), Icons::pixmap(u"check", 16, dark ? QColor(0x06, 0x23, 0x2C) : Qt::white,
                                                            painter->device()->devicePixelRatioF()));
        } else {
            painter->setPen(QPen(dark ? QColor(255, 255, 255, 180) : QColor(0, 0, 0, 138), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, 2, 2);
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.column() != 0)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            model->setData(index, Qt::Checked, Qt::CheckStateRole);
            return true;
        }
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    }

    // A cell cut short by its column shows its whole text as a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || index.column() == 0)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) + 16 > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view);
        else
            QToolTip::hideText();
        return true;
    }

private:
    const AppState& m_appState;
};

QString csvField(const QVariant& value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        text = value.toString();
    }
    // A text that a spreadsheet would run as a formula is written as plain text.
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

} // namespace

QPushButton* tableButton(const QString& text, int width, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Styled by the table's style sheet: one sheet for every cell button instead of one each.
    button->setProperty("tableButton", bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    button->setFixedSize(width, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* tableIconButton(const QString& objectName, QStringView icon, const QColor& colour, const QString& toolTip,
                             int iconSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, colour));
    button->setIconSize({iconSize, iconSize});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    return button;
}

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

void PagedTableModel::setSource(std::unique_ptr<TableRowSource> source)
{
    beginResetModel();
    m_source = std::move(source);
    m_columns = m_source ? m_source->columns() : QList<TableColumn>();
    m_firstRow = 0;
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
        if (!row)
            break;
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
    return Qt::ItemIsEnabled;
}

PagedTable::PagedTable(const AppState& appState, const QString& header, const QList<int>& pageSizes, int rowsPerPage,
                       QWidget* parent)
    : QWidget(parent), m_appState(appState), m_pageSizes(pageSizes), m_model(new PagedTableModel(this)),
      m_header(new QLabel(header, this)), m_view(new TableView), m_rowsLabel(new QLabel(tr("Rows per page:"), this)),
      m_pageSize(new QComboBox(this)), m_export(new QPushButton(tr("Export CSV"), this)), m_range(new QLabel(this)),
      m_first(new QToolButton(this)), m_previous(new QToolButton(this)), m_next(new QToolButton(this)),
      m_last(new QToolButton(this))
{
    setObjectName(QStringLiteral("pagedTable"));
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("tableHeader"));
    m_view->setParent(this);
    m_view->setObjectName(QStringLiteral("pagedTableView"));
    m_pageSize->setObjectName(QStringLiteral("rowsPerPage"));
    m_export->setObjectName(QStringLiteral("exportCsvButton"));
    m_range->setObjectName(QStringLiteral("pageRange"));
    m_first->setObjectName(QStringLiteral("firstPageButton"));
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_last->setObjectName(QStringLiteral("lastPageButton"));

    m_model->setRowsPerPage(rowsPerPage);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TableDelegate(m_appState, m_view));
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
    m_pageSize->setCurrentIndex(std::max(0, int(m_pageSizes.indexOf(rowsPerPage))));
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
    m_model->setSource(std::move(source));
    sizeColumns();
}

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
    const int count = rows->rowCount();
    const int measured = std::min(count, measuredRows);
    for (int i = 0; i < measured; ++i) {
        const int index = count <= measuredRows ? i : int(qint64(i) * count / measured);
        const std::optional<TableRow> row = rows->getRow(index);
        if (!row)
            break;
        for (int c = 0; c < columns.size() && c < row->size(); ++c) {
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
        if (columns.at(c).widget) {
            header->resizeSection(section, columns.at(c).width);
            continue;
        }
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
        m_naturalWidths.append({natural, !columns.at(c).widget && !columns.at(c).hidden});
        // On one line, and on two: the narrowest a column may become with its header in full.
        const QStringList lines = PagedTableModel::wrappedHeader(columns.at(c).header).split(u'\n');
        int twoLines = 0;
        for (const QString& line : lines)
            twoLines = std::max(twoLines, headerMetrics.horizontalAdvance(line));
        m_headerWidths.append({header->sectionSizeHint(c + 1), twoLines + headerPadding});
    }
    fitColumns();
}

void PagedTable::fitColumns()
{
    // A hidden view has no width of its own yet: it fits when shown (its resize comes then).
    const int available = m_view->viewport()->width();
    if (!m_view->isVisible() || available <= 0 || m_naturalWidths.isEmpty())
        return;
    QList<int> widths;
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
    const auto floorOf = [this, &columns](int i, bool firstPass) {
        constexpr int floor = 110;
        const int natural = m_naturalWidths.at(i).first;
        if (i < columns.size() && columns.at(i).whole)
            return natural;
        if (firstPass)
            return natural <= shortColumnWidth ? natural : std::max(shortColumnWidth, m_headerWidths.at(i).first);
        return std::min(natural, std::max(floor, m_headerWidths.at(i).second));
    };
    for (bool firstPass : {true, false})
        while (total > available) {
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
        if (widths.at(i) < m_headerWidths.value(i).first)
            wrapped.insert(i + 1);
    }
    m_model->setWrappedHeaders(wrapped);
}

void PagedTable::setRowsPerPage(int rows)
{
    const int index = int(m_pageSizes.indexOf(rows));
    if (index >= 0)
        m_pageSize->setCurrentIndex(index);
    if (rows == m_model->rowsPerPage())
        return;
    m_model->setRowsPerPage(rows);
    Q_EMIT rowsPerPageChanged(rows);
}

void PagedTable::setPage(int page)
{
    m_model->setPage(page);
}

QString PagedTable::rangeText() const
{
    const int total = m_model->totalRows();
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
            for (int r = 0; r < m_model->rowCount(); ++r) {
                QWidget* cell = rows->cellWidget(m_model->firstRow() + r, c, nullptr);
                if (!cell)
                    continue;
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
                       "QToolButton { background: transparent; border: none; }"
                       "QPushButton[tableButton] { color: white; background: %4; border: none; border-radius: 10px; }"
                       "QPushButton[tableButton=\"bold\"] { font-weight: bold; }"
                       "QPushButton[tableButton]:hover { background: %5; }"
                       "QPushButton[tableButton]:disabled { color: rgba(255,255,255,110);"
                       " background: rgba(128,128,128,90); }")
            .arg(card, text.name(QColor::HexArgb), line, primary,
                 QColor::fromRgba(theme::primary).lighter(115).name()));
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
    QString out;
    TableRowSource* rows = source();
    if (!rows)
        return out;
    const QList<TableColumn> columns = rows->columns();
    QStringList fields;
    for (const TableColumn& column : columns) {
        if (column.exported)
            fields.append(csvField(column.header));
    }
    out += fields.join(u',') + QStringLiteral("\r\n");
    const int count = rows->rowCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<TableRow> row = rows->getRow(i);
        if (!row)
            break;
        fields.clear();
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c).exported)
                fields.append(c < row->size() ? csvField(row->at(c).raw) : QString());
        }
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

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
    if (!choose) {
        choose = [](QWidget* parent, const QString& suggested) {
            return QFileDialog::getSaveFileName(parent, tr("Export table"), QDir::home().filePath(suggested),
                                                tr("CSV files (*.csv)"));
        };
    }
    const QString path = choose(this, m_exportName);
    if (path.isEmpty())
        return;
    if (!exportCsv(path)) {
        Toast::show(this, tr("Could not write %1").arg(QFileInfo(path).fileName()), palette::red, Toast::Length::Long);
        return;
    }
    Toast::show(this, tr("Saved %1").arg(QFileInfo(path).fileName()), palette::green);
    Q_EMIT exported(path);
}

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
    for (int c = 0; c < columns.size() && c < row->size(); ++c) {
        if (columns.at(c).exported)
            texts.append(row->at(c).display);
    }
    return texts.join(u'\t');
}

void PagedTable::copySelectedRow() const
{
    const QString text = selectedRowText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}
