/*
 * Draws a line of text letter by letter, each lifted by a sine wave. An endless animation turns
 * the phase from 0 to a full circle in 1.6 seconds, and every step repaints the widget. It runs
 * only between the show and hide events, so a hidden widget asks for no repaints.
 */
#include "controls/wave_text.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {
constexpr qreal amplitude = 4;
// Phase difference between neighbouring letters, in radians.
constexpr qreal letterStep = 0.45;
constexpr qreal letterSpacing = 1.3;
} // namespace

WaveText::WaveText(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_phase(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("waveText"));
    QFont bold = font();
    bold.setBold(true);
    bold.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Set on the widget itself so that sizeHint() and paintEvent() measure with the same bold,
    // spaced font.
    setFont(bold);
    m_phase->setStartValue(0.0);
    // The sine is the same at 0 and at a full turn, so the loop restarts without a jump.
    m_phase->setEndValue(2 * M_PI);
    m_phase->setDuration(1600);
    m_phase->setLoopCount(-1);
    connect(m_phase, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void WaveText::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

bool WaveText::isRunning() const
{
    return m_phase->state() == QAbstractAnimation::Running;
}

QSize WaveText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The added height leaves the amplitude free above and below, so lifted and lowered letters
    // are not cut off.
    return {metrics.horizontalAdvance(m_text) + 4, metrics.height() + int(2 * amplitude)};
}

void WaveText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(m_colour);
    const QFontMetricsF metrics(font());
    const qreal phase = m_phase->currentValue().toReal();
    qreal x = (width() - metrics.horizontalAdvance(m_text)) / 2;
    // Centres the text at rest: with height 28, ascent 12 and descent 4 the baseline is 18,
    // leaving 6 above and below.
    const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    for (int i = 0; i < m_text.size(); ++i) {
        const QString letter = m_text.mid(i, 1);
        // Each letter lags the one before by 0.45 radians, so a full wave spans about 14 letters.
        // Since y grows downwards, the lift is subtracted.
        const qreal lift = amplitude * qSin(phase - i * letterStep);
        p.drawText(QPointF(x, baseline - lift), letter);
        x += metrics.horizontalAdvance(letter);
    }
}

void WaveText::showEvent(QShowEvent* event)
{
    m_phase->start();
    QWidget::showEvent(event);
}

void WaveText::hideEvent(QHideEvent* event)
{
    m_phase->stop();
    QWidget::hideEvent(event);
}
