/*
 * Draws a card's shadow in a sibling widget that watches the card through an event filter. Changes
 * to the card's geometry, visibility, stacking or parent lead to follow(), which lines the shadow
 * up again. Painting goes through the cached m_painted, redrawn when the size in device pixels
 * changes or setRadius() empties it.
 */
#include "controls/drop_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

DropShadow* DropShadow::attach(QWidget* card, int blur, int offsetY, const QColor& colour, qreal radius)
{
    if (!card || !card->parentWidget())
        return nullptr;
    return new DropShadow(card, blur, offsetY, colour, radius);
}

DropShadow::DropShadow(QWidget* card, int blur, int offsetY, const QColor& colour, qreal radius)
    : QWidget(card->parentWidget()), m_card(card), m_blur(qMax(1, blur)), m_offsetY(offsetY), m_colour(colour),
      m_radius(radius)
{
    setObjectName(QStringLiteral("dropShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    card->installEventFilter(this);
    // The shadow belongs to the card's parent, not to the card, so this connection is what removes
    // it with the card.
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void DropShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    // The null pixmap no longer matches the widget's size, which makes the next paint draw the
    // shape again.
    m_painted = QPixmap();
    update();
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::follow()
{
    if (!m_card)
        return;
    // A card put into a layout of another widget takes its shadow along.
    if (m_card->parentWidget() != parentWidget() && m_card->parentWidget())
        setParent(m_card->parentWidget());
    // Reparenting comes first, since the geometry is in the parent's coordinates and setParent()
    // hides the widget until setVisible() below. With blur 12 and offsetY 4, a 200 x 80 card at
    // (100, 100) gets a 224 x 104 shadow at (88, 92).
    setGeometry(m_card->geometry().adjusted(-m_blur, -m_blur + m_offsetY, m_blur, m_blur + m_offsetY));
    setVisible(m_card->isVisibleTo(parentWidget()));
    stackUnder(m_card);
}

void DropShadow::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (m_painted.size() != size() * ratio) {
        // Rings of the card's shape, each a little larger and fainter: together they fade from the
        // colour's alpha at the card's edge to nothing blur pixels out.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The layers overlap, so each takes the alpha that compounds to the full one after m_blur
        // layers: for alpha 0.36 and blur 2 it is 0.2, as 1 - 0.8 * 0.8 = 0.36. The constructor
        // keeps m_blur at 1 or more for this division.
        const qreal layerAlpha = 1.0 - std::pow(1.0 - m_colour.alphaF(), 1.0 / m_blur);
        QColor layer = m_colour;
        layer.setAlphaF(float(layerAlpha));
        const QRectF card = QRectF(rect()).adjusted(m_blur, m_blur, -m_blur, -m_blur);
        for (int grow = m_blur; grow >= 1; --grow) {
            QPainterPath ring;
            ring.addRoundedRect(card.adjusted(-grow, -grow, grow, grow), m_radius + grow, m_radius + grow);
            p.fillPath(ring, layer);
        }
        m_painted = pixmap;
    }
    QPainter(this).drawPixmap(0, 0, m_painted);
}
