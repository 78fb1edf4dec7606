#pragma once

#include <QDialog>
#include <QEasingCurve>

class AppState;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

// A dialog laid over the window on a black layer at 50 %: a title row with a close cross above a
// scrolling content box of three tenths of the window's width and height. It enters over 700 ms,
// fading in while it slides down into place from 200 above on a curve that overshoots at both
// ends. A tap beside it, the cross or Escape closes it. It deletes itself when closed.
class SlideDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int entranceMs = 700;
    static constexpr int slideDistance = 200;

    SlideDialog(const AppState& appState, QWidget* screen, const QString& title, QWidget* content);

    // The cubic curve (0.68, -0.55), (0.265, 1.55).
    static QEasingCurve entranceCurve();

    QWidget* box() const { return m_box; }
    QScrollArea* contentArea() const { return m_scroll; }
    QVariantAnimation* entrance() const { return m_entrance; }
    // Where the box stands once it has entered.
    QPoint restingPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void coverWindow();
    void place(qreal progress);

    const AppState& m_appState;
    QWidget* m_box;
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QVariantAnimation* m_entrance;
    qreal m_progress = 0;
};
