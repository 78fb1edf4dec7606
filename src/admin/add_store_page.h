#pragma once

#include "models/user.h"
#include "widgets/page.h"

class CardGlide;
class DropShadow;
class QFrame;
class StoreForm;

// A new store of the company, hosted in the home page's body: the store form on a raised card.
class AddStorePage : public Page
{
    Q_OBJECT

public:
    AddStorePage(AppContext& context, const User& user, QWidget* parent = nullptr);

    StoreForm* form() const { return m_form; }
    QFrame* card() const { return m_card; }

    // Sends the store once it has a name and a located place.
    void submit();
    void createStore();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    QRect cardGeometry() const;

    User m_user;
    QFrame* m_card;
    DropShadow* m_shadow = nullptr;
    StoreForm* m_form;
    CardGlide* m_cardAnimation;
    std::optional<bool> m_styledDark;
    bool m_cardPlaced = false;
};
