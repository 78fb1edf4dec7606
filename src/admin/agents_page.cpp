/*
 * Lists the shop's agents in a paged table, from which their services can be viewed or changed and
 * their archive state switched. AgentsPage requests the records as it is built, and makeSource()
 * wraps them in an AgentRows. There columns(), cell() and cellWidget() describe the table, tied
 * together by the order of the Column enum. An archive click runs through confirmArchive(), and
 * once confirmed updateUserArchiveStatus() sends the change.
 */
#include "admin/agents_page.h"

#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/slide_dialog.h"
#include "utils/app_state.h"
#include "utils/colors.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Handing over the getter and setter of the selected agent lets the shared base class work on this
// table's own selection.
AgentRows::AgentRows(AppContext& context, Records agents, const User& user, QWidget* page)
    : ChangingRowSource(context, std::move(agents), user, page, &AppState::selectedAgent, &AppState::setSelectedAgent)
{}

QList<TableColumn> AgentRows::columns() const
{
    // The entries must stay in the order of the Column enum, since cellWidget() casts a column's
    // index to it: index 7 is both "Agent Archived" here and Archived there. Of the widget
    // columns, that one alone is not taken out of the export, and cell() has words for it.
    return {
        {.header = QStringLiteral("#"), .numeric = true, .width = 50},
        {.header = QStringLiteral("Name"), .width = 170},
        {.header = QStringLiteral("Email"), .toolTip = QStringLiteral("User email"), .width = 210},
        {.header = QStringLiteral("Phone"), .width = 150},
        {.header = QStringLiteral("Date Added"), .numeric = true, .width = 170},
        {.header = QStringLiteral("Specialty Offering"), .width = 160, .widget = true, .exported = false},
        {.header = QStringLiteral("Update Agent Services"), .width = 195, .widget = true, .exported = false},
        {.header = QStringLiteral("Agent Archived"), .width = 145, .widget = true},
        {.header = QString(), .width = 155, .widget = true, .exported = false},
    };
}

TableCell AgentRows::cell(const Agent& agent, Column column)
{
    switch (column) {
    case Number:
        // The number goes along as a QVariant beside its text, because as text "10" sorts before
        // "9". An agent without a number gets an empty text and an invalid QVariant.
        return {agent.n ? QString::number(*agent.n) : QString(), agent.n ? QVariant(*agent.n) : QVariant()};
    case Name:
        return agent.name.value_or(QString());
    case Email:
        return agent.email.value_or(QString());
    case Phone:
        return agent.phone.value_or(QString());
    case DateAdded:
        return agent.date.value_or(QString());
    case Archived:
        return agent.archived.value_or(false) ? QStringLiteral("Archived") : QStringLiteral("Not Archived");
    // The remaining values are listed instead of using a default, so that a compiler which checks
    // enum switches can point out a new column that was left out here.
    case SpecialtyOffering:
    case UpdateServices:
    case ArchiveAction:
    case ColumnCount:
        break;
    }
    return QString();
}

