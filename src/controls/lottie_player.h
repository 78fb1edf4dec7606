#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class QTimer;
namespace rlottie {
class Animation;
}

// Plays a Lottie animation from the resources in a loop, scaled to fit the widget with its aspect
// kept. Frames are rendered only while the widget is shown.
class LottiePlayer : public QWidget
{
    Q_OBJECT

public:
    // resource: a resource path such as ":/assets/lottie/empty.json".
    explicit LottiePlayer(const QString& resource, QWidget* parent = nullptr);
    ~LottiePlayer() override;

    bool isValid() const { return m_animation != nullptr; }
    QString resource() const { return m_resource; }
    int frame() const { return m_frame; }
    int frameCount() const;
    bool isPlaying() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QString m_resource;
    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer* m_timer;
    int m_frame = 0;
    QImage m_canvas;
    int m_renderedFrame = -1;
};
