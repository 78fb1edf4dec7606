#pragma once

#include <QAbstractItemView>
#include <QComboBox>

// Lets the style sheets forget a combo box's list when the box goes. Style sheets keep the rules
// of every widget they are asked about and drop them when the widget is destroyed, but they take
// the frame around a combo box's list for a part of the box and never drop what they keep for it:
// every page with a combo box left its rules behind for good. A style sheet of its own, without a
// rule (so the list looks as before), makes the frame a widget they follow to its end.
inline void forgetPopupWhenGone(QComboBox* box)
{
    if (QWidget* frame = box->view()->parentWidget())
        frame->setStyleSheet(QStringLiteral(" "));
}
