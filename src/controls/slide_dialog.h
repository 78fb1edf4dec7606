#pragma once

#include "controls/covering_dialog.h"

#include <QEasingCurve>

class AppState;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

// A dialog laid over the window on a black layer at 50 %: a title row with a close cross above a
// scrolling content box of three tenths of the window's width and height. It enters over 700 ms,
// fading in while it slides down into place from 200 above on a curve that overshoots at both
// ends. A tap beside it, the cross or Escape closes it; it deletes itself once closed.
//
// It stands on the covering dialog, drawn inside the window rather than as a window of its own,
// and its layer darkens with its entrance. While open it takes every click and key.
class SlideDialog : public CoveringDialog
{
    Q_OBJECT

public:
    static constexpr int entranceMs = 700;
    static constexpr int slideDistance = 200;

    SlideDialog(const AppState& appState, QWidget* screen, const QString& title, QWidget* content);

    // The cubic curve (0.68, -0.55), (0.265, 1.55).
    static QEasingCurve entranceCurve();

    // Other dialogs of the same look: the store deletion enters in 200 ms and ignores taps beside it.
    void setEntranceDuration(int ms);
    void setTapOutsideCloses(bool closes) { m_tapOutsideCloses = closes; }

    // Shows it and starts its entrance. reject() (the cross, Escape, a tap beside it) closes it.
    void open() override;

    QWidget* box() const { return m_box; }
    QScrollArea* contentArea() const { return m_scroll; }
    QVariantAnimation* entrance() const { return m_entrance; }
    // Where the box stands once it has entered.
    QPoint restingPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(qreal progress);

    QWidget* m_box;
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QVariantAnimation* m_entrance;
    qreal m_progress = 0;
    bool m_tapOutsideCloses = true;
};
