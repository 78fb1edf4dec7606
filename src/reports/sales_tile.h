#pragma once

#include <QColor>
#include <QWidget>

class AppState;
class QLabel;
class QVariantAnimation;

// A rounded box with a soft shadow whose size and colour changes play over 700 ms.
class AnimatedBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMs = 700;

    AnimatedBox(qreal radius, QWidget* parent = nullptr);

    // The first call takes effect at once; later ones animate.
    void setBox(const QSize& size, const QColor& colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_colour;
    bool m_placed = false;
    QVariantAnimation* m_size;
    QVariantAnimation* m_tint;
};

// A sales tile: the caption above the amount, which stands on a small box in the primary colour.
class SalesTile : public AnimatedBox
{
    Q_OBJECT

public:
    SalesTile(const AppState& appState, const QString& amount, const QString& caption, QWidget* parent = nullptr);

    void setAmount(const QString& amount);
    QString amount() const;
    QString caption() const;
    void setCaption(const QString& caption);
    // Sizes follow the window: 19 % of its width by 23 % of its height.
    void fitTo(const QSize& window);
    void applyTheme();

private:
    const AppState& m_appState;
    QLabel* m_caption;
    QLabel* m_amount;
    QWidget* m_topGap;
    QWidget* m_middleGap;
    QSize m_window;
};
