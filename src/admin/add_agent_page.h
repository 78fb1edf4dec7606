#pragma once

#include "models/user.h"
#include "widgets/page.h"

class ContactFields;
class QFrame;
class QLabel;
class QPushButton;
class ServiceChoice;
class ServiceFormCard;

// Enrols a new agent of the shop: name, e-mail address, phone number and the services the agent
// performs. Hosted in the home page's body; it stays open after each answer, ready for the next.
class AddAgentPage : public Page
{
    Q_OBJECT

public:
    AddAgentPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void submit();
    void addAgent();
    // Empties the form after an answer; the loaded services stay, unticked.
    void clearTextFields();

    ContactFields* contact() const { return m_contact; }
    ServiceChoice* serviceChoice() const { return m_services; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    User m_user;
    ServiceFormCard* m_card;
    QLabel* m_icon;
    QLabel* m_heading;
    ContactFields* m_contact;
    QFrame* m_topDivider;
    ServiceChoice* m_services;
    QFrame* m_bottomDivider;
    QPushButton* m_add;
};
