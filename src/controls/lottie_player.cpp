/*
 * Plays a Lottie animation in a loop, one frame per timer tick. The timer runs while the widget is
 * shown; each tick moves m_frame on and asks for a repaint, which renders the frame into m_canvas
 * and draws it centred. If the resource can't be opened or parsed, the timer is not started and
 * nothing is painted.
 */
#include "controls/lottie_player.h"

#include <QFile>
#include <QPainter>
#include <QTimer>
#include <rlottie.h>

LottiePlayer::LottiePlayer(const QString& resource, QWidget* parent)
    : QWidget(parent), m_resource(resource), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("lottiePlayer"));
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly)) {
        // The resource path is the cache key: every player of the same file shares one parsed model.
        m_animation = rlottie::Animation::loadFromData(file.readAll().toStdString(), resource.toStdString());
    }
    if (m_animation) {
        const double rate = m_animation->frameRate();
        // The interval is at least 16 ms: 25 frames a second give 40 ms, while 120 would give 8
        // and are held at 16. Without a usable rate it is 33 ms.
        m_timer->setInterval(rate > 0 ? qMax(16, int(1000.0 / rate)) : 33);
        connect(m_timer, &QTimer::timeout, this, &LottiePlayer::advance);
    }
}

LottiePlayer::~LottiePlayer() = default;

int LottiePlayer::frameCount() const
{
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

bool LottiePlayer::isPlaying() const
{
    return m_timer->isActive();
}

QSize LottiePlayer::sizeHint() const
{
    if (!m_animation)
        return {200, 200};
    size_t width = 0;
    size_t height = 0;
    m_animation->size(width, height);
    return {int(width), int(height)};
}

void LottiePlayer::advance()
{
    const int count = frameCount();
    // The last frame wraps to the first: of 60 frames, 59 is followed by 0.
    m_frame = count > 0 ? (m_frame + 1) % count : 0;
    update();
}

void LottiePlayer::showEvent(QShowEvent* event)
{
    if (m_animation)
        m_timer->start();
    QWidget::showEvent(event);
}

void LottiePlayer::hideEvent(QHideEvent* event)
{
    // m_frame is kept, so playing resumes where it stopped when the widget is shown again.
    m_timer->stop();
    QWidget::hideEvent(event);
}

void LottiePlayer::paintEvent(QPaintEvent*)
{
    if (!m_animation)
        return;
    const QSize natural = sizeHint();
    const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The canvas is in device pixels: a 200 x 100 animation in a 300 x 300 widget fits as 300 x
    // 150, and at ratio 2 is rendered at 600 x 300.
    const QSize pixels = fitted * ratio;
    if (m_canvas.size() != pixels) {
        m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // No frame has this number, so a new canvas is rendered even if m_frame has not changed.
        // Other repaints of the same frame reuse the canvas.
        m_renderedFrame = -1;
    }
    if (m_renderedFrame != m_frame) {
        m_canvas.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_canvas.bits()), size_t(m_canvas.width()),
                                 size_t(m_canvas.height()), size_t(m_canvas.bytesPerLine()));
        m_animation->renderSync(size_t(m_frame), surface);
        m_renderedFrame = m_frame;
    }
    m_canvas.setDevicePixelRatio(ratio);
    QPainter p(this);
    p.drawImage(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), m_canvas);
}
