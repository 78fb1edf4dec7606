/*
 * Paints a dot and a bold line of text by hand, without child widgets. The constructor sets the
 * bold font first, so that sizeHint measures the same glyphs that paintEvent draws.
 */
#include "desk/instruction_line.h"

#include "utils/app_state.h"
#include "utils/theme.h"

#include <QPainter>

InstructionLine::InstructionLine(const AppState& appState, const QString& text, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_text(text)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QSize InstructionLine::sizeHint() const
{
    // 8 for the dot plus 20 for the gap gives the 28 at which paintEvent starts the text, so these
    // numbers must change together.
    const QFontMetrics metrics(font());
    return {8 + 20 + metrics.horizontalAdvance(m_text) + 4, qMax(metrics.height(), 8) + 4};
}

void InstructionLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(theme::primary));
    p.drawEllipse(QRectF(0, height() / 2.0 - 4, 8, 8));
    p.setPen(QColor::fromRgba(theme::textColor(m_appState.darkMode())));
    p.drawText(rect().adjusted(28, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}
