/*
 * Makes the text and icon buttons that stand in table cells, and the style sheet that draws the
 * text ones. tableButton sets only a property, a size and a cursor; the look comes from
 * tableButtonStyle, whose selectors match that property, so the sheet has to be set on the table
 * or another widget above the button.
 */
#include "controls/table_buttons.h"

#include "controls/icons.h"
#include "utils/theme.h"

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

QString tableButtonStyle()
{
    const QColor primary = QColor::fromRgba(theme::primary);
    // A selector without a value matches both "bold" and "normal", so the second rule adds nothing
    // but the weight. %1 is the primary colour, %2 the same 15% brighter.
    return QStringLiteral(
               "QPushButton[tableButton] { color: white; background: %1; border: none; border-radius: 10px; }"
               "QPushButton[tableButton=\"bold\"] { font-weight: bold; }"
               "QPushButton[tableButton]:hover { background: %2; }"
               "QPushButton[tableButton]:disabled { color: rgba(255,255,255,110);"
               " background: rgba(128,128,128,90); }")
        .arg(primary.name(), primary.lighter(115).name());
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
