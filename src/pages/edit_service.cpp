/*
 * Shows a stored service for editing and sends it back with the changes. The constructor fills the
 * fields and the duration chooser from the stored record, which stays unchanged as the fallback.
 * submit() checks the commission, then the entries together with the effective duration, and calls
 * updateService() when nothing is wrong. That merges entered and stored values into one request,
 * and a 201 answer clears the fields and opens the home page.
 */
#include "pages/edit_service.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "models/number_text.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialogs.h"
#include "widgets/navigator.h"
#include "widgets/service_form.h"
#include "widgets/snackbar.h"
#include "widgets/submit_hold.h"
#include "widgets/title_bar.h"
#include "widgets/toast.h"
#include "widgets/wave_text.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The picked value's text, else the stored one.
endpoints::Text pickedOrStored(const std::optional<int>& picked, const std::optional<QString>& stored)
{
    // Tests presence, not value, so a picked 0 replaces the stored text. Picking 2 over a stored
    // \"1\" gives \"2\"; with nothing picked the result is \"1\", or no value when none is stored.
    return picked ? std::optional<QString>(QString::number(*picked)) : stored;
}

} // namespace

EditService::EditService(AppContext& context, const User& user, std::shared_ptr<const ServiceModel> service,
                         QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_service(std::move(service)),
      m_card(new ServiceFormCard(this)), m_heading(new WaveText(QStringLiteral("Update your service details"), m_card)),
      m_fields(new ServiceFields(m_card)),
      m_duration(new DurationChooser(QStringLiteral("Update time the service should take"), m_card)),
      m_update(new QPushButton(QStringLiteral("Update Service"), m_card))
{
    setObjectName(QStringLiteral("editService"));
    m_heading->setObjectName(QStringLiteral("editServiceHeading"));
    // The page shows what it edits; a value left untouched is sent as stored.
    const ServiceModel& stored = *m_service;
    // The values come from m_service because the constructor's parameter has been moved from.
    m_fields->showCurrent(stored.name.value_or(QString()), stored.amount.value_or(QString()),
                          stored.commision.value_or(QString()));
    // toInt() gives 0 for missing or non-numeric text, so a service stored without a duration
    // starts at 0 hours and 0 minutes.
    m_duration->showCurrent(stored.hours.value_or(QString()).toInt(), stored.minutes.value_or(QString()).toInt());
    m_update->setObjectName(QStringLiteral("updateServiceButton"));
    m_update->setFixedSize(180, 42);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(primaryButtonStyle());

    QVBoxLayout* rows = m_card->rows();
    rows->addWidget(m_heading, 0, Qt::AlignHCenter);
    rows->addWidget(m_fields);
    rows->addWidget(m_duration);
    rows->addSpacing(6);
    rows->addWidget(m_update, 0, Qt::AlignHCenter);
    rows->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createBackBar(m_service->name.value_or(QString()), false));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_card->scrollArea());
    layout->addLayout(body, 1);

    connect(m_update, &QPushButton::clicked, this, &EditService::submit);
    submit::ignoreDoubleClicks(m_update);
}

void EditService::submit()
{
    // Checked ahead of the other rules so that this case gets its own toast instead of the
    // snackbar.
    if (commissionTooHigh(m_fields->commissionText())) {
        Toast::show(this, QStringLiteral("Commission should not exceed 100%"), palette::red);
        return;
    }
    const ServiceModel& stored = *m_service;
    // Works out the duration that will apply after the update, so an untouched part is still
    // checked. With \"1\" and \"30\" stored and only 45 minutes picked, the check sees 1 hour and
    // 45 minutes.
    const int hours = m_duration->pickedHour().value_or(stored.hours.value_or(QString()).toInt());
    const int minutes = m_duration->pickedMinutes().value_or(stored.minutes.value_or(QString()).toInt());
    // An empty result means no problem; otherwise it holds the text to show, and nothing is sent.
    if (const std::optional<QString> problem =
            serviceProblem(m_fields->serviceName(), m_fields->amount(), m_fields->commissionText(), hours, minutes)) {
        showSnackbar(this, *problem, u"red");
        return;
    }
    updateService();
}

// Does no checks of its own, so it relies on submit() having run them.
void EditService::updateService()
{
    const ServiceModel& stored = *m_service;
    const double amount = m_fields->amount();
    // Each value falls back to the stored one when the form gives none. An amount of 0 counts as
    // not entered: with \"500\" stored, the request carries \"500\". The id and shop come from the
    // record and cannot be edited here.
    const Request request =
        endpoints::updateServices(stored.id, m_fields->serviceName() ? m_fields->serviceName() : stored.name,
                                  stored.shop, pickedOrStored(m_duration->pickedHour(), stored.hours),
                                  pickedOrStored(m_duration->pickedMinutes(), stored.minutes),
                                  amount != 0 ? std::optional<QString>(decimalText(amount)) : stored.amount,
                                  m_fields->commissionText() ? m_fields->commissionText() : stored.commision);
    submit::hold(m_update);
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        // Pairs with the hold() above and lasts until the handler returns.
        const submit::ReleaseAtEnd release(m_update);
        // The success action uses the page itself, so the fields are cleared first and home(),
        // which leaves the page, comes last.
        notifyAnswer(this, readParsedCode(answer), serviceUpdateNotices(), {{201, [this] {
                                                                                 clearTextFields();
                                                                                 context().navigator.home(m_user);
                                                                             }}});
    });
}

void EditService::clearTextFields()
{
    m_fields->clear();
}

void EditService::applyTheme()
{
    const bool dark = darkMode();
    // Repeated calls in the same mode stop here, so colours are set again only when the mode
    // changes.
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    // In dark mode text and accent are both white; in light mode the text is black and the heading
    // and fields take the primary colour as accent.
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_card->setColour(QColor::fromRgba(dark ? theme::darkCard : theme::lightTile));
    m_heading->setColour(accent);
    m_fields->setColours(text, accent);
    m_duration->setColours(text, QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage));
}
