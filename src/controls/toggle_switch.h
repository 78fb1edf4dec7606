#pragma once

#include <QWidget>
#include <functional>

class QVariantAnimation;

// A switch whose white knob bounces between left (off) and right (on) in 370 ms. Only the knob
// takes taps; each tap flips the switch and runs the action.
class ToggleSwitch : public QWidget
{
    Q_OBJECT

public:
    ToggleSwitch(std::function<void()> action, bool on, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    // 0 with the knob at the left, 1 at the right.
    qreal knobPosition() const;
    QRectF knobRect() const;
    void tap();

    QSize sizeHint() const override { return {75, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> m_action;
    bool m_on;
    bool m_shown = false;
    QVariantAnimation* m_knob;
};
