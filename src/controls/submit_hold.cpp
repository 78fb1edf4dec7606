/*
 * Disables a button while its request is under way and enables it again from a destructor, so each
 * way out of the handling scope releases it. A separate event filter swallows double clicks.
 */
#include "controls/submit_hold.h"

#include <QAbstractButton>
#include <QEvent>

namespace {

class DoubleClickEater : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true stops the event before the button sees it.
        return event->type() == QEvent::MouseButtonDblClick || QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace submit {

void ignoreDoubleClicks(QAbstractButton* button)
{
    // Being the button's child, the filter is deleted with it.
    button->installEventFilter(new DoubleClickEater(button));
}

void hold(QAbstractButton* button)
{
    button->setEnabled(false);
}

ReleaseAtEnd::ReleaseAtEnd(QAbstractButton* button) : m_button(button) {}

ReleaseAtEnd::~ReleaseAtEnd()
{
    if (m_button)
        m_button->setEnabled(true);
}

} // namespace submit
