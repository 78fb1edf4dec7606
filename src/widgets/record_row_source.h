#pragma once

#include "api/wire.h"
#include "controls/confirm_dialog.h"
#include "controls/paged_table.h"
#include "models/user.h"
#include "utils/app_state.h"
#include "widgets/answer_notice.h"
#include "widgets/app_context.h"
#include "widgets/navigator.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

// The rows of a paged table over a list of shared records, with the selection held by the shared
// state. Derived names its columns in `enum Column { ..., ColumnCount }` and turns one record into
// one cell with `static TableCell cell(const Record&, Column)`.
template <typename Derived, typename Record> class RecordRowSource : public TableRowSource
{
public:
    using Pointer = std::shared_ptr<const Record>;
    using Records = QList<Pointer>;
    using Getter = const Pointer& (AppState::*)() const;
    using Setter = void (AppState::*)(Pointer);

    RecordRowSource(AppState& appState, Records records, Getter selected, Setter select)
        : m_appState(appState), m_records(std::move(records)), m_selected(selected), m_select(select)
    {}

    int rowCount() const override { return m_total ? *m_total : int(m_records.size()); }

    // The records are one stretch of a longer list: the first of them is the row at first, and
    // the whole list has total rows. The rows outside the stretch are not at hand.
    void setWindow(int first, int total) override
    {
        m_first = first;
        m_total = total;
    }
    int windowFirst() const { return m_first; }
    std::pair<int, int> rowsAtHand() const override { return {m_first, m_first + int(m_records.size())}; }
    // Whether the rows from first up to (not including) end are at hand.
    bool holds(int first, int end) const { return first >= m_first && end <= m_first + m_records.size(); }

    std::optional<TableRow> getRow(int index) const override
    {
        const Pointer found = record(index);
        if (!found)
            return std::nullopt;
        const Record& record = *found;
        TableRow row;
        row.reserve(Derived::ColumnCount);
        for (int c = 0; c < Derived::ColumnCount; ++c)
            row.append(Derived::cell(record, typename Derived::Column(c)));
        return row;
    }

    bool isSelected(int index) const override
    {
        const Pointer found = record(index);
        return found && (m_appState.*m_selected)() == found;
    }

    void select(int index) override
    {
        if (const Pointer found = record(index))
            (m_appState.*m_select)(found);
    }

    const Records& records() const { return m_records; }
    // The record at index, or nullptr past the end or outside the stretch at hand.
    Pointer record(int index) const
    {
        const qsizetype at = qsizetype(index) - m_first;
        return at >= 0 && at < m_records.size() ? m_records.at(at) : Pointer();
    }

protected:
    AppState& m_appState;

private:
    Records m_records;
    int m_first = 0;
    std::optional<int> m_total;
    Getter m_selected;
    Setter m_select;
};

// Sends a change made from a table row with the loading dialog over page and shows the answer as
// notices says; a 201 accepts the confirmation it came from, if any, and opens a fresh home page
// placed as home says. Nothing is sent once page is gone.
void sendRowChange(AppContext& context, const User& user, const QPointer<QWidget>& page, const Request& request,
                   const AnswerNotices& notices, QPointer<ConfirmDialog> confirmation = {},
                   Navigator::Placement home = Navigator::Placement::Alone);
// The same, but a 201 leaves the user on page: stay runs (it fetches the list again) instead of
// the fresh home page.
void sendRowChangeAndStay(AppContext& context, const QPointer<QWidget>& page, const Request& request,
                          const AnswerNotices& notices, QPointer<ConfirmDialog> confirmation,
                          std::function<void()> stay);

// An archive made from a table row, sent as sendRowChange sends a change; once the server has
// made it, the notice "<done>" offers "UNDO" for a few seconds, which sends unarchive from the
// page showing then. The archive is made at once, so that a desk closed meanwhile loses nothing.
void sendArchiveWithUndo(AppContext& context, const User& user, const QPointer<QWidget>& page, const Request& archive,
                         const Request& unarchive, const QString& done, QPointer<ConfirmDialog> confirmation);

// Asks before a change made from a table row: the text in a dialog over the window of page with
// "Ok" and "Cancel". "Ok" runs go with the dialog, which the change accepts once the server
// has confirmed it. Nothing without a page.
ConfirmDialog* askBeforeChange(const AppState& appState, QWidget* page, const QString& objectName, const QString& text,
                               std::function<void(QPointer<ConfirmDialog>)> go);

// Rows whose records are changed from the table, over the page that shows them, for the
// signed-in user.
template <typename Derived, typename Record> class ChangingRowSource : public RecordRowSource<Derived, Record>
{
public:
    using Base = RecordRowSource<Derived, Record>;

    ChangingRowSource(AppContext& context, typename Base::Records records, const User& user, QWidget* page,
                      typename Base::Getter selected, typename Base::Setter select)
        : Base(context.appState, std::move(records), selected, select), m_context(context), m_user(user), m_page(page)
    {}

protected:
    void sendChange(const Request& request, const AnswerNotices& notices, QPointer<ConfirmDialog> confirmation = {},
                    Navigator::Placement home = Navigator::Placement::Alone)
    {
        sendRowChange(m_context, m_user, m_page, request, notices, confirmation, home);
    }
    void sendArchive(const Request& archive, const Request& unarchive, const QString& done,
                     QPointer<ConfirmDialog> confirmation)
    {
        sendArchiveWithUndo(m_context, m_user, m_page, archive, unarchive, done, confirmation);
    }

    AppContext& m_context;
    User m_user;
    QPointer<QWidget> m_page;
};
