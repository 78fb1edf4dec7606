/*
 * Builds a label's rich text from three stored pieces and a colour. Both setters store their
 * values and call refresh(), so they may come in either order.
 */
#include "controls/link_note.h"

LinkNote::LinkNote(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

void LinkNote::setNote(const QString& before, const QString& link, const QString& after)
{
    m_before = before;
    m_link = link;
    m_after = after;
    refresh();
}

void LinkNote::setColour(const QColor& colour)
{
    m_colour = colour;
    refresh();
}

void LinkNote::refresh()
{
    setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(m_colour.name()));
    QString html = m_before.toHtmlEscaped();
    // The link carries the colour inline because rich text otherwise draws links in the palette's
    // link colour. The pieces are escaped, so a "<" in them shows as typed.
    if (!m_link.isEmpty())
        html += QStringLiteral("<a href=\"open\" style=\"color: %1; font-weight: bold; text-decoration: underline;\">"
                               "%2</a>")
                    .arg(m_colour.name(), m_link.toHtmlEscaped());
    setText(html + m_after.toHtmlEscaped());
}
