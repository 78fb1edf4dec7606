#pragma once

#include "models/employees_model.h"
#include "models/user_model.h"
#include "pages/list_page.h"
#include "widgets/record_row_source.h"

#include <QPointer>
#include <memory>

class SlideDialog;

// Rows of the agents table, with each agent's services dialog, the way to change them and the
// archive switch. Selection is the shared state's selectedAgent.
class EmployeesDataTable : public RecordRowSource<EmployeesDataTable, EmployeesLIst>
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

    EmployeesDataTable(AppContext& context, Records agents, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const EmployeesLIst& agent, Column column);

    // The dialog listing the agent's services, or offering to add some.
    SlideDialog* showServiceList(const Pointer& agent);
    // Archives the agent, or lifts its archive; a success opens a fresh home page.
    void updateUserArchiveStatus(const Pointer& agent);
    // Replaces the agents list by the agent services page.
    void editServices(const Pointer& agent);

private:
    AppContext& m_context;
    User m_user;
    QPointer<QWidget> m_page;
};

// The shop's agents in a paged table, opened over the home page.
class ViewEmployess : public RecordListPage<EmployeesLIst>
{
    Q_OBJECT

public:
    ViewEmployess(AppContext& context, const User& user, QWidget* parent = nullptr);

    void fetchEmployees();

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
};
