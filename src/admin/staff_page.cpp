#include "admin/staff_page.h"

#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/shrink_text.h"
#include "controls/table_area.h"
#include "controls/toast.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StaffRows::StaffRows(AppContext& context, Records staff, const User& user, QWidget* page)
    : ChangingRowSource(context, std::move(staff), user, page, &AppState::selectedStaff, &AppState::setSelectedStaff)
{}

QList<TableColumn> StaffRows::columns() const
{
    return {
        {.header = QStringLiteral("#"), .width = 60},
        {.header = QStringLiteral("Name"), .width = 180},
        {.header = QStringLiteral("E-mail"), .width = 230},
        {.header = QStringLiteral("Phone"), .width = 150},
        {.header = QStringLiteral("Date Added"), .width = 170},
        {.header = QStringLiteral("Role"), .width = 120},
        {.header = QStringLiteral("Archived"), .width = 150},
        {.header = QString(), .width = 170, .widget = true, .exported = false},
    };
}

TableCell StaffRows::cell(const StaffUser& staff, Column column)
{
    switch (column) {
    case Number:
        return {staff.n ? QString::number(*staff.n) : QString(), staff.n ? QVariant(*staff.n) : QVariant()};
    case Name:
        return staff.name.value_or(QString());
    case Email:
        return staff.email.value_or(QString());
    case Phone:
        return staff.phone.value_or(QString());
    case DateAdded:
        return staff.date.value_or(QString());
    case Role:
        return staff.type.value_or(QString());
    case Archived:
        return staff.isArchived.value_or(false) ? QStringLiteral("Archive Enabled")
                                                : QStringLiteral("Archive Disabled");
    case ArchiveAction:
    case ColumnCount:
        break;
    }
    return QString();
}

QWidget* StaffRows::cellWidget(int index, int column, QWidget* parent)
{
    const Pointer staff = record(index);
    if (column != ArchiveAction || !staff)
        return nullptr;
    QPushButton* button = tableButton(staff->isArchived.value_or(false) ? QStringLiteral("Disable Archive")
                                                                        : QStringLiteral("Archive User"),
                                      150, true, parent);
    button->setObjectName(QStringLiteral("archiveUserButton"));
    QObject::connect(button, &QPushButton::clicked, button, [this, staff] { confirmArchive(staff); });
    return button;
}

QString StaffRows::confirmationText(const StaffUser& staff)
{
    return QStringLiteral("If you go ahead, ") + staff.name.value_or(QString()) +
           (staff.isArchived.value_or(false) ? QStringLiteral(" will be removed from archive.")
                                             : QStringLiteral(" will be archived."));
}

ConfirmDialog* StaffRows::confirmArchive(const Pointer& staff)
{
    return askBeforeChange(
        m_appState, m_page, QStringLiteral("archiveStaffDialog"), confirmationText(*staff),
        [this, staff](QPointer<ConfirmDialog> confirmation) { updateUserArchiveStatus(staff, confirmation); });
}

void StaffRows::updateUserArchiveStatus(const Pointer& staff, QPointer<ConfirmDialog> confirmation)
{
    const bool archive = !staff->isArchived.value_or(false);
    if (archive)
        sendArchive(
            endpoints::updateUser(m_user.shop, staff->id, true), endpoints::updateUser(m_user.shop, staff->id, false),
            staff->name.value_or(QStringLiteral("The staff user")) + QStringLiteral(" was archived"), confirmation);
    else
        sendChange(endpoints::updateUser(m_user.shop, staff->id, false), changeNotices(), confirmation);
}

