#pragma once

#include <QColor>
#include <QStackedWidget>
#include <optional>

class AppState;
class BusyIndicator;
class EmptyNotice;

// The body of a list page: the busy indicator while the list loads, the empty-state notice once
// the server has said there is nothing, otherwise the content (the table).
class TableArea : public QStackedWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Busy,
        Empty,
        Content
    };

    TableArea(const AppState& appState, const QString& emptyText, std::optional<QColor> tileColour, QWidget* content,
              QWidget* parent = nullptr);

    // Without rows: busy while loading, the notice after. With rows: the content.
    void showFor(bool hasRows, bool loading);
    State state() const;

    BusyIndicator* busyIndicator() const { return m_busy; }
    EmptyNotice* notice() const { return m_notice; }

private:
    BusyIndicator* m_busy;
    EmptyNotice* m_notice;
};

// A holder that keeps child in its middle, as the busy and empty states of a stack stand.
QWidget* centred(QWidget* child);
