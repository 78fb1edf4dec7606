/*
 * Loads photos by address and paints them. Painting an idle widget that has an address queues
 * start(), which takes the photo from the loader's memory or asks the loader for it. The loader
 * groups callers by URL in m_waiting, decodes the downloaded bytes in the global thread pool and
 * comes back through the application's event queue to finish(), which fills the memory cache and
 * answers the waiters. The pool task touches neither m_waiting nor the cache, so they need no
 * lock.
 */
#include "controls/network_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Photos are shown on cards a few hundred pixels wide; larger ones are scaled while decoding.
constexpr int maxDecodedSide = 800;
constexpr qint64 diskCacheBytes = qint64{64} * 1024 * 1024;
// Counted in kilobytes because finish() gives each photo's cost in kilobytes; the two units must
// change together.
constexpr int memoryCacheKb = 64 * 1024;

// Runs on a pool thread, so it must not touch widgets or the loader. Returns a null image when the
// data cannot be read.
QImage decode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Read from the image header, before any pixels are decoded. A 4000x3000 photo is asked for at
    // 800x600, while one of unknown size is decoded whole. The limit is the same for both sides,
    // so a rotation by setAutoTransform does not matter to it.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxDecodedSide || size.height() > maxDecodedSide))
        reader.setScaledSize(size.scaled(maxDecodedSide, maxDecodedSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // QPainter draws this format fastest; converting here keeps that work off the interface
    // thread.
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

bool fetchable(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"file" || scheme == u"qrc");
}

} // namespace

ImageLoader& ImageLoader::shared()
{
    static QPointer<ImageLoader> loader;
    // The QPointer clears itself when the application object deletes the loader, so a later call
    // makes a new one instead of using a dangling pointer.
    if (!loader) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        loader = new ImageLoader(dir + QStringLiteral("/images"), QCoreApplication::instance());
    }
    return *loader;
}

ImageLoader::ImageLoader(const QString& cacheDirectory, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_memory(memoryCacheKb)
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(cacheDirectory);
    cache->setMaximumCacheSize(diskCacheBytes);
    m_network->setCache(cache);
}

std::optional<QImage> ImageLoader::cached(const QUrl& url) const
{
    // The lookup also marks the photo as recently used, which puts off its eviction. The returned
    // copy shares its pixels, so it is cheap and outlives the cache entry.
    if (const QImage* image = m_memory.object(url))
        return *image;
    return std::nullopt;
}

void ImageLoader::load(const QUrl& url, const QObject* context, Progress progress, Done done)
{
    if (const QImage* image = m_memory.object(url)) {
        done(*image);
        return;
    }
    // An empty or relative address ends here as a failure, delivered before load() returns.
    if (!fetchable(url)) {
        done(QImage());
        return;
    }
    // Must be read before the next line, since operator[] creates the entry. The entry stays until
    // finish(), so a request made while the photo is being decoded joins as well.
    const bool underWay = m_waiting.contains(url);
    m_waiting[url].append({context, std::move(progress), std::move(done)});
    if (underWay)
        return;

    ++m_downloads;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // The total is -1 while the size is unknown, which gives no fraction; 50 of 200 bytes gives
    // 0.25. The loop runs over a copy of the list, so a callback may call load() and change
    // m_waiting.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, url](qint64 received, qint64 total) {
        const std::optional<qreal> fraction =
            total > 0 ? std::optional<qreal>(qBound(0.0, qreal(received) / qreal(total), 1.0)) : std::nullopt;
        for (const Waiter& waiter : m_waiting.value(url)) {
            if (waiter.context && waiter.progress)
                waiter.progress(fraction);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Replies for file: and qrc: carry no HTTP status, which reads as 0, so 0 has to pass
        // along with 200.
        if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
            finish(url, QImage());
            return;
        }
        QPointer<ImageLoader> self(this);
        // The bytes are read here, on the loader's thread, so the task never uses the reply. The
        // loader may be deleted while the task runs; self is therefore tested only in the queued
        // call, back on the application's thread.
        QThreadPool::globalInstance()->start([self, url, data = reply->readAll()] {
            QImage image = decode(data);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, url, image = std::move(image)] {
                    if (self)
                        self->finish(url, image);
                },
                Qt::QueuedConnection);
        });
    });
}

