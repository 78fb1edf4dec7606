/*
 * Fills a page with a stretch and, when it is opened on top, a back bar above that; the title
 * becomes the object name in both cases.
 */
#include "pages/placeholder_page.h"

#include "utils/theme.h"
#include "widgets/page_stack.h"
#include "widgets/title_bar.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(AppContext& context, const QString& title, bool onTop, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent)
{
    setObjectName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (onTop) {
        auto* bar = createBackBar(title, false);
        layout->addWidget(bar);
    }
    layout->addStretch(1);
}