// Builds the widget for one cell, or returns null for a plain text column or an index without a
// record. Each click handler keeps its own copy of the agent pointer, but also captures this, so
// the row source must live as long as its buttons can be clicked.
QWidget* AgentRows::cellWidget(int index, int column, QWidget* parent)
{
    const Pointer agent = record(index);
    if (!agent)
        return nullptr;
    // An agent whose archive state is absent counts as not archived, as it does in cell() and in
    // both archive methods.
    const bool archived = agent->archived.value_or(false);
    switch (Column(column)) {
    case SpecialtyOffering: {
        QPushButton* button = tableButton(QStringLiteral("View Services"), 135, true, parent);
        button->setObjectName(QStringLiteral("viewServicesButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, agent] { showServiceList(agent); });
        return button;
    }
    case UpdateServices: {
        QToolButton* edit =
            tableIconButton(QStringLiteral("editAgentServicesButton"), u"edit", QColor::fromRgba(palette::blue),
                            QObject::tr("Update agent services"), 24, parent);
        QObject::connect(edit, &QToolButton::clicked, edit, [this, agent] { editServices(agent); });
        return edit;
    }
    // The tick has no text beside it, so the tooltip says what it means.
    case Archived: {
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("agentArchivedCell"));
        if (archived) {
            label->setPixmap(Icons::pixmap(u"check", 24, QColor::fromRgba(palette::green), label->devicePixelRatioF()));
            label->setToolTip(QObject::tr("Archived"));
        } else {
            label->setText(QStringLiteral("Not Archived"));
        }
        return label;
    }
    case ArchiveAction: {
        // The caption names what a click will do, the opposite of the present state.
        QPushButton* button = tableButton(
            archived ? QStringLiteral("Disable Archive") : QStringLiteral("Archive Agent"), 140, true, parent);
        button->setObjectName(QStringLiteral("archiveAgentButton"));
        QObject::connect(button, &QPushButton::clicked, button, [this, agent] { confirmArchive(agent); });
        return button;
    }
    case Number:
    case Name:
    case Email:
    case Phone:
    case DateAdded:
    case ColumnCount:
        break;
    }
    return nullptr;
}

// Returns the opened dialog, or null when there is no page to open it on. The dialog lists one
// line per service; an agent without services gets a text and a button that leads to adding some.
SlideDialog* AgentRows::showServiceList(const Pointer& agent)
{
    if (!m_page)
        return nullptr;
    const QString name = agent->name.value_or(QString());
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("agentServicesList"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    const QString textStyle =
        QStringLiteral("color: %1; font-size: 14px;").arg(theme::textColorName(m_appState.darkMode()));
    // Created before the content is filled in, because the button's handler below needs the dialog
    // to close it.
    auto* dialog = new SlideDialog(m_appState, m_page, name + QStringLiteral("'s Services"), content);
    if (agent->jobs.isEmpty()) {
        auto* text = new QLabel(
            QStringLiteral("Apparently ") + name + QStringLiteral(" does not have services at the moment. "), content);
        text->setObjectName(QStringLiteral("agentNoServicesText"));
        text->setWordWrap(true);
        text->setStyleSheet(textStyle);
        auto* add = new QPushButton(QStringLiteral("ADD SERVICES FOR THIS AGENT"), content);
        add->setFixedSize(260, 40);
        add->setCursor(Qt::PointingHandCursor);
        add->setStyleSheet(primaryButtonStyle());
        add->setObjectName(QStringLiteral("addAgentServicesButton"));
        layout->addWidget(text);
        layout->addWidget(add, 0, Qt::AlignHCenter);
        // The handler uses these locals in place of this, so the button in an open dialog does not
        // depend on the row source.
        AppContext& context = m_context;
        const User user = m_user;
        QObject::connect(add, &QPushButton::clicked, dialog, [dialog, &context, agent, user] {
            // The dialog is closed before the services page opens. That page goes on top here,
            // whereas editServices() puts it in place of the agents list.
            dialog->reject();
            context.navigator.agentServices(user, agent, true, Navigator::Placement::OnTop);
        });
    } else {
        for (const agent_record::Job& job : agent->jobs) {
            auto* line = new QLabel(job.name.value_or(QString()), content);
            line->setObjectName(QStringLiteral("agentServiceName"));
            line->setStyleSheet(textStyle);
            layout->addWidget(line);
        }
    }
    layout->addStretch(1);
    dialog->open();
    return dialog;
}

void AgentRows::editServices(const Pointer& agent)
{
    m_context.navigator.agentServices(m_user, agent, false, Navigator::Placement::InsteadOfTop);
}

ConfirmDialog* AgentRows::confirmArchive(const Pointer& agent)
{
    const QString text = QStringLiteral("If you go ahead, ") + agent->name.value_or(QString()) +
                         (agent->archived.value_or(false) ? QStringLiteral(" will be removed from archive.")
                                                          : QStringLiteral(" will be archived."));
    // The callback receives the confirmation as a QPointer, which becomes null if the dialog is
    // deleted, and passes it on with the request.
    return askBeforeChange(
        m_appState, m_page, QStringLiteral("archiveAgentDialog"), text,
        [this, agent](QPointer<ConfirmDialog> confirmation) { updateUserArchiveStatus(agent, confirmation); });
}

// Sends the opposite of the record's present state. For an agent not yet archived, sendArchive()
// gets the request with true and also its reverse with false, plus the text to show. For an
// archived agent a single request with false goes through sendChange().
void AgentRows::updateUserArchiveStatus(const Pointer& agent, QPointer<ConfirmDialog> confirmation)
{
    const bool archive = !agent->archived.value_or(false);
    if (archive)
        sendArchive(endpoints::updateArchive(agent->shop, agent->id, true),
                    endpoints::updateArchive(agent->shop, agent->id, false),
                    agent->name.value_or(QStringLiteral("The agent")) + QStringLiteral(" was archived"), confirmation);
    else
        sendChange(endpoints::updateArchive(agent->shop, agent->id, false), changeNotices(), confirmation);
}

AgentsPage::AgentsPage(AppContext& context, const User& user, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("agentsPage"),
                      .backTitle = QString(),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Agents"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your company doesn't have agents at the moment"),
                      .emptyTile = std::nullopt,
                      .exportName = QStringLiteral("agents.csv")},
                     parent)
{
    // Called from this body and not from the base constructor, where a virtual call would not
    // reach the makeSource() defined by this class.
    fetchAgents();
}

void AgentsPage::fetchAgents()
{
    fetchRecords(endpoints::fetchAgents(user().shop), endpoints::keys::agents);
}

// Each call makes a new row source with its own copy of the records; the caller becomes its owner.
std::unique_ptr<TableRowSource> AgentsPage::makeSource(const Records& records)
{
    return std::make_unique<AgentRows>(context(), records, user(), this);
}
