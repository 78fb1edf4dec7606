#pragma once

#include "models/agent.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QPointer>
#include <memory>

class SlideDialog;

// Rows of the agents table, with each agent's services dialog, the way to change them and the
// archive switch. Selection is the shared state's selectedAgent.
class AgentRows : public ChangingRowSource<AgentRows, Agent>
{
public:
    enum Column
    {
        Number,
        Name,
        Email,
        Phone,
        DateAdded,
        SpecialtyOffering,
        UpdateServices,
        Archived,
        ArchiveAction,
        ColumnCount
    };

    AgentRows(AppContext& context, Records agents, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const Agent& agent, Column column);

    // The dialog listing the agent's services, or offering to add some.
    SlideDialog* showServiceList(const Pointer& agent);
    // Archives the agent, or lifts its archive; a success opens a fresh home page.
    // "Archive Agent" and "Disable Archive" ask first, as the staff list does.
    ConfirmDialog* confirmArchive(const Pointer& agent);
    void updateUserArchiveStatus(const Pointer& agent, QPointer<ConfirmDialog> confirmation);
    // Replaces the agents list by the agent services page.
    void editServices(const Pointer& agent);
};

// The shop's agents in a paged table, opened over the home page.
class AgentsPage : public RecordListPage<Agent>
{
    Q_OBJECT

public:
    AgentsPage(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchAgents();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
