#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

class QPushButton;
class QToolButton;
class QWidget;

// A button for a table cell, 40 high: white text on the primary colour, corners rounded by 10, as
// the table's style sheet draws it.
QPushButton* tableButton(const QString& text, int width, bool bold, QWidget* parent = nullptr);
// The style sheet that draws those buttons, for the table and for a panel that holds some outside
// a table.
QString tableButtonStyle();

// An icon button for a table cell: the named icon in colour, iconSize pixels, flat until hovered,
// with its tool tip.
QToolButton* tableIconButton(const QString& objectName, QStringView icon, const QColor& colour, const QString& toolTip,
                             int iconSize, QWidget* parent);
