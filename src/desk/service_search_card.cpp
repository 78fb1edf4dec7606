/*
 * Builds a catalogue card whose menu gets an edit action, wired to the base class's openEditor(),
 * and whose photo tap goes to openPhoto().
 */
#include "desk/service_search_card.h"

#include "controls/icons.h"

#include <QMenu>
#include <QToolButton>

ServiceSearchCard::ServiceSearchCard(AppContext& context, std::shared_ptr<const Service> service, QWidget* parent)
    : CatalogueCardBase(context, std::move(service), parent)
{
    setObjectName(QStringLiteral("serviceSearchCard"));
    QToolButton* button = addMenuButton();
    QAction* edit = button->menu()->addAction(Icons::icon(u"edit", Qt::white), QString());
    edit->setObjectName(QStringLiteral("editServiceAction"));
    edit->setToolTip(tr("Edit"));
    // The action has no text, so its tooltip names it; QMenu shows tooltips only when told to.
    button->menu()->setToolTipsVisible(true);
    connect(edit, &QAction::triggered, this, &CatalogueCardBase::openEditor);
}

void ServiceSearchCard::photoTapped()
{
    openPhoto();
}
