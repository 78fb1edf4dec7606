#pragma once

#include <QPointer>

class QAbstractButton;

// A form's submit button is held from the press that sends until the answer has been handled:
// disabled meanwhile, so that neither a second click nor Enter sends again. The second press of
// a double click never counts as a press of its own, since a quick answer may have released the
// button by then (a refusal would be sent again, a success's emptied form checked).
namespace submit {

// Once per button, when it is built.
void ignoreDoubleClicks(QAbstractButton* button);

// Disables the button until release() or releaseAtEnd.
void hold(QAbstractButton* button);

// Enables the button again when the scope that handles the answer ends, unless the button has
// gone with its page by then.
class ReleaseAtEnd
{
public:
    explicit ReleaseAtEnd(QAbstractButton* button);
    ~ReleaseAtEnd();
    ReleaseAtEnd(const ReleaseAtEnd&) = delete;
    ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace submit
