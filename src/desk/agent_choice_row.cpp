/*
 * A clickable row that paints one agent's icon, name and phone itself. The agent is shared and
 * read again at each paint; it must not be null, as the constructor already reads its name.
 * Entering and leaving only ask for a repaint, which then looks up whether the mouse is over the
 * row. A left release inside the row runs the callback, if there is one.
 */
#include "desk/agent_choice_row.h"

#include "controls/icons.h"
#include "models/optional_text.h"

#include <QMouseEvent>
#include <QPainter>

AgentChoiceRow::AgentChoiceRow(std::shared_ptr<const AgentMatch> agent, QColor textColour, std::function<void()> chosen,
                               QWidget* parent)
    : QWidget(parent), m_agent(std::move(agent)), m_text(textColour), m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("agentMatch"));
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
    // Gives the whole name, which the painted row may cut short.
    setToolTip(textOrEmpty(m_agent->name));
}

QString AgentChoiceRow::name() const
{
    return textOrEmpty(m_agent->name);
}

void AgentChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        QColor hover = m_text;
        hover.setAlpha(25);
        p.fillRect(rect(), hover);
    }
    const int iconSize = 24;
    p.drawPixmap(10, 6, Icons::pixmap(u"person", iconSize, m_text, devicePixelRatioF()));
    // Starts at 44, past the icon and its margins, and ends 10 before the right edge: a row 300
    // wide gives 246.
    const QRect nameBox(10 + iconSize + 10, 4, width() - iconSize - 30, 22);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QString name = textOrEmpty(m_agent->name);
    // Measured in bold, as it is drawn. A name too long fades out over the box's last 40 pixels,
    // through a gradient used as the pen's brush.
    if (QFontMetrics(bold).horizontalAdvance(name) > nameBox.width()) {
        QLinearGradient fade(nameBox.right() - 40, 0, nameBox.right(), 0);
        QColor clear = m_text;
        clear.setAlpha(0);
        fade.setColorAt(0, m_text);
        fade.setColorAt(1, clear);
        p.setPen(QPen(QBrush(fade), 1));
    } else {
        p.setPen(m_text);
    }
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setFont(font());
    QColor faint = m_text;
    faint.setAlpha(170);
    p.setPen(faint);
    p.drawText(QRect(nameBox.left(), 26, nameBox.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               textOrEmpty(m_agent->phone));
}

void AgentChoiceRow::enterEvent(QEnterEvent*)
{
    update();
}

void AgentChoiceRow::leaveEvent(QEvent*)
{
    update();
}

void AgentChoiceRow::mousePressEvent(QMouseEvent* event)
{
    // An unaccepted press would pass on to the parent widget.
    event->accept();
}

void AgentChoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The row still gets the release after a drag off it, so the position is checked: letting go
    // outside chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_chosen)
        m_chosen();
}
