#pragma once

#include "desk/catalogue_card.h"

// A card of the search results: every user opens the photo page from its photo and the editor from
// its menu, which holds the edit pencil only.
class ServiceSearchCard : public CatalogueCardBase
{
    Q_OBJECT

public:
    ServiceSearchCard(AppContext& context, std::shared_ptr<const Service> service, QWidget* parent = nullptr);

protected:
    void photoTapped() override;
};
