#include "admin/service_form_page.h"

#include "admin/image_picker.h"
#include "admin/service_form.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/snackbar.h"
#include "controls/submit_hold.h"
#include "controls/toast.h"
#include "controls/wave_text.h"
#include "models/number_text.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The picked value's text, else the stored one.
endpoints::Text pickedOrStored(const std::optional<int>& picked, const std::optional<QString>& stored)
{
    return picked ? std::optional<QString>(QString::number(*picked)) : stored;
}

} // namespace

ServiceFormPage::ServiceFormPage(AppContext& context, const User& user, std::shared_ptr<const Service> service,
                                 const QString& durationText, const QString& buttonText, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_service(std::move(service)),
      m_card(new ServiceFormCard(this)), m_headingIcon(m_service ? nullptr : new QLabel(m_card)),
      m_heading(m_service ? nullptr : new QLabel(QStringLiteral("Add Services"), m_card)),
      m_waveHeading(m_service ? new WaveText(QStringLiteral("Update your service details"), m_card) : nullptr),
      m_fields(new ServiceFields(m_card)), m_picker(m_service ? nullptr : new ImagePicker(context, m_card)),
      m_duration(new DurationChooser(durationText, m_card)), m_button(new QPushButton(buttonText, m_card))
{
    m_button->setFixedSize(180, 42);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(primaryButtonStyle());
    connect(m_button, &QPushButton::clicked, this, &ServiceFormPage::submit);
    submit::ignoreDoubleClicks(m_button);
}

ServiceFormPage::ServiceFormPage(AppContext& context, const User& user, QWidget* parent)
    : ServiceFormPage(context, user, nullptr, QStringLiteral("Set time the service should take"),
                      QStringLiteral("Add Service"), parent)
{
    setObjectName(QStringLiteral("addServices"));
    m_heading->setObjectName(QStringLiteral("addServicesHeading"));
    m_button->setObjectName(QStringLiteral("addServiceButton"));
    m_picker->setEmptyCaption(QStringLiteral("Select an image (without one, the service shows the default picture)"));

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(m_headingIcon);
    heading->addWidget(m_heading, 1);
    QVBoxLayout* rows = m_card->rows();
    rows->addLayout(heading);
    rows->addWidget(m_fields);
    rows->addWidget(m_picker);
    rows->addWidget(m_duration);
    rows->addSpacing(6);
    rows->addWidget(m_button, 0, Qt::AlignHCenter);
    rows->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_card->scrollArea());
}

ServiceFormPage::ServiceFormPage(AppContext& context, const User& user, std::shared_ptr<const Service> service,
                                 QWidget* parent)
    : ServiceFormPage(context, user, std::move(service), QStringLiteral("Update time the service should take"),
                      QStringLiteral("Update Service"), parent)
{
    setObjectName(QStringLiteral("editService"));
    m_waveHeading->setObjectName(QStringLiteral("editServiceHeading"));
    m_button->setObjectName(QStringLiteral("updateServiceButton"));
    // The page shows what it edits; a value left untouched is sent as stored.
    const Service& stored = *m_service;
    m_fields->showCurrent(stored.name.value_or(QString()), stored.amount.value_or(QString()),
                          stored.commision.value_or(QString()));
    m_duration->showCurrent(stored.hours.value_or(QString()).toInt(), stored.minutes.value_or(QString()).toInt());

    QVBoxLayout* rows = m_card->rows();
    rows->addWidget(m_waveHeading, 0, Qt::AlignHCenter);
    rows->addWidget(m_fields);
    rows->addWidget(m_duration);
    rows->addSpacing(6);
    rows->addWidget(m_button, 0, Qt::AlignHCenter);
    rows->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createBackBar(m_service->name.value_or(QString()), false));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addWidget(m_card->scrollArea());
    layout->addLayout(body, 1);
}

bool ServiceFormPage::refused()
{
    const std::optional<QString> commission = m_fields->commissionText();
    if (commissionTooHigh(commission)) {
        Toast::show(this, QStringLiteral("Commission should not exceed 100%"), palette::red);
        return true;
    }
    int hours = 0;
    int minutes = 0;
    if (adding()) {
        // The photo chosen last is the one to send, not the one before it.
        if (m_picker->reading()) {
            Toast::show(this, photoStillReadingText.toString(), palette::red);
            return true;
        }
        QStringList missing;
        if (!form_checks::filled(m_fields->serviceName()))
            missing.append(QStringLiteral("Service Name"));
        if (m_fields->amount() == 0)
            missing.append(QStringLiteral("Amount"));
        if (!commission)
            missing.append(QStringLiteral("Commission (%)"));
        if (!missing.isEmpty()) {
            showSnackbar(this, form_checks::missingFieldsText(missing), u"red");
            return true;
        }
        hours = m_duration->hours()->currentData().toInt();
        minutes = m_duration->minutes()->currentData().toInt();
    } else {
        hours = m_duration->pickedHour().value_or(m_service->hours.value_or(QString()).toInt());
        minutes = m_duration->pickedMinutes().value_or(m_service->minutes.value_or(QString()).toInt());
    }
    if (const std::optional<QString> problem =
            serviceProblem(m_fields->serviceName(), m_fields->amount(), commission, hours, minutes)) {
        showSnackbar(this, *problem, u"red");
        return true;
    }
    return false;
}

void ServiceFormPage::submit()
{
    if (!refused())
        send();
}

void ServiceFormPage::send()
{
    Request request;
    AnswerNotices notices;
    if (adding()) {
        request = endpoints::createServices(
            m_fields->serviceName(), m_user.shop, m_duration->hours()->currentData().toInt(),
            m_duration->minutes()->currentData().toInt(), m_fields->amount(),
            m_picker->imageBase64().value_or(defaultServicePhotoBase64()), m_fields->commissionText());
        notices = serviceNotices();
        notices.codes.insert(403,
                             AnswerNotice::snackbar(QStringLiteral("Service already exists"), QStringLiteral("red")));
    } else {
        const Service& stored = *m_service;
        const double amount = m_fields->amount();
        request = endpoints::updateServices(stored.id, m_fields->serviceName() ? m_fields->serviceName() : stored.name,
                                            stored.shop, pickedOrStored(m_duration->pickedHour(), stored.hours),
                                            pickedOrStored(m_duration->pickedMinutes(), stored.minutes),
                                            amount != 0 ? std::optional<QString>(decimalText(amount)) : stored.amount,
                                            m_fields->commissionText() ? m_fields->commissionText() : stored.commision);
        notices = serviceUpdateNotices();
    }
    submit::hold(m_button);
    Dialogs::sendWithLoading(context().api, this, request, this, [this, notices](const Answer& answer) {
        const submit::ReleaseAtEnd release(m_button);
        notifyAnswer(this, readParsedCode(answer), notices, {{201, [this] {
                                                                  clearTextFields();
                                                                  if (!adding())
                                                                      context().navigator.home(m_user);
                                                              }}});
    });
}

void ServiceFormPage::clearTextFields()
{
    m_fields->clear();
    if (m_picker)
        m_picker->clear();
}

void ServiceFormPage::applyTheme()
{
    const bool dark = darkMode();
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_card->setColour(QColor::fromRgba(dark ? theme::darkCard : theme::lightTile));
    if (m_heading) {
        m_headingIcon->setPixmap(Icons::pixmap(u"store", 30, accent, devicePixelRatioF()));
        m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;").arg(text.name()));
    }
    if (m_waveHeading)
        m_waveHeading->setColour(accent);
    m_fields->setColours(text, accent);
    if (m_picker)
        m_picker->setColours(text, accent);
    m_duration->setColours(text, QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage));
}
