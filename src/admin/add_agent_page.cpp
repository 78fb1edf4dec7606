/*
 * Shows the form that adds an agent to the user's shop, and sends it. The constructor builds the
 * card and asks for the shop's services; a click on the button goes to submit(), which checks the
 * contact fields and passes on to addAgent(). That one sends the request and, by the code of the
 * answer, shows a notice and perhaps empties the form. The button is held from just before sending
 * until the answer has been handled.
 */
#include "admin/add_agent_page.h"

#include "admin/contact_fields.h"
#include "admin/service_choice.h"
#include "admin/service_form.h"
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/snackbar.h"
#include "controls/submit_hold.h"
#include "models/service.h"
#include "utils/app_state.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// m_card is the parent of the other widgets, so it must be initialised before them; the order of
// the members in the class decides that, not the order of this list.
AddAgentPage::AddAgentPage(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_card(new ServiceFormCard(this)),
      m_icon(new QLabel(m_card)), m_heading(new QLabel(QStringLiteral("Add Agents"), m_card)),
      m_contact(new ContactFields(m_card)), m_topDivider(new QFrame(m_card)),
      m_services(new ServiceChoice(QStringLiteral("Choose Service Specialty"), m_card)),
      m_bottomDivider(new QFrame(m_card)), m_add(new QPushButton(QStringLiteral("Add Agent"), m_card))
{
    setObjectName(QStringLiteral("addAgentPage"));
    m_heading->setObjectName(QStringLiteral("addAgentsHeading"));
    m_add->setObjectName(QStringLiteral("addAgentButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedSize(180, 40);
    m_add->setStyleSheet(primaryButtonStyle());
    for (QFrame* divider : {m_topDivider, m_bottomDivider}) {
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
    }

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(m_icon);
    heading->addWidget(m_heading);
    heading->addStretch(1);

    // The same centred rounded card as the other administration forms.
    QVBoxLayout* rows = m_card->rows();
    rows->setSpacing(12);
    rows->addLayout(heading);
    rows->addWidget(m_contact);
    rows->addWidget(m_topDivider);
    rows->addWidget(m_services);
    rows->addWidget(m_bottomDivider);
    rows->addWidget(m_add, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_card->scrollArea());

    connect(m_add, &QPushButton::clicked, this, &AddAgentPage::submit);
    submit::ignoreDoubleClicks(m_add);

    // The list of services is asked for once, when the page is built, and for the user's own shop.
    m_services->fetch(context.api, m_user.shop);
}

void AddAgentPage::submit()
{
    // Empty fields are reported before badly filled ones, and each click shows one message at
    // most. Both returns come before the button is held, so it stays usable. The ticked services
    // are not checked here.
    if (!m_contact->complete()) {
        showSnackbar(this, form_checks::missingFieldsText(m_contact->missing()), u"red");
        return;
    }
    if (const std::optional<QString> problem = m_contact->problem()) {
        showSnackbar(this, *problem, u"red");
        return;
    }
    addAgent();
}

void AddAgentPage::addAgent()
{
    submit::hold(m_add);
    // Shop and location come from the user the page was made for, not from the form. The chosen
    // services go both as names and as ids.
    const Request request =
        endpoints::addAgent(m_contact->name(), m_contact->email(), m_contact->phone(), m_services->chosenNames(),
                            m_user.shop, m_user.location, m_services->chosenIds());
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        // Tied to the handler's scope, so the button comes back whichever code arrived, and only
        // after the notice and the clearing below.
        const submit::ReleaseAtEnd release(m_add);
        // Shared by two cases: an answer that cannot be read and no answer at all.
        const AnswerNotice error = AnswerNotice::snackbar(QStringLiteral("ERROR"), QStringLiteral("red"));
        const AnswerNotices notices{
            .codes = {{201, AnswerNotice::snackbar(QStringLiteral("Success"), QStringLiteral("green"))},
                      // What was typed stays: the likely fix is one field.
                      {403, AnswerNotice::snackbar(QStringLiteral("Agent already exists"), QStringLiteral("red"))},
                      {500, AnswerNotice::snackbar(QStringLiteral("AN ERROR OCCURRED! PLEASE TRY AGAIN"),
                                                   QStringLiteral("red"))}},
            .unreadable = error,
            .noAnswer = error};
        // The last argument ties an action to code 201 alone: only then is the change noted in the
        // app state and the form emptied for the next agent. After 403 or 500 the fields keep
        // their text.
        notifyAnswer(this, readTextCode(answer), notices, {{201, [this] {
                                                                context().appState.noteServerChange();
                                                                clearTextFields();
                                                            }}});
    });
}

void AddAgentPage::clearTextFields()
{
    m_contact->clear();
    m_services->untickAll();
}

void AddAgentPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The list takes three tenths of the whole window's height, not the page's: 240 pixels in a
    // window of 800. Multiplying first matters, as 3 / 10 in whole numbers is 0.
    m_services->setListHeight(window()->height() * 3 / 10);
}

// Works out the colours for the current mode and hands them to the card and its parts. The
// constructor leaves these unset, so a colour that depends on the mode belongs here.
void AddAgentPage::applyTheme()
{
    const bool dark = darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_card->setColour(QColor::fromRgba(dark ? theme::darkCard : theme::lightTile));
    // The colour is part of the drawn picture, so the icon is made anew for each mode; the pixel
    // ratio is that of the page's screen.
    m_icon->setPixmap(Icons::pixmap(u"add", 28, accent, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(text.name()));
    m_contact->setColours(text, accent, QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage));
    m_services->setColours(text, QColor::fromRgba(dark ? theme::darkTitleBox : theme::lightPage));
    // With the border off, the line seen is the background filling the divider's fixed height of
    // one pixel.
    const QString divider = QStringLiteral("background: %1; border: none;")
                                .arg(dark ? QStringLiteral("#335A66") : QStringLiteral("#DDDDDD"));
    m_topDivider->setStyleSheet(divider);
    m_bottomDivider->setStyleSheet(divider);
}