void ImageLoader::finish(const QUrl& url, const QImage& image)
{
    // A failure is not stored, so a later load() tries again. The cache takes ownership of the
    // copy. An 800x600 photo costs 800 * 600 * 4 / 1024 = 1875 KB, so about 34 of them fit; tiny
    // images count as 1 so that none is free.
    if (!image.isNull())
        m_memory.insert(url, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    // Taken out before the callbacks run: one that calls load() for the same URL then starts
    // afresh instead of joining a list already being answered.
    const QList<Waiter> waiters = m_waiting.take(url);
    for (const Waiter& waiter : waiters) {
        // Tested just before each call, because an earlier callback may have destroyed this
        // waiter's context.
        if (waiter.context)
            waiter.done(image);
    }
}

NetworkImage::NetworkImage(QWidget* parent) : QWidget(parent), m_indicator(0x2D, 0x76, 0x8C)
{
    setObjectName(QStringLiteral("networkImage"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void NetworkImage::setAddress(const QString& address)
{
    // The same address is ignored once loading has begun, also after a failure. A load under way
    // for an old address is not cancelled; its callbacks see that m_address has changed and do
    // nothing.
    if (address == m_address && m_state != State::Idle)
        return;
    m_address = address;
    m_image = QImage();
    m_fraction.reset();
    setState(State::Idle);
    update();
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetworkImage::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void NetworkImage::setIndicatorColour(const QColor& colour)
{
    m_indicator = colour;
    update();
}

void NetworkImage::setBackgroundColour(const QColor& colour)
{
    m_background = colour;
    update();
}

void NetworkImage::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (state == State::Loading) {
        // Made on the first load and kept, so photos found in memory need no animation. Each step
        // repaints the widget.
        if (!m_spin) {
            m_spin = new QVariantAnimation(this);
            m_spin->setStartValue(0.0);
            m_spin->setEndValue(360.0);
            m_spin->setDuration(1200);
            m_spin->setLoopCount(-1);
            connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        }
        m_spin->start();
    } else if (m_spin) {
        m_spin->stop();
    }
    Q_EMIT stateChanged(state);
}

// Started from the first paint, outside the paint itself.
void NetworkImage::start()
{
    // Several paints may queue several calls before the first one runs; the later ones stop here.
    if (m_state != State::Idle)
        return;
    const QUrl url(m_address);
    if (std::optional<QImage> image = ImageLoader::shared().cached(url)) {
        m_image = *image;
        setState(State::Loaded);
        update();
        return;
    }
    // Must come before load(), which may call done at once: set afterwards, Loading would
    // overwrite the final state.
    setState(State::Loading);
    const QString requested = m_address;
    ImageLoader::shared().load(
        url, this,
        [this, requested](std::optional<qreal> fraction) {
            if (requested != m_address)
                return;
            m_fraction = fraction;
            update();
        },
        [this, requested](const QImage& image) {
            if (requested != m_address)
                return;
            m_image = image;
            setState(image.isNull() ? State::Failed : State::Loaded);
            update();
        });
}

void NetworkImage::paintEvent(QPaintEvent*)
{
    if (m_state == State::Idle && !m_address.isEmpty())
        QTimer::singleShot(0, this, &NetworkImage::start);

    // A photo that failed, with no background, leaves its parent showing: nothing to clip or draw.
    if (m_background.alpha() == 0 && m_state != State::Loaded && m_state != State::Loading)
        return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    if (m_radius < 0)
        clip.addEllipse(box);
    else
        clip.addRoundedRect(box, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_background.alpha() > 0)
        p.fillRect(box, m_background);

    if (m_state == State::Loaded) {
        QSizeF drawn = m_image.size();
        // In a 200x200 box an 800x600 photo is drawn at about 267x200 for Cover, its sides cut by
        // the clip, and at 200x150 for Contain.
        drawn.scale(box.size(), m_fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                            drawn.height());
        p.drawImage(target, m_image);
        return;
    }
    if (m_state != State::Loading)
        return;

    const qreal side = qMin<qreal>(36, qMin(box.width(), box.height()) * 0.5);
    const QRectF ring(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPen pen(m_indicator, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    if (m_fraction) {
        // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock: this
        // starts at the top and runs clockwise. A fraction of 0.25 spans -1440, a quarter turn.
        p.drawArc(ring, 90 * 16, -int(*m_fraction * 360 * 16));
    } else {
        const int start = m_spin ? int(m_spin->currentValue().toReal() * 16) : 0;
        p.drawArc(ring, -start, 100 * 16);
    }
}

void NetworkImage::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepted so that the press does not go on to the parent and the release comes back here.
    event->accept();
}

void NetworkImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
    event->accept();
}
