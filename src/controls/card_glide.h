#pragma once

#include <QPropertyAnimation>

// Moves a card to its place: at once, or in a 1.1 s glide from where it stands (a form's card
// following a resize of the window). A new move replaces the one under way.
class CardGlide : public QPropertyAnimation
{
    Q_OBJECT

public:
    explicit CardGlide(QWidget* card, QObject* parent = nullptr);

    void moveTo(const QRect& place, bool glide);

private:
    QWidget* m_card;
};
