#pragma once

#include <QColor>
#include <QStackedWidget>
#include <optional>

class AppState;
class BusyIndicator;
class EmptyNotice;

// The body of a list page: the busy indicator while the list loads, the empty-state notice once
// the server has said there is nothing, a notice with Retry when the list could not be had,
// otherwise the content (the table).
class TableArea : public QStackedWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Busy,
        Empty,
        Content,
        Failed
    };

    TableArea(const AppState& appState, const QString& emptyText, std::optional<QColor> tileColour, QWidget* content,
              QWidget* parent = nullptr);

    // Without rows: busy while loading, the notice after. With rows: the content.
    void showFor(bool hasRows, bool loading);
    enum class Failure
    {
        // No answer came.
        Unreachable,
        // An answer came that is not the list.
        Unreadable
    };
    // No list to show: why, in words, and "Retry", which reports retryRequested().
    void showFailure(Failure failure);
    QString failureText() const;

Q_SIGNALS:
    void retryRequested();

public:
    State state() const;

    BusyIndicator* busyIndicator() const { return m_busy; }
    EmptyNotice* notice() const { return m_notice; }

private:
    BusyIndicator* m_busy;
    EmptyNotice* m_notice;
    EmptyNotice* m_unreachable;
    EmptyNotice* m_unreadable;
};

// A holder that keeps child in its middle, as the busy and empty states of a stack stand.
QWidget* centred(QWidget* child);