StaffPage::StaffPage(AppContext& context, const User& user, const QString& note, QWidget* parent)
    : RecordListPage(context, user,
                     {.objectName = QStringLiteral("staffPage"),
                      .backTitle = user.name.value_or(QString()) + QStringLiteral("'s Staffs"),
                      .header = user.name.value_or(QString()) + QStringLiteral("'s Staffs"),
                      .pageSizes = {5, 10, 20},
                      .emptyText = QStringLiteral("Your shop does not have staffs at the moment"),
                      .emptyTile = std::nullopt,
                      .exportName = QStringLiteral("staff.csv")},
                     parent)
{
    m_invitations = new QFrame(this);
    m_invitations->setObjectName(QStringLiteral("invitationCodes"));
    auto* invitationRows = new QVBoxLayout(m_invitations);
    invitationRows->setContentsMargins(14, 10, 14, 10);
    m_invitations->setVisible(false);
    // Shown under the note: each later note goes above the ones before.
    showNote(m_invitations);
    if (!note.isEmpty()) {
        m_note = new QLabel(note, this);
        m_note->setObjectName(QStringLiteral("firstSignInNote"));
        m_note->setWordWrap(true);
        m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        showNote(m_note);
    }
    fetchStaff();
}

void StaffPage::fetchStaff()
{
    fetchRecords(endpoints::fetchStaffs(user().shop), endpoints::keys::users);
}

std::unique_ptr<TableRowSource> StaffPage::makeSource(const Records& records)
{
    for (const auto& staff : records) {
        if (staff->invitation && !staff->invitation->isEmpty())
            showInvitation(staff->name.value_or(QString()), *staff->invitation);
    }
    return std::make_unique<StaffRows>(context(), records, user(), this);
}

void StaffPage::showInvitation(const QString& name, const QString& code)
{
    auto* rows = static_cast<QVBoxLayout*>(m_invitations->layout());
    if (rows->count() == 0) {
        auto* caption = new QLabel(QStringLiteral("The invitation code is shown only this once: copy it and hand it "
                                                  "to the new user with their e-mail address. It is good for 48 "
                                                  "hours, for their first sign-in only."),
                                   m_invitations);
        caption->setWordWrap(true);
        rows->addWidget(caption);
    }
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Invitation code for %1:").arg(name), m_invitations);
    auto* field = new QLineEdit(code, m_invitations);
    field->setObjectName(QStringLiteral("invitationCodeField"));
    field->setReadOnly(true);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setMinimumWidth(180);
    auto* copy = new QPushButton(QStringLiteral("Copy"), m_invitations);
    copy->setObjectName(QStringLiteral("copyInvitationButton"));
    copy->setCursor(Qt::PointingHandCursor);
    connect(copy, &QPushButton::clicked, this, [this, field] {
        QGuiApplication::clipboard()->setText(field->text());
        Toast::show(this, QStringLiteral("Invitation code copied"), palette::green);
    });
    row->addWidget(label);
    row->addWidget(field, 1);
    row->addWidget(copy);
    rows->addLayout(row);
    m_invitations->setVisible(true);
    applyTheme();
}

QStringList StaffPage::invitationCodes() const
{
    QStringList codes;
    for (const QLineEdit* field : m_invitations->findChildren<QLineEdit*>(QStringLiteral("invitationCodeField")))
        codes.append(field->text());
    return codes;
}

void StaffPage::applyTheme()
{
    const bool dark = darkMode();
    m_invitations->setStyleSheet(
        QStringLiteral("QFrame#invitationCodes { background: %2; border-radius: 8px; margin: 8px 16px 0 16px; }"
                       "QFrame#invitationCodes QLabel { color: %1; font-size: 14px; }"
                       "QFrame#invitationCodes QLineEdit { color: black; background: white; border: 1px solid #9E9E9E;"
                       " border-radius: 4px; padding: 4px 8px; font-size: 15px; }"
                       "QFrame#invitationCodes QPushButton { color: white; background: %3; border-radius: 6px;"
                       " padding: 6px 14px; }")
            .arg(theme::textColorName(dark), QColor::fromRgba(dark ? theme::darkTitleBox : theme::lightTile).name(),
                 QColor::fromRgba(theme::primary).name()));
    if (!m_note)
        return;
    m_note->setStyleSheet(
        QStringLiteral("QLabel#firstSignInNote { color: %1; background: %2; border-radius: 8px;"
                       " padding: 10px 14px; margin: 12px 16px 0 16px; font-size: 14px; }")
            .arg(theme::textColorName(dark), QColor::fromRgba(dark ? theme::darkTitleBox : theme::lightTile).name()));
}
