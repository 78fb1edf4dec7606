#include "admin/staff_page.h"

#include "api/endpoints.h"
#include "controls/confirm_dialog.h"
#include "controls/shrink_text.h"
#include "controls/table_area.h"
#include "utils/app_state.h"
#include "utils/theme.h"
#include "widgets/answer_notice.h"
#include "widgets/navigator.h"

#include <QLabel>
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
    sendChange(endpoints::updateUser(m_user.shop, staff->id, archive), changeNotices(), confirmation);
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
    return std::make_unique<StaffRows>(context(), records, user(), this);
}

void StaffPage::applyTheme()
{
    if (!m_note)
        return;
    const bool dark = darkMode();
    m_note->setStyleSheet(QStringLiteral("QLabel#firstSignInNote { color: %1; background: %2; border-radius: 8px;"
                                         " padding: 10px 14px; margin: 12px 16px 0 16px; font-size: 14px; }")
                              .arg(dark ? QStringLiteral("white") : QStringLiteral("black"),
                                   QColor::fromRgba(dark ? theme::darkTitleBox : theme::lightTile).name()));
}
