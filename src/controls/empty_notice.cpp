#include "controls/empty_notice.h"

#include "controls/logo.h"
#include "utils/app_state.h"
#include "utils/contrast.h"
#include "utils/theme.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace {
constexpr int side = 135;
constexpr int widest = 300;
constexpr int badgeSide = 75;

// How many lines the text takes at a width.
int linesAt(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}
} // namespace

EmptyNotice::EmptyNotice(const AppState& appState, const QString& text, std::optional<QColor> tileColour,
                         QWidget* parent)
    : QWidget(parent), m_appState(appState), m_text(text), m_tileColour(tileColour), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("emptyNotice"));
    m_label->setObjectName(QStringLiteral("emptyNoticeText"));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = m_label->font();
    font.setBold(true);
    m_label->setFont(font);
    fit();
    colourText();
    connect(&appState, &AppState::darkModeChanged, this, &EmptyNotice::colourText);
}

void EmptyNotice::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    fit();
    update();
}

// The tile widens, up to a limit, until the text reads in full on two lines.
void EmptyNotice::fit()
{
    int width = side;
    while (width < widest && linesAt(m_text, m_label->font(), width - 12) > 2)
        width += 15;
    setFixedSize(width, side);
    m_label->setGeometry(6, 12 + badgeSide + 4, width - 12, side - badgeSide - 18);
    elide();
}

// Restyling the label repaints it and the notice beneath, so it happens on a theme change only,
// never while painting.
void EmptyNotice::colourText()
{
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(textColour()).name()));
}

Argb EmptyNotice::tileColour() const
{
    const bool dark = m_appState.darkMode();
    return m_tileColour.value_or(QColor::fromRgba(dark ? theme::darkTile : theme::lightTile)).rgba();
}

Argb EmptyNotice::textColour() const
{
    // The theme's tint, made readable on the tile it stands on (black does not read on the dark tile).
    const Argb tint = m_appState.darkMode() ? Argb(0xFF000000) : theme::primary;
    return readableOn(tint, tileColour(), 4.5);
}

QString EmptyNotice::text() const
{
    return m_text;
}

QString EmptyNotice::shownText() const
{
    return m_label->text();
}

void EmptyNotice::resizeEvent(QResizeEvent*)
{
    elide();
}

// Lays the text out at the label's width and keeps two lines, the second ending in an ellipsis
// when more would follow.
void EmptyNotice::elide()
{
    const QFontMetrics metrics(m_label->font());
    const int width = m_label->width();
    QTextLayout layout(m_text, m_label->font());
    layout.beginLayout();
    QStringList lines;
    QString lastLine;
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = m_text.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
        lastLine = part;
        lines << part.trimmed();
    }
    layout.endLayout();
    if (consumed < m_text.size() && !lines.isEmpty())
        lines.last() = metrics.elidedText(lastLine + m_text.mid(consumed), Qt::ElideRight, width).trimmed();
    m_label->setText(lines.join(u'\n'));
}

void EmptyNotice::paintEvent(QPaintEvent*)
{
    const bool dark = m_appState.darkMode();
    const QColor tile = QColor::fromRgba(tileColour());
    const QColor badge = QColor::fromRgba(dark ? theme::darkPanel : theme::primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(rect(), 20, 20);
    const QRect badgeRect((width() - badgeSide) / 2, 12, badgeSide, badgeSide);
    p.setBrush(badge);
    p.drawRoundedRect(badgeRect, 25, 25);
    const QPixmap logo = Logo::pixmap(badgeSide - 20);
    p.drawPixmap(badgeRect.center() - QPoint(logo.width() / 2, logo.height() / 2), logo);
}
