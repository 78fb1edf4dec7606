/*
 * Lays out a label and a switch in one row and paints the rounded background itself. setColours()
 * passes the text colour to the label and keeps the background for paintEvent().
 */
#include "shell/settings_bar.h"

#include "controls/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SettingsBar::SettingsBar(const QString& label, bool on, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_switch(new ToggleSwitch(std::move(action), on, this))
{
    setObjectName(QStringLiteral("settingBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 4, 12, 0);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_switch);
    QFont font = m_label->font();
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    font.setPixelSize(15);
    m_label->setFont(font);
}

void SettingsBar::setColours(const QColor& background, const QColor& text)
{
    m_background = background;
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    update();
}

void SettingsBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    // Follows the window's width but stops at half the bar's height: a window 1000 wide gives 50,
    // which a bar 40 high cuts to 20, making its ends half circles.
    const qreal radius = window()->width() * 0.05;
    p.drawRoundedRect(rect(), qMin(radius, height() / 2.0), qMin(radius, height() / 2.0));
}
