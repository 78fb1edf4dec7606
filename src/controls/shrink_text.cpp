/*
 * Fits one text to a width by lowering its point size, and wraps it once even the minimum size is
 * too wide. Nothing is cached: painting, height-for-width and the reported size each work out the
 * fit anew through fittedFont(), so they agree for the same width.
 */
#include "controls/shrink_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

ShrinkText::ShrinkText(const QString& text, qreal minimumPointSize, QWidget* parent)
    : QWidget(parent), m_text(text), m_minimum(minimumPointSize), m_colour(palette().color(QPalette::WindowText))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkText::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ShrinkText::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void ShrinkText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont ShrinkText::fittedFont(int width) const
{
    QFont fitted = font();
    // A font sized in pixels reports a point size of -1, so the search then starts from 12.
    qreal size = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : 12;
    fitted.setPointSizeF(size);
    // Half-point steps, with qMax landing the last one exactly on the minimum: from 11 with a
    // minimum of 10.2 it tries 10.5, then 10.2. A font already at or below the minimum keeps its
    // size.
    while (size > m_minimum && QFontMetricsF(fitted).horizontalAdvance(m_text) > width) {
        size = qMax(m_minimum, size - 0.5);
        fitted.setPointSizeF(size);
    }
    return fitted;
}

bool ShrinkText::wraps(int width) const
{
    return QFontMetricsF(fittedFont(width)).horizontalAdvance(m_text) > width;
}

qreal ShrinkText::shownPointSize() const
{
    return fittedFont(width()).pointSizeF();
}

QSize ShrinkText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ShrinkText::minimumSizeHint() const
{
    QFont smallest = font();
    smallest.setPointSizeF(m_minimum);
    return {QFontMetrics(smallest).averageCharWidth() * 8, QFontMetrics(smallest).height()};
}

int ShrinkText::heightForWidth(int width) const
{
    const QFont fitted = fittedFont(width);
    const QFontMetrics metrics(fitted);
    if (!wraps(width))
        return metrics.height();
    // The 10000 only gives the wrapped lines room to grow downwards; the height returned is that
    // of the text.
    return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_text).height();
}

void ShrinkText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(fittedFont(width()));
    p.setPen(m_colour);
    const int flags = int(m_alignment) | (wraps(width()) ? int(Qt::TextWordWrap) : 0);
    p.drawText(rect(), flags, m_text);
}

void ShrinkText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
