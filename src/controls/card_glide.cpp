/*
 * Animates the card's geometry property, stopping any glide under way first, since its next step
 * would overwrite the new place.
 */
#include "controls/card_glide.h"

#include <QWidget>

CardGlide::CardGlide(QWidget* card, QObject* parent) : QPropertyAnimation(card, "geometry", parent), m_card(card)
{
    setDuration(1100);
}

void CardGlide::moveTo(const QRect& place, bool glide)
{
    stop();
    if (!glide) {
        m_card->setGeometry(place);
        return;
    }
    setStartValue(m_card->geometry());
    setEndValue(place);
    start();
}
