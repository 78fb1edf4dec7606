#include "controls/table_buttons.h"

#include "controls/icons.h"

#include <QPushButton>
#include <QToolButton>

QPushButton* tableButton(const QString& text, int width, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Styled by the table's style sheet: one sheet for every cell button instead of one each.
    button->setProperty("tableButton", bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    button->setFixedSize(width, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* tableIconButton(const QString& objectName, QStringView icon, const QColor& colour, const QString& toolTip,
                             int iconSize, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(Icons::icon(icon, colour));
    button->setIconSize({iconSize, iconSize});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    return button;
}
