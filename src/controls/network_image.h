#pragma once

#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QVariantAnimation;

// Fetches photos over HTTP (or file:/qrc:) through a disk cache, decodes them off the interface
// thread and keeps recent ones in memory. Requests for an address already under way share its
// download. Photos are not API calls: they have their own manager, which may cache, while the
// API's must not.
class ImageLoader : public QObject
{
    Q_OBJECT

public:
    // fraction in [0, 1], absent while the size of the whole is unknown.
    using Progress = std::function<void(std::optional<qreal> fraction)>;
    // A null image when the photo could not be fetched or decoded.
    using Done = std::function<void(const QImage& image)>;

    // The one loader of the application, created on first use and owned by the application object.
    static ImageLoader& shared();

    explicit ImageLoader(const QString& cacheDirectory, QObject* parent = nullptr);

    // Delivers at once (synchronously) when the photo is in memory. Callbacks are dropped when
    // context is destroyed first.
    void load(const QUrl& url, const QObject* context, Progress progress, Done done);

    std::optional<QImage> cached(const QUrl& url) const;
    // Downloads started since the loader was made; the benchmark and tests read it.
    int downloadsStarted() const { return m_downloads; }
    void clearMemory() { m_memory.clear(); }

private:
    struct Waiter
    {
        QPointer<const QObject> context;
        Progress progress;
        Done done;
    };

    void finish(const QUrl& url, const QImage& image);

    QNetworkAccessManager* m_network;
    QHash<QUrl, QList<Waiter>> m_waiting;
    QCache<QUrl, QImage> m_memory;
    int m_downloads = 0;
};

// A photo loaded from an address when the widget is first painted, so that photos of cards that
// never scroll into view are never fetched. While it loads, a ring in the indicator colour shows
// the loaded fraction (spinning while the size is unknown); a photo that cannot be loaded leaves
// the place empty.
class NetworkImage : public QWidget
{
    Q_OBJECT

public:
    enum class Fit
    {
        Contain, // the whole photo inside the box
        Cover    // the box filled, the photo cropped
    };
    enum class State
    {
        Idle,
        Loading,
        Loaded,
        Failed
    };

    explicit NetworkImage(QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const { return m_address; }
    void setFit(Fit fit);
    // Radius of the rounded clip; a negative radius clips to a circle.
    void setCornerRadius(qreal radius);
    void setIndicatorColour(const QColor& colour);
    void setBackgroundColour(const QColor& colour);

    State state() const { return m_state; }
    std::optional<qreal> progress() const { return m_fraction; }

Q_SIGNALS:
    void clicked();
    void stateChanged(NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void start();
    void setState(State state);

    QString m_address;
    Fit m_fit = Fit::Cover;
    qreal m_radius = 0;
    QColor m_indicator;
    QColor m_background = Qt::transparent;
    State m_state = State::Idle;
    std::optional<qreal> m_fraction;
    QImage m_image;
    QVariantAnimation* m_spin = nullptr;
    bool m_pressed = false;
};
