/*
 * A switch kept as two things: m_on, the logical state, which sets the track's colour, and an
 * animation from 0 to 1, which gives the knob's place. knobRect() turns the animation's value into
 * pixels and serves both painting and hit testing, so a click is tested against the knob where it
 * is drawn, even in mid-run. Mouse and keyboard both go through tap().
 */
#include "controls/toggle_switch.h"

#include "utils/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int trackWidth = 75;
constexpr int trackHeight = 50;
constexpr qreal knobInset = 5;
} // namespace

ToggleSwitch::ToggleSwitch(std::function<void()> action, bool on, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_on(on), m_knob(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("toggleSwitch"));
    // The 12 below the track make room for its shadow, whose lowest layer is shifted by 7.8.
    setFixedSize(trackWidth, trackHeight + 12);
    setFocusPolicy(Qt::StrongFocus);
    m_knob->setDuration(370);
    m_knob->setStartValue(0.0);
    m_knob->setEndValue(1.0);
    // update() has several overloads; the cast picks the one without arguments.
    connect(m_knob, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal ToggleSwitch::knobPosition() const
{
    return m_knob->currentValue().toReal();
}

QRectF ToggleSwitch::knobRect() const
{
    // The knob is 50 - 10 = 40 wide and travels 75 - 10 - 40 = 25, so its left edge goes from 5 to
    // 35 - 5 = 30.
    const qreal side = trackHeight - 2 * knobInset;
    const qreal travel = trackWidth - 2 * knobInset - side;
    return {knobInset + travel * knobPosition(), knobInset, side, side};
}

// Shown in the on position, the knob starts at the left and runs to the right at once.
void ToggleSwitch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing runs the knob in; hiding and showing again leaves it where it is.
    if (m_shown)
        return;
    m_shown = true;
    if (m_on) {
        m_knob->setDirection(QAbstractAnimation::Forward);
        m_knob->setEasingCurve(QEasingCurve::OutBounce);
        m_knob->start();
    }
}

void ToggleSwitch::tap()
{
    // Read before the direction is changed below, since the test depends on it: at rest on the
    // right, a forward run has used its whole duration.
    const bool atRight =
        m_knob->currentTime() == m_knob->duration() && m_knob->direction() == QAbstractAnimation::Forward;
    m_knob->stop();
    if (atRight) {
        m_knob->setDirection(QAbstractAnimation::Backward);
        // Played backwards, InBounce puts the bounces at the end of the run, against the left
        // side; OutBounce would put them at its start.
        m_knob->setEasingCurve(QEasingCurve::InBounce);
    } else {
        m_knob->setDirection(QAbstractAnimation::Forward);
        m_knob->setEasingCurve(QEasingCurve::OutBounce);
    }
    m_knob->start();
    // Flipped before the action runs, so the action reads the new state from isOn().
    m_on = !m_on;
    update();
    if (m_action)
        m_action();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && knobRect().contains(event->position()))
        tap();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor track = m_on ? QColor::fromRgba(theme::primary) : QColor::fromRgba(palette::grey);
    const QRectF trackRect(0, 0, trackWidth, trackHeight);
    QColor shadow = track;
    for (int i = 1; i <= 6; ++i) {
        // Six layers, each 1.3 lower and 0.8 narrower at both ends than the last, fade from alpha
        // 60 through 30 and 20 to 10, which gives a soft edge.
        shadow.setAlpha(60 / i);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(trackRect.translated(0, i * 1.3).adjusted(i * 0.8, 0, -i * 0.8, 0), 25, 25);
    }
    p.setBrush(track);
    p.drawRoundedRect(trackRect, 25, 25);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(theme::selectedColor), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(trackRect.adjusted(1, 1, -1, -1), 24, 24);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(knobRect());
}
