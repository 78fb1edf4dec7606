#pragma once

#include <QWidget>

class AppState;
class QLabel;
class QToolButton;

// What a bar shows of the orders on their way: the connection indicator while the server leaves
// requests unanswered, and the badge with the count of waiting orders, which leads to them.
// White on the bar's colour in both themes; takes no room when there is nothing to show.
class OutboxStatus : public QWidget
{
    Q_OBJECT

public:
    explicit OutboxStatus(const AppState& appState, QWidget* parent = nullptr);

    QWidget* indicator() const { return m_indicator; }
    QLabel* indicatorText() const { return m_indicatorText; }
    QToolButton* badge() const { return m_badge; }

Q_SIGNALS:
    // The badge was pressed.
    void openRequested();

private:
    void refresh();
    void styleIndicator();
    void styleBadge();

    const AppState& m_appState;
    QWidget* m_indicator;
    QLabel* m_indicatorIcon;
    QLabel* m_indicatorText;
    QToolButton* m_badge;
};
