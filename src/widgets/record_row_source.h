#pragma once

#include "utils/appstate.h"
#include "widgets/paged_table.h"

#include <QList>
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

    int rowCount() const override { return int(m_records.size()); }

    std::optional<TableRow> getRow(int index) const override
    {
        if (index < 0 || index >= m_records.size())
            return std::nullopt;
        const Record& record = *m_records.at(index);
        TableRow row;
        row.reserve(Derived::ColumnCount);
        for (int c = 0; c < Derived::ColumnCount; ++c)
            row.append(Derived::cell(record, typename Derived::Column(c)));
        return row;
    }

    bool isSelected(int index) const override
    {
        return index >= 0 && index < m_records.size() && (m_appState.*m_selected)() == m_records.at(index);
    }

    void select(int index) override
    {
        if (index >= 0 && index < m_records.size())
            (m_appState.*m_select)(m_records.at(index));
    }

    const Records& records() const { return m_records; }
    // The record at index, or nullptr past the end.
    Pointer record(int index) const
    {
        return index >= 0 && index < m_records.size() ? m_records.at(index) : Pointer();
    }

protected:
    AppState& m_appState;

private:
    Records m_records;
    Getter m_selected;
    Setter m_select;
};
