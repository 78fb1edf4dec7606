/*
 * Collects a service's name, price, commission, photo and duration and sends them for the user's
 * shop. The button runs submit(), where each failed check shows a message and returns; if none
 * fails, createService() reads the widgets again and sends the request. Its callback shows a
 * notice for the answer, and on code 201 empties the form for the next service. The page stays
 * open in either case.
 */
#include "pages/add_services.h"

#include "api/api_client.h"
#include "api/endpoints.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/image_picker.h"
#include "widgets/service_form.h"
#include "widgets/snackbar.h"
#include "widgets/submit_hold.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The user is copied, so later requests do not depend on the object the caller passed in. The card
// is the parent of the other widgets and therefore has to be declared before them.
AddServices::AddServices(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_card(new ServiceFormCard(this)),
      m_headingIcon(new QLabel(m_card)), m_heading(new QLabel(QStringLiteral("Add Services"), m_card)),
      m_fields(new ServiceFields(m_card)), m_picker(new ImagePicker(context, m_card)),
      m_duration(new DurationChooser(QStringLiteral("Set time the service should take"), m_card)),
      m_add(new QPushButton(QStringLiteral("Add Service"), m_card))
{
    setObjectName(QStringLiteral("addServices"));
    m_heading->setObjectName(QStringLiteral("addServicesHeading"));
    m_add->setObjectName(QStringLiteral("addServiceButton"));
    m_add->setFixedSize(180, 42);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(primaryButtonStyle());

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(m_headingIcon);
    // The stretch of 1 gives the heading all the spare width and keeps the icon at the left edge.
    heading->addWidget(m_heading, 1);
    QVBoxLayout* rows = m_card->rows();
    rows->addLayout(heading);
    rows->addWidget(m_fields);
    rows->addWidget(m_picker);
    rows->addWidget(m_duration);
    rows->addSpacing(6);
    rows->addWidget(m_add, 0, Qt::AlignHCenter);
    rows->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_card->scrollArea());

    connect(m_add, &QPushButton::clicked, this, &AddServices::submit);
    submit::ignoreDoubleClicks(m_add);
}

// The order of the checks decides which message appears when several things are wrong: a
// commission that is too high comes before a photo still being read, and both come before missing
// entries.
void AddServices::submit()
{
    const std::optional<QString> commission = m_fields->commissionText();
    if (commissionTooHigh(commission)) {
        Toast::show(this, QStringLiteral("Commission should not exceed 100%"), palette::red);
        return;
    }
    // The photo chosen last is the one to send, not the one before it.
    if (m_picker->reading()) {
        Toast::show(this, photoStillReadingText.toString(), palette::red);
        return;
    }
    // An amount of 0 counts as not filled in. Commission is tested for presence only here, so
    // commissionTooHigh() above also has to accept an unset value.
    if (!form_checks::filled(m_fields->serviceName()) || m_fields->amount() == 0 || !m_picker->imageFile() ||
        !commission) {
        showSnackbar(this, QStringLiteral("Fill all the required fields"), u"red");
        return;
    }
    // Hours and minutes come from the data attached to the chosen combo box items, not from their
    // visible text; an item without data would count as 0.
    if (const std::optional<QString> problem =
            serviceProblem(m_fields->serviceName(), m_fields->amount(), commission,
                           m_duration->hours()->currentData().toInt(), m_duration->minutes()->currentData().toInt())) {
        showSnackbar(this, *problem, u"red");
        return;
    }
    createService();
}

// Relies on submit() for all checks. The button is held from before the request leaves until the
// callback ends.
void AddServices::createService()
{
    submit::hold(m_add);
    const Request request =
        endpoints::createServices(m_fields->serviceName(), m_user.shop, m_duration->hours()->currentData().toInt(),
                                  m_duration->minutes()->currentData().toInt(), m_fields->amount(),
                                  m_picker->imageBase64(), m_fields->commissionText());
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        const submit::ReleaseAtEnd release(m_add);
        AnswerNotices notices = serviceNotices();
        // Adds the duplicate case to the notices serviceNotices() supplies; notices is a local
        // copy, so the addition serves this answer only.
        notices.codes.insert(403,
                             AnswerNotice::snackbar(QStringLiteral("Service already exists"), QStringLiteral("red")));
        // Clearing is tied to 201, so a name that already exists can be changed without entering
        // the rest again.
        notifyAnswer(this, readParsedCode(answer), notices, {{201, [this] { clearTextFields(); }}});
    });
}

// The duration is not touched, so the next service starts with the hours and minutes chosen for
// the last one.
void AddServices::clearTextFields()
{
    m_fields->clear();
    m_picker->clear();
}

void AddServices::applyTheme()
{
    const bool dark = darkMode();
    // An unset m_styledDark equals neither mode, so the first call gets past this test; after that
    // only a change of mode does.
    if (m_styledDark == dark)
        return;
    m_styledDark = dark;
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor accent = dark ? QColor(Qt::white) : QColor::fromRgba(theme::primary);
    m_card->setColour(QColor::fromRgba(dark ? theme::darkCard : theme::lightTile));
    // The accent is part of the drawn pixmap, so the icon has to be made again for each mode.
    m_headingIcon->setPixmap(Icons::pixmap(u"store", 30, accent, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;").arg(text.name()));
    m_fields->setColours(text, accent);
    m_picker->setColours(text, accent);
    m_duration->setColours(text, QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage));
}
