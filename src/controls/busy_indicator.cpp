/*
 * Paints a rounded tile with a round logo badge and a three-quarter ring turning around it once a
 * second. An endless animation supplies the angle and asks for a repaint at each step, while
 * paintEvent() reads the current angle and draws everything afresh. The animation runs only
 * between the show and hide events.
 */
#include "controls/busy_indicator.h"

#include "controls/logo.h"
#include "utils/app_state.h"
#include "utils/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr qreal tileSide = 52.5;
constexpr qreal tileRadius = 20;
constexpr qreal badgeSide = 35;
// The badge's shadow: grey at 50 %, grown by 5 on every side, blurred over 7, 3 lower.
constexpr qreal shadowSpread = 5;
constexpr qreal shadowBlur = 7;
constexpr qreal shadowDrop = 3;

// A soft shadow: full strength up to blur / 2 inside the grown edge, fading out to blur / 2 beyond.
void paintShadow(QPainter& p, const QRectF& badge)
{
    // For the 35 wide badge the edge is at 22.5 and the outer radius is 26. The grey is full up to
    // 19 / 26, about 0.73, drops to alpha 56 at about 0.87 and reaches 0 at the rim.
    const QPointF centre = badge.center() + QPointF(0, shadowDrop);
    const qreal edge = badge.width() / 2 + shadowSpread;
    const qreal outer = edge + shadowBlur / 2;
    const QColor grey(0x9E, 0x9E, 0x9E, 128);
    QColor clear = grey;
    clear.setAlpha(0);
    QColor half = grey;
    half.setAlpha(56);
    QRadialGradient fade(centre, outer);
    fade.setColorAt(0, grey);
    fade.setColorAt((edge - shadowBlur / 2) / outer, grey);
    fade.setColorAt(edge / outer, half);
    fade.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    p.drawEllipse(centre, outer, outer);
}
} // namespace

// Follows the app's mode: the colours are looked up at every paint, so a change shows with the
// next frame.
BusyIndicator::BusyIndicator(const AppState& appState, QWidget* parent) : QWidget(parent), m_appState(&appState)
{
    setObjectName(QStringLiteral("busyIndicator"));
    startSpinning();
}

// Uses fixed colours whatever the mode, and draws no shadow.
BusyIndicator::BusyIndicator(const Colours& colours, QWidget* parent)
    : QWidget(parent), m_colours(colours), m_shadow(false)
{
    setObjectName(QStringLiteral("busyIndicator"));
    startSpinning();
}

BusyIndicator::Colours BusyIndicator::coloursFor(bool darkMode)
{
    if (darkMode)
        return {QColor::fromRgba(theme::darkTile), Qt::white, QColor::fromRgba(theme::darkPanel)};
    const QColor primary = QColor::fromRgba(theme::primary);
    return {QColor::fromRgba(theme::lightTile), primary, primary};
}

QSize BusyIndicator::sizeHint() const
{
    return {64, 64};
}

// Only prepares the animation; showEvent() starts it. The loop count of -1 makes it run until
// stopped.
void BusyIndicator::startSpinning()
{
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_spin->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    // A hidden indicator would otherwise go on asking for repaints.
    m_spin->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    const Colours colours = m_appState ? coloursFor(m_appState->darkMode()) : m_colours;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF tile(centre.x() - tileSide / 2, centre.y() - tileSide / 2, tileSide, tileSide);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.tile);
    p.drawRoundedRect(tile, tileRadius, tileRadius);

    const QRectF badge(centre.x() - badgeSide / 2, centre.y() - badgeSide / 2, badgeSide, badgeSide);
    if (m_shadow)
        paintShadow(p, badge);
    p.setBrush(colours.badge);
    p.drawEllipse(badge);
    QPainterPath clip;
    // The logo is drawn into a 27 wide square, whose corners reach beyond this 31 wide circle and
    // are cut off.
    clip.addEllipse(badge.adjusted(2, 2, -2, -2));
    p.save();
    p.setClipPath(clip);
    // The logo is requested in device pixels, 70 at a ratio of 2, so that it stays sharp on dense
    // screens.
    p.drawPixmap(badge.adjusted(4, 4, -4, -4).toRect(), Logo::pixmap(int(badgeSide * devicePixelRatioF())));
    // The ring lies outside the clip circle and would not appear if the clip were still set.
    p.restore();

    QPen ring(colours.ring, 2);
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF ringRect = badge.adjusted(-4, -4, 4, 4);
    // drawArc() counts in sixteenths of a degree, anticlockwise when positive. The minus sign
    // makes the ring turn clockwise: an angle of 90 gives -1440.
    const int start = -int(m_spin->currentValue().toDouble() * 16);
    p.drawArc(ringRect, start, 270 * 16);
}
