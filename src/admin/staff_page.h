#pragma once

#include "models/staff_user.h"
#include "models/user.h"
#include "widgets/list_page.h"
#include "widgets/record_row_source.h"

#include <QPointer>
#include <memory>

class ConfirmDialog;
class QFrame;
class QLabel;

// Rows of the staff table and the confirmed archive switch. Selection is the shared state's
// selectedStaff.
class StaffRows : public ChangingRowSource<StaffRows, StaffUser>
{
public:
    enum Column
    {
        Number,
        Name,
        Email,
        Phone,
        DateAdded,
        Role,
        Archived,
        ArchiveAction,
        ColumnCount
    };

    StaffRows(AppContext& context, Records staff, const User& user, QWidget* page);

    QList<TableColumn> columns() const override;
    QWidget* cellWidget(int index, int column, QWidget* parent) override;

    static TableCell cell(const StaffUser& staff, Column column);
    // "If you go ahead, " and what happens to the staff user.
    static QString confirmationText(const StaffUser& staff);

    // Asks before the archive switch.
    ConfirmDialog* confirmArchive(const Pointer& staff);
    // Archives the staff user, or lifts the archive; a success closes the confirmation and opens a
    // fresh home page.
    void updateUserArchiveStatus(const Pointer& staff, QPointer<ConfirmDialog> confirmation);
};

// The shop's staff users in a paged table, opened over the home page. note: shown above the
// table, e.g. how a staff user just added signs in for the first time. The invitation code of a
// user just added comes once, with the first list after the addition: it is shown under the note
// in a box it can be copied from, for as long as the page stays open.
class StaffPage : public RecordListPage<StaffUser>
{
    Q_OBJECT

public:
    StaffPage(AppContext& context, const User& user, const QString& note = {}, QWidget* parent = nullptr);

    void fetchStaff();
    QLabel* note() const { return m_note; }
    // The invitation codes shown, in the order they came.
    QStringList invitationCodes() const;

protected:
    void applyTheme() override;

private:
    std::unique_ptr<TableRowSource> makeSource(const Records& records) override;
    void showInvitation(const QString& name, const QString& code);

    QLabel* m_note = nullptr;
    QFrame* m_invitations = nullptr;
};
