/*
 * Lets the user tick the services an agent performs and sends the ticked set to the server. The
 * constructor requests the services of the agent's shop; when they are loaded, the agent's present
 * jobs are ticked and showServices() updates the area around the panel. The button leads to
 * submit(), which insists on at least one service, and then to updateService(). On code 201 the
 * agents list takes this page's place.
 */
#include "admin/edit_agent_services.h"

#include "admin/service_choice.h"
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/snackbar.h"
#include "controls/submit_hold.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "models/service.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The page shares ownership of the agent's record, so the record stays valid even when the list it
// came from has been replaced by this page.
EditAgentServices::EditAgentServices(AppContext& context, std::shared_ptr<const Agent> agent, const User& user,
                                     bool addMode, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_agent(std::move(agent)), m_user(user),
      m_panel(new QFrame), m_icon(new QLabel(m_panel)), m_heading(new QLabel(m_panel)),
      m_services(new ServiceChoice(QStringLiteral("Update Services"), m_panel)),
      m_update(new QPushButton(QStringLiteral("Update Services"), m_panel)),
      m_area(new TableArea(context.appState, QStringLiteral("No Services available at the moment"), std::nullopt,
                           m_panel, this))
{
    setObjectName(QStringLiteral("editAgentServices"));
    const QString name = m_agent->name.value_or(QString());
    m_heading->setObjectName(QStringLiteral("agentServicesHeading"));
    // The mode changes the heading and nothing else; both modes tick the present services and send
    // the same kind of request.
    m_heading->setText(addMode ? QStringLiteral("Add services for ") + name
                               : QStringLiteral("Update ") + name + QStringLiteral("'s Services"));
    m_heading->setWordWrap(true);
    m_panel->setObjectName(QStringLiteral("agentServicesPanel"));
    m_update->setObjectName(QStringLiteral("updateServicesButton"));
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setFixedSize(200, 40);
    m_update->setStyleSheet(primaryButtonStyle());

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(m_icon);
    heading->addWidget(m_heading, 1);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(32, 24, 32, 24);
    panel->setSpacing(16);
    panel->addLayout(heading);
    panel->addWidget(m_services);
    panel->addWidget(m_update, 0, Qt::AlignHCenter);
    panel->addStretch(1);
    m_services->setExpanded(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createBackBar(QString(), true));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_area);
    layout->addLayout(body, 1);

    connect(m_update, &QPushButton::clicked, this, &EditAgentServices::submit);
    submit::ignoreDoubleClicks(m_update);
    // Both signals are connected before fetch() is called at the end, so that no answer can arrive
    // unheard.
    connect(m_services, &ServiceChoice::loaded, this, [this] {
        // The page starts from what the agent performs now: the request replaces the whole set.
        QList<ServiceChoice::Known> current;
        for (const agent_record::Job& job : m_agent->jobs)
            current.append({job.id, job.name});
        // An agent with services 1 and 2 who is to gain 3 must be sent as 1, 2 and 3. Without this
        // step only 3 would be ticked, and the request would drop the other two.
        m_services->choose(current);
        showServices();
    });
    connect(m_services, &ServiceChoice::noneFound, this, [this] {
        // Cleared first because showServices() reads it: with no services and no fetch pending,
        // the area has nothing left to wait for.
        m_fetchPending = false;
        showServices();
    });
    // Puts the area in its starting state, with no services yet, before the request goes out.
    showServices();
    // The shop is taken from the agent's record, not from the signed-in user.
    m_services->fetch(context.api, m_agent->shop);
}

void EditAgentServices::showServices()
{
    m_area->showFor(!m_services->services().isEmpty(), m_fetchPending);
}

// Because the request replaces the whole set, an empty choice would take away all the agent's
// services; it is stopped here with a toast. updateService() does not check this itself.
void EditAgentServices::submit()
{
    if (m_services->chosenNames().isEmpty()) {
        Toast::show(this, QStringLiteral("Ensure you choose at least one service"), palette::red);
        return;
    }
    updateService();
}

void EditAgentServices::updateService()
{
    submit::hold(m_update);
    const Request request = endpoints::updateUserService(m_agent->id, m_agent->shop, m_services->chosenIds());
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        // Lives until the end of the handler, so the button is released after the notice has been
        // dealt with.
        const submit::ReleaseAtEnd release(m_update);
        // Only these codes and the lack of an answer get their own notices; the other cases keep
        // the defaults of AnswerNotices.
        const AnswerNotices notices{
            .codes = {{201, AnswerNotice::snackbar(QStringLiteral("Success"), QStringLiteral("green"))},
                      {404, AnswerNotice::snackbar(QStringLiteral("Agent does not exist"), QStringLiteral("red"))},
                      {500, AnswerNotice::snackbar(QStringLiteral("AN ERROR OCCURRED! PLEASE TRY AGAIN"),
                                                   QStringLiteral("red"))}},
            .noAnswer = AnswerNotice::snackbar(QStringLiteral("ERROR"), QStringLiteral("red"))};
        // The 201 action replaces this page, so it works on these locals and does not capture
        // this.
        AppContext& shared = context();
        const User user = m_user;
        notifyAnswer(this, readTextCode(answer), notices,
                     {{201, [&shared, user] {
                           // The change is noted before the agents list opens. The record in
                           // m_agent still holds the old jobs, but the page showing it is on its
                           // way out.
                           shared.appState.noteServerChange();
                           shared.navigator.open(Navigator::Screen::Agents, user, Navigator::Placement::InsteadOfTop);
                       }}});
    });
}

void EditAgentServices::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The list gets three tenths of the window's height, 300 of 1000. Multiplying first matters
    // with whole numbers, since 3 / 10 alone would be 0.
    m_services->setListHeight(window()->height() * 3 / 10);
}

void EditAgentServices::applyTheme()
{
    const bool dark = darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    // The object name keeps the rule to the panel itself; the labels inside are QFrames too and
    // would otherwise take on its background.
    m_panel->setStyleSheet(QStringLiteral("QFrame#agentServicesPanel { background: %1; border-radius: 16px; }")
                               .arg(QColor::fromRgba(dark ? theme::darkPanel : theme::lightTile).name()));
    m_icon->setPixmap(Icons::pixmap(u"store", 28, text, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(text.name()));
    m_services->setColours(text, QColor::fromRgba(dark ? theme::darkTitleBox : theme::lightPage));
}
