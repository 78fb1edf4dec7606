#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// A soft shadow under a rounded card, drawn by a sibling widget that follows the card's geometry,
// visibility and stacking. A QGraphicsDropShadowEffect renders the card and all its children into
// a pixmap and blurs it again on every repaint inside the card: a keystroke in a form or a button
// press cost a whole card. Here the shadow is painted once per size, and a repaint inside the card
// is the card's own.
class DropShadow : public QWidget
{
public:
    // The shadow of card, spread over blur pixels, moved down by offsetY; nothing for a card
    // without a parent. It follows the card to another parent, and goes when the card goes.
    static DropShadow* attach(QWidget* card, int blur, int offsetY, const QColor& colour, qreal radius);

    void setRadius(qreal radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DropShadow(QWidget* card, int blur, int offsetY, const QColor& colour, qreal radius);
    void follow();

    QPointer<QWidget> m_card;
    int m_blur;
    int m_offsetY;
    QColor m_colour;
    qreal m_radius;
    QPixmap m_painted;
};
