#pragma once

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>

// Lets the style sheets forget the inner parts of a widget when it goes. Style sheets keep the
// rules of every widget they are asked about and drop them when the widget is destroyed, but they
// take a scroll area's viewport and the frame around a combo box's list for parts of the outer
// widget and never drop what they keep for them: every page with a table, a scrolling panel, a
// chart or a combo box left its rules behind for good. A style sheet of the part's own, without a
// rule (so it looks as before), makes it a widget they follow to its end.
inline void forgetWhenGone(QWidget* part)
{
    if (part && part->styleSheet().isEmpty())
        part->setStyleSheet(QStringLiteral(" "));
}

// The frame around the box's list.
inline void forgetPopupWhenGone(QComboBox* box)
{
    forgetWhenGone(box->view()->parentWidget());
}

// The area's viewport, as it is now (a viewport set later needs its own call).
inline void forgetViewportWhenGone(QAbstractScrollArea* area)
{
    forgetWhenGone(area->viewport());
}
