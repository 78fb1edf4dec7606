#pragma once

#include <QWidget>

class AppState;
class OutboxStatus;
class QLabel;
class QToolButton;
class QHBoxLayout;

// The bar at the top of a page opened over another: a back arrow that closes the page and a title.
// Actions added with addAction() stand at the right. A centred title is centred on the whole bar,
// moved aside only as far as the buttons need.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    TitleBar(const AppState& appState, const QString& title, bool centred = false, QWidget* parent = nullptr);

    QToolButton* addAction(const QString& iconName, const QString& toolTip);
    void setTitle(const QString& title);

Q_SIGNALS:
    void backRequested();
    // The waiting-orders badge was pressed.
    void waitingOrdersRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const AppState& m_appState;
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    OutboxStatus* m_status;
    bool m_centred;

    void placeTitle();
};
