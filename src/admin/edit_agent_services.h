#pragma once

#include "models/agent.h"
#include "models/user.h"
#include "widgets/page.h"

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class ServiceChoice;
class TableArea;

// Sends the set of services that one agent performs. Opened over the agents list, either to add
// services to an agent that has none (addMode) or to change them; a success leads back to a fresh
// agents list.
class EditAgentServices : public Page
{
    Q_OBJECT

public:
    EditAgentServices(AppContext& context, std::shared_ptr<const Agent> agent, const User& user, bool addMode,
                      QWidget* parent = nullptr);

    void submit();
    void updateService();

    bool loading() const { return m_fetchPending; }
    TableArea* area() const { return m_area; }
    ServiceChoice* serviceChoice() const { return m_services; }
    QLabel* heading() const { return m_heading; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyTheme() override;

private:
    void showServices();

    std::shared_ptr<const Agent> m_agent;
    User m_user;
    bool m_fetchPending = true;
    QFrame* m_panel;
    QLabel* m_icon;
    QLabel* m_heading;
    ServiceChoice* m_services;
    QPushButton* m_update;
    TableArea* m_area;
};
