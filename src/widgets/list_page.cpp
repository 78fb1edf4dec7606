/*
 * Lays out the frame shared by pages that show one list: a paged table inside an area that
 * switches between busy, empty, failure and rows, with an optional back bar, search field and
 * notes above it. The subclass fetches through refetch() and reports back through showRows or
 * showFailure, while m_fetchPending tells an unanswered fetch from an empty list. Typing in the
 * search field passes through a timer before it becomes searchChanged.
 */
#include "widgets/list_page.h"

#include "controls/empty_notice.h"
#include "controls/table_area.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

ListPage::ListPage(AppContext& context, const User& user, const Options& options, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState, options.header, options.pageSizes, options.rowsPerPage)),
      m_area(new TableArea(context.appState, options.emptyText, options.emptyTile, m_table, this)),
      m_column(new QVBoxLayout(this)), m_bar(options.backTitle.has_value()), m_emptyText(options.emptyText)
{
    setObjectName(options.objectName);
    connect(m_area, &TableArea::retryRequested, this, [this] {
        // Pending is set before the rows are shown as none, so that the failure gives way to the
        // busy state while the new request is out.
        m_fetchPending = true;
        showRows(false);
        refetch();
    });
    m_table->setExportName(options.exportName);
    QVBoxLayout* layout = m_column;
    if (!options.backTitle) {
        // The home page's cart button floats over the bottom right corner.
        m_table->setFooterInset(72);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(m_area);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(createBackBar(*options.backTitle, true));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(16, 16, 16, 16);
        body->addWidget(m_area);
        layout->addLayout(body, 1);
    }
}

void ListPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The record page's fetch notes the counter as its request goes out, so a page that fetched in
    // its constructor does not ask twice on its first show. With 3 noted and 5 now, it asks once.
    if (context().appState.serverChanges() != m_changesSeen)
        refetch();
}

void ListPage::showNote(QWidget* note)
{
    // Index 0 belongs to the back bar when there is one. A later note lands above an earlier one,
    // since both go in at the same index.
    m_column->insertWidget(m_bar ? 1 : 0, note);
}

void ListPage::showFailure(bool unreachable)
{
    m_area->showFailure(unreachable ? TableArea::Failure::Unreachable : TableArea::Failure::Unreadable);
}

void ListPage::showRows(bool hasRows)
{
    m_area->showFor(hasRows, m_fetchPending);
}

void ListPage::addSearchField(const QString& placeholder)
{
    // A second call keeps the first field and its hint.
    if (m_searchField)
        return;
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("listSearchField"));
    m_searchField->setPlaceholderText(placeholder);
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaxLength(40);
    m_searchField->setMinimumHeight(36);
    m_searchField->setMaximumWidth(420);
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(300);
    // Another edit restarts the single-shot timer: keys at 0, 100 and 200 ms give one
    // searchChanged, at about 500 ms.
    connect(m_searchField, &QLineEdit::textEdited, m_searchPause, qOverload<>(&QTimer::start));
    // The clear button empties the field without an edit of the user's.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_searchPause->start();
    });
    connect(m_searchPause, &QTimer::timeout, this, &ListPage::searchChanged);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("listSearchRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(m_bar ? 16 : 0, m_bar ? 12 : 0, 16, 0);
    layout->addWidget(m_searchField, 1);
    layout->addStretch(0);
    showNote(row);
    styleSearchField();
    connect(&context().appState, &AppState::darkModeChanged, this, &ListPage::styleSearchField);
}

void ListPage::styleSearchField()
{
    if (!m_searchField)
        return;
    const bool dark = context().appState.darkMode();
    // The hint reads at 4.5:1 at least on the field (Qt's own grey does not on white).
    QPalette palette = m_searchField->palette();
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(0xA9, 0xC4, 0xCC) : QColor(0x5F, 0x6B, 0x6E));
    m_searchField->setPalette(palette);
    m_searchField->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
                       " padding: 4px 10px; font-size: 14px; }")
            .arg(theme::textColorName(dark), dark ? QStringLiteral("#0A3844") : QStringLiteral("white"),
                 dark ? QStringLiteral("#5E8C99") : QStringLiteral("#6B7B80")));
}

QString ListPage::search() const
{
    // Trimmed, so that a field of blanks counts as no search, just like a page without the field.
    return m_searchField ? m_searchField->text().trimmed() : QString();
}

void ListPage::setEmptyText(const QString& text)
{
    m_emptyText = text;
    // During a search the new words are only stored; the notice takes them up when this runs with
    // the search empty.
    showEmptyText();
}

void ListPage::showEmptyText()
{
    const QString searched = search();
    m_area->notice()->setText(searched.isEmpty() ? m_emptyText
                                                 : QStringLiteral("Nothing matches \u201C%1\u201D.").arg(searched));
}
