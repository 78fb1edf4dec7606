#include "widgets/list_page.h"

#include "controls/table_area.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

ListPage::ListPage(AppContext& context, const User& user, const Options& options, QWidget* parent)
    : Page(context, theme::darkPanel, theme::lightPage, parent), m_user(user),
      m_table(new PagedTable(context.appState, options.header, options.pageSizes, options.rowsPerPage)),
      m_area(new TableArea(context.appState, options.emptyText, options.emptyTile, m_table, this)),
      m_column(new QVBoxLayout(this)), m_bar(options.backTitle.has_value())
{
    setObjectName(options.objectName);
    connect(m_area, &TableArea::retryRequested, this, [this] {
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
    if (context().appState.serverChanges() != m_changesSeen)
        refetch();
}

void ListPage::showNote(QWidget* note)
{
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
