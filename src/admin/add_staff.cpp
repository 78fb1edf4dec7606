/*
 * Shows a form for a new user's contact details and level, and sends them to the server for the
 * shop of the signed-in user. A click on the button goes to submit(), which checks the fields and
 * then calls addUser(), which reads them again for the request. The level comes from m_userLevel,
 * which follows clicks on the radio buttons. The answer's code picks the notice to show, and 201
 * also hands over to the navigator with a note on the first sign-in.
 */
#include "admin/add_staff.h"

#include "admin/contact_fields.h"
#include "api/answer_readers.h"
#include "api/api_client.h"
#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/icons.h"
#include "controls/radio_style.h"
#include "controls/shrink_text.h"
#include "controls/submit_hold.h"
#include "controls/toast.h"
#include "utils/form_checks.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/loading_dialog.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

AddStaff::AddStaff(AppContext& context, const User& user, QWidget* parent)
    : Page(context, theme::darkPage, theme::lightPage, parent), m_user(user), m_panel(new QFrame(this)),
      m_icon(new QLabel(m_panel)), m_heading(new QLabel(QStringLiteral("Add Staff"), m_panel)),
      m_contact(new ContactFields(m_panel)),
      m_levelCaption(new ShrinkText(QStringLiteral("Choose user level:"), 12, m_panel)),
      m_levels(new QButtonGroup(this)), m_add(new QPushButton(QStringLiteral("ADD USER"), m_panel))
{
    setObjectName(QStringLiteral("addStaff"));
    m_panel->setObjectName(QStringLiteral("addStaffPanel"));
    m_heading->setObjectName(QStringLiteral("addStaffHeading"));
    m_levelCaption->setObjectName(QStringLiteral("userLevelCaption"));
    m_add->setObjectName(QStringLiteral("addUserButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedHeight(40);
    m_add->setStyleSheet(primaryButtonStyle());

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(m_icon);
    heading->addWidget(m_heading);
    heading->addStretch(1);

    auto* levels = new QHBoxLayout;
    levels->setSpacing(16);
    levels->addWidget(m_levelCaption, 1);
    struct Choice
    {
        const char16_t* text;
        Roles role;
        const char16_t* name;
    };
    const Choice choices[] = {{u"Front Office", Roles::FrontOffice, u"userLevelFrontOffice"},
                              {u"Admin", Roles::Admin, u"userLevelAdmin"},
                              {u"Super Admin", Roles::SuperAdmin, u"userLevelSuperAdmin"}};
    for (const auto& [text, role, name] : choices) {
        auto* choice = new QRadioButton(QString::fromUtf16(text), m_panel);
        choice->setObjectName(QString::fromUtf16(name));
        choice->setCursor(Qt::PointingHandCursor);
        // The role's number serves as the button's id, so the idClicked handler can turn the id
        // straight back into a Roles value.
        m_levels->addButton(choice, int(role));
        m_levelChoices.append(choice);
        levels->addWidget(choice);
    }
    // idClicked reports user clicks only, so this call leaves m_userLevel alone. The button
    // checked here must match that member's initial value, FrontOffice, or an untouched form would
    // send another level than it shows.
    m_levels->button(int(Roles::FrontOffice))->setChecked(true);

    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(32, 24, 32, 24);
    panel->setSpacing(16);
    panel->addLayout(heading);
    panel->addWidget(m_contact);
    panel->addLayout(levels);
    panel->addSpacing(8);
    panel->addWidget(m_add, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createBackBar(QStringLiteral("Add Staff To Your Company"), true));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 24, 16, 24);
    body->addStretch(1);
    body->addWidget(m_panel, 6);
    body->addStretch(1);
    auto* column = new QVBoxLayout;
    column->addLayout(body);
    // The stretch takes the spare height, which keeps the panel at the top of the page.
    column->addStretch(1);
    layout->addLayout(column, 1);

    connect(m_levels, &QButtonGroup::idClicked, this, [this](int id) { m_userLevel = Roles(id); });
    connect(m_add, &QPushButton::clicked, this, &AddStaff::submit);
    submit::ignoreDoubleClicks(m_add);
}

// Both values go into one arg() call, which fills the markers in a single pass. A name containing
// "%2" therefore stays as typed; with chained calls the address would be put into it. The 6
// characters and 48 hours are plain wording here and must be edited by hand if those rules change.
QString AddStaff::firstSignInNote(const QString& name, const QString& email)
{
    return QStringLiteral("%1 signs in for the first time with %2, the invitation code below and a password of their "
                          "own choosing (at least 6 characters), within 48 hours of being added; that password is "
                          "kept. After that time, the server's operator sets it.")
        .arg(name, email);
}

// Blank fields are reported first, since problem() is meant for a complete form. Each failed check
// shows its toast and returns before anything is sent.
void AddStaff::submit()
{
    if (!m_contact->complete()) {
        Toast::show(this, form_checks::missingFieldsText(m_contact->missing()), palette::red);
        return;
    }
    if (const std::optional<QString> problem = m_contact->problem()) {
        Toast::show(this, *problem, palette::red);
        return;
    }
    addUser();
}

// Does no checks of its own, so callers other than submit() must make sure the form is complete.
void AddStaff::addUser()
{
    submit::hold(m_add);
    const Request request =
        endpoints::addStaff(m_user.shop, m_contact->name(), m_contact->email(), m_contact->phone(), m_userLevel);
    Dialogs::sendWithLoading(context().api, this, request, this, [this](const Answer& answer) {
        // A local of the handler, so it is destroyed only after notifyAnswer() below has returned.
        const submit::ReleaseAtEnd release(m_add);
        const AnswerNotice exists =
            AnswerNotice::longToast(QStringLiteral("User already exists"), QStringLiteral("blue"));
        const AnswerNotice failure =
            AnswerNotice::longToast(QStringLiteral("AN ERROR OCCURRED"), QStringLiteral("white"));
        // Codes 402 and 403 share one notice. A 500 given as the answer's code points to the
        // details entered, while the remaining kinds of failure share the general text.
        const AnswerNotices notices{
            .codes = {{201, AnswerNotice::toast(QStringLiteral("Success"), QStringLiteral("green"))},
                      {402, exists},
                      {403, exists},
                      {500, AnswerNotice::longToast(QStringLiteral("The server refused these details: check the name, "
                                                                   "the e-mail address and the phone number"),
                                                    QStringLiteral("red"))}},
            .otherCode = failure,
            .unreadable = failure,
            .serverError = failure,
            .otherStatus = failure,
            .noAnswer = failure};
        // The 201 action works on these locals and does not capture this, so it does not depend on
        // the page still existing when the navigator moves on.
        AppContext& shared = context();
        const User user = m_user;
        // The note is built from the fields as they stand when the answer arrives, so the form
        // must not be cleared before this point.
        const QString note =
            firstSignInNote(m_contact->name().value_or(QString()), m_contact->email().value_or(QString()));
        notifyAnswer(this, readTextCode(answer), notices,
                     {{201, [&shared, user, note] { shared.navigator.staffAdded(user, note); }}});
    });
}

// Makes the button a fifth of the panel's width, but at least 120. The 32 is the body's left and
// right margins. A page 1232 wide gives 1200, then 900 for the panel and 180 for the button; a
// page 800 wide gives 115, which is raised to 120.
void AddStaff::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // The panel takes six eighths of the body's width.
    m_add->setFixedWidth(qMax(120, (width() - 32) * 6 / 8 / 5));
}

void AddStaff::applyTheme()
{
    const bool dark = darkMode();
    const QColor text = QColor::fromRgba(theme::textColor(dark));
    const QColor accent = dark ? QColor::fromRgba(theme::selectedColor) : QColor::fromRgba(theme::primary);
    // The rule names the panel because QLabel is a QFrame too: a plain QFrame rule would also give
    // the labels inside this background and rounding.
    m_panel->setStyleSheet(QStringLiteral("QFrame#addStaffPanel { background: %1; border-radius: 16px; }")
                               .arg(QColor::fromRgba(dark ? theme::darkPanel : theme::lightTile).name()));
    // The colour is drawn into the pixmap, so the icon has to be made again at each theme change.
    m_icon->setPixmap(Icons::pixmap(u"store", 28, text, devicePixelRatioF()));
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(text.name()));
    m_contact->setColours(text, accent, QColor::fromRgba(dark ? theme::darkPanel : theme::lightPage));
    m_levelCaption->setColour(text);
    for (QRadioButton* choice : std::as_const(m_levelChoices))
        choice->setStyleSheet(radioStyleSheet(text, accent));
}
